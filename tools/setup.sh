#!/usr/bin/env bash
# Shared by ./play and ./test: installs the missing Debian packages, then configures and builds into build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

wanted=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/tools/packages.txt")
missing=()
for pkg in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# JOBS limits the build's parallel jobs (default: every core).
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$root/build.configure.log" 2>&1 \
  || { cat "$root/build.configure.log"; exit 1; }
# A build with nothing to do stays quiet, so ./play shows only the game; a first build's progress and
# any error still show.
cmake --build "$root/build" -j "$jobs" | { grep -v '^ninja: no work to do\.$' || true; }
