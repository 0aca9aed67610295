#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then
# configures and builds into the folder given (default ./build), with any
# further arguments passed to CMake. EXTRA_PACKAGES names more packages to
# install, for the tests.
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
case "${1:-}" in -*) echo "usage: ./setup.sh [BUILD_DIR [CMAKE_ARGS...]]  (unknown option $1)" >&2; exit 2 ;; esac
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libpng-dev libgif-dev libimagequant-dev
          libjpeg-dev libwebp-dev libheif-dev libexif-dev
          libgtest-dev libbenchmark-dev libsdl2-gfx-dev ${EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  else
    echo "Missing packages; install them with: apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" "$@" >/dev/null
# At most 8 jobs: a shared or small machine stays usable while it builds.
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake --build "$build_dir" -j "$jobs"
