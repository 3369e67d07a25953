# The window test, run by CTest as `cmake -P`: the real window, scripted, on a virtual display.
#
#   1. A fresh launch without a window gives the record's JSON text; with coins added it becomes
#      the prepared save (--write-save), so the shop has something to sell.
#   2. The window plays session.script under xvfb-run (Xvfb on a free display number), with Mesa's
#      software renderer and SDL's dummy sound driver; the script takes the screenshots.
#   3. The same session runs again with the room drawn live every frame (QR_ROOM_CACHE=off).
#   4. app_window_check looks at the screenshots and at what the session printed, and holds each
#      screenshot equal to its live twin.
#
# Inputs: QR_BINARY, QR_CHECKER, QR_SCRIPT, QR_WORK_DIR.
cmake_minimum_required(VERSION 3.25)

find_program(QR_XVFB_RUN xvfb-run)
if(NOT QR_XVFB_RUN)
  message(FATAL_ERROR "xvfb-run is missing (Debian packages xvfb and xauth; scripts/test installs them)")
endif()

set(work ${QR_WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/fresh ${work}/data ${work}/shots)

# 1. The prepared save.
file(WRITE ${work}/record.script "record\n")
execute_process(COMMAND ${QR_BINARY} --headless --data-dir ${work}/fresh --script ${work}/record.script
                OUTPUT_VARIABLE fresh_out ERROR_VARIABLE fresh_err RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the headless launch failed (${rc}):\n${fresh_err}")
endif()
if(NOT fresh_out MATCHES "record: ([^\n]*)")
  message(FATAL_ERROR "the headless launch printed no record:\n${fresh_out}")
endif()
set(json "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\"coins\":[0-9]+" "\"coins\":5000" json "${json}")
string(REPLACE "\"FirstTimeInGame\":true" "\"FirstTimeInGame\":false" json "${json}")
file(WRITE ${work}/prepared.json "${json}")
execute_process(COMMAND ${QR_BINARY} --write-save ${work}/prepared.json ${work}/data/progress.sav
                ERROR_VARIABLE write_err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--write-save failed (${rc}):\n${write_err}")
endif()
file(COPY_FILE ${work}/data/progress.sav ${work}/prepared.sav)

# 2. The window.
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
set(ENV{XDG_DATA_HOME} ${work}/xdg)  # nothing of the test reaches the player's own save
# In a sanitizer build: the system's own libraries (D-Bus, Mesa) keep a few bytes to the end,
# which are none of ours to free.
if(NOT DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} detect_leaks=0)
endif()
execute_process(COMMAND ${QR_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                        ${QR_BINARY} --data-dir ${work}/data --seed 7 --network local --script ${QR_SCRIPT}
                WORKING_DIRECTORY ${work}/shots
                OUTPUT_FILE ${work}/session.log ERROR_FILE ${work}/session.err
                RESULT_VARIABLE rc TIMEOUT 400)
file(READ ${work}/session.err session_err)
if(NOT rc EQUAL 0)
  file(READ ${work}/session.log session_log)
  message(FATAL_ERROR "the window session failed (${rc}):\n${session_err}\n--- output:\n${session_log}")
endif()
message(STATUS "window session diagnostics:\n${session_err}")

# The same session again, from the same save, with the room drawn live every frame instead of from
# the picture the renderer keeps of its still parts: the screenshots must not tell them apart.
file(MAKE_DIRECTORY ${work}/data-live ${work}/shots-live)
file(COPY_FILE ${work}/prepared.sav ${work}/data-live/progress.sav)
set(ENV{QR_ROOM_CACHE} off)
execute_process(COMMAND ${QR_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                        ${QR_BINARY} --data-dir ${work}/data-live --seed 7 --network local --script ${QR_SCRIPT}
                WORKING_DIRECTORY ${work}/shots-live
                OUTPUT_FILE ${work}/session-live.log ERROR_FILE ${work}/session-live.err
                RESULT_VARIABLE rc TIMEOUT 400)
unset(ENV{QR_ROOM_CACHE})
if(NOT rc EQUAL 0)
  file(READ ${work}/session-live.err live_err)
  message(FATAL_ERROR "the window session drawn live failed (${rc}):\n${live_err}")
endif()

# 3. The pictures, and the lines that say the level went as the script meant: the start's coin
# and one answer (2), the second disturbance (the medicine, with seed 7) timing out, and the video
# paying three times.
execute_process(COMMAND ${QR_CHECKER} ${work}/session.log
                        --expect "tap: Shop reached Shop"
                        --expect "tap: Play reached Play"
                        --expect "earned 2 coins"
                        --expect "level ended by Medicine"
                        --expect "HandleRewardedAdOpening event received"
                        --expect "coins after ad 6"
                        --expect "HandleRewardedAdClosed event received"
                        --same-as ${work}/shots-live
                WORKING_DIRECTORY ${work}/shots
                OUTPUT_VARIABLE check_out RESULT_VARIABLE rc)
message("${check_out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the screenshots do not show what the session did (pictures in ${work}/shots)")
endif()
