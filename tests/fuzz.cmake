# The save-file fuzzers (tests/fuzz): libFuzzer targets, built only with clang and -DQR_FUZZ=ON,
# since the main build is g++ and libFuzzer comes with clang. They compile the save-file sources of
# src/state themselves, instrumented for coverage and with the address and undefined-behaviour
# checks, so the fuzzers see every branch of the load path; the rest of the game is not needed.
#   fuzz_save_text: the stream, the JSON text and the round trip in memory (fast);
#   fuzz_save_load: the same and the loads of a real save file (on /dev/shm where there is one).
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

  # The targets' own files (the checks of save_load_check.h) carry the sanitizers but no coverage
  # counters: they are the judge, not what is being explored, and counting their comparisons of
  # whole records cost the fuzzer a third of its speed. libFuzzer's main comes in at the link.
  foreach(target IN ITEMS fuzz_save_load fuzz_save_text)
    add_executable(${target} ${CMAKE_SOURCE_DIR}/tests/fuzz/${target}.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(${target} PRIVATE ${qr_fuzz_flags})
    target_link_libraries(${target} PRIVATE quietroom_save_fuzz)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
endif()
