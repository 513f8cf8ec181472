#!/usr/bin/env bash
# What the web build shares: the packages it installs, the cache kept outside the clone, and the
# Emscripten set-up that works with Debian's emcc 3.1.6. Sourced by the other web scripts.
set -euo pipefail

TILE_WEB_PACKAGES=(emscripten binaryen brotli zopfli cmake ninja-build dpkg-dev fonttools chromium
  nlohmann-json3-dev fonts-noto-color-emoji fonts-dejavu-core)

# Built libraries and Emscripten's writable cache live here, kept between builds and clones.
TILE_WEB_CACHE=${TILE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tile-rescue-web}

web_jobs() { echo "${TILE_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

web_missing_packages() {
  local missing=() p
  for p in "${TILE_WEB_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

# The source entries apt-get source needs: the same archive and suites as the binary ones.
TILE_WEB_SRC_LIST=/etc/apt/sources.list.d/tile-rescue-src.sources
web_has_sources() {
  apt-get source --print-uris -qq libsdl2 2>/dev/null | grep -q '\.dsc'
}

web_install() {
  local missing need_src=0
  missing=$(web_missing_packages)
  web_has_sources || need_src=1
  [ -z "$missing" ] && [ "$need_src" = 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    [ -n "$missing" ] && echo "Some packages are missing. Install them with:" >&2 &&
      echo "  sudo apt-get install $missing" >&2
    [ "$need_src" = 1 ] && echo "apt has no source entries; add them to $TILE_WEB_SRC_LIST:" >&2 &&
      web_src_entry >&2 && echo "  then: sudo apt-get update" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  [ "$need_src" = 1 ] && web_src_entry >"$TILE_WEB_SRC_LIST"
  echo "Installing: ${missing:-source entries}" >&2
  apt-get update -qq
  # shellcheck disable=SC2086
  [ -z "$missing" ] || apt-get install -y -qq --no-install-recommends $missing >&2
}

web_src_entry() {
  cat <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
}

# Debian's emcc has a frozen, read-only cache and expects Debian's node for its JS tools. A
# private config points it at a writable cache: a tree of links to the shipped one, so nothing
# is copied, and what emcc adds lands beside them.
web_emscripten_env() {
  local emver dir
  emver=$(dpkg-query -W -f='${Version}' emscripten)
  dir=$TILE_WEB_CACHE/emscripten-$emver
  if [ ! -f "$dir/config" ]; then
    rm -rf "$dir.tmp"
    mkdir -p "$dir.tmp"
    cp -rs /usr/share/emscripten/cache "$dir.tmp/cache"
    rm -f "$dir.tmp/cache/cache.lock"
    # The shipped config has no final newline.
    { cat /usr/share/emscripten/.emscripten; echo
      echo "FROZEN_CACHE = False"
      echo "CACHE = '$dir/cache'"; } >"$dir.tmp/config"
    rm -rf "$dir"
    mv "$dir.tmp" "$dir"
  fi
  export EM_CONFIG=$dir/config
  export NODE_PATH=/usr/share/nodejs
  # The whole output is read (head would close the pipe early, and under pipefail emcc's broken
  # pipe would fail the build now and then); its first line is the version.
  TILE_EMCC_VERSION=$(emcc --version)
  TILE_EMCC_VERSION=${TILE_EMCC_VERSION%%$'\n'*}
}
