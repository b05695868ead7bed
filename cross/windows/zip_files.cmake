# The zip's files beside the programs, into TO: the delivered data files of
# SOURCE/data, the digitised sounds that the build made in the game folder
# FROM, and the licence and the players' note with Windows line ends.
foreach(name VX.CFG PILOT.DAT CURRENT.VTX CAMP1.VTX VORANTEX.sfx)
  file(COPY ${SOURCE}/data/${name} DESTINATION ${TO})
endforeach()
foreach(name S.WAV AFT.WAV REV.WAV EXP.WAV)
  file(COPY ${FROM}/${name} DESTINATION ${TO})
endforeach()
foreach(pair "LICENSE;LICENSE.txt" "cross/windows/README.txt;README.txt")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${SOURCE}/${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${TO}/${to} "${text}")
endforeach()
