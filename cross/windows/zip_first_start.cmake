# The zip as a player gets it: unpacked into a fresh folder WORK, its vx.exe
# run under Wine with the first-start script SCRIPT, with no game folder in
# the user data folder of Wine's prefix (%APPDATA%, which Wine sets itself),
# must make the player's game folder and show the callsign entry; and the
# unpacked VT_M.exe replays RECORDING there frame for frame against HASHES.
#   cmake -DEMULATOR=... -DZIP=... -DSCRIPT=... -DRECORDING=... -DHASHES=...
#         -DWORK=... -P zip_first_start.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB homes $ENV{WINEPREFIX}/drive_c/users/*/AppData/Roaming)
foreach(home ${homes})
  file(REMOVE_RECURSE ${home}/vx)
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()
execute_process(COMMAND ${EMULATOR} ${WORK}/vx/vx.exe --headless --script ${SCRIPT}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "ENTER CALLSIGN")
  message(FATAL_ERROR "vx.exe ended with status ${status} and showed no callsign entry:\n${out}${err}")
endif()
file(GLOB folder $ENV{WINEPREFIX}/drive_c/users/*/AppData/Roaming/vx)
foreach(name VX.CFG PILOT.DAT CURRENT.VTX CAMP1.VTX VORANTEX.sfx S.WAV AFT.WAV REV.WAV EXP.WAV)
  if(NOT EXISTS "${folder}/${name}")
    message(FATAL_ERROR "the player's game folder (${folder}) has no ${name}")
  endif()
endforeach()
execute_process(COMMAND ${EMULATOR} ${WORK}/vx/VT_M.exe --headless --script ${RECORDING} --check ${HASHES}
                WORKING_DIRECTORY ${folder} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the replay in the player's folder ended with status ${status}:\n${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK})
