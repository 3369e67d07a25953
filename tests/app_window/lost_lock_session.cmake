# AppWindow.LostLockIsShownAndTheRunFails, run by CTest as `cmake -P`: the window on a virtual
# display, its lock file deleted and taken by another holder while it stands still
# (lost_lock_session.sh). The next save must find the folder taken: the window shows the notice
# in the menu and in the level, says it once in its log, writes nothing more and ends with status 1.
#
# Inputs: QR_BINARY, QR_SCRIPT, QR_DRIVER, QR_WORK_DIR.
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
set(session_err "")
if(EXISTS ${work}/session.log.err)
  file(READ ${work}/session.log.err session_err)
endif()
message(STATUS "lost-lock session:\n${driver_err}${session_err}\n--- output:\n${session_log}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the lost-lock session failed (${rc})")
endif()

set(notice "Quiet Room is open elsewhere: progress from now on is not saved")
string(REGEX MATCHALL "probe-label: SaveNoticeStrip shown text ${notice}\n" shown "${session_log}")
list(LENGTH shown count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the notice did not show in both the menu and the level (${count} of 2)")
endif()
string(REGEX MATCHALL "${notice}\n" said "${session_log}")
list(LENGTH said count)
# Once in the log, twice in the probes.
if(NOT count EQUAL 3)
  message(FATAL_ERROR "the log did not say it once (${count} lines with the notice, 3 expected)")
endif()
if(NOT session_log MATCHES "exit status 1\n")
  message(FATAL_ERROR "the window did not end with status 1")
endif()
if(NOT session_err STREQUAL "quietroom: ${notice}\n")
  message(FATAL_ERROR "the window's standard error is not the notice: ${session_err}")
endif()
if(NOT EXISTS ${work}/shots/l1-menu-notice.png)
  message(FATAL_ERROR "no screenshot of the menu with the notice")
endif()
