# Replays a recording of tests/recordings with the VT_M of another system
# (the Windows one under Wine, the web one under Node.js),
# in a fresh game folder WORK made from the delivered files of SOURCE/data
# and the sounds of the game folder GAME, and checks every frame against
# the same hashes file the Linux tests use.
#   cmake -DEMULATOR=... -DPROGRAM=VT_M.exe -DRECORDING=X.txt -DHASHES=X.hashes
#         -DSOURCE=... -DGAME=... -DWORK=... -P replay_recording.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(TO ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/game_files.cmake)
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --headless --script ${RECORDING} --check ${HASHES}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the replay ended with status ${status}:\n${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK})
