# The Debian package (`cpack` in a build tree, or `./build.sh package`): the
# tree the install rules place under /usr, with the files Debian wants beside
# it (copyright file, changelog), and the libraries the executables link
# declared as its dependencies by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
# Installing and packing take the tree as it was built and never build it
# first: the test that packs the test build runs beside the other tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME vx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The project has no mail address: the name .invalid is reserved for one that
# reaches nobody.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VX developers <vx@vx.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "single-player space combat from the cockpit of a fighter
Pick a pilot by callsign and up to three wingmen from the roster of the day,
choose instant action, a random mission or the next mission of the campaign,
and fly it from the cockpit: steer from waypoint to waypoint with the mouse or
a joystick and fight off the wave of enemy craft at each. Kills and gunnery
accuracy of every mission are recorded for each pilot and earn a rank.

The game keeps its state in a few small text files in the player's own game
folder, ~/.local/share/vx, which the command vx makes on its first run.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The staged tree is made a Debian package's before it is packed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_files.cmake)
include(GNUInstallDirs)
set(CPACK_VX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VX_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_VX_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_VX_PROGRAMS_DIR ${CMAKE_INSTALL_LIBEXECDIR}/vx)
include(CPack)
