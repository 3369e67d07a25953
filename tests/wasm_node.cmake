# The headless game built as WebAssembly (cmake/wasm_node.cmake) and run under node must play the
# same game as the native binary: WasmNode.SameRunsGiveTheSameBytes runs the same scripts and bot
# runs on both and compares everything they print and save (tests/wasm_node/compare_runs.cmake).
#
# Registered only where emscripten and node are installed. Not in the sanitizer build: the
# WebAssembly build is not instrumented, so comparing it once, in the normal build, is enough.
# The WebAssembly build lives in this build's wasm-node/ folder and keeps nothing anywhere else.
if(QR_SANITIZE OR EMSCRIPTEN)
  return()
endif()
find_program(QR_EMCMAKE emcmake)
find_program(QR_NODE node)
if(NOT QR_EMCMAKE OR NOT QR_NODE)
  return()
endif()

set(qr_wasm_dir ${CMAKE_BINARY_DIR}/wasm-node)
add_test(NAME WasmNode.Build
         COMMAND sh -c "\"$0\" cmake -S \"$1\" -B \"$2\" -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build \"$2\" --parallel 4"
                 ${QR_EMCMAKE} ${CMAKE_SOURCE_DIR} ${qr_wasm_dir})
set_tests_properties(WasmNode.Build PROPERTIES FIXTURES_SETUP qr_wasm_node TIMEOUT 900)

add_test(NAME WasmNode.SameRunsGiveTheSameBytes
         COMMAND ${CMAKE_COMMAND}
                 -DQR_NATIVE=$<TARGET_FILE:quietroom>
                 -DQR_NODE=${QR_NODE}
                 -DQR_WASM_JS=${qr_wasm_dir}/quietroom.js
                 -DQR_SOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -DQR_WORK_DIR=${CMAKE_BINARY_DIR}/wasm_node_runs
                 -P ${CMAKE_SOURCE_DIR}/tests/wasm_node/compare_runs.cmake)
set_tests_properties(WasmNode.SameRunsGiveTheSameBytes PROPERTIES FIXTURES_REQUIRED qr_wasm_node TIMEOUT 600)
