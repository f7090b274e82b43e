#!/usr/bin/env bash
# Builds the fuzzers with clang into build-fuzz/ and runs them for a while:
# scripts/fuzz.sh [SECONDS] [FUZZER...], each for SECONDS (45 by default); the fuzzers are
# command_fuzzer (command lines through the engine, seeds in engine/fuzz_corpus) and answer_fuzzer
# (page answers through the JSON reader and the bridge codec, seeds in browser/fuzz_corpus), both
# when none is named. Each runs on a copy of its seeds, so the inputs it finds do not land in the
# repository. A crash, a sanitizer report, a broken expectation or a time-out fails the run and
# leaves the input that caused it in build-fuzz/artifacts/, named after the fuzzer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build-fuzz
seconds=${1:-45}
shift || true
fuzzers=("${@:-command_fuzzer answer_fuzzer}")
read -r -a fuzzers <<<"${fuzzers[*]}"

# The folder of each fuzzer's source and seeds.
folder_of() {
  case $1 in
    command_fuzzer) echo engine ;;
    answer_fuzzer) echo browser ;;
    *) echo "fuzz.sh: no fuzzer $1" >&2 && return 1 ;;
  esac
}

cmake -S "$top" -B "$dir" -DVELMORA_UNIT_ONLY=ON -DVELMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link" \
  >/dev/null
targets=()
for name in "${fuzzers[@]}"; do
  folder_of "$name" >/dev/null
  targets+=(--target "$name")
done
cmake --build "$dir" "${targets[@]}" -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$dir/artifacts"

# run NAME: fuzzes for $seconds on a copy of the fuzzer's seeds; false when it found a fault.
run() {
  local name=$1 folder log
  folder=$(folder_of "$name")
  log=$dir/$name.log
  cp -r "$top/$folder/fuzz_corpus" "$work/$name"
  mkdir -p "$work/$name-tmp"
  echo "$name: fuzzing for $seconds s (log: $log)"
  # TMPDIR: the fuzzer's own temporary directory goes with the copy, even after a crash.
  if TMPDIR=$work/$name-tmp "$dir/$folder/$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" \
    "$work/$name" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$log"
  else
    tail -n 60 "$log"
    echo "$name failed; the input is in $dir/artifacts/" >&2
    return 1
  fi
}

failed=0
for name in "${fuzzers[@]}"; do run "$name" || failed=1; done
exit "$failed"
