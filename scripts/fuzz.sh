#!/usr/bin/env bash
# Builds the command fuzzer with clang into build-fuzz/ and runs it for a while:
# scripts/fuzz.sh [SECONDS] (60 by default), on a copy of engine/fuzz_corpus, so the inputs it
# finds do not land in the repository. A crash, a sanitizer report, a broken expectation or a
# time-out fails the run and leaves the input that caused it in build-fuzz/artifacts/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build-fuzz
seconds=${1:-60}
cmake -S "$top" -B "$dir" -DVELMORA_UNIT_ONLY=ON -DVELMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link" \
  >/dev/null
cmake --build "$dir" --target command_fuzzer -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$top/engine/fuzz_corpus" "$work/corpus"
mkdir -p "$dir/artifacts"
log=$dir/fuzz.log
echo "fuzzing for $seconds s (log: $log)"
# TMPDIR: the fuzzer's own temporary directory goes with the copy, even after a crash.
if TMPDIR=$work "$dir/engine/command_fuzzer" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$work/corpus" \
  >"$log" 2>&1; then
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$log"
else
  tail -n 60 "$log"
  echo "command_fuzzer failed; the input is in $dir/artifacts/" >&2
  exit 1
fi
