#!/usr/bin/env bash
# The bot's rate: 50 games of seed 1 headless on one pinned core, the attempts a second each run
# prints, runs of the programs taken in turns (a before and an after share the machine's moment),
# then the median of each; with --instructions also the instructions an attempt under callgrind
# (a 10-game run minus a 2-game one, over 8: the start-up drops out), the steadier figure on a
# shared machine. The statistics line without its rate, for checking that the games are the same.
#   bench/bot-rate.sh [--core N] [--runs N] [--instructions] BINARY...
set -u
core=3 runs=5 instructions=0
while [ $# -gt 0 ]; do
  case $1 in
    --core) core=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --instructions) instructions=1; shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--core N] [--runs N] [--instructions] BINARY..." >&2; exit 2; }
declare -A rates games
for _ in $(seq "$runs"); do
  for bin in "$@"; do
    save=$(mktemp -d)
    line=$(taskset -c "$core" "$bin" --bot --headless --games 50 --seed 1 --save-dir "$save" | head -1)
    rm -rf "$save"
    # A program copied out of its build folder takes the assets of the current folder; with none
    # it plays no game at all, at a rate that means nothing.
    case $line in "attempts 0 "*) echo "$bin: played no game (no assets found from $(pwd)?)" >&2; exit 1 ;; esac
    rates[$bin]="${rates[$bin]:-} $(grep -o '[0-9.]* attempts/s' <<<"$line" | cut -d' ' -f1)"
    games[$bin]=$(sed 's/| [0-9.]* attempts\/s real //' <<<"$line")
  done
done
for bin in "$@"; do
  median=$(tr ' ' '\n' <<<"${rates[$bin]}" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$bin: attempts/s${rates[$bin]}, median $median"
  echo "  ${games[$bin]}"
  if [ "$instructions" = 1 ]; then
    count() {
      local save out
      save=$(mktemp -d)
      out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" --bot --headless --games "$1" --seed 1 \
        --save-dir "$save" 2>&1 >/dev/null | awk '/Collected/ {print $4}')
      rm -rf "$save"
      echo "$out"
    }
    two=$(count 2)
    ten=$(count 10)
    echo "  instructions an attempt: $(((ten - two) / 8))"
  fi
done
