# The headless game as WebAssembly for node: the same core library and the same main() as the
# native binary, built with emscripten (`emcmake cmake -S . -B build-wasm-node`). It reads
# scripts and writes save files in the real file system (NODERAWFS), so a run under node can be
# compared byte for byte with a native one (tests/wasm_node.cmake does).
#
# Included twice by the top-level CMakeLists.txt: once before the libraries are looked for
# (QR_WASM_STAGE "deps"), once after the game binary is defined ("binary").

if(QR_WASM_STAGE STREQUAL "deps")
  # No window, no benchmarks, no tests in this build: the tests run natively and drive this one.
  set(QR_BUILD_APP OFF CACHE BOOL "" FORCE)
  set(QR_BUILD_BENCH OFF CACHE BOOL "" FORCE)

  # nlohmann-json is header-only: Debian's headers, seen through a folder that holds nothing
  # else, so that none of the system's C library headers shadow emscripten's own.
  find_path(QR_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT QR_NLOHMANN_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found (Debian package nlohmann-json3-dev)")
  endif()
  set(qr_json_dir ${CMAKE_BINARY_DIR}/wasm-include)
  file(MAKE_DIRECTORY ${qr_json_dir})
  file(CREATE_LINK ${QR_NLOHMANN_JSON_INCLUDE}/nlohmann ${qr_json_dir}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${qr_json_dir})

  # emcc's JavaScript passes need Debian's node-acorn, which a node from elsewhere does not look
  # for where Debian keeps node modules: the link step is then given the folder.
  execute_process(COMMAND node -e "require.resolve('acorn')" RESULT_VARIABLE qr_acorn_found
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT qr_acorn_found EQUAL 0)
    find_path(QR_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT QR_NODE_MODULES)
      message(FATAL_ERROR "node cannot load acorn (Debian package node-acorn), which emcc needs")
    endif()
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${QR_NODE_MODULES})
  endif()

  # The Coroutines TS header of emscripten's libc++ 13 is the one there is (engine/compat).
  add_compile_options(-Wno-deprecated-experimental-coroutine)

  # The game throws and catches (a bad script, a damaged save), so exceptions are caught.
  add_compile_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)
  add_link_options(-sDISABLE_EXCEPTION_CATCHING=0)
elseif(QR_WASM_STAGE STREQUAL "binary")
  target_link_options(quietroom PRIVATE
    -sENVIRONMENT=node
    -sNODERAWFS=1           # node's own file system: real paths, real files
    -sEXIT_RUNTIME=1        # main's return value is node's exit status, and output is flushed
    -sWASM_ASYNC_COMPILATION=0  # no fetch of the .wasm: node 18+ has a fetch that cannot read files
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=16MB)
  # `quietroom` beside quietroom.js and quietroom.wasm: runs the build as the native binary runs.
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/quietroom-node
       CONTENT "#!/bin/sh\nexec node \"$(dirname \"$0\")/quietroom.js\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
