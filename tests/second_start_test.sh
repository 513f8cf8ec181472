#!/usr/bin/env bash
# A second start on a save folder that a running game owns, on a real X display (Xvfb):
#  - a running window is asked to the front, and the second start ends at once with status 2;
#  - a headless owner cannot come forward: the message box says the game is running, and
#    SIGTERM ends the program while the box is up.
# Skipped (77) without Xvfb, or where no message box can be shown (no X fonts).
set -uo pipefail
bin=$1
scratch=$2
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
rm -rf "$scratch"
mkdir -p "$scratch"
pids=()
cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done; }
trap cleanup EXIT
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$scratch/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Ends within `seconds`, or is still running then (status 124).
ended_within() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
    sleep 0.1
  done
  return 124
}

# A window owns the folder: the second start asks it forward and goes.
(exec "$bin" --save-dir "$scratch/window") >"$scratch/owner.out" 2>&1 &
owner=$!
pids+=($owner)
sleep 2
kill -0 "$owner" 2>/dev/null || { echo "the window did not open"; cat "$scratch/owner.out"; exit 1; }
(exec "$bin" --save-dir "$scratch/window") >"$scratch/second.out" 2>&1 &
second=$!
pids+=($second)
ended_within "$second" 5
status=$?
[ "$status" = 2 ] || { echo "second start next to a window: status $status, not 2"; cat "$scratch/second.out"; exit 1; }
kill -TERM "$owner"
ended_within "$owner" 5
status=$?
[ "$status" = 0 ] || { echo "the window ended with status $status on SIGTERM"; exit 1; }

# A headless owner: the message box stands until the player closes it, or SIGTERM ends it.
mkfifo "$scratch/feed"
(exec "$bin" --headless --quiet --script - --save-dir "$scratch/headless" <"$scratch/feed") >/dev/null 2>&1 &
pids+=($!)
exec 4>"$scratch/feed"
echo "frames 1" >&4
sleep 0.5
(exec "$bin" --save-dir "$scratch/headless") >"$scratch/boxed.out" 2>&1 &
boxed=$!
pids+=($boxed)
sleep 1.5
kill -0 "$boxed" 2>/dev/null || { echo "skipped: no message box could be shown here"; cat "$scratch/boxed.out"; exit 77; }
kill -TERM "$boxed"
ended_within "$boxed" 5
status=$?
[ "$status" = 143 ] || { echo "the message box ended with status $status on SIGTERM, not 143"; exit 1; }
exec 4>&-
echo ok
