# velmora_embed(TARGET FUNCTION BASE FILES...): adds to TARGET a generated source defining
# std::string_view FUNCTION(std::string_view path) over the given files (paths relative to BASE).
function(velmora_embed target function base)
  set(files ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${function}.cc")
  set(deps "")
  foreach(f IN LISTS files)
    list(APPEND deps "${base}/${f}")
  endforeach()
  string(REPLACE ";" "$<SEMICOLON>" files_arg "${files}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DFUNCTION=${function} -DBASE=${base}
            "-DFILES=${files_arg}" -P "${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake"
    DEPENDS ${deps} "${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
