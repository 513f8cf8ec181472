#!/usr/bin/env bash
# Installs what the game needs to build and run on Debian, then configures and builds it.
# Sourced by ./play and ./test. Usage: setup_and_build BUILD_DIR [cmake options...]
set -euo pipefail

TILE_PACKAGES=(g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev zlib1g-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-color-emoji fonts-dejavu-core)

missing_packages() {
  local missing=()
  for p in "${TILE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

install_missing() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "This setup knows Debian's packages only; please install: ${TILE_PACKAGES[*]}" >&2
    return 1
  fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install $missing"
    exit 1
  fi
}

setup_and_build() {
  local dir=$1
  shift
  install_missing
  local jobs
  # TILE_JOBS caps the parallel compile jobs (several builds sharing one machine).
  jobs=${TILE_JOBS:-$(nproc 2>/dev/null || echo 2)}
  # Configure every time (quick when nothing changed), so ./play and ./test can share a folder
  # and each gets its own options.
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  # Build output goes to stderr: the game's own output (a script's `state` lines) keeps stdout.
  cmake -S "$TILE_ROOT" -B "$dir" "${generator[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" >&2
}
