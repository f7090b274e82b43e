# Synchronous script calls in the bridge's world, for the bridge, the benchmark and the browser
# tests.
add_library(velmora_wait STATIC world_call.cc)
target_include_directories(velmora_wait PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_wait PUBLIC velmora_main_loop_wait PkgConfig::WEBKIT)

# The page bridge: IPage on a WebKitWebView, its scripts, and JSON for its arguments and answers.
# The bridge's own script is "bridge.js", its modules joined (VELMORA_BRIDGE_MODULES, core.cmake).
add_library(velmora_bridge STATIC page_bridge.cc frame_channel.cc)
velmora_embed(velmora_bridge EmbeddedBridgeScript ${CMAKE_CURRENT_SOURCE_DIR} recorder.js
  page_changes.js frame_channel.js shadow_hook.js JOIN bridge.js ${VELMORA_BRIDGE_MODULES})
target_include_directories(velmora_bridge PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_bridge PUBLIC PkgConfig::WEBKIT velmora_wait
  PRIVATE velmora_bridge_codec velmora_json velmora_frame_viewport)

# Browser tests on the shared fixture (browser/browser_test_support.h): the bridge itself, the
# interactive executor through it, and pages that make its life hard. velmora_host is only
# defined in host.cmake, which comes later; a target may be named before it is defined.
foreach(test page_bridge_test engine_browser_test hostile_browser_test propose_browser_test
    narrowed_search_browser_test world_matcher_browser_test shadow_root_browser_test
    frame_browser_test)
  velmora_test(${test} LABEL browser SOURCES ${test}.cc
    LIBS velmora_host velmora_bridge velmora_test_server velmora_engine)
  target_compile_definitions(${test} PRIVATE
    VELMORA_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
endforeach()
