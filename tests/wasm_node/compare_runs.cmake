# The same runs of the headless game, natively and as WebAssembly under node, must give the same
# bytes: every line on standard output and standard error, every exit status, every file left in
# the data directory. Run by CTest as `cmake -P` (tests/wasm_node.cmake).
#
#   1. Every scenario script of tests/scripts, each on a fresh data directory, with a seed.
#   2. One data directory carried through a chain of runs: a prepared save with a full purse and
#      floats that are awkward to write and read back (the save's shortest float form, a value
#      past the float range, a subnormal), every scenario script in turn, the bot for 30 levels
#      with the shop, the settings, pauses and videos, and --print-save of what is left.
#   3. The bot offline.
#
# Both hosts run in twin folders with the same relative data directory, so that nothing but the
# host can differ. Inputs: QR_NATIVE (the native binary), QR_NODE, QR_WASM_JS (quietroom.js),
# QR_SOURCE_DIR, QR_WORK_DIR.
cmake_minimum_required(VERSION 3.25)

set(work ${QR_WORK_DIR})
file(REMOVE_RECURSE ${work})
set(hosts native wasm)
set(native_command ${QR_NATIVE})
set(wasm_command ${QR_NODE} ${QR_WASM_JS})
set(run_count 0)

# qr_run(FOLDER NAME ARGS...): runs the game with ARGS in FOLDER under both hosts, keeping its
# output, error output and exit status in files named after NAME.
function(qr_run folder name)
  foreach(host IN LISTS hosts)
    set(dir ${work}/${host}/${folder})
    file(MAKE_DIRECTORY ${dir}/data)
    execute_process(COMMAND ${${host}_command} ${ARGN}
                    WORKING_DIRECTORY ${dir}
                    OUTPUT_FILE ${dir}/${name}.out ERROR_FILE ${dir}/${name}.err
                    RESULT_VARIABLE rc TIMEOUT 300)
    file(WRITE ${dir}/${name}.status "${rc}\n")
  endforeach()
  math(EXPR n "${run_count} + 1")
  set(run_count ${n} PARENT_SCOPE)
endfunction()

# The seed each scenario script is written for (its comment says why); 1 for any other.
set(seed_level_timeout 4)
set(seed_level_pause 2)
set(seed_level_offline 3)
set(seed_tripled_coins 5)
file(GLOB scripts ${QR_SOURCE_DIR}/tests/scripts/*.script)
list(SORT scripts)
if(NOT scripts)
  message(FATAL_ERROR "no scenario scripts in ${QR_SOURCE_DIR}/tests/scripts")
endif()

# ---- 1. Each script on a fresh data directory.
foreach(script IN LISTS scripts)
  get_filename_component(name ${script} NAME_WE)
  set(seed 1)
  if(DEFINED seed_${name})
    set(seed ${seed_${name}})
  endif()
  qr_run(fresh-${name} run --headless --data-dir data --seed ${seed} --script ${script})
endforeach()

# ---- 2. The chain. The prepared save starts from the record a first launch prints.
file(MAKE_DIRECTORY ${work}/scratch)
file(WRITE ${work}/scratch/record.script "record\n")
execute_process(COMMAND ${QR_NATIVE} --headless --data-dir ${work}/scratch/data --script ${work}/scratch/record.script
                OUTPUT_VARIABLE fresh_out RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT fresh_out MATCHES "record: ([^\n]*)")
  message(FATAL_ERROR "the native launch printed no record (${rc}):\n${fresh_out}")
endif()
set(json "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\"coins\":[0-9]+" "\"coins\":5000" json "${json}")
string(REPLACE "\"FirstTimeInGame\":true" "\"FirstTimeInGame\":false" json "${json}")
string(REGEX REPLACE "\"music\":[^,]+" "\"music\":0.3333333432674408" json "${json}")
string(REGEX REPLACE "\"sound\":[^,]+" "\"sound\":7.038531e-26" json "${json}")
string(REGEX REPLACE "\"wallsColor\":{[^}]*}" "\"wallsColor\":{\"r\":1e-45,\"g\":16777217,\"b\":-0.0,\"a\":3.4028235e38}" json "${json}")
string(REGEX REPLACE "\"floorColor\":{[^}]*}" "\"floorColor\":{\"r\":1e39,\"g\":0.1,\"b\":1.0000001,\"a\":123456792}" json "${json}")
# Where fixed and scientific forms are as long (0.001, 1e-03), and whole numbers past 2^24.
string(REGEX REPLACE "\"buttonsColor\":{[^}]*}" "\"buttonsColor\":{\"r\":0.001,\"g\":1e-05,\"b\":1.5e10,\"a\":37829521408}" json "${json}")
file(WRITE ${work}/prepared.json "${json}")

qr_run(chain 00-write --write-save ${work}/prepared.json data/progress.sav)
qr_run(chain 01-print --print-save data/progress.sav)
set(step 2)
foreach(script IN LISTS scripts)
  get_filename_component(name ${script} NAME_WE)
  set(order ${step})
  if(step LESS 10)
    set(order 0${step})
  endif()
  qr_run(chain ${order}-${name} --headless --data-dir data --seed ${step} --script ${script})
  math(EXPR step "${step} + 1")
endforeach()
qr_run(chain 90-autoplay --headless --data-dir data --autoplay 30 --seed 7 --mistakes 0.1 --verbose)
qr_run(chain 91-print --print-save data/progress.sav)

# ---- 3. Offline.
qr_run(offline run --headless --data-dir data --autoplay 10 --seed 4 --network none --verbose)

# ---- The comparison: the same files, byte for byte.
file(GLOB_RECURSE native_files RELATIVE ${work}/native ${work}/native/*)
file(GLOB_RECURSE wasm_files RELATIVE ${work}/wasm ${work}/wasm/*)
list(SORT native_files)
list(SORT wasm_files)
if(NOT native_files STREQUAL wasm_files)
  message(FATAL_ERROR "the two hosts left different files:\nnative: ${native_files}\nwasm:   ${wasm_files}")
endif()
set(differ "")
set(bytes 0)
foreach(f IN LISTS native_files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/native/${f} ${work}/wasm/${f} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differ ${f})
  endif()
  file(SIZE ${work}/native/${f} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
if(differ)
  set(report "")
  foreach(f IN LISTS differ)
    execute_process(COMMAND diff -u --text ${work}/native/${f} ${work}/wasm/${f} OUTPUT_VARIABLE d)
    string(SUBSTRING "${d}" 0 3000 d)
    string(APPEND report "--- ${f}\n${d}\n")
  endforeach()
  message(FATAL_ERROR "native and WebAssembly runs differ in: ${differ}\n${report}")
endif()

# A run that printed nothing at all would compare equal and prove nothing.
file(READ ${work}/wasm/chain/90-autoplay.out autoplay_out)
if(NOT autoplay_out MATCHES "total: 30 levels")
  message(FATAL_ERROR "the bot's run did not finish its 30 levels:\n${autoplay_out}")
endif()
list(LENGTH native_files file_count)
message(STATUS "${run_count} runs on each host: ${file_count} files, ${bytes} bytes, the same on both")
