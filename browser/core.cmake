# What the bridge and the host use without a display: JSON, the bridge's wire form, the cookie
# file, the timer on the GLib main context and the waits on that context.
add_library(velmora_json STATIC json_reader.cc json_writer.cc)
target_include_directories(velmora_json PUBLIC ${PROJECT_SOURCE_DIR})

# The modules of the page bridge's script (bridge/), in the order in which they are joined.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/bridge/modules.txt VELMORA_BRIDGE_MODULES REGEX "^[^#]")
list(TRANSFORM VELMORA_BRIDGE_MODULES PREPEND bridge/)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/bridge/modules.txt)

# The wire form of the bridge's calls and answers: text only, no display.
add_library(velmora_bridge_codec STATIC bridge_codec.cc)
target_include_directories(velmora_bridge_codec PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_bridge_codec PUBLIC velmora_json)

# Where the box of an element read in a frame lies in the view: rectangles only, no display.
add_library(velmora_frame_viewport STATIC frame_viewport.cc)
target_include_directories(velmora_frame_viewport PUBLIC ${PROJECT_SOURCE_DIR})
velmora_unit_tests(frame_viewport_test LIBS velmora_frame_viewport)

add_library(velmora_cookie_file STATIC cookie_file.cc)
target_include_directories(velmora_cookie_file PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_cookie_file PUBLIC velmora_log)

# Waits on the default main context, for the bridge, the cookie store, the benchmark and the tests.
add_library(velmora_main_loop_wait STATIC main_loop_wait.cc)
target_include_directories(velmora_main_loop_wait PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_main_loop_wait PUBLIC PkgConfig::GLIB)

add_library(velmora_glib_timer STATIC glib_timer.cc)
target_include_directories(velmora_glib_timer PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_glib_timer PUBLIC velmora_tasks PkgConfig::GLIB)

velmora_unit_tests(json_reader_test json_writer_test LIBS velmora_json)
# The codec's test reads the bridge's script as the page gets it, joined from its modules.
velmora_test(bridge_codec_test LABEL unit SOURCES bridge_codec_test.cc LIBS velmora_bridge_codec)
velmora_embed(bridge_codec_test BridgeScriptSource ${CMAKE_CURRENT_SOURCE_DIR}
  JOIN bridge.js ${VELMORA_BRIDGE_MODULES})
velmora_test(cookie_file_test LABEL unit SOURCES cookie_file_test.cc LIBS velmora_cookie_file)
velmora_test(glib_timer_test LABEL unit SOURCES glib_timer_test.cc LIBS velmora_glib_timer velmora_main_loop_wait)

# The answer fuzzer (cmake/Fuzz.cmake): damaged and hostile page answers through the JSON reader
# and the bridge codec; its seeds are in fuzz_corpus/.
velmora_fuzzer(answer_fuzzer SOURCES answer_fuzzer.cc LIBS velmora_bridge_codec)
