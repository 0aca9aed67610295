#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer; builds Release with g++
# and clang++; replays the fuzz corpora and fuzzes each target briefly.
# Warnings are errors in every one of these builds. A virtual X server
# (xvfb) lets the real window be tested too. Every step runs even when one
# before it failed (but for those that need its build); each step's output
# is kept in build-logs/STEP.log, and the last lines name each step that
# failed and its failed tests.
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
[ $# -eq 0 ] || { echo "usage: ./test.sh  (it takes no arguments: $1)" >&2; exit 2; }
cd "$(dirname "$0")"
logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"
failed=()
step() {
  local name=$1
  shift
  echo "==> $name"
  "$@" 2>&1 | tee "$logs/$name.log" || failed+=("$name")
}
# Only when the step named has not failed.
after() {
  local needed=$1
  shift
  if [[ " ${failed[*]} " == *" $needed "* ]]; then
    echo "==> $1: not run, $needed failed"
    failed+=("$1")
    return
  fi
  step "$@"
}
# The browser tests need node and npm; a machine may have a node of its own.
web_packages="emscripten chromium"
command -v node >/dev/null 2>&1 || web_packages+=" nodejs"
command -v npm >/dev/null 2>&1 || web_packages+=" npm"
step build env EXTRA_PACKAGES="xvfb xauth openbox xdotool x11-utils imagemagick clang-14 libfuzzer-14-dev libclang-rt-14-dev
  dpkg-dev file lintian desktop-file-utils appstream man-db $web_packages" \
  ./setup.sh --preset test
after build tests ctest --preset test -j "$(nproc)"
# Both programs in a web page, in headless Chromium, against the native runs.
after build web-build ./web.sh build -DMODE13_WERROR=ON
after web-build web-tests bash -c 'cd build/web && ctest --output-on-failure'
step server-tests node tests/web/test_server.js
step browser-packages bash -c 'cd tests/web && npm ci --no-audit --no-fund --loglevel=error'
# Every behaviour's file of tests/web/browser_tests/, on one browser.
after web-build browser-tests node tests/web/run_browser_tests.js build-web build
after web-build study-tests node tests/web/run_study_tests.js build-web build
after web-build page-cost node tests/web/measure_page.js build-web
step sanitize-build ./setup.sh --preset sanitize
after sanitize-build sanitize-tests ctest --preset sanitize -j "$(nproc)"
# The builds a packager makes, with both compilers: they must stay free of
# warnings too.
step release-build ./setup.sh --preset release
step clang-release-build ./setup.sh --preset clang-release
# Every seed corpus replayed, then a few seconds of fuzzing per target.
step fuzz ./fuzz.sh 3

if [ ${#failed[@]} -eq 0 ]; then
  echo "test.sh: every step passed"
  exit 0
fi
echo
echo "test.sh: ${#failed[@]} step(s) failed: ${failed[*]} (their output in $logs/)"
for name in "${failed[@]}"; do
  [ -f "$logs/$name.log" ] || continue
  # ctest's list of failed tests, node's failed tests, or the step's last lines.
  named=$(grep -E '^[[:space:]]*[0-9]+ - .*\((Failed|SEGFAULT|Timeout|Subprocess aborted|Not Run|Exception)\)|^not ok ' "$logs/$name.log" \
          | grep -v '# SKIP' || true)
  echo "  $name:"
  if [ -n "$named" ]; then
    sed 's/^[[:space:]]*/    /' <<<"$named"
  else
    tail -n 5 "$logs/$name.log" | sed 's/^/    /'
  fi
done
exit 1
