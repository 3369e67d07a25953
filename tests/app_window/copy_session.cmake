# AppWindow.CopyInAndOut: a copy of a save loaded into the real window with --load-copy (the
# question answered with a click where Yes is drawn), and Save a copy's file in the documents
# folder. The save then holds the copy's bytes exactly, the old save is kept beside it, the menu
# shows the copy's purse, and the copy written out is the save, byte for byte. A second run, whose
# home folder has no Documents, puts its copy in the home folder itself. Then the copy is dropped
# onto the window through the X drag-and-drop protocol (copy_drop_session.sh), with the same end.
#
# Needs QR_BINARY, QR_SCRIPT, QR_DROPPER, QR_DROP_DRIVER, QR_DROP_SCRIPT, QR_WORK_DIR.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/window_env.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/prepared_save.cmake)

file(REMOVE_RECURSE ${QR_WORK_DIR})
file(MAKE_DIRECTORY ${QR_WORK_DIR})
qr_window_env(${QR_WORK_DIR})
# The copy: a save of 5000 coins as the game writes it.
qr_prepared_save(${QR_WORK_DIR})
file(RENAME ${QR_WORK_DIR}/data/progress.sav ${QR_WORK_DIR}/copy.sav)

function(check_run home expected_folder)
  set(data ${QR_WORK_DIR}/window-${home})
  file(MAKE_DIRECTORY ${data})
  # The room the copy replaces: a first launch's, played headless.
  execute_process(COMMAND ${QR_BINARY} --headless --data-dir ${data} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the headless launch failed (${rc})")
  endif()
  set(ENV{HOME} ${QR_WORK_DIR}/${home})
  unset(ENV{XDG_DOCUMENTS_DIR})
  set(ENV{XDG_CONFIG_HOME} ${QR_WORK_DIR}/${home}/.config)
  execute_process(COMMAND ${QR_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                          ${QR_BINARY} --data-dir ${data} --seed 7 --load-copy ${QR_WORK_DIR}/copy.sav --script ${QR_SCRIPT}
                  OUTPUT_VARIABLE played ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 300)
  message(STATUS "the window (${home}):\n${played}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the window failed (${rc})")
  endif()
  foreach(line
      "probe-shown: CopyAskPan shown"
      "probe-shown: CopyAskPan hidden"
      "tap: ConfirmLoadCopy -> reached ConfirmLoadCopy"
      "probe-label: Coins shown text 5000")
    string(FIND "${played}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the window did not print \"${line}\"")
    endif()
  endforeach()
  file(SHA256 ${QR_WORK_DIR}/copy.sav copy_sum)
  file(SHA256 ${data}/progress.sav save_sum)
  if(NOT copy_sum STREQUAL save_sum)
    message(FATAL_ERROR "the save does not hold the copy's bytes")
  endif()
  if(NOT EXISTS ${data}/progress.sav.before-load)
    message(FATAL_ERROR "the old save was not kept as progress.sav.before-load")
  endif()
  file(SHA256 ${data}/progress.sav.before-load before_sum)
  if(before_sum STREQUAL save_sum)
    message(FATAL_ERROR "progress.sav.before-load holds the copy, not the old save")
  endif()
  file(GLOB kept ${QR_WORK_DIR}/${expected_folder}/quietroom-*-*-*.sav)
  list(LENGTH kept count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "Save a copy left ${count} copies in ${expected_folder}: ${kept}")
  endif()
  file(SHA256 ${kept} kept_sum)
  if(NOT kept_sum STREQUAL save_sum)
    message(FATAL_ERROR "the copy in ${expected_folder} is not the save's bytes")
  endif()
  # The note shows where it went (the label breaks a long path after its slashes).
  string(REGEX MATCH "probe-label: CopyNoteText shown text Copy saved: [^\n]*(\n[^:\n]*)*" note "${played}")
  string(REPLACE "\n" "" note "${note}")
  string(FIND "${note}" "${kept}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the note does not show the copy's path ${kept}: \"${note}\"")
  endif()
  if(NOT played MATCHES "probe-label: CopyNoteText shown text Drop a copy onto this window")
    message(FATAL_ERROR "Load a copy with nothing dropped does not say how to hand one over")
  endif()
endfunction()

# The documents folder, from user-dirs.dirs; then a home with no documents folder at all.
file(MAKE_DIRECTORY ${QR_WORK_DIR}/home/.config ${QR_WORK_DIR}/home/Papers ${QR_WORK_DIR}/home/Documents)
file(WRITE ${QR_WORK_DIR}/home/.config/user-dirs.dirs "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n")
check_run(home home/Papers)
file(MAKE_DIRECTORY ${QR_WORK_DIR}/bare)
check_run(bare bare)

# A drop: a fresh room, the copy dropped onto the window while it plays, the question answered.
set(data ${QR_WORK_DIR}/window-drop)
file(MAKE_DIRECTORY ${data})
execute_process(COMMAND ${QR_BINARY} --headless --data-dir ${data} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the headless launch failed (${rc})")
endif()
execute_process(COMMAND ${QR_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp"
                        sh ${QR_DROP_DRIVER} ${QR_BINARY} ${data} ${QR_DROP_SCRIPT} ${QR_WORK_DIR}/drop.log
                           ${QR_DROPPER} ${QR_WORK_DIR}/copy.sav
                RESULT_VARIABLE rc OUTPUT_VARIABLE driver_out ERROR_VARIABLE driver_err TIMEOUT 300)
file(READ ${QR_WORK_DIR}/drop.log played)
message(STATUS "the window (a drop):\n${driver_out}${driver_err}${played}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the drop session failed (${rc})")
endif()
foreach(line
    "probe-shown: CopyAskPan hidden"
    "probe-shown: CopyAskPan shown"
    "tap: ConfirmLoadCopy -> reached ConfirmLoadCopy"
    "probe-label: Coins shown text 5000")
  string(FIND "${played}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the window did not print \"${line}\" after the drop")
  endif()
endforeach()
file(SHA256 ${QR_WORK_DIR}/copy.sav copy_sum)
file(SHA256 ${data}/progress.sav save_sum)
if(NOT copy_sum STREQUAL save_sum)
  message(FATAL_ERROR "after the drop the save does not hold the copy's bytes")
endif()
