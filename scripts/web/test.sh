#!/usr/bin/env bash
# ./test --web: builds the web version (and the desktop program its state is compared with), then
# runs the browser tests in Debian's chromium, then prints the site's size and first-frame time.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/web/env.sh
. "$here/env.sh"
# Install first: the Emscripten set-up below asks the package for its version.
web_install
web_emscripten_env
"$here/build.sh"
out=${TILE_WEB_BUILD_DIR:-$root/build-web}

# The desktop program, with ./test's options so that the two share the build folder.
TILE_ROOT=$root
# shellcheck source=scripts/setup.sh
. "$root/scripts/setup.sh"
desktop=${TILE_BUILD_DIR:-$root/build}
install_missing
[ -f "$desktop/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$desktop" -G Ninja -DTILE_BUILD_TESTS=ON -DTILE_BUILD_BENCH=ON >/dev/null
cmake --build "$desktop" -j "$(web_jobs)" --target tile-rescue >&2

# The floating-point cases of the compatibility header, for the desktop and for the browser.
mkdir -p "$out/compat"
cases=$root/tests/web/compat/CharconvCases.cpp
g++ -std=c++20 -O1 "$cases" -o "$out/compat/cases"
em++ -std=c++20 -O1 -fexceptions -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 \
  "-include$root/src/platform/sdl/web/Libcxx13Compat.h" "$cases" -o "$out/compat/cases.js"

# The test driver, exactly as the lockfile says.
tests=$root/tests/web
lock=$(sha256sum "$tests/package-lock.json" | cut -c1-64)
if [ "$(cat "$tests/node_modules/.tile-lock" 2>/dev/null)" != "$lock" ]; then
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error >&2)
  echo "$lock" >"$tests/node_modules/.tile-lock"
fi

export TILE_WEB_SITE=$out/site TILE_WEB_CMAKE=$out/cmake TILE_DESKTOP_PROGRAM=$desktop/tile-rescue
export TILE_WEB_COMPAT_NATIVE=$out/compat/cases TILE_WEB_COMPAT_JS=$out/compat/cases.js
unset NODE_PATH  # emcc's; the tests use their own modules
node --test --test-concurrency=1 "$tests"/*.test.mjs
node "$root/bench/web/site.mjs"
