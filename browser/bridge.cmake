# Synchronous calls and waits on the default main context, for the bridge, the cookie store, the
# benchmark and the browser tests.
add_library(velmora_wait STATIC main_loop_wait.cc world_call.cc)
target_include_directories(velmora_wait PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_wait PUBLIC PkgConfig::WEBKIT)

# The page bridge: IPage on a WebKitWebView, its script, and JSON for its arguments and answers.
add_library(velmora_json STATIC json_reader.cc json_writer.cc)
target_include_directories(velmora_json PUBLIC ${PROJECT_SOURCE_DIR})

# The wire form of the bridge's calls and answers: text only, no display.
add_library(velmora_bridge_codec STATIC bridge_codec.cc)
target_include_directories(velmora_bridge_codec PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_bridge_codec PUBLIC velmora_json)

add_library(velmora_bridge STATIC page_bridge.cc)
velmora_embed(velmora_bridge EmbeddedBridgeScript ${CMAKE_CURRENT_SOURCE_DIR} bridge.js recorder.js)
target_include_directories(velmora_bridge PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_bridge PUBLIC PkgConfig::WEBKIT velmora_wait
  PRIVATE velmora_bridge_codec velmora_json)

velmora_test(json_reader_test LABEL unit SOURCES json_reader_test.cc LIBS velmora_json)
velmora_test(json_writer_test LABEL unit SOURCES json_writer_test.cc LIBS velmora_json)
velmora_test(bridge_codec_test LABEL unit SOURCES bridge_codec_test.cc LIBS velmora_bridge_codec)
target_compile_definitions(bridge_codec_test PRIVATE
  VELMORA_BRIDGE_JS="${CMAKE_CURRENT_SOURCE_DIR}/bridge.js")

# Browser tests on the shared fixture (browser/browser_test_support.h): the bridge itself, the
# interactive executor through it, and pages that make its life hard. velmora_host is only
# defined in host.cmake, which comes later; a target may be named before it is defined.
foreach(test page_bridge_test engine_browser_test hostile_browser_test propose_browser_test
    narrowed_search_browser_test)
  velmora_test(${test} LABEL browser SOURCES ${test}.cc
    LIBS velmora_host velmora_bridge velmora_demo velmora_engine)
  target_compile_definitions(${test} PRIVATE
    VELMORA_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
endforeach()
