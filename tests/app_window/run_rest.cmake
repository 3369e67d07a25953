# AppWindow.RestingScreensShowTheWholePictureAndHiddenPresentsNothing, run by CTest as
# `cmake -P`: the real window under Xvfb plays rest.script from a fresh save. Each pair of
# screenshots is what the X server shows of the window (read back from it) and the frame drawn
# whole as the game stands: they must be the same picture, byte for byte. The rests before them
# must have presented frames in part (else the pair says nothing about those frames), and the
# unmapped window and the window covered by another must have presented none while the game's
# frames went on at the hidden window's slow pace: about 12 a second, not the 60 of a window seen.
#
# Inputs: QR_BINARY, QR_SCRIPT, QR_WORK_DIR.
cmake_minimum_required(VERSION 3.25)

set(work ${QR_WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/data)
include(${CMAKE_CURRENT_LIST_DIR}/window_env.cmake)
qr_window_env(${work})
qr_play_window(out "rest session" ${work}/data ${QR_SCRIPT} local ${work} 120)

# The six rests, in order: the menu, the shop, the unmapped window, the window shown again, the
# window covered by another, and seen again (the report's semicolon would split a CMake list).
string(REPLACE ";" "," lines "${out}")
string(REGEX MATCHALL "idle: [0-9]+ frames, [0-9]+ presented in [0-9.]+ s, cpu [0-9.]+ % of one core, [0-9]+ presented in part"
       rests "${lines}")
list(LENGTH rests count)
if(NOT count EQUAL 6)
  message(FATAL_ERROR "expected six idle reports, got ${count}")
endif()
set(names menu shop hidden shown covered uncovered)
foreach(i RANGE 5)
  list(GET rests ${i} rest)
  list(GET names ${i} name)
  string(REGEX MATCH "idle: ([0-9]+) frames, ([0-9]+) presented in ([0-9]+)\\.([0-9][0-9]) s, .* ([0-9]+) presented in part" _ "${rest}")
  set(${name}_frames ${CMAKE_MATCH_1})
  set(${name}_presented ${CMAKE_MATCH_2})
  math(EXPR ${name}_centis "${CMAKE_MATCH_3} * 100 + ${CMAKE_MATCH_4}")
  set(${name}_part ${CMAKE_MATCH_5})
endforeach()
foreach(name menu shop)
  if(${name}_part LESS 1)
    message(FATAL_ERROR "the ${name} at rest presented no frame in part: ${rests}")
  endif()
endforeach()
foreach(name hidden covered)
  if(NOT ${name}_presented EQUAL 0)
    message(FATAL_ERROR "the ${name} window presented ${${name}_presented} frames: ${rests}")
  endif()
  # Nobody sees it: the game's time goes on in frames of 1/12 s. A loaded machine makes fewer, never
  # more (only input wakes the loop early); 15 a second leaves room for the odd event, and a window
  # running at the seen window's 60 is far above it. At least 2 a second: the game did not stop.
  math(EXPR most "${${name}_centis} * 15 / 100")
  math(EXPR least "${${name}_centis} * 2 / 100")
  if(${name}_frames GREATER most)
    message(FATAL_ERROR "the ${name} window ran ${${name}_frames} frames in ${${name}_centis} hundredths of a second, more than ${most} (the hidden pace is 12 a second): ${rests}")
  endif()
  if(${name}_frames LESS least)
    message(FATAL_ERROR "the game's time stood nearly still while the window was ${name} (${${name}_frames} frames, fewer than ${least}): ${rests}")
  endif()
endforeach()
foreach(name shown uncovered)
  if(${name}_presented LESS 1)
    message(FATAL_ERROR "the window ${name} again presented nothing: ${rests}")
  endif()
endforeach()

foreach(name menu shop shown uncovered)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/${name}-on-screen.png ${work}/${name}-drawn.png
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "the screen shows another picture than the whole frame: ${work}/${name}-on-screen.png, ${work}/${name}-drawn.png")
  endif()
endforeach()
