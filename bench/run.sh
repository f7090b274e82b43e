#!/usr/bin/env bash
# Runs velmora_bench with its WebDriver peer under a private Xvfb display and writes the results
# into OUT (default: bench-results/ of the checkout): webdriver.jsonl (the peer's medians),
# results.jsonl (velmora_bench's JSON lines) and table.md (its summary). Installs what the
# benchmark needs (WebKitWebDriver, Node) and, for the peer, the selenium-webdriver client of
# bench/webdriver/package-lock.json from the npm registry; the peer is skipped, with a note, where
# npm, WebKitWebDriver or MiniBrowser is missing. Options go to velmora_bench; --sizes, --runs and
# --warmup to the peer too.
#
#   bench/run.sh [--out=DIR] [velmora_bench options...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/bench-results
bench_args=()
peer_args=()
for arg in "$@"; do
  case $arg in
    --out=*) out=${arg#--out=} ;;
    --sizes=* | --runs=* | --warmup=*) bench_args+=("$arg") peer_args+=("$arg") ;;
    *) bench_args+=("$arg") ;;
  esac
done
driver=${WEBKIT_WEBDRIVER:-/usr/bin/WebKitWebDriver}
browser=${MINIBROWSER:-/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser}

"$top/scripts/install-deps.sh" packages.txt test-packages.txt bench-packages.txt
"$top/scripts/build.sh"
bench=${VELMORA_BUILD_DIR:-$top/build}/bench/velmora_bench
mkdir -p "$out"

# The peer: the pages come from velmora_bench --serve-pages, which serves until its input ends.
run_peer() {
  coproc SERVE { "$bench" --serve-pages "${peer_args[@]}"; }
  local base status=0
  read -r base <&"${SERVE[0]}"
  node "$top/bench/webdriver/peer.js" --base="$base" --driver="$driver" --browser="$browser" \
    "${peer_args[@]}" >"$out/webdriver.jsonl" || status=$?
  exec {SERVE[1]}>&-
  wait "$SERVE_PID" || true
  return "$status"
}

: >"$out/webdriver.jsonl"
if ! command -v npm >/dev/null; then
  echo "bench/run.sh: no npm; the WebDriver peer is skipped" >&2
elif [[ ! -x $driver || ! -x $browser ]]; then
  echo "bench/run.sh: no $driver or $browser; the WebDriver peer is skipped" >&2
else
  (cd "$top/bench/webdriver" && npm ci --no-audit --no-fund --loglevel=error)
  export -f run_peer
  export top out bench driver browser
  "$top/scripts/xvfb.sh" bash -c "$(declare -p peer_args); run_peer" ||
    echo "bench/run.sh: the WebDriver peer failed; its columns stay empty" >&2
fi

"$top/scripts/xvfb.sh" "$bench" --peer="$out/webdriver.jsonl" "${bench_args[@]}" \
  >"$out/results.jsonl" 2> >(tee "$out/table.md" >&2)
