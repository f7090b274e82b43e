#!/usr/bin/env bash
# The display of scripts/xvfb.sh keeps its state when its last client leaves, as a desktop's X
# server does: a server that resets then drops the clients still connecting, and a velmora
# started at that moment ends with "cannot open display". A property put on the root window by
# a client that then leaves shows that no reset happened.
#   tests/xvfb_test.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck disable=SC2016 # expanded by the shell under the display
kept=$("$top/scripts/xvfb.sh" bash -c '
  xprop -root -f VELMORA_KEPT 8s -set VELMORA_KEPT kept
  xprop -root VELMORA_KEPT')
if [[ $kept != 'VELMORA_KEPT(STRING) = "kept"' ]]; then
  echo "xvfb test: the root window's property is gone after its client left: $kept" >&2
  exit 1
fi
