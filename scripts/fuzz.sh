#!/usr/bin/env bash
# Builds the fuzzers with clang into build-fuzz/ and runs them. The fuzzers are command_fuzzer
# (command lines through the engine, inputs in engine/fuzz_corpus) and answer_fuzzer (page answers
# through the JSON reader and the bridge codec, inputs in browser/fuzz_corpus), both when none is
# named.
#
#   scripts/fuzz.sh --check [FUZZER...]
#       what ./test runs, the same verdict on the same tree: each input of the corpus once, then
#       a run from a fixed seed with a fixed number of inputs.
#   scripts/fuzz.sh [--time SECONDS] [--seed N] [--jobs N] [FUZZER...]
#       open-ended fuzzing for a person or a scheduled job: for SECONDS (600 by default) from seed
#       N (a random one by default) on N jobs at once (1 by default).
#
# Each run works on a copy of the corpus, so the inputs it finds do not land in the repository. A
# crash, a sanitizer report, a broken expectation or a time-out fails the run and leaves the input
# that caused it in build-fuzz/artifacts/, named after the fuzzer (see the README: "Fuzzing").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build-fuzz

# The fixed run of --check: the seed and the inputs tried after the corpus, each fuzzer within a
# minute (one core; the command fuzzer takes about 45 s of it, the answer fuzzer 12 s).
check_seed=1
declare -A check_runs=([command_fuzzer]=30000 [answer_fuzzer]=400000)

check=0 seconds=600 seed=0 jobs=1
fuzzers=()
while (($#)); do
  case $1 in
    --check) check=1 ;;
    --time) seconds=$2 && shift ;;
    --seed) seed=$2 && shift ;;
    --jobs) jobs=$2 && shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2 && exit 2 ;;
    *) fuzzers+=("$1") ;;
  esac
  shift
done
((${#fuzzers[@]})) || fuzzers=(command_fuzzer answer_fuzzer)

# The folder of each fuzzer's source and corpus.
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

# fuzz NAME LOG ARGS...: runs the fuzzer with the common options (under the command in runner);
# false when it found a fault, whose log's end it shows.
runner=()
fuzz() {
  local name=$1 log=$2 folder
  shift 2
  folder=$(folder_of "$name")
  # TMPDIR: the fuzzer's own temporary directory goes with the copy, even after a crash.
  mkdir -p "$work/$name-tmp"
  if TMPDIR=$work/$name-tmp "${runner[@]}" "$dir/$folder/$name" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" "$@" >"$log" 2>&1; then
    # A forked run ends with its workers' last counts instead of DONE and the stats.
    { grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units|^#[0-9]+: cov:' "$log" ||
      true; } | tail -n 2 | sed "s/^/$name: /"
  else
    tail -n 60 "$log"
    echo "$name failed; the input is in $dir/artifacts/ (log: $log)" >&2
    return 1
  fi
}

# A run from a fixed seed is the same run each time only with the same addresses (the fuzzer
# learns from the values its target compares) and without reloading the corpus on a timer.
fixed=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed=(setarch "$(uname -m)" -R)
else
  echo "fuzz.sh: setarch cannot turn address randomisation off here; the fixed run may vary" >&2
fi

# check NAME: each input of the corpus once, then the fixed run on a copy of the corpus.
check() {
  local name=$1 corpus
  corpus=$top/$(folder_of "$name")/fuzz_corpus
  echo "$name: replaying $(find "$corpus" -type f | wc -l) inputs of its corpus"
  fuzz "$name" "$dir/$name-replay.log" -runs=1 "$corpus"/* || return 1
  cp -r "$corpus" "$work/$name"
  echo "$name: ${check_runs[$name]} inputs from seed $check_seed"
  fuzz "$name" "$dir/$name.log" -seed="$check_seed" -runs="${check_runs[$name]}" -reload=0 \
    "$work/$name"
}

# open NAME: fuzzes for $seconds from $seed on $jobs jobs, on a copy of the corpus.
open_ended() {
  local name=$1
  cp -r "$top/$(folder_of "$name")/fuzz_corpus" "$work/$name"
  local fork=()
  ((jobs > 1)) && fork=(-fork="$jobs")
  echo "$name: fuzzing for $seconds s from seed $seed on $jobs jobs (log: $dir/$name.log)"
  # A forked run's workers keep their logs in the working directory.
  (cd "$work" && fuzz "$name" "$dir/$name.log" -max_total_time="$seconds" -seed="$seed" \
    "${fork[@]}" "$work/$name")
}

failed=0
for name in "${fuzzers[@]}"; do
  if ((check)); then
    runner=("${fixed[@]}")
    check "$name" || failed=1
  else
    open_ended "$name" || failed=1
  fi
done
exit "$failed"
