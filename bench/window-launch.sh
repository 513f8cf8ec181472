#!/usr/bin/env bash
# A real window under Xvfb: seconds from launch until the window is mapped (it is shown with its
# first frame in it), and its peak memory (VmHWM) 2 s after launch, one line a run.
#   taskset -c N bench/window-launch.sh build-release/tile-rescue [runs]
#   SDL_RENDER_DRIVER=opengl bench/window-launch.sh ...     # force the GL renderer
# xdotool's own --sync polls every half second, too coarse for this: it is asked every 5 ms.
set -u
bin=$1
runs=${2:-7}
disp=:$((90 + RANDOM % 100))
Xvfb "$disp" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null' EXIT
sleep 1
for _ in $(seq "$runs"); do
  save=$(mktemp -d)
  t0=$(date +%s.%N)
  DISPLAY=$disp XDG_DATA_HOME=$save XDG_CONFIG_HOME=$save SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    "$bin" --save-dir "$save" >/dev/null 2>&1 &
  gpid=$!
  until DISPLAY=$disp xdotool search --onlyvisible --pid $gpid >/dev/null 2>&1; do
    kill -0 $gpid 2>/dev/null || { echo "the game exited before showing a window"; break; }
    sleep 0.005
  done
  t1=$(date +%s.%N)
  sleep 2
  hwm=$(awk '/VmHWM/{print $2}' /proc/$gpid/status 2>/dev/null)
  kill $gpid 2>/dev/null
  wait $gpid 2>/dev/null
  rm -rf "$save"
  echo "$(echo "$t1 - $t0" | bc) s  ${hwm:-?} kB"
done
