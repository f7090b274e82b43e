#!/usr/bin/env bash
# Builds the display-free libraries and their unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, warnings as errors, and runs them; any report fails
# its test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build-asan
# Also in force while the build lists the tests, which runs the test programs.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cmake -S "$top" -B "$dir" -DVELMORA_UNIT_ONLY=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all" >/dev/null
cmake --build "$dir" -j "$(nproc)"
cd "$dir"
ctest -L unit --output-on-failure -j "$(nproc)" --timeout 600
