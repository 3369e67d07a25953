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

set(work ${QR_WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/fresh ${work}/data ${work}/shots)

# 1. The prepared save.
include(${CMAKE_CURRENT_LIST_DIR}/prepared_save.cmake)
qr_prepared_save(${work})
file(COPY_FILE ${work}/data/progress.sav ${work}/prepared.sav)

# 2. The window.
include(${CMAKE_CURRENT_LIST_DIR}/window_env.cmake)
qr_window_env(${work})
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

# 3. The pictures, held to colours written here (the theme's green, the terracotta bought), and
# the lines that say the level went as the script meant: the start's coin and one answer (2), the
# second disturbance (the medicine, with seed 7) timing out, and the video paying three times.
# The disturbed object with seed 7 is the television.
execute_process(COMMAND ${QR_CHECKER} ${work}/session.log
                        --shows 01-menu.png menu
                        --not-walls 01-menu.png 194 115 84
                        --shows 01-rules.png rules
                        --shows 01-shop-held.png shop-held
                        --shows 02-shop.png shop
                        --shows 03-shop-walls.png shop
                        --shows 04-menu-walls.png menu
                        --walls 04-menu-walls.png 194 115 84
                        --shows 05-settings.png settings
                        --shows 06-level-disturbed.png level
                        --ring 06-level-disturbed.png OnClickTV 56 184 89
                        --walls 06-level-disturbed.png 194 115 84
                        --shows 07-level-waking.png hearts
                        --not-shows 07-level-waking.png end-panel
                        --shows 07-level-end.png end-panel
                        --shows 07-level-end.png new-best
                        --shows 08-video.png video
                        --shows 09-tripled.png tripled
                        --shows 09-tripled.png thanks-covers-end
                        --shows 10-level-end-offline.png offline-note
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
