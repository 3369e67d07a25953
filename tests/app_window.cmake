# The window's tests, built with the desktop host only.
#
# test_app_window: what of the window's own services runs without a display (the network's
# reachability), as GoogleTest; what it shares with the page is tested in tests/app_view.
#
# AppWindow.ScriptedSession: the real window under a virtual X display (Xvfb, started by
# xvfb-run) with Mesa's software renderer and SDL's dummy sound driver, driven by a script through
# the launch, the menu, the shop, the settings and a level, in two window shapes other than the
# game's own, taking screenshots; a checker then holds each picture to colours written in the
# test and every tap to its expected outcome, and its exit status is the test's.
if(NOT TARGET quietroom_desktop)
  return()
endif()

qr_add_test_dir(app_window LIBS quietroom_desktop TIMEOUT 120)

# The checker reads PNGs with Debian's stb_image (libstb-dev, which libimgui-dev brings).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QR_STB REQUIRED IMPORTED_TARGET stb)
add_executable(app_window_check ${CMAKE_SOURCE_DIR}/tests/app_window/checker/check_screens.cpp)
target_link_libraries(app_window_check PRIVATE PkgConfig::QR_STB)

add_test(NAME AppWindow.ScriptedSession
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_CHECKER=$<TARGET_FILE:app_window_check>
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/session.script
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_session
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/run_session.cmake)
# One virtual display at a time: xvfb-run -a picks a free display number, and two picking at once
# can pick the same.
set_tests_properties(AppWindow.ScriptedSession PROPERTIES TIMEOUT 600 RESOURCE_LOCK qr_xvfb)

# AppWindow.RealInput: the window driven with xdotool under Xvfb -- clicks, double clicks, a drag,
# the window minimised -- through input_session.sh, waiting at each of input.script's awaits.
add_test(NAME AppWindow.RealInput
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_CHECKER=$<TARGET_FILE:app_window_check>
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/input.script
                 -DQR_DRIVER=${CMAKE_SOURCE_DIR}/tests/app_window/input_session.sh
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_input
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/input_session.cmake)
set_tests_properties(AppWindow.RealInput PROPERTIES TIMEOUT 600 RESOURCE_LOCK qr_xvfb)

# AppWindow.RealKeys: the window's keys pressed with xdotool under Xvfb, through keys_session.sh
# at each of keys.script's awaits: Enter closes the rules, Space on the end panel plays again.
add_test(NAME AppWindow.RealKeys
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_CHECKER=$<TARGET_FILE:app_window_check>
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/keys.script
                 -DQR_DRIVER=${CMAKE_SOURCE_DIR}/tests/app_window/keys_session.sh
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_keys
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/keys_session.cmake)
set_tests_properties(AppWindow.RealKeys PROPERTIES TIMEOUT 300 RESOURCE_LOCK qr_xvfb)

# AppWindow.CoinLabelsAndRing: the menu's and the shop's coin labels equal the purse after the
# first launch, a rating, a purchase and a reset; the response button's countdown ring is drawn
# shorter as its object waits.
add_test(NAME AppWindow.CoinLabelsAndRing
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_CHECKER=$<TARGET_FILE:app_window_check>
                 -DQR_FIRST_RUN=${CMAKE_SOURCE_DIR}/tests/app_window/first_run.script
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/coin_labels.script
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_coins
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/coin_labels_session.cmake)
set_tests_properties(AppWindow.CoinLabelsAndRing PROPERTIES TIMEOUT 600 RESOURCE_LOCK qr_xvfb)

# The window's sound while it is away: SDL's disk driver writes what the game plays to a file, and
# the menu's music must fall silent while another window has the focus or the window is
# minimised, and play again once it is back, each time.
add_executable(app_window_sound_check ${CMAKE_SOURCE_DIR}/tests/app_window/checker/check_sound.cpp)
add_test(NAME AppWindow.SoundStopsWhileTheWindowIsAway
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_SOUND_CHECKER=$<TARGET_FILE:app_window_sound_check>
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/sound.script
                 -DQR_DRIVER=${CMAKE_SOURCE_DIR}/tests/app_window/sound_session.sh
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_sound
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/run_sound.cmake)
set_tests_properties(AppWindow.SoundStopsWhileTheWindowIsAway PROPERTIES TIMEOUT 180 RESOURCE_LOCK qr_xvfb)

# The window at rest: a paused level presents nothing for 2 s, and a click during the rest shows in
# the next frame.
add_test(NAME AppWindow.PausedLevelRestsAndWakesForATap
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/idle.script
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_idle
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/run_idle.cmake)
set_tests_properties(AppWindow.PausedLevelRestsAndWakesForATap PROPERTIES TIMEOUT 180 RESOURCE_LOCK qr_xvfb)

# The resting screens: drawn and presented where the room moves only, the screen still shows what
# the whole frame would; unmapped or covered by another window, it presents nothing while the
# game's time goes on at the hidden pace (about 12 frames a second), and shows the game again when
# seen again.
add_test(NAME AppWindow.RestingScreensShowTheWholePictureAndHiddenPresentsNothing
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/rest.script
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_rest
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/run_rest.cmake)
set_tests_properties(AppWindow.RestingScreensShowTheWholePictureAndHiddenPresentsNothing PROPERTIES TIMEOUT 180 RESOURCE_LOCK qr_xvfb)

# With no display at all SDL would draw off screen: a player must get a clear word instead of a
# window nobody can see, and a script that started the game must see it fail (exit status 1). The
# launch never happened, so it is not counted: no save is written.
add_test(NAME AppWindow.RefusesToPlayWithoutADisplay
         COMMAND sh -c "rm -rf \"$1\"; out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"$0\" --data-dir \"$1\" 2>&1); status=$?; printf '%s\\n' \"$out\"; printf 'exit status %s\\n' $status; ls -A \"$1\" 2>/dev/null; [ $status -eq 1 ] && printf '%s' \"$out\" | grep -q 'no display to open the window on' && [ ! -e \"$1/progress.sav\" ]"
                 $<TARGET_FILE:quietroom> ${CMAKE_BINARY_DIR}/app_window_no_display)
set_tests_properties(AppWindow.RefusesToPlayWithoutADisplay PROPERTIES TIMEOUT 60)

# AppWindow.CopyInAndOut: a copy loaded with --load-copy and one dropped onto the window, each
# through the copy's question, and Save a copy's file in the documents folder (copy_session.cmake).
# xdnd_drop drops a file onto a window through the X drag-and-drop protocol, as a file manager
# does (xdotool cannot drag files).
pkg_check_modules(QR_X11_DROP REQUIRED IMPORTED_TARGET x11)
add_executable(xdnd_drop ${CMAKE_SOURCE_DIR}/tests/app_window/xdnd_drop.c)
target_link_libraries(xdnd_drop PRIVATE PkgConfig::QR_X11_DROP)
add_test(NAME AppWindow.CopyInAndOut
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_DROPPER=$<TARGET_FILE:xdnd_drop>
                 -DQR_DROP_DRIVER=${CMAKE_SOURCE_DIR}/tests/app_window/copy_drop_session.sh
                 -DQR_DROP_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/copy_drop.script
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/copy.script
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_copy
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/copy_session.cmake)
set_tests_properties(AppWindow.CopyInAndOut PROPERTIES TIMEOUT 600 RESOURCE_LOCK qr_xvfb)

add_test(NAME AppWindow.LostLockIsShownAndTheRunFails
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/lost_lock.script
                 -DQR_DRIVER=${CMAKE_SOURCE_DIR}/tests/app_window/lost_lock_session.sh
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_lost_lock
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/lost_lock_session.cmake)
set_tests_properties(AppWindow.LostLockIsShownAndTheRunFails PROPERTIES TIMEOUT 300 RESOURCE_LOCK qr_xvfb)

# AppWindow.FloorLampButtonOverTheFloorLamp: with the floor lamp bought and in use, the first
# light's response button and decoy are drawn where the camera shows the floor lamp.
add_test(NAME AppWindow.FloorLampButtonOverTheFloorLamp
         COMMAND ${CMAKE_COMMAND}
                 -DQR_BINARY=$<TARGET_FILE:quietroom>
                 -DQR_SCRIPT=${CMAKE_SOURCE_DIR}/tests/app_window/floor_lamp.script
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/app_window_floor_lamp
                 -P ${CMAKE_SOURCE_DIR}/tests/app_window/floor_lamp_session.cmake)
set_tests_properties(AppWindow.FloorLampButtonOverTheFloorLamp PROPERTIES TIMEOUT 180 RESOURCE_LOCK qr_xvfb)
