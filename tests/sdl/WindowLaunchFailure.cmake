# `vexel play` on a copy of the assets with a truncated atlas, over a store that holds a
# saved game: one sentence on standard error, exit status 3, and every store file as it was.
# -DVEXEL=path -DXVFB_RUN=path -DASSETS=dir -DWORK=dir
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${ASSETS}/ DESTINATION ${WORK}/assets)

# A store with a game in it, written by the driver.
file(WRITE ${WORK}/commands.txt "settle\nbackground\nquit\n")
execute_process(
  COMMAND ${VEXEL} drive --no-java --start game --data-dir ${WORK}/data --assets ${WORK}/assets
  INPUT_FILE ${WORK}/commands.txt
  OUTPUT_VARIABLE out
  RESULT_VARIABLE rc
  TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"ok\":true")
  message(FATAL_ERROR "could not make the store (${rc})\n${out}")
endif()
file(GLOB store_files ${WORK}/data/*)
if(NOT store_files)
  message(FATAL_ERROR "the driver wrote no store")
endif()
foreach(f ${store_files})
  file(SHA256 ${f} h)
  set(before "${before}${f}=${h};")
endforeach()

file(READ ${WORK}/assets/fhd/texture.plist atlas LIMIT 2000)
file(WRITE ${WORK}/assets/fhd/texture.plist "${atlas}")
# xvfb-run gets an authority file in the work folder: with a temporary folder of its own it
# reports its own status, not the game's, whenever removing that folder fails.
execute_process(
  COMMAND ${XVFB_RUN} -a -f ${WORK}/Xauthority -e ${WORK}/xvfb.log -s "-screen 0 800x1400x24"
          ${VEXEL} play --no-java --start game --data-dir ${WORK}/data --assets ${WORK}/assets
          --frame 1080x1920 --scale 0.5 --frames 30
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 90)
if(NOT rc EQUAL 3)
  message(FATAL_ERROR "vexel play exited with ${rc}, not 3\n${out}\n${err}")
endif()
string(REGEX MATCHALL "vexel: [^\n]*" lines "${err}")
list(LENGTH lines n)
if(NOT n EQUAL 1 OR NOT err MATCHES "vexel: cannot start: [^\n]*texture.plist[^\n]*\\.\n")
  message(FATAL_ERROR "expected one sentence about the atlas on standard error, got:\n${err}")
endif()
file(GLOB after_files ${WORK}/data/*)
foreach(f ${after_files})
  file(SHA256 ${f} h)
  set(after "${after}${f}=${h};")
endforeach()
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the store changed:\nbefore ${before}\nafter  ${after}")
endif()
