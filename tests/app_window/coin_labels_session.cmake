# The coin labels and the countdown ring, run by CTest as `cmake -P`: the window under xvfb-run on
# an empty data directory (the first launch) and on a save with a rating due, scripted; then
# app_window_check holds every coin label to the record printed after it and measures the ring.
#
# Inputs: QR_BINARY, QR_CHECKER, QR_FIRST_RUN, QR_SCRIPT, QR_WORK_DIR.
cmake_minimum_required(VERSION 3.25)

set(work ${QR_WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/shots ${work}/empty ${work}/bin)
include(${CMAKE_CURRENT_LIST_DIR}/prepared_save.cmake)
qr_prepared_save(${work} RATE_DUE)

# Rating opens the store page: here it opens nothing.
file(WRITE ${work}/bin/xdg-open "#!/bin/sh\nexit 0\n")
file(CHMOD ${work}/bin/xdg-open PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{PATH} "${work}/bin:$ENV{PATH}")
include(${CMAKE_CURRENT_LIST_DIR}/window_env.cmake)
qr_window_env(${work})

set(log "")
foreach(run "empty;${QR_FIRST_RUN}" "data;${QR_SCRIPT}")
  list(GET run 0 dir)
  list(GET run 1 script)
  qr_play_window(out "window session on ${dir}" ${work}/${dir} ${script} local ${work}/shots 300)
  string(APPEND log "${out}")
endforeach()
file(WRITE ${work}/session.log "${log}")

execute_process(COMMAND ${QR_CHECKER} ${work}/session.log
                        --labels-follow-coins
                        --shows r1-ring-early.png level
                        --shows r2-ring-late.png level
                        --ring-falls r1-ring-early.png r2-ring-late.png OnClickTV
                WORKING_DIRECTORY ${work}/shots
                OUTPUT_VARIABLE check_out RESULT_VARIABLE rc)
message("${check_out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the coin labels or the ring are not what a player must see (pictures in ${work}/shots)")
endif()
