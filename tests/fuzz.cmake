# The save-file fuzzer (tests/fuzz): a libFuzzer target, built only with clang and -DQR_FUZZ=ON,
# since the main build is g++ and libFuzzer comes with clang. It compiles the save-file sources of
# src/state itself, instrumented for coverage and with the address and undefined-behaviour checks,
# so the fuzzer sees every branch of the load path; the rest of the game is not needed.
option(QR_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(QR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QR_FUZZ needs clang (CC=clang CXX=clang++); this is ${CMAKE_CXX_COMPILER_ID}")
  endif()

  file(GLOB qr_fuzz_state_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/state/save_*.cpp)
  set(qr_fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)

  add_library(quietroom_save_fuzz STATIC ${qr_fuzz_state_sources})
  target_include_directories(quietroom_save_fuzz PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(quietroom_save_fuzz PUBLIC nlohmann_json::nlohmann_json)
  target_compile_options(quietroom_save_fuzz PRIVATE ${qr_fuzz_flags} -fsanitize=fuzzer-no-link)

  add_executable(fuzz_save_load ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_save_load.cpp)
  target_include_directories(fuzz_save_load PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(fuzz_save_load PRIVATE ${qr_fuzz_flags} -fsanitize=fuzzer)
  target_link_libraries(fuzz_save_load PRIVATE quietroom_save_fuzz)
  target_link_options(fuzz_save_load PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
