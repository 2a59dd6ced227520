#!/usr/bin/env bash
# How much of a threat the officers are: the autoplay bot plays each layout of a world from its saved
# level, with no revive video to fall back on, once per seed, and the table shows how often he was
# caught there and whether he won it. Used when tuning the officers' speeds and sensing.
#
#   tools/officer-threat.sh [--world N] [--seeds "1 2 3 4 5"] [--seconds S] [--jobs J] [--game PATH]
#                           [--assets DIR] [--layouts "0 1 2 3 4 5"]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
world=1
seeds="1 2 3 4 5"
seconds=150
jobs=3
game="$root/build/src/app/shacklerun"
assets="$root/assets"
layouts="0 1 2 3 4 5"
while [ $# -gt 0 ]; do
  case "$1" in
    --world) world=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --game) game=$2; shift 2 ;;
    --assets) assets=$2; shift 2 ;;
    --layouts) layouts=$2; shift 2 ;;
    *) echo "officer-threat: unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v jq >/dev/null || { echo "officer-threat: needs jq" >&2; exit 2; }
[ -x "$game" ] || { echo "officer-threat: no game at $game (build first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: layout (0-5) and seed; writes "layout seed catches won" to its own file.
run_one() {
  local layout=$1 seed=$2 dir="$work/run-$1-$2"
  mkdir -p "$dir"
  printf '%s\n' \
    "{\"t\": 0, \"store\": {\"FirstLoading\": 1, \"World\": $world, \"Level\": $layout, \"ProgressLevel\": $((layout + 1))}}" \
    '{"t": 0, "ads": {"ready": false}}' \
    '{"t": 0, "autoplay": true}' >"$dir/scenario.jsonl"
  "$game" --headless --assets "$assets" --store :memory: --data "$dir" --seed "$seed" --seconds "$seconds" \
    --scenario "$dir/scenario.jsonl" --trace "$dir/trace.jsonl" 2>"$dir/err.txt" || true
  local level="Level$((layout + 1))"
  # Catches count up to the first win of this level; what comes after the win is the next level.
  jq -rs --arg level "$level" --arg layout "$layout" --arg seed "$seed" '
    [.[] | select(.kind == "progression" and .name == $level)] as $p
    | ($p | map(.status) | index("Complete")) as $won
    | ($p | (if $won == null then . else .[0:$won] end) | map(select(.status == "Fail")) | length) as $fails
    | "\($layout) \($seed) \($fails) \(if $won == null then 0 else 1 end)"' \
    "$dir/trace.jsonl" >"$dir/result"
}
export -f run_one
export work world seconds game assets

for layout in $layouts; do
  for seed in $seeds; do echo "$layout $seed"; done
done | xargs -P "$jobs" -n 2 bash -c 'run_one "$0" "$1"'

nseeds=$(wc -w <<<"$seeds")
printf 'World %s, seeds %s, %s s per run, no revives\n' "$world" "$seeds" "$seconds"
printf '%-8s %-22s %-8s %s\n' level "catches per seed" catches wins
total_catches=0 total_wins=0
for layout in $layouts; do
  per="" catches=0 wins=0
  for seed in $seeds; do
    read -r _ _ c w <"$work/run-$layout-$seed/result"
    per+="$c "
    catches=$((catches + c))
    wins=$((wins + w))
  done
  total_catches=$((total_catches + catches))
  total_wins=$((total_wins + wins))
  printf '%-8s %-22s %-8s %s/%s\n' "Level$((layout + 1))" "$per" "$catches" "$wins" "$nseeds"
done
printf '%-8s %-22s %-8s %s/%s\n' all "" "$total_catches" "$total_wins" "$(($(wc -w <<<"$layouts") * nseeds))"
