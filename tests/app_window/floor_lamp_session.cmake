# AppWindow.FloorLampButtonOverTheFloorLamp, run by CTest as `cmake -P`: the real window under
# Xvfb starts a level from a save where the floor lamp (furniture item 4) is bought and in use; the
# first light's response button and its decoy must be drawn within 2 pixels of where the room's
# camera shows the floor lamp, the hanging lamp being hidden.
#
# Inputs: QR_BINARY, QR_SCRIPT, QR_WORK_DIR.
cmake_minimum_required(VERSION 3.25)

set(work ${QR_WORK_DIR})
file(REMOVE_RECURSE ${work})
include(${CMAKE_CURRENT_LIST_DIR}/prepared_save.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/window_env.cmake)
qr_prepared_save(${work})

# The prepared record with the floor lamp bought and in use.
file(READ ${work}/prepared.json json)
foreach(key furnitureBought furnitureInUse)
  if(NOT json MATCHES "\"${key}\":\\[false,false,false,false,false,false\\]")
    message(FATAL_ERROR "the record has no ${key} list of six: ${json}")
  endif()
  string(REPLACE "\"${key}\":[false,false,false,false,false,false]" "\"${key}\":[false,false,false,false,true,false]"
                 json "${json}")
endforeach()
file(WRITE ${work}/lamp.json "${json}")
execute_process(COMMAND ${QR_BINARY} --write-save ${work}/lamp.json ${work}/data/progress.sav
                ERROR_VARIABLE write_err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--write-save failed (${rc}):\n${write_err}")
endif()

qr_window_env(${work})
qr_play_window(out "floor lamp session" ${work}/data ${QR_SCRIPT} none ${work} 120)

if(NOT out MATCHES "probe-seen: FloorLamp at ([0-9]+) ([0-9]+) shown")
  message(FATAL_ERROR "the floor lamp is not shown in the level")
endif()
set(lamp_x ${CMAKE_MATCH_1})
set(lamp_y ${CMAKE_MATCH_2})
foreach(button "OnClickLightN1" "fakeButClick 0")
  if(NOT out MATCHES "probe-button: ${button} at ([0-9]+) ([0-9]+) ")
    message(FATAL_ERROR "no probe of the button ${button}")
  endif()
  math(EXPR dx "${CMAKE_MATCH_1} - ${lamp_x}")
  math(EXPR dy "${CMAKE_MATCH_2} - ${lamp_y}")
  if(dx GREATER 2 OR dx LESS -2 OR dy GREATER 2 OR dy LESS -2)
    message(FATAL_ERROR "the button ${button} is drawn at ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}, "
                        "the floor lamp at ${lamp_x} ${lamp_y}")
  endif()
endforeach()
