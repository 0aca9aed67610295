#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer. A virtual X server
# (xvfb) lets the real window be tested too.
set -euo pipefail
cd "$(dirname "$0")"
EXTRA_PACKAGES="xvfb xauth openbox xdotool x11-utils imagemagick clang-14 libfuzzer-14-dev libclang-rt-14-dev emscripten chromium" \
  ./setup.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")
./setup.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMODE13_SANITIZE=ON
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)")
