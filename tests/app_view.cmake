# The view's tests (tests/app_view, for src/app/view): what the window and the page share and
# what runs without a display (layout, taps and keys, motions, sound mixing, the drawn rewarded
# video, the benchmark's figures), as GoogleTest. Built with the desktop host, whose build brings
# the view's libraries.
if(NOT TARGET quietroom_view)
  return()
endif()

qr_add_test_dir(app_view LIBS quietroom_view TIMEOUT 120)
