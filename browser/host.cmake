# The view host: the browser wrapper, the cookie file and store, the inspector.
add_library(velmora_cookie_file STATIC cookie_file.cc)
target_include_directories(velmora_cookie_file PUBLIC ${PROJECT_SOURCE_DIR})

add_library(velmora_host STATIC explorer.cc glib_timer.cc inspector.cc main_loop_wait.cc webkit_cookie_store.cc)
target_include_directories(velmora_host PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_host PUBLIC velmora_cookie_file velmora_engine PkgConfig::GTKMM PkgConfig::WEBKIT)

velmora_test(cookie_file_test LABEL unit SOURCES cookie_file_test.cc LIBS velmora_cookie_file)
