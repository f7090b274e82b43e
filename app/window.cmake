# The application object, the main window and its dialogs (GTK and WebKit).
add_library(velmora_window STATIC
  about_dlg.cc client_windows.cc close_keys.cc command_help_dlg.cc command_line.cc
  element_outline.cc page_outline.cc page_session.cc pixel_container.cc queue_view.cc
  record_dlg.cc recorder.cc splitter_widget.cc task_list_dlg.cc
  text_pane.cc velmora_app.cc velmora_dlg.cc)
target_link_libraries(velmora_window PUBLIC
  velmora_app_core velmora_host velmora_bridge velmora_demo velmora_engine velmora_layout
  velmora_tasks velmora_log velmora_res PkgConfig::GTKMM PkgConfig::WEBKIT)
target_compile_definitions(velmora_window PRIVATE VELMORA_START_URL="${VELMORA_START_URL}")

add_executable(velmora main.cc)
target_link_libraries(velmora PRIVATE velmora_window)
set_target_properties(velmora PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

velmora_test(text_pane_test LABEL desktop SOURCES text_pane_test.cc LIBS velmora_window)
