# The web page (src/app/web) built and played in headless Chromium: WebHost.Build runs
# `scripts/web --build-only` into this build's web/ folder (Dear ImGui's source, puppeteer-core
# and the emscripten build all stay in there), WebHost.PlaysByTouchAndKeepsProgress drives the
# page by touch through tests/web/play_test.js (see its header for what it plays and checks),
# WebHost.CopyCrossesBetweenThePageAndTheNativeGame carries a copy of the save both ways,
# WebHost.KeepsEverySave drives tests/web/storage_test.js (the browser's storage failing in each
# way it can, the browser killed, two tabs at once, starts that fail; see its header), and
# WebHost.UpdateArrivesWholeAndKeepsTheSave rebuilds it under a returning player
# (tests/web/update_test.js).
#
# Registered where emcmake, node and Chromium are installed (QR_CHROMIUM names another browser).
# The browser tests take turns (RESOURCE_LOCK qr_browser): each drives a Chromium of its own, and
# their checks of what a touch or a kill does at a given moment hold better on a machine not also
# running three other browsers.
# Not in the sanitizer build: the page is not instrumented, so once, in the normal build, is enough.
#
# WebServer.AnswersEveryRequestFromOneBuild (tests/web/serve_test.js) needs node only: the page's
# server on a small site of its own, hostile requests, stale compressed copies, ETags and a build
# swapped in under it.
if(QR_SANITIZE OR EMSCRIPTEN)
  return()
endif()

# WebHost.ExportsListedOnce: what the page's code keeps for JS, what its JS calls and the one list
# of exports the build reads (src/app/web/web_exports.def) are the same names. It reads the
# sources only, so it runs wherever the native build does.
add_test(NAME WebHost.ExportsListedOnce
         COMMAND ${CMAKE_COMMAND} -DQR_SOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/tests/web/exports_check.cmake)
find_program(QR_EMCMAKE emcmake)
find_program(QR_NODE node)
if(QR_NODE)
  add_test(NAME WebServer.AnswersEveryRequestFromOneBuild
           COMMAND ${QR_NODE} ${CMAKE_SOURCE_DIR}/tests/web/serve_test.js ${CMAKE_BINARY_DIR}/web_serve)
  set_tests_properties(WebServer.AnswersEveryRequestFromOneBuild PROPERTIES TIMEOUT 120)
endif()
if(DEFINED ENV{QR_CHROMIUM})
  set(qr_chromium $ENV{QR_CHROMIUM})
else()
  set(qr_chromium /usr/bin/chromium)
endif()
if(NOT QR_EMCMAKE OR NOT QR_NODE OR NOT EXISTS ${qr_chromium})
  return()
endif()

set(qr_web_dir ${CMAKE_BINARY_DIR}/web)
add_test(NAME WebHost.Build COMMAND ${CMAKE_SOURCE_DIR}/scripts/web --build-only --out ${qr_web_dir})
set_tests_properties(WebHost.Build PROPERTIES FIXTURES_SETUP qr_web TIMEOUT 1200)

add_test(NAME WebHost.PlaysByTouchAndKeepsProgress
         COMMAND ${QR_NODE} ${CMAKE_SOURCE_DIR}/tests/web/play_test.js
                 ${qr_web_dir}/build/site ${qr_web_dir}/node_modules ${CMAKE_BINARY_DIR}/web_play)
set_tests_properties(WebHost.PlaysByTouchAndKeepsProgress PROPERTIES FIXTURES_REQUIRED qr_web TIMEOUT 400 RESOURCE_LOCK qr_browser
                     ENVIRONMENT "QR_CHROMIUM=${qr_chromium}")

# WebHost.CopyCrossesBetweenThePageAndTheNativeGame: the page's Save a copy caught as a download
# and loaded by the native game headless, a native save loaded on the page through its file
# chooser and downloaded again, byte for byte both ways; a 2 MiB file and one that is no save
# refused with nothing changed (tests/web/copy_test.js).
add_test(NAME WebHost.CopyCrossesBetweenThePageAndTheNativeGame
         COMMAND ${QR_NODE} ${CMAKE_SOURCE_DIR}/tests/web/copy_test.js
                 ${qr_web_dir}/build/site ${qr_web_dir}/node_modules ${CMAKE_BINARY_DIR}/web_copy $<TARGET_FILE:quietroom>)
set_tests_properties(WebHost.CopyCrossesBetweenThePageAndTheNativeGame PROPERTIES FIXTURES_REQUIRED qr_web TIMEOUT 300 RESOURCE_LOCK qr_browser
                     ENVIRONMENT "QR_CHROMIUM=${qr_chromium}")

add_test(NAME WebHost.KeepsEverySave
         COMMAND ${QR_NODE} ${CMAKE_SOURCE_DIR}/tests/web/storage_test.js
                 ${qr_web_dir}/build/site ${qr_web_dir}/node_modules ${CMAKE_BINARY_DIR}/web_storage)
set_tests_properties(WebHost.KeepsEverySave PROPERTIES FIXTURES_REQUIRED qr_web TIMEOUT 400 RESOURCE_LOCK qr_browser
                     ENVIRONMENT "QR_CHROMIUM=${qr_chromium}")

# A rebuild reaching a returning player whole (tests/web/update_test.js): build A visited and
# played, build B (one text changed) swapped in under the server, then two launches.
add_test(NAME WebHost.UpdateArrivesWholeAndKeepsTheSave
         COMMAND ${QR_NODE} ${CMAKE_SOURCE_DIR}/tests/web/update_test.js
                 ${qr_web_dir}/build/game-files ${qr_web_dir}/node_modules ${CMAKE_BINARY_DIR}/web_update)
set_tests_properties(WebHost.UpdateArrivesWholeAndKeepsTheSave PROPERTIES FIXTURES_REQUIRED qr_web TIMEOUT 600 RESOURCE_LOCK qr_browser
                     ENVIRONMENT "QR_CHROMIUM=${qr_chromium}")
