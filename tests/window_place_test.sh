#!/usr/bin/env bash
# Under a real window manager (Xvfb + openbox) the window opens where it was closed: launch the
# game a few times, close it as a player would (the window manager's close), and read where the
# drawing area landed each time. Skipped (77) where those programs are not installed.
set -uo pipefail
bin=$1
scratch=$2
launches=${3:-4}
for tool in Xvfb openbox xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
rm -rf "$scratch"
mkdir -p "$scratch/save"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$scratch/display")"
openbox >"$scratch/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
places=()
for i in $(seq "$launches"); do
  "$bin" --save-dir "$scratch/save" >"$scratch/out.$i" 2>"$scratch/err.$i" &
  game=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --pid "$game" | head -1)
  [ -n "$wid" ] || { echo "launch $i: no window"; cat "$scratch/err.$i"; exit 1; }
  sleep 1
  place=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x "," y}')
  places+=("$place")
  kill -TERM "$game"
  wait "$game" || { echo "launch $i: exit status $?"; exit 1; }
  if [ -s "$scratch/err.$i" ]; then echo "launch $i printed:"; cat "$scratch/err.$i"; exit 1; fi
done
echo "drawing area after each launch: ${places[*]}"
for p in "${places[@]}"; do [ "$p" = "${places[0]}" ] || { echo "the window moved"; exit 1; }; done
# Full screen and back (F11 twice) leaves the drawing area where it stood.
where() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x "," y}'; }
"$bin" --save-dir "$scratch/save" >"$scratch/out.f11" 2>"$scratch/err.f11" &
game=$!
wid=$(timeout 10 xdotool search --sync --onlyvisible --pid "$game" | head -1)
[ -n "$wid" ] || { echo "full screen: no window"; exit 1; }
sleep 1
before=$(where "$wid")
xdotool windowactivate --sync "$wid" 2>/dev/null
xdotool key --window "$wid" F11
sleep 1
full=$(where "$wid")
xdotool key --window "$wid" F11
sleep 1
after=$(where "$wid")
kill -TERM "$game"
wait "$game"
echo "drawing area before full screen, in it, after: $before $full $after"
[ "$full" != "$before" ] || { echo "F11 did not reach the game"; exit 1; }
[ "$after" = "$before" ] || { echo "the window came back elsewhere"; exit 1; }
echo ok
