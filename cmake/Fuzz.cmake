# The fuzzers (libFuzzer, clang only). Configure a build directory of their own with
#   -DVELMORA_UNIT_ONLY=ON -DVELMORA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
#   -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link"
# so that the libraries they run are instrumented as well; without that they fuzz blind.
# scripts/fuzz.sh does all that and runs each of them.
option(VELMORA_FUZZ "Build the fuzzers command_fuzzer and answer_fuzzer (clang only)" OFF)
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  if(NOT CMAKE_CXX_FLAGS MATCHES "fuzzer-no-link")
    message(FATAL_ERROR "VELMORA_FUZZ needs the libraries instrumented: add -fsanitize=fuzzer-no-link "
                        "(and -fsanitize=address,undefined) to CMAKE_CXX_FLAGS")
  endif()
endif()

# velmora_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer program, only with VELMORA_FUZZ.
function(velmora_fuzzer name)
  if(NOT VELMORA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE ${fuzz_flags})
  target_link_options(${name} PRIVATE ${fuzz_flags})
endfunction()
