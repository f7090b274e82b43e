#!/usr/bin/env bash
# Runs velmora_bench under a private Xvfb display, taking turns with its WebDriver peer run by run,
# and writes the results into OUT (default: bench-results/ of the checkout): webdriver.jsonl (the
# peer's medians), results.jsonl (velmora_bench's JSON lines) and table.md (its summary). Installs
# what the benchmark needs (WebKitWebDriver, Node) and, for the peer, the selenium-webdriver client
# of bench/webdriver/package-lock.json from the npm registry; the peer is left out, with a note,
# where npm, WebKitWebDriver or MiniBrowser is missing. Options go to velmora_bench.
#
#   bench/run.sh [--out=DIR] [velmora_bench options...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/bench-results
bench_args=()
for arg in "$@"; do
  case $arg in
    --out=*) out=${arg#--out=} ;;
    *) bench_args+=("$arg") ;;
  esac
done
driver=${WEBKIT_WEBDRIVER:-/usr/bin/WebKitWebDriver}
browser=${MINIBROWSER:-/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser}

"$top/scripts/install-deps.sh" packages.txt test-packages.txt bench-packages.txt
"$top/scripts/build.sh"
bench=${VELMORA_BUILD_DIR:-$top/build}/bench/velmora_bench
mkdir -p "$out"

: >"$out/webdriver.jsonl"
if ! command -v npm >/dev/null; then
  echo "bench/run.sh: no npm; the WebDriver peer is left out" >&2
elif [[ ! -x $driver || ! -x $browser ]]; then
  echo "bench/run.sh: no $driver or $browser; the WebDriver peer is left out" >&2
else
  (cd "$top/bench/webdriver" && npm ci --no-audit --no-fund --loglevel=error)
  bench_args+=("--webdriver=$(printf '%q ' node "$top/bench/webdriver/peer.js" \
    "--driver=$driver" "--browser=$browser" "--medians=$out/webdriver.jsonl")")
fi

"$top/scripts/xvfb.sh" "$bench" "${bench_args[@]}" \
  >"$out/results.jsonl" 2> >(tee "$out/table.md" >&2)
