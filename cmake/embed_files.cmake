# Called in script mode: writes OUTPUT, a C++ source that defines FUNCTION(path) returning the
# bytes of each of FILES (paths relative to BASE), and, when JOIN is NAME;PART;..., those of the
# parts joined in their order for the path NAME; an empty view for an unknown path.
file(WRITE "${OUTPUT}.tmp" "#include <string_view>\n\nstd::string_view ${FUNCTION}(std::string_view path) {\n")

# Appends the entry of path, whose bytes are hex (two hexadecimal digits a byte).
function(embed_entry path hex)
  string(LENGTH "${hex}" hexlen)
  math(EXPR len "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  file(APPEND "${OUTPUT}.tmp" "  if (path == \"${path}\") return std::string_view(\"${escaped}\", ${len});\n")
endfunction()

foreach(f IN LISTS FILES)
  file(READ "${BASE}/${f}" hex HEX)
  embed_entry("${f}" "${hex}")
endforeach()
if(JOIN)
  list(POP_FRONT JOIN name)
  set(joined "")
  foreach(part IN LISTS JOIN)
    file(READ "${BASE}/${part}" hex HEX)
    string(APPEND joined "${hex}")
  endforeach()
  embed_entry("${name}" "${joined}")
endif()
file(APPEND "${OUTPUT}.tmp" "  return {};\n}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
