# A game folder's files as the build makes them: the delivered data files
# of SOURCE/data and the digitised sounds that the build makes in the game
# folder GAME; copied into TO.
foreach(name VX.CFG PILOT.DAT CURRENT.VTX CAMP1.VTX VORANTEX.sfx)
  file(COPY ${SOURCE}/data/${name} DESTINATION ${TO})
endforeach()
foreach(name S.WAV AFT.WAV REV.WAV EXP.WAV)
  file(COPY ${GAME}/${name} DESTINATION ${TO})
endforeach()
