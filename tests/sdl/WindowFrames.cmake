# Runs `vexel play` on a virtual X display until its frame count closes it.
# -DVEXEL=path -DXVFB_RUN=path -DWORK=dir
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# xvfb-run gets an authority file in the work folder: with a temporary folder of its own it
# reports its own status, not the game's, whenever removing that folder fails.
execute_process(
  COMMAND ${XVFB_RUN} -a -f ${WORK}/Xauthority -e ${WORK}/xvfb.log -s "-screen 0 800x1400x24"
          ${VEXEL} play --no-java --start game --data-dir ${WORK}/data --frame 720x1280 --scale 0.5
          --frames 30 --report-first-frame
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 90)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vexel play exited with ${rc}\n${out}\n${err}")
endif()
if(NOT err MATCHES "vexel: first frame shown")
  message(FATAL_ERROR "no frame was shown\n${err}")
endif()
# The launch ran against the data directory: the settings store is there.
if(NOT EXISTS ${WORK}/data/UserDefault.xml)
  message(FATAL_ERROR "the settings store was not written to ${WORK}/data")
endif()

# Without --data-dir the window keeps the player's records in the user's data folder,
# where the next run finds them (the driver's default, a temporary folder, would lose them).
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK}/xdg
          ${XVFB_RUN} -a -f ${WORK}/Xauthority -e ${WORK}/xvfb.log -s "-screen 0 800x1400x24"
          ${VEXEL} play --no-java --start game --frame 720x1280 --scale 0.5 --frames 30
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 90)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vexel play without --data-dir exited with ${rc}\n${out}\n${err}")
endif()
foreach(f UserDefault.xml VexelInfoBase.plist)
  if(NOT EXISTS ${WORK}/xdg/vexelgames/vexel/${f})
    message(FATAL_ERROR "the window did not keep ${f} in the user's data folder ${WORK}/xdg/vexelgames/vexel")
  endif()
endforeach()
