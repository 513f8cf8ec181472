#!/usr/bin/env bash
# Builds the web version: the C libraries once (scripts/web/libs.sh, kept outside the clone), the
# game with emcmake from the same CMake files as the desktop, then the site in build-web/site/
# (a page and its files for any static server).
#   scripts/web/build.sh        TILE_JOBS=N caps the parallel jobs (TILE_LIB_JOBS for the libraries)
#   TILE_WEB_PROFILE=1 TILE_WEB_BUILD_DIR=build-web-prof scripts/web/build.sh
#                               keeps the function names, for bench/web/frames.mjs --profile
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/web/env.sh
. "$here/env.sh"
web_install
web_emscripten_env
prefix=$(TILE_JOBS=${TILE_LIB_JOBS:-$(web_jobs)} "$here/libs.sh")
out=${TILE_WEB_BUILD_DIR:-$root/build-web}
mkdir -p "$out"
generator=()
[ -f "$out/cmake/CMakeCache.txt" ] || generator=(-G Ninja)
# Libraries of other versions: what CMake found of the old ones must not stay in its cache.
if [ -f "$out/cmake/CMakeCache.txt" ] && [ "$(cat "$out/libs-prefix" 2>/dev/null)" != "$prefix" ]; then
  generator=(--fresh -G Ninja)
fi
emcmake cmake -S "$root" -B "$out/cmake" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DTILE_WEB_PROFILING="$([ "${TILE_WEB_PROFILE:-0}" = 1 ] && echo ON || echo OFF)" >"$out/configure.log" 2>&1 ||
  { cat "$out/configure.log" >&2; exit 1; }
echo "$prefix" >"$out/libs-prefix"
cmake --build "$out/cmake" -j "$(web_jobs)" --target tile-rescue >&2
python3 "$here/site.py" --root "$root" --build "$out/cmake" --out "$out/site" --work "$out/work"
echo "web site: $out/site" >&2
