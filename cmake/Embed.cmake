# velmora_embed(TARGET FUNCTION BASE FILES... [JOIN NAME PARTS...]): adds to TARGET a generated
# source defining std::string_view FUNCTION(std::string_view path) over the given files (paths
# relative to BASE); with JOIN, the path NAME gives the PARTS (also relative to BASE) joined one
# after the other, in their order.
function(velmora_embed target function base)
  cmake_parse_arguments(PARSE_ARGV 3 embed "" "" "JOIN")
  set(files ${embed_UNPARSED_ARGUMENTS})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${function}.cc")
  set(parts ${embed_JOIN})
  if(parts)
    list(POP_FRONT parts joined_name)
  endif()
  set(deps "")
  foreach(f IN LISTS files parts)
    list(APPEND deps "${base}/${f}")
  endforeach()
  string(REPLACE ";" "$<SEMICOLON>" files_arg "${files}")
  string(REPLACE ";" "$<SEMICOLON>" join_arg "${embed_JOIN}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DFUNCTION=${function} -DBASE=${base}
            "-DFILES=${files_arg}" "-DJOIN=${join_arg}"
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake"
    DEPENDS ${deps} "${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
