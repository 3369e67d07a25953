# qr_save_faults is the LD_PRELOAD shim of the save fault tests (tests/state): it traces the
# writes, syncs, closes and renames of a save and can make any one of them fail
# (tests/soak/save_fault_preload.c). Like the journal shim it is built without the sanitizers,
# since it is loaded ahead of their runtime.
add_library(qr_save_faults MODULE ${CMAKE_SOURCE_DIR}/tests/soak/save_fault_preload.c)
target_link_libraries(qr_save_faults PRIVATE ${CMAKE_DL_LIBS})
target_compile_options(qr_save_faults PRIVATE -fno-sanitize=all)
target_link_options(qr_save_faults PRIVATE -fno-sanitize=all)

target_compile_definitions(test_state PRIVATE QR_SAVE_FAULT_SHIM="$<TARGET_FILE:qr_save_faults>")
add_dependencies(test_state qr_save_faults)
