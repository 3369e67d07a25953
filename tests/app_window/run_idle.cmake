# AppWindow.PausedLevelRestsAndWakesForATap, run by CTest as `cmake -P`: the real window under
# Xvfb plays idle.script from a fresh save. The `idle` command plays real time as for a player;
# the test holds its report to what a player needs: with the level paused, 2 s without a frame
# presented, and a click on Resume acting before the next frame and shown in it, whether it comes
# while the loop waits or just after a wait ended.
#
# Inputs: QR_BINARY, QR_SCRIPT, QR_WORK_DIR.
cmake_minimum_required(VERSION 3.25)

set(work ${QR_WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/data)
include(${CMAKE_CURRENT_LIST_DIR}/window_env.cmake)
qr_window_env(${work})
qr_play_window(out "idle session" ${work}/data ${QR_SCRIPT} none ${work} 120)

# The five reports, in order: the settling rest, the measured one, the one with the first click,
# the settling rest after the second pause, the one with the second click.
string(REGEX MATCHALL "idle: [0-9]+ frames, [0-9]+ presented in [0-9.]+ s" rests "${out}")
list(LENGTH rests count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "expected five idle reports, got ${count}")
endif()
list(GET rests 1 rest)
if(NOT rest MATCHES "idle: ([0-9]+) frames, ([0-9]+) presented in ([0-9.]+) s")
  message(FATAL_ERROR "cannot read: ${rest}")
endif()
set(frames ${CMAKE_MATCH_1})
set(presented ${CMAKE_MATCH_2})
# Game time still runs frame by frame, behind the pause panel left alone at 30 a second (60 in
# the 2 s; a loaded machine may drop some, so half of them is asked for); none is presented.
if(frames LESS 30)
  message(FATAL_ERROR "the paused level ran only ${frames} frames in 2 s: ${rest}")
endif()
if(NOT presented EQUAL 0)
  message(FATAL_ERROR "the paused level presented ${presented} frames in 2 s with nothing changing: ${rest}")
endif()
# A loop whose wait between frames does not wake for input acts on the click only at the next
# frame, after the wait: "in that wait" says it woke.
if(NOT out MATCHES "idle: the click on PauseGame false, queued as a wait began, acted in that wait, before frame 1 and showed in frame 1\n")
  message(FATAL_ERROR "the click on Resume queued as the wait began did not act inside that wait and show in the next frame")
endif()
# A loop that polls one round of events stops at the marker a timed-out wait leaves, and the
# click behind it acts a frame late.
if(NOT out MATCHES "idle: the click on PauseGame false, queued after a wait that timed out, acted before frame 1 and showed in frame 1\n")
  message(FATAL_ERROR "the click on Resume queued after a timed-out wait did not act before the next frame and show in it")
endif()
