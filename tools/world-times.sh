#!/usr/bin/env bash
# Game seconds the autoplay bot takes over every level of the whole sequence: one headless run per seed
# from a fresh install (consent, tutorial, then worlds 1 to 8), revives allowed (videos ready), stopped
# once world 8's last level is won. The table has a row per level and a column per seed, the seconds
# from the level's first start (the first touch of the stick; a level rebuilt behind the equipment
# screen starts again) to its win; "-" where it was not won. Used for reports on the levels' lengths.
#
#   tools/world-times.sh [--seeds "1 2"] [--game PATH] [--assets DIR] [--seconds S]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seeds="1 2"
game="$root/build/src/app/shacklerun"
assets="$root/assets"
# Game time a whole sequence is given before the run is stopped anyway.
seconds=4000
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds=$2; shift 2 ;;
    --game) game=$2; shift 2 ;;
    --assets) assets=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) echo "world-times: unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v jq >/dev/null || { echo "world-times: needs jq" >&2; exit 2; }
[ -x "$game" ] || { echo "world-times: no game at $game (build first)" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

last='"kind": "progression", "status": "Complete", "name": "Level48"'
for seed in $seeds; do
  dir="$work/seed-$seed"
  mkdir -p "$dir"
  "$game" --headless --assets "$assets" --store :memory: --data "$dir" --seed "$seed" --seconds "$seconds" \
    --autoplay --trace "$dir/trace.jsonl" 2>"$dir/err.txt" &
  pids+=($!)
done
# Each run is stopped (as Ctrl-C would) once its last level is won; one that ends by itself is left be.
for i in "${!pids[@]}"; do
  pid=${pids[$i]}
  seed=$(echo $seeds | cut -d' ' -f$((i + 1)))
  while kill -0 "$pid" 2>/dev/null; do
    if grep -qF "$last" "$work/seed-$seed/trace.jsonl" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      break
    fi
    sleep 1
  done
  wait "$pid" || true
done

# Per seed: "name seconds" for each level won, in order.
for seed in $seeds; do
  jq -rs '
    [.[] | select(.kind == "progression")] as $p
    | reduce $p[] as $line ({}; if $line.status == "Start" and (.start[$line.name] == null)
        then .start[$line.name] = $line.t
        elif $line.status == "Complete" and (.start[$line.name] != null) and (.won[$line.name] == null)
        then .won[$line.name] = ($line.t - .start[$line.name]) else . end)
    | ((.won // {} | to_entries[] | "\(.key) \(.value * 10 | round / 10)"),
       ($p | map(select(.status == "Complete" and .name == "Level48")) | if length > 0 then "END \(.[0].t)" else empty end))' \
    "$work/seed-$seed/trace.jsonl" >"$work/times-$seed"
done

printf '%-20s' "level"
for seed in $seeds; do printf '%10s' "seed $seed"; done
printf '\n'
row() {
  local name=$1 label=$2
  printf '%-20s' "$label"
  for seed in $seeds; do
    local s
    s=$(awk -v n="$name" '$1 == n && $2 != "" {print $2}' "$work/times-$seed" 2>/dev/null)
    [ -z "$s" ] && s="-"
    printf '%10s' "$s"
  done
  printf '\n'
}
# The tutorial's name holds a space: its row is looked up by the name jq wrote.
sed -i 's/^Tutorial Level /Tutorial /' "$work"/times-*
row Tutorial "World 1 tutorial"
for n in $(seq 1 48); do row "Level$n" "World $(((n - 1) / 6 + 1)) Level $(((n - 1) % 6 + 1))"; done
printf '%-20s' "levels' sum"
for seed in $seeds; do printf '%10s' "$(awk '$1 != "END" {s += $2} END {printf "%.1f", s}' "$work/times-$seed")"; done
printf '\n'
# Menus, screens, win panels and loading included: the game time at the last win.
row END "whole run"
