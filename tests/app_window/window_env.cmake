# qr_window_env(WORK): what every window test's run needs around the game, in one place:
# QR_XVFB_RUN (xvfb-run, which starts Xvfb on a free display number), Mesa's software renderer,
# SDL's dummy sound driver, and an XDG_DATA_HOME under WORK so nothing of a test reaches the
# player's own save. In a sanitizer build the system's own libraries (D-Bus, Mesa) keep a few
# bytes to the end, which are none of ours to free: leak checks are off unless asked for.
function(qr_window_env work)
  find_program(QR_XVFB_RUN xvfb-run)
  if(NOT QR_XVFB_RUN)
    message(FATAL_ERROR "xvfb-run is missing (Debian packages xvfb and xauth; scripts/test installs them)")
  endif()
  set(QR_XVFB_RUN ${QR_XVFB_RUN} PARENT_SCOPE)
  set(ENV{SDL_AUDIODRIVER} dummy)
  set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
  set(ENV{XDG_DATA_HOME} ${work}/xdg)
  if(NOT DEFINED ENV{ASAN_OPTIONS})
    set(ENV{ASAN_OPTIONS} detect_leaks=0)
  endif()
endfunction()

# qr_play_window(OUT WHAT DATA SCRIPT NETWORK DIR TIMEOUT): the game (QR_BINARY) under xvfb-run
# on the data folder DATA, playing SCRIPT with the seed 7 and the network NETWORK, in the folder
# DIR; what it printed in OUT. Its output is shown whatever happens; a run that fails ends the test,
# saying WHAT failed. Call qr_window_env first.
function(qr_play_window out what data script network dir timeout)
  execute_process(COMMAND ${QR_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                          ${QR_BINARY} --data-dir ${data} --seed 7 --network ${network} --script ${script}
                  WORKING_DIRECTORY ${dir}
                  OUTPUT_VARIABLE played ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT ${timeout})
  message(STATUS "${what}:\n${played}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${what} failed (${rc})")
  endif()
  set(${out} "${played}" PARENT_SCOPE)
endfunction()
