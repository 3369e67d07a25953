# AppWindow.SoundStopsWhileTheWindowIsAway, run by CTest as `cmake -P`: the real window under Xvfb
# plays sound.script from a fresh save with SDL's disk sound driver, which writes what the game
# sends to the sound device into a file, at the device's pace. sound_session.sh takes the window
# away twice (the focus given elsewhere, the window minimised) and gives it back; then
# app_window_sound_check listens to the file: the menu's music, silence while the window was away,
# the music again once it was back, both times.
#
# Inputs: QR_BINARY, QR_SOUND_CHECKER, QR_SCRIPT, QR_DRIVER, QR_WORK_DIR.
cmake_minimum_required(VERSION 3.25)

find_program(QR_XDOTOOL xdotool)
if(NOT QR_XDOTOOL)
  message(FATAL_ERROR "xdotool is missing (Debian package xdotool; scripts/test installs it)")
endif()

set(work ${QR_WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/data)
include(${CMAKE_CURRENT_LIST_DIR}/window_env.cmake)
qr_window_env(${work})
set(ENV{SDL_AUDIODRIVER} disk)
set(ENV{SDL_DISKAUDIOFILE} ${work}/sound.raw)
execute_process(COMMAND ${QR_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                        sh ${QR_DRIVER} ${QR_BINARY} ${work}/data ${QR_SCRIPT} ${work}/session.log
                WORKING_DIRECTORY ${work}
                RESULT_VARIABLE rc ERROR_VARIABLE driver_err TIMEOUT 120)
file(READ ${work}/session.log session_log)
if(EXISTS ${work}/session.log.err)
  file(READ ${work}/session.log.err session_err)
else()
  set(session_err "")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the sound session failed (${rc}):\n${driver_err}\n${session_err}\n--- output:\n${session_log}")
endif()
message(STATUS "sound session:\n${driver_err}${session_err}${session_log}")

# The device as the game opens it (src/app/desktop/audio_device.cpp): 32-bit floats, two
# channels, 44100 a second; the disk driver takes that as it is.
execute_process(COMMAND ${QR_SOUND_CHECKER} ${work}/sound.raw --rate 44100 --channels 2 --aways 2 --silence 1 --sound 0.5
                OUTPUT_VARIABLE check_out RESULT_VARIABLE rc)
message("${check_out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window's sound did not stop while it was away, or did not come back (${work}/sound.raw)")
endif()
