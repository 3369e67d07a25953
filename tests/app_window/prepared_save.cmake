# qr_prepared_save(WORK): WORK/data/progress.sav, a save with 5000 coins and the rules already
# read, so the window tests start in the menu with something to buy. A fresh launch without a
# window gives the record's JSON text; with the coins changed it becomes the save (--write-save).
# With RATE_DUE the launch the window makes is the tenth, which asks for a rating.
# Needs QR_BINARY; makes WORK/fresh and WORK/data.
function(qr_prepared_save work)
  file(MAKE_DIRECTORY ${work}/fresh ${work}/data)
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
  if("RATE_DUE" IN_LIST ARGN)
    string(REGEX REPLACE "\"launchedTime\":[0-9]+" "\"launchedTime\":9" json "${json}")
  endif()
  file(WRITE ${work}/prepared.json "${json}")
  execute_process(COMMAND ${QR_BINARY} --write-save ${work}/prepared.json ${work}/data/progress.sav
                  ERROR_VARIABLE write_err RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "--write-save failed (${rc}):\n${write_err}")
  endif()
endfunction()
