# Called in script mode: writes OUTPUT, a C++ source that defines FUNCTION(path) returning the
# bytes of each of FILES (paths relative to BASE), or an empty view for an unknown path.
file(WRITE "${OUTPUT}.tmp" "#include <string_view>\n\nstd::string_view ${FUNCTION}(std::string_view path) {\n")
foreach(f IN LISTS FILES)
  file(READ "${BASE}/${f}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR len "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  file(APPEND "${OUTPUT}.tmp" "  if (path == \"${f}\") return std::string_view(\"${escaped}\", ${len});\n")
endforeach()
file(APPEND "${OUTPUT}.tmp" "  return {};\n}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
