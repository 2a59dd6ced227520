#!/usr/bin/env bash
# Installs the build into a scratch prefix and plays the installed copy: the XDG layout (binary, assets,
# desktop entry, icon sizes), a headless run from the prefix that uses the installed assets, and the
# desktop entry as desktop-file-validate sees it (when that tool is there).
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/shacklerun-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; fail "install"; }
rm -f "$prefix.log"
for path in bin/shacklerun share/shacklerun/assets/scenes/index.json share/applications/shacklerun.desktop; do
  [ -e "$prefix/$path" ] || fail "$path is not installed"
done
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/shacklerun.png"
  [ -s "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height fields (bytes 17 to 24) say the size the folder promises.
  dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')
  expected=" 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
  [ "$dims" = "$expected" ] || fail "the ${size}x${size} icon is not ${size} pixels square:$dims"
done
grep -qx 'Categories=Game;ActionGame;' "$prefix/share/applications/shacklerun.desktop" || fail "not in the Game category"

# The installed copy finds the installed assets, and plays from them.
version=$("$prefix/bin/shacklerun" --version)
echo "$version" | grep -qx "assets: $prefix/share/shacklerun/assets" || fail "the installed copy looks elsewhere: $version"
"$prefix/bin/shacklerun" --headless --seconds 2 --store :memory: --data "$prefix/data" --trace "$prefix/trace.jsonl" \
  2> "$prefix/err.txt" || { cat "$prefix/err.txt"; fail "the installed copy did not run"; }
grep -q '"kind": "scene", "name": "World 1"' "$prefix/trace.jsonl" || fail "the installed copy never reached World 1"

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/shacklerun.desktop" || fail "desktop-file-validate refuses the entry"
else
  echo "desktop-file-validate is not installed (package desktop-file-utils): the entry's syntax is not checked"
fi
echo "installed and played from $prefix"
