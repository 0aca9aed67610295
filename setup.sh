#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then
# configures and builds into the folder given (default ./build), or with
# --preset NAME as CMakePresets.json's preset of that name says (release,
# sanitize, clang-release, fuzz, package, ...: `cmake --list-presets`), with
# any further arguments passed to CMake. EXTRA_PACKAGES names more packages to
# install, for the tests; BUILD_TARGETS the targets to build (default: all).
# With DEBIAN_BUILDFLAGS=1 the build takes Debian's own compiler and linker
# flags (dpkg-buildflags, every hardening feature on), as for the package.
# With QUIET=1 what the package manager and the build print is kept in a log
# and shown only when they fail, and one line says what is under way.
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
usage="usage: ./setup.sh [BUILD_DIR | --preset NAME] [CMAKE_ARGS...]"
case "${1:-}" in
  --preset) [ -n "${2:-}" ] || { echo "$usage  (--preset needs a name: cmake --list-presets)" >&2; exit 2; } ;;
  -*) echo "$usage  (unknown option $1)" >&2; exit 2 ;;
esac
cd "$(dirname "$0")"

quiet=${QUIET:-0}
log=$(mktemp "${TMPDIR:-/tmp}/mode13-setup-XXXXXX")
trap 'rm -f "$log"' EXIT
# Runs a command; quietly, its output goes to the log, shown if it fails
# (but for the build's progress lines).
step() {
  if [ "$quiet" != 1 ]; then
    "$@"
    return
  fi
  "$@" >"$log" 2>&1 || { local status=$?; grep -v '^\[ *[0-9]*%\]' "$log" >&2; return $status; }
}

packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libpng-dev libgif-dev libimagequant-dev
          libjpeg-dev libwebp-dev libheif-dev libexif-dev libseccomp-dev
          libavformat-dev libavcodec-dev libswscale-dev
          libgtest-dev libbenchmark-dev libsdl2-gfx-dev
          pngquant python3-pil ${EXTRA_PACKAGES:-})
[ "${DEBIAN_BUILDFLAGS:-0}" != 1 ] || packages+=(dpkg-dev)
# One query for them all (a package dpkg has never heard of is not listed).
installed=" $(dpkg-query -W -f='${Package}:${Status} ' "${packages[@]}" 2>/dev/null || true) "
missing=()
for p in "${packages[@]}"; do
  [[ $installed == *" $p:install ok installed "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "setup.sh: missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root, then run this again: apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  [ "$quiet" != 1 ] || echo "Installing ${missing[*]} ..." >&2
  step "${as_root[@]}" apt-get update
  step "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

preset=
if [ "${1:-}" = --preset ]; then
  preset=$2
  shift 2
else
  build_dir=${1:-build}
  shift || true
fi
if [ "${DEBIAN_BUILDFLAGS:-0}" = 1 ]; then
  flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
  set -- "$@" "-DCMAKE_CXX_FLAGS=$(flag CPPFLAGS) $(flag CXXFLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(flag LDFLAGS)"
fi
# A generated tree with nothing new to say (no CMake arguments, no package
# just installed) needs no configure: the build itself configures again when
# a CMakeLists.txt has changed.
generated=no
[ -n "$preset" ] || [ ! -f "$build_dir/CMakeCache.txt" ] || { [ ! -f "$build_dir/Makefile" ] && [ ! -f "$build_dir/build.ninja" ]; } ||
  generated=yes
# A preset is configured every time: its folder is the preset's to say.
if [ -n "$preset" ]; then
  step cmake --preset "$preset" "$@" >/dev/null
elif [ $# -gt 0 ] || [ ${#missing[@]} -gt 0 ] || [ $generated = no ]; then
  step cmake -S . -B "$build_dir" "$@" >/dev/null
fi
# At most 8 jobs: a shared or small machine stays usable while it builds.
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
targets=()
for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
if [ -n "$preset" ]; then
  [ "$quiet" != 1 ] || echo "Building ${BUILD_TARGETS:-everything} of the $preset preset ..." >&2
  step cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
else
  [ "$quiet" != 1 ] || echo "Building ${BUILD_TARGETS:-everything} in $build_dir/ ..." >&2
  step cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
fi
