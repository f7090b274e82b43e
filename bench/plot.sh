#!/usr/bin/env bash
# Makes the plot of docs/performance.md from the JSON lines that velmora_bench wrote:
#   bench/plot.sh results.jsonl [docs/performance.png]
# Needs gnuplot (Debian: gnuplot-nox); only the documentation uses it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
input=$1
output=${2:-$here/../docs/performance.png}
data=$(mktemp)
trap 'rm -f "$data"' EXIT
# One block per case, sizes ascending; the memory line has no times and is left out.
sed -n 's/.*"case":"\([^"]*\)","size":\([0-9]*\),"velmora_ms":\([0-9.]*\),"velmora_p10_ms":\([0-9.]*\),"velmora_p90_ms":\([0-9.]*\),"floor_ms":\([0-9.]*\),"floor_p10_ms":\([0-9.]*\),"floor_p90_ms":\([0-9.]*\).*/\1 \2 \3 \4 \5 \6 \7 \8/p' "$input" |
  awk '{ if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } lines[$1] = lines[$1] $0 "\n" }
       END { for (i = 1; i <= n; ++i) { if (i > 1) printf "\n\n"; printf "%s", lines[order[i]] } }' > "$data"
gnuplot -e "data='$data'; out='$output'" "$here/performance.gp"
