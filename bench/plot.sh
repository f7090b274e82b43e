#!/usr/bin/env bash
# Makes the plot of docs/performance.md from the JSON lines that velmora_bench wrote:
#   bench/plot.sh results.jsonl [docs/performance.png]
# Needs gnuplot (Debian: gnuplot-nox); only the documentation uses it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
input=$1
output=${2:-$here/../docs/performance.png}
data=$(mktemp)
cases=$(mktemp)
trap 'rm -f "$data" "$cases"' EXIT
# The lines of the cases (the memory and queue lines have no times), one block per case, sizes
# ascending.
grep '"velmora_ms"' "$input" >"$cases"
# field NAME: the value of NAME in each line ("NaN" for null: no point in the plot).
field() { sed -n "s/.*\"$1\":\([^,}]*\).*/\1/p" "$cases" | sed 's/^null$/NaN/; s/"//g'; }
paste -d ' ' <(field case) <(field size) <(field velmora_ms) <(field velmora_p10_ms) \
  <(field velmora_p90_ms) <(field floor_ms) <(field floor_p10_ms) <(field floor_p90_ms) \
  <(field walk_ms) <(field walk_p10_ms) <(field walk_p90_ms) <(field webdriver_ms) \
  <(field webdriver_p10_ms) <(field webdriver_p90_ms) |
  awk '{ if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } lines[$1] = lines[$1] $0 "\n" }
       END { for (i = 1; i <= n; ++i) { if (i > 1) printf "\n\n"; printf "%s", lines[order[i]] } }' > "$data"
gnuplot -e "data='$data'; out='$output'" "$here/performance.gp"
