# The view's tests (tests/app_view, for src/app/view): what the window and the page share and
# what runs without a display (layout, taps and keys, motions, sound mixing, the drawn rewarded
# video, the benchmark's figures), as GoogleTest. Built with the desktop host, whose build brings
# the view's libraries.
if(NOT TARGET quietroom_view)
  return()
endif()

file(GLOB QR_APP_VIEW_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/app_view/*.cpp)
add_executable(test_app_view ${QR_APP_VIEW_TESTS})
target_link_libraries(test_app_view PRIVATE quietroom_view GTest::gtest GTest::gtest_main)
target_include_directories(test_app_view PRIVATE ${CMAKE_SOURCE_DIR}/tests)
gtest_discover_tests(test_app_view DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
