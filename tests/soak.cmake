# The long runs (label soak): the bot playing hundreds of levels under a leak checker (valgrind's
# memcheck in a normal build, LeakSanitizer in the sanitizer build), its memory over those levels,
# and the game killed at random moments while it plays and saves.
#
# qr_save_journal is a small LD_PRELOAD shim for the kill test: it appends every save the game
# renames into place to a journal first (tests/soak/save_journal_preload.c). It is built without
# the sanitizers even in the sanitizer build, since it is loaded ahead of their runtime.
add_library(qr_save_journal MODULE ${CMAKE_SOURCE_DIR}/tests/soak/save_journal_preload.c)
target_link_libraries(qr_save_journal PRIVATE ${CMAKE_DL_LIBS})
target_compile_options(qr_save_journal PRIVATE -fno-sanitize=all)
target_link_options(qr_save_journal PRIVATE -fno-sanitize=all)

file(GLOB qr_soak_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/soak/*.cpp)
add_executable(test_soak ${qr_soak_tests})
target_link_libraries(test_soak PRIVATE quietroom_core GTest::gtest GTest::gtest_main)
target_include_directories(test_soak PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(test_soak PRIVATE
  QR_BINARY="$<TARGET_FILE:quietroom>"
  QR_JOURNAL_SHIM="$<TARGET_FILE:qr_save_journal>")
add_dependencies(test_soak quietroom qr_save_journal)
gtest_discover_tests(test_soak DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS soak)
