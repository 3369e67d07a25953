# The real-keys window test, run by CTest as `cmake -P`: the window on a virtual display
# (xvfb-run), driven by keys_session.sh with xdotool -- Enter on the rules, Space on the end
# panel -- while keys.script waits for each; then app_window_check holds the screenshots and the
# lines printed to what a player must have seen.
#
# Inputs: QR_BINARY, QR_CHECKER, QR_SCRIPT, QR_DRIVER, QR_WORK_DIR.
cmake_minimum_required(VERSION 3.25)

find_program(QR_XDOTOOL xdotool)
if(NOT QR_XDOTOOL)
  message(FATAL_ERROR "xdotool is missing (Debian package xdotool; scripts/test installs it)")
endif()

set(work ${QR_WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/shots)
include(${CMAKE_CURRENT_LIST_DIR}/prepared_save.cmake)
qr_prepared_save(${work})

include(${CMAKE_CURRENT_LIST_DIR}/window_env.cmake)
qr_window_env(${work})
execute_process(COMMAND ${QR_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                        sh ${QR_DRIVER} ${QR_BINARY} ${work}/data ${QR_SCRIPT} ${work}/session.log
                WORKING_DIRECTORY ${work}/shots
                RESULT_VARIABLE rc ERROR_VARIABLE driver_err TIMEOUT 300)
file(READ ${work}/session.log session_log)
if(EXISTS ${work}/session.log.err)
  file(READ ${work}/session.log.err session_err)
else()
  set(session_err "")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the real-keys session failed (${rc}):\n${driver_err}\n${session_err}\n--- output:\n${session_log}")
endif()
message(STATUS "real-keys session:\n${driver_err}${session_err}")

# The pictures before and after each key: the rules, then the menu without them; the end panel,
# then the room's level without it (Play again, not Menu).
execute_process(COMMAND ${QR_CHECKER} ${work}/session.log
                        --shows k1-rules.png rules
                        --shows k2-menu-after-enter.png menu
                        --not-shows k2-menu-after-enter.png rules
                        --shows k3-end-panel.png end-panel
                        --shows k4-level-after-space.png level
                        --not-shows k4-level-after-space.png end-panel
                        --expect "probe-shown: RulesPan shown"
                        --expect "probe-shown: RulesPan hidden"
                        --expect "scene: Menu"
                        --expect "probe-shown: LevelEndPanel shown"
                        --expect "probe-shown: LevelEndPanel hidden"
                        --expect "probe-shown: PausePan hidden"
                        --expect "scene: Main"
                WORKING_DIRECTORY ${work}/shots
                OUTPUT_VARIABLE check_out RESULT_VARIABLE rc)
message("${check_out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the real-keys session did not show what a player must see (pictures in ${work}/shots)")
endif()
