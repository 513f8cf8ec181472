#!/usr/bin/env bash
# A configure that changes nothing writes nothing the build reads: ./play configures at every
# start, and a rewritten generated source would rebuild every library and program each time.
# Usage: reconfigure_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
src=$1
dir=$2
rm -rf "$dir"
configure() { cmake -S "$src" -B "$dir" -G Ninja -DTILE_BUILD_TESTS=OFF -DTILE_BUILD_BENCH=OFF >/dev/null; }
# What the compiler or the linker reads from the build folder (CMake's own books aside).
stamps() {
  find "$dir" -type f ! -path '*/CMakeFiles/*' ! -name CMakeCache.txt ! -name build.ninja \
    ! -name cmake_install.cmake ! -name compile_commands.json ! -name '*.log' -printf '%P %T@\n' | sort
}
configure
before=$(stamps)
[ -n "$before" ] || { echo "no generated file found in $dir"; exit 1; }
sleep 1.1
configure
after=$(stamps)
if [ "$before" != "$after" ]; then
  echo "a configure that changed nothing rewrote:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
echo "generated files untouched by a second configure: $(echo "$before" | wc -l)"
rm -rf "$dir"
