#!/usr/bin/env bash
# Installs the Debian packages named in the given lists that are not installed yet. A package that
# an installed one provides counts as installed: NodeSource's nodejs provides npm, and asking for
# Debian's npm would have apt replace that nodejs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
provided=$(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null |
  awk '$1 == "ii" { $1 = ""; gsub(/\([^)]*\)|,/, " "); print }' | tr -s ' ' '\n')
missing=()
for list in "$@"; do
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      grep -qxF "$pkg" <<<"$provided" || missing+=("$pkg")
  done <"$here/$list"
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
sudo=""
[[ $(id -u) -ne 0 ]] && sudo=sudo
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
