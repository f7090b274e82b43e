#!/usr/bin/env bash
# Runs a command under a private Xvfb display: scripts/xvfb.sh COMMAND...
# Xvfb picks a free display itself (-displayfd), so runs started side by side never share one.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r n <"$fifo"
export DISPLAY=":$n"
"$@"
