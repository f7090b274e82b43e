#!/usr/bin/env bash
# Checks the scripts that Velmora puts into pages (browser/*.js, the page bridge's modules in
# browser/bridge/, the test pages' and the demo game's scripts) with ESLint: each parses, uses no
# name that is not defined and defines none that is not used, and a bridge module uses only the
# names of the prelude, of the browser and of the modules that its "// uses:" line names
# (scripts/lint/eslint.config.cjs, bridge_modules.cjs). ESLint comes from the npm registry, as
# scripts/lint/package-lock.json pins it, installed with npm ci into build-lint/ (no tracked file)
# once per lock; the prelude's names come from BridgeScriptPrelude() itself, built here without
# CMake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
lint=$top/build-lint
mkdir -p "$lint"

# ESLint, unless the lock installed last is this one.
if ! cmp -s "$top/scripts/lint/package-lock.json" "$lint/installed.lock"; then
  rm -f "$lint/installed.lock"
  cp "$top/scripts/lint/package.json" "$top/scripts/lint/package-lock.json" "$lint/"
  (cd "$lint" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$lint/package-lock.json" "$lint/installed.lock"
fi

# The prelude, and the bridge as the page runs it: the prelude, then the modules in their order.
"${CXX:-c++}" -std=c++20 -I"$top" -o "$lint/print_prelude" "$top/scripts/lint/print_prelude.cc" \
  "$top/browser/bridge_codec.cc" "$top/browser/json_reader.cc"
"$lint/print_prelude" >"$lint/prelude.js"
modules=()
while read -r module; do
  [[ -z "$module" || "$module" == \#* ]] || modules+=("$top/browser/bridge/$module")
done <"$top/browser/bridge/modules.txt"
cat "$lint/prelude.js" "${modules[@]}" >"$lint/bridge.js"

cd "$top"
NODE_PATH="$lint/node_modules" VELMORA_PRELUDE="$lint/prelude.js" \
  VELMORA_JOINED_BRIDGE="$lint/bridge.js" "$lint/node_modules/.bin/eslint" \
  --config scripts/lint/eslint.config.cjs --max-warnings 0 \
  browser/*.js browser/bridge/*.js browser/fixtures/*.js res/demo/*.js "$lint/bridge.js"
