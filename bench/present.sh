#!/usr/bin/env bash
# Measures what a present costs, on a virtual 1920 x 1080 X server with a
# window manager (so that fullscreen and minimising work as on a desktop):
# build/bin/bench_window once per renderer (software, opengl, SDL's choice),
# each look (sharp, pixel, crt) beside the sharp look at twice the area.
# Usage: bench/present.sh [FRAMES]   (after a build into build/)
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
[ $# -eq 0 ] || { [ $# -eq 1 ] && [[ $1 =~ ^[1-9][0-9]{0,6}$ ]]; } || { echo "usage: bench/present.sh [FRAMES]" >&2; exit 2; }
cd "$(dirname "$0")/.."
bench=build/bin/bench_window
[ -x "$bench" ] || { echo "present.sh: build first ($bench is missing)" >&2; exit 1; }
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "present.sh: $tool is needed (apt-get install xvfb openbox)" >&2; exit 1; }
done
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
wm=
export DISPLAY=$display
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
for driver in software opengl ""; do
  SDL_RENDER_DRIVER=$driver "$bench" "$@"
  echo
done
