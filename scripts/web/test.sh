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

# The same site with a publisher id in its ad settings, for the ad network's browser tests
# (tests/web/ads.test.mjs): the assets copied, ads.json's web.client set, the page's files as they are.
ads_root=$out/ads-root
rm -rf "$ads_root" && mkdir -p "$ads_root"
ln -s "$root/web" "$ads_root/web"
cp -R "$root/assets" "$ads_root/assets"
python3 - "$ads_root/assets/ads.json" <<'EOF_ADS'
import json, sys
path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    settings = json.load(f)
settings.setdefault("web", {})["client"] = "ca-pub-1234567890123456"
with open(path, "w", encoding="utf-8") as f:
    json.dump(settings, f, indent=2)
EOF_ADS
python3 "$here/site.py" --root "$ads_root" --build "$out/cmake" --out "$out/site-ads" --work "$out/work"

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

export TILE_WEB_SITE=$out/site TILE_WEB_ADS_SITE=$out/site-ads TILE_DESKTOP_PROGRAM=$desktop/tile-rescue
export TILE_WEB_COMPAT_NATIVE=$out/compat/cases TILE_WEB_COMPAT_JS=$out/compat/cases.js
unset NODE_PATH  # emcc's; the tests use their own modules
node --test --test-concurrency=1 "$tests"/*.test.mjs
node "$root/bench/web/site.mjs"
