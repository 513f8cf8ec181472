#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed program, headless, from a folder
# that has nothing of the game in it; one `state` line must come back with the main screen open.
set -euo pipefail
build=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/elsewhere"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
test -f "$scratch/prefix/share/applications/tile-rescue.desktop"
test -f "$scratch/prefix/share/tile-rescue/assets/art.json"
cd "$scratch/elsewhere"
printf 'wait 0.2\nstate\n' > script.txt
out=$(env -u TILE_RESCUE_ASSETS "$scratch/prefix/bin/tile-rescue" --headless --save-dir "$scratch/save" --script script.txt 2>/dev/null)
echo "$out" | grep -q '"panels":\["RemoveGameMainPanel"\]' || { echo "unexpected state: $out"; exit 1; }
# The pictures were found: no placeholder warnings in the log of that state.
if echo "$out" | grep -q "not in the art manifest"; then echo "assets not found"; exit 1; fi
echo ok
