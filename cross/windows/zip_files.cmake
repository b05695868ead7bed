# The zip's files beside the programs, into TO: the game folder's files
# (game_files.cmake, from SOURCE and the game folder GAME), and the licence
# and the players' note with Windows line ends.
include(${CMAKE_CURRENT_LIST_DIR}/../game_files.cmake)
foreach(pair "LICENSE;LICENSE.txt" "cross/windows/README.txt;README.txt")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${SOURCE}/${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${TO}/${to} "${text}")
endforeach()
