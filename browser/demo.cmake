# The demo game server (libsoup) and its test, with that of the test page server built on it.
add_library(velmora_demo STATIC demo_server.cc soup_reply.cc)
target_include_directories(velmora_demo PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_demo PUBLIC PkgConfig::SOUP)
velmora_embed(velmora_demo DemoResource ${PROJECT_SOURCE_DIR}/res/demo
  layout.html login.html resources.html city.html faction.html game.css game.js)

velmora_test(demo_server_test LABEL unit SOURCES demo_server_test.cc LIBS velmora_test_server)
target_compile_definitions(demo_server_test PRIVATE
  VELMORA_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
