#!/usr/bin/env bash
# Checks the one-way order of the game folders: a folder includes only folders below it, the faces in
# src/level/faces (which every game folder may include) include only the engine layer, and the game
# reaches each engine folder through its face only (README, "Engine faces"). Prints each include that
# goes the wrong way and exits 1 when there is one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
order=(services level enemies player screens app)  # lowest first
faces=" core/Core.h data/Data.h store/SavedProgress.h physics/PhysicsComponents.h nav/NavService.h
  render/RenderComponents.h animation/Animation.h input/Input.h ui/Ui.h audio/AudioService.h
  outside/OutsideService.h "

rank() {
  local i
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}

bad=0
for folder in "${order[@]}"; do
  dir="$root/src/$folder"
  [ -d "$dir" ] || continue
  own=$(rank "$folder")
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$text")
    path=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
    if [ "$target" = "platform" ]; then
      if [[ "$faces" != *" ${path#platform/}"[[:space:]]* ]]; then
        echo "${file#$root/}:$line: the game includes $path; it reaches each engine folder through its face"
        bad=1
      fi
      continue
    fi
    if [[ "$file" == "$root/src/level/faces/"* && "$path" != level/faces/* ]]; then
      echo "${file#$root/}:$line: a face includes $path; faces include only the engine layer"
      bad=1
      continue
    fi
    [[ "$path" == level/faces/* ]] && continue
    theirs=$(rank "$target")
    [ "$theirs" -lt 0 ] && continue
    if [ "$theirs" -gt "$own" ]; then
      echo "${file#$root/}:$line: $folder includes $path, a folder above it (order: ${order[*]})"
      bad=1
    fi
  done < <(grep -rnE '^#include "[a-z]+/' "$dir" --include='*.h' --include='*.cpp' || true)
done
exit "$bad"
