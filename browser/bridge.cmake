# Synchronous waits on the default main context, for the bridge and the cookie store.
add_library(velmora_wait STATIC main_loop_wait.cc)
target_include_directories(velmora_wait PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_wait PUBLIC PkgConfig::WEBKIT)

# The page bridge: IPage on a WebKitWebView, its script and the JSON reader of its answers.
add_library(velmora_json STATIC json_reader.cc)
target_include_directories(velmora_json PUBLIC ${PROJECT_SOURCE_DIR})

add_library(velmora_bridge STATIC page_bridge.cc)
velmora_embed(velmora_bridge EmbeddedBridgeScript ${CMAKE_CURRENT_SOURCE_DIR} bridge.js)
target_include_directories(velmora_bridge PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_bridge PUBLIC PkgConfig::WEBKIT PRIVATE velmora_json velmora_wait)

velmora_test(json_reader_test LABEL unit SOURCES json_reader_test.cc LIBS velmora_json)
velmora_test(page_bridge_test LABEL browser SOURCES page_bridge_test.cc
  LIBS velmora_bridge velmora_demo)
target_compile_definitions(page_bridge_test PRIVATE
  VELMORA_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
