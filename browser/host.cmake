# The view host: the browser wrapper, the cookie store and its saver.
add_library(velmora_host STATIC cookie_saver.cc explorer.cc page_snapshot.cc view_input.cc
  webkit_cookie_store.cc)
target_include_directories(velmora_host PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_host PUBLIC velmora_cookie_file velmora_files velmora_glib_timer velmora_engine
  velmora_wait PkgConfig::GTKMM PkgConfig::WEBKIT)

velmora_test(queue_browser_test LABEL browser SOURCES queue_browser_test.cc
  LIBS velmora_host velmora_bridge velmora_test_server velmora_engine velmora_tasks)
target_compile_definitions(queue_browser_test PRIVATE
  VELMORA_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")

velmora_test(host_browser_test LABEL browser SOURCES host_browser_test.cc
  LIBS velmora_host velmora_bridge velmora_test_server)
target_compile_definitions(host_browser_test PRIVATE
  VELMORA_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
