#!/usr/bin/env bash
# Game seconds the autoplay bot takes over every level of the whole sequence: one headless run per seed
# from a fresh install (consent, tutorial, then worlds 1 to 8), revives allowed (videos ready), stopped
# once world 8's last level is won. The table has a row per level and a column per seed, the seconds
# from the level's first start (the first touch of the stick; a level rebuilt behind the equipment
# screen starts again) to its win; "-" where it was not won. Used for reports on the levels' lengths.
#
#   tools/world-times.sh [--seeds "1 2"] [--game PATH] [--assets DIR] [--seconds S] [--keep DIR]
#
# --keep DIR leaves each run's trace there (DIR/seed-N.jsonl); --traces DIR tabulates the traces an
# earlier --keep left, without playing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seeds="1 2"
game="$root/build/src/app/shacklerun"
assets="$root/assets"
# Game time a whole sequence is given before the run is stopped anyway.
seconds=4000
keep=""
traces=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds=$2; shift 2 ;;
    --game) game=$2; shift 2 ;;
    --assets) assets=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --traces) traces=$2; shift 2 ;;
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
if [ -z "$traces" ]; then
  for seed in $seeds; do
    mkdir -p "$work/seed-$seed"
    "$game" --headless --assets "$assets" --store :memory: --data "$work/seed-$seed" --seed "$seed" \
      --seconds "$seconds" --autoplay --trace "$work/seed-$seed.jsonl" 2>"$work/seed-$seed/err.txt" &
    pids+=($!)
  done
  # Each run is stopped (as Ctrl-C would) once its last level is won; one that ends by itself is left be.
  running=${#pids[@]}
  while [ "$running" -gt 0 ]; do
    running=0
    i=0
    for seed in $seeds; do
      pid=${pids[$i]}
      i=$((i + 1))
      kill -0 "$pid" 2>/dev/null || continue
      running=$((running + 1))
      grep -qF "$last" "$work/seed-$seed.jsonl" 2>/dev/null && kill -TERM "$pid" 2>/dev/null || true
    done
    sleep 1
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  traces=$work
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    for seed in $seeds; do cp "$work/seed-$seed.jsonl" "$keep/"; done
  fi
fi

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
    "$traces/seed-$seed.jsonl" >"$work/times-$seed"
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
