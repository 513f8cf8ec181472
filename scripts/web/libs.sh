#!/usr/bin/env bash
# Builds the C libraries of the web build (SDL2, SDL2_ttf, SDL2_mixer, SDL2_image and what they
# need) from Debian's source packages with Emscripten, static, into one prefix in the cache
# outside the clone. The prefix is named after the source versions, emcc's version and this
# script, so a changed version or flag builds a new one; an existing one is reused.
# Prints the prefix on stdout. Everything else goes to stderr.
#   scripts/web/libs.sh            build when needed
#   TILE_JOBS=N                    parallel compile jobs
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/web/env.sh
. "$here/env.sh"

# Source package, in build order (each finds the ones before it in the prefix).
TILE_WEB_LIBS=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-ttf libsdl2-mixer libsdl2-image)

source_version() {
  apt-get source --print-uris -qq "$1" | grep -o "[^/']*\.dsc'" | head -1 | sed "s/\.dsc'$//; s/%2b/+/g; s/^[^_]*_//"
}

# One line per library with its version, then emcc's version and this script's digest.
libs_key() {
  local p
  for p in "${TILE_WEB_LIBS[@]}"; do echo "$p $(source_version "$p")"; done
  echo "nlohmann-json3-dev $(dpkg-query -W -f='${Version}' nlohmann-json3-dev)"
  echo "$TILE_EMCC_VERSION"
  sha256sum "$here/libs.sh" | cut -c1-64
}

fetch_source() { # package -> prints the unpacked folder
  local pkg=$1 ver dir
  ver=$(source_version "$pkg")
  dir=$TILE_WEB_CACHE/src/${pkg}_$ver
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$pkg" >/dev/null 2>"$dir/../$pkg.log") ||
      { cat "$TILE_WEB_CACHE/src/$pkg.log" >&2; return 1; }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

cmake_lib() { # source-dir build-dir cmake-options...
  local src=$1 bld=$2
  shift 2
  # Small over fast, as the game itself (cmake/TileWeb.cmake): the phone downloads all of it.
  emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_C_FLAGS_MINSIZEREL="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_MINSIZEREL="-Oz -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$bld.log" 2>&1 ||
    { tail -40 "$bld.log" >&2; return 1; }
  cmake --build "$bld" -j "$jobs" >>"$bld.log" 2>&1 && cmake --install "$bld" >>"$bld.log" 2>&1 ||
    { tail -40 "$bld.log" >&2; return 1; }
}

build_one() { # package
  local pkg=$1 src bld start
  src=$(fetch_source "$pkg")
  bld=$work/$pkg
  start=$SECONDS
  echo "web libs: building $pkg" >&2
  case $pkg in
    zlib)
      # The dfsg source lacks win32/, which its CMake build needs.
      cp -r "$src" "$bld"
      (cd "$bld" && CFLAGS="-Oz -DNDEBUG" emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" libz.a &&
        mkdir -p "$prefix/lib" "$prefix/include" && cp libz.a "$prefix/lib/" && cp zlib.h zconf.h "$prefix/include/") \
        >"$bld.log" 2>&1 || { tail -40 "$bld.log" >&2; return 1; } ;;
    libpng1.6)
      cmake_lib "$src" "$bld" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF ;;
    freetype)
      # PNG for the colour emoji; nothing else.
      cmake_lib "$src" "$bld" -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON ;;
    harfbuzz)
      # No threads in the page: without them its package asks no Threads of whoever uses it.
      cmake_lib "$src" "$bld" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
        -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_TESTS=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON ;;
    libsdl2)
      # Video, render, events, audio and timers are what the game uses; the rest stays out.
      cmake_lib "$src" "$bld" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
        -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF \
        -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOADSO=OFF -DSDL_CPUINFO=OFF \
        -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF \
        -DSDL_OPENGL=OFF -DSDL_OPENGLES=ON -DSDL_CCACHE=OFF ;;
    libsdl2-ttf)
      cmake_lib "$src" "$bld" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF ;;
    libsdl2-mixer)
      # The game makes its own sound: no decoder at all.
      cmake_lib "$src" "$bld" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=OFF ;;
    libsdl2-image)
      # PNG only, through libpng (saving screenshots too).
      cmake_lib "$src" "$bld" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
        -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
        -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
        -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF ;;
  esac
  echo "web libs: $pkg took $((SECONDS - start)) s" >&2
}

main() {
  web_install
  web_emscripten_env
  jobs=$(web_jobs)
  local key digest
  key=$(libs_key)
  digest=$(echo "$key" | sha256sum | cut -c1-16)
  prefix=$TILE_WEB_CACHE/libs-$digest
  if [ -f "$prefix/.complete" ]; then echo "$prefix"; return 0; fi
  # Two builds at once wait for each other instead of sharing a half-built prefix.
  mkdir -p "$TILE_WEB_CACHE"
  exec 9>"$TILE_WEB_CACHE/libs.lock"
  flock 9
  if [ -f "$prefix/.complete" ]; then echo "$prefix"; return 0; fi
  echo "web libs: building into $prefix (once per versions and flags)" >&2
  work=$TILE_WEB_CACHE/work-$digest
  rm -rf "$prefix" "$work"
  mkdir -p "$prefix" "$work"
  local p start=$SECONDS
  for p in "${TILE_WEB_LIBS[@]}"; do build_one "$p"; done
  # The JSON library is headers only: Debian's, next to the others, so that nothing of the
  # build machine's /usr/include gets on the web build's include path.
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  echo "$key" >"$prefix/versions.txt"
  touch "$prefix/.complete"
  rm -rf "$work"
  # Older versions, and the sources (a quarter of a gigabyte unpacked), are not needed any more.
  find "$TILE_WEB_CACHE" -mindepth 1 -maxdepth 1 \( -name 'libs-*' -o -name 'work-*' \) ! -name "libs-$digest" -exec rm -rf {} +
  rm -rf "$TILE_WEB_CACHE/src"
  echo "web libs: done in $((SECONDS - start)) s" >&2
  echo "$prefix"
}

main "$@"
