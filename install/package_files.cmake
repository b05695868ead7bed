# Run by CPack on the staged tree before it is packed: what a Debian package
# holds beyond the tree of the install rules.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")

# Without dpkg-shlibdeps CPack packs the package with no dependencies at all.
find_program(VX_SHLIBDEPS dpkg-shlibdeps)
if(NOT VX_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (of the Debian package dpkg-dev) is needed to declare the package's dependencies")
endif()

function(gzip_in_place file)
  # -n: no name or time stamp in the header, so that the same file packs the same.
  execute_process(COMMAND gzip -9n -f "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file}: ${status}")
  endif()
endfunction()

# Debian keeps the commands of games in /usr/games. The launcher finds the
# programs and the data by its relative paths to them, which are the same from
# there as from a bin folder one level below the prefix.
if(CPACK_VX_BINDIR MATCHES "/")
  message(FATAL_ERROR "The package moves the launcher from ${CPACK_VX_BINDIR} to games, which keeps its relative "
                      "paths only for a bin folder one level below the prefix")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/${CPACK_VX_BINDIR}/vx" "${usr}/games/vx")
file(GLOB left "${usr}/${CPACK_VX_BINDIR}/*")
if(NOT left)
  file(REMOVE_RECURSE "${usr}/${CPACK_VX_BINDIR}")
endif()

gzip_in_place("${usr}/${CPACK_VX_MANDIR}/man6/vx.6")

# The copyright file in Debian's machine-readable form, its license text that
# of LICENSE, each line indented and a blank line written " .".
file(READ "${CPACK_VX_SOURCE_DIR}/LICENSE" license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the license text")
endif()
set(VX_COPYRIGHT "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " text "${text}")
set(VX_LICENSE_TEXT " ${text}")
file(MAKE_DIRECTORY "${doc}")
configure_file("${CPACK_VX_SOURCE_DIR}/install/copyright.in" "${doc}/copyright" @ONLY)

file(COPY_FILE "${CPACK_VX_SOURCE_DIR}/install/changelog" "${doc}/changelog")
gzip_in_place("${doc}/changelog")

# The modes Debian wants, whatever the umask of the build: folders, the
# launcher and the programs 755, every other file 644.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${usr}/*")
foreach(entry "${usr}" ${entries})
  string(FIND "${entry}" "${usr}/${CPACK_VX_PROGRAMS_DIR}/" in_programs)
  if(IS_DIRECTORY "${entry}" OR entry STREQUAL "${usr}/games/vx" OR in_programs EQUAL 0)
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                      WORLD_EXECUTE)
  else()
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
