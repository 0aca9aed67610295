#!/usr/bin/env bash
# Builds both demos for a web browser into build-web/ (a static folder:
# index.html and what it loads) and serves it on 127.0.0.1:
#   ./web.sh          build, then serve on http://127.0.0.1:8013/ (PORT=... for another)
#   ./web.sh build    build only
# Further arguments go to CMake for the web build (-DMODE13_WERROR=ON).
# Quiet, as ./demo.sh is: a line says what is under way, and what a step
# printed is shown only when it fails.
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
cd "$(dirname "$0")"
command=${1:-serve}
case "$command" in
  serve|build) shift || true ;;
  *) echo "usage: ./web.sh [serve|build] [CMAKE_ARGS...]" >&2; exit 2 ;;
esac

# The native build makes the demo pictures the page carries; the server runs
# on node with packages from npm (a machine may have a node of its own).
# dpkg-dev: apt-get source, for the C libraries built for the page; meson
# and ninja build one of them (dav1d), as its sources ask; esbuild bundles
# the page's modules.
packages="emscripten dpkg-dev meson ninja-build esbuild"
command -v node >/dev/null 2>&1 || packages+=" nodejs"
command -v npm >/dev/null 2>&1 || packages+=" npm"
QUIET=1 EXTRA_PACKAGES="$packages ${EXTRA_PACKAGES:-}" ./setup.sh build
log=$(mktemp "${TMPDIR:-/tmp}/mode13-web-XXXXXX")
trap 'rm -f "$log"' EXIT
# Runs a step with its output in the log, shown (but for the build's
# progress lines) when the step fails.
quietly() {
  "$@" >"$log" 2>&1 || { local status=$?; grep -v '^\[ *[0-9]*%\]' "$log" >&2; echo "web.sh: failed: $*" >&2; return $status; }
}
echo "Building the page into build-web/ ..." >&2
# The server's packages, as web/package-lock.json pins them, installed
# again only when the lock file changes.
if ! cmp -s web/package-lock.json web/node_modules/.installed-lock.json; then
  (cd web && quietly npm ci --no-audit --no-fund --loglevel=error)
  cp web/package-lock.json web/node_modules/.installed-lock.json
fi
# Emscripten's JavaScript optimiser needs Debian's acorn module.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# The page's C libraries, built from Debian's sources once, into build-web-deps/.
quietly web/deps.sh build-web-deps
# The site alone goes to build-web/; Emscripten's build tree sits in build/.
# The folders are web/CMakePresets.json's.
quietly emcmake cmake -S web --preset web \
  -DMODE13_NATIVE_LIBRARIES_CHECK="$( [ -x build/bin/libraries_check ] && echo "$PWD/build/bin/libraries_check")" "$@"
(cd web && quietly cmake --build --preset web -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))")

if [ "$command" = serve ]; then
  rm -f "$log"
  exec node web/serve.js build-web "${PORT:-8013}"
fi
