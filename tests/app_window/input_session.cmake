# The real-input window test, run by CTest as `cmake -P`: the window on a virtual display
# (xvfb-run), driven by input_session.sh with xdotool -- real clicks, double clicks, a drag in
# steps, the window minimised -- while input.script waits for each; then app_window_check holds
# the screenshots and the lines printed to what a player must have seen.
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
  message(FATAL_ERROR "the real-input session failed (${rc}):\n${driver_err}\n${session_err}\n--- output:\n${session_log}")
endif()
message(STATUS "real-input session:\n${driver_err}${session_err}")

# Seed 7 disturbs the television first; the theme is yellow once the click after the drag landed.
execute_process(COMMAND ${QR_CHECKER} ${work}/session.log
                        --shows i1-menu-after-double-click.png menu
                        --shows i2-settings-after-drag.png settings
                        --shows i3-level-disturbed.png level
                        --ring i3-level-disturbed.png OnClickTV 250 209 46
                        --shows i4-level-after-double-click.png level
                        --shows i5-paused.png paused
                        --slider-above MusicSlider 0.7
                        --expect "pointer: reached CloseSettings"
                        --expect "pointer: dropped a double tap on Play"
                        --expect "scene: Menu"
                        --expect "probe-shown: SettingsPan hidden"
                        --expect "pointer: reached nothing"
                        --expect "pointer: reached Yellow"
                        --differs "probe-material: _Walls"
                        --expect "pointer: reached CloseShop"
                        --expect "pointer: reached OnClickTV"
                        --expect "pointer: dropped a double tap on fakeButClick 6"
                        --expect "pointer: reached fakeButClick 6"
                        --expect "probe-shown: LevelEndPanel hidden"
                        --expect "probe-shown: PausePan shown"
                        --expect "probe-shown: YouGotx3Coins hidden"
                        --expect "probe-shown: YouGotx3Coins shown"
                WORKING_DIRECTORY ${work}/shots
                OUTPUT_VARIABLE check_out RESULT_VARIABLE rc)
message("${check_out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the real-input session did not show what a player must see (pictures in ${work}/shots)")
endif()
