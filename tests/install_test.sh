#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what a desktop finds there: the
# program, its desktop entry and AppStream metadata (both valid) and its icon. Then makes the
# Debian package and checks its files and dependencies. Needs no display.
#   tests/install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "install test: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[[ -x $prefix/bin/velmora ]] || fail "no program in $prefix/bin"
# The mark of the build tree stays there: the installed program keeps no files beside it.
[[ ! -e $prefix/bin/velmora-build-tree ]] || fail "the build tree's mark was installed"
desktop=$prefix/share/applications/velmora.desktop
desktop-file-validate "$desktop"
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[[ -f ${metainfo[0]} ]] || fail "no metadata in $prefix/share/metainfo"
appstreamcli validate --no-net "${metainfo[@]}"
[[ -f $prefix/share/icons/hicolor/48x48/apps/velmora.png ]] || fail "no icon in the hicolor theme"

# The systemd user units run the installed program; systemd's own check finds nothing to say
# about them (it reports some faults without failing, so its output must be empty too).
units=$prefix/share/systemd/user
[[ -f $units/velmora@.service && -f $units/velmora@.timer ]] || fail "no systemd units in $units"
grep -qx "ExecStart=$prefix/bin/velmora --headless --exit-when-done .*" "$units/velmora@.service" ||
  fail "the service does not run $prefix/bin/velmora --headless --exit-when-done"
verified=$(cd "$work" && systemd-analyze verify "$units/velmora@alice.service" \
  "$units/velmora@alice.timer" 2>&1) || fail "systemd-analyze verify: $verified"
[[ -z $verified ]] || fail "systemd-analyze verify: $verified"

# The entry starts the installed program, which answers --help without a display and without
# making a profile.
entry_exec=$(sed -n 's/^Exec=//p' "$desktop")
[[ $entry_exec == "$prefix/bin/velmora" ]] || fail "the desktop entry runs '$entry_exec'"
help=$(cd "$work" && env -u DISPLAY "$entry_exec" --help)
[[ $help == *"--profile DIR"* ]] || fail "--help did not tell of --profile: $help"
[[ $(ls "$prefix/bin") == velmora ]] || fail "--help left files beside the program"

# The package installs the same files under /usr and depends on the runtime libraries.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
debs=("$work"/package/*.deb)
deb=${debs[0]}
[[ -f $deb ]] || fail "cpack made no .deb"
files=$(dpkg-deb -c "$deb")
for file in ./usr/bin/velmora ./usr/share/applications/velmora.desktop \
  ./usr/share/systemd/user/velmora@.service ./usr/share/systemd/user/velmora@.timer \
  ./usr/share/icons/hicolor/48x48/apps/velmora.png ./usr/share/metainfo/org.velmora.Velmora.metainfo.xml \
  ./usr/share/doc/velmora/copyright ./usr/share/doc/velmora/changelog.gz; do
  [[ $files == *" $file"* ]] || fail "the package lacks $file"
done
packaged_exec=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/velmora.desktop |
  sed -n 's/^Exec=//p')
[[ $packaged_exec == /usr/bin/velmora ]] || fail "the packaged entry runs '$packaged_exec'"
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/velmora/changelog.gz | gzip -dc)
[[ $changelog == "velmora (1.0) "* ]] || fail "the packaged changelog begins '${changelog:0:40}'"
[[ -n $(dpkg-deb -f "$deb" Homepage) ]] || fail "the package has no Homepage field"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libgtkmm-3.0-1v5 libwebkit2gtk-4.1-0 libsoup-3.0-0 libstdc++6 fonts-wqy-microhei; do
  [[ $depends == *"$package"* ]] || fail "the package does not depend on $package: $depends"
done
echo "installed, validated and packaged: $(basename "$deb")"
