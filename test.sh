#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer; builds Release with g++
# and clang++; replays the fuzz corpora and fuzzes each target briefly.
# Warnings are errors in every one of these builds. A virtual X server
# (xvfb) lets the real window be tested too.
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
[ $# -eq 0 ] || { echo "usage: ./test.sh  (it takes no arguments: $1)" >&2; exit 2; }
cd "$(dirname "$0")"
# The browser tests need node and npm; a machine may have a node of its own.
web_packages="emscripten chromium"
command -v node >/dev/null 2>&1 || web_packages+=" nodejs"
command -v npm >/dev/null 2>&1 || web_packages+=" npm"
EXTRA_PACKAGES="xvfb xauth openbox xdotool x11-utils imagemagick clang-14 libfuzzer-14-dev libclang-rt-14-dev
  dpkg-dev file lintian desktop-file-utils appstream man-db $web_packages" \
  ./setup.sh build -DMODE13_WERROR=ON
(cd build && ctest --output-on-failure -j "$(nproc)")
# Both programs in a web page, in headless Chromium, against the native runs.
./web.sh build -DMODE13_WERROR=ON
(cd build/web && ctest --output-on-failure)
node tests/web/test_server.js
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/run_browser_tests.js build-web build
node tests/web/run_study_tests.js build-web build
node tests/web/measure_page.js build-web
./setup.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMODE13_SANITIZE=ON -DMODE13_WERROR=ON
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)")
# The builds a packager makes, with both compilers: they must stay free of
# warnings too.
./setup.sh build-release -DCMAKE_BUILD_TYPE=Release -DMODE13_WERROR=ON
CXX=clang++-14 ./setup.sh build-clang-release -DCMAKE_BUILD_TYPE=Release -DMODE13_WERROR=ON
# Every seed corpus replayed, then a few seconds of fuzzing per target.
./fuzz.sh 3
