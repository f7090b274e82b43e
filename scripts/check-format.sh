#!/usr/bin/env bash
# Checks that every tracked C++ file (*.cc, *.h) is formatted as clang-format -i (with the
# repository's .clang-format) leaves it; names each file that is not, and fails then.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run -Werror
