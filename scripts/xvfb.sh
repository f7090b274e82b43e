#!/usr/bin/env bash
# Runs a command under a private Xvfb display: scripts/xvfb.sh COMMAND...
# Xvfb picks a free display itself (-displayfd), so runs started side by side never share one.
# -noreset: by default the server resets when its last client leaves, and a client still in its
# connection handshake then is dropped ("cannot open display"), as happened to a velmora started
# while the harness's xdotool or the previous test's velmora went away.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r n <"$fifo"
export DISPLAY=":$n"
"$@"
