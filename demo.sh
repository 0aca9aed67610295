#!/usr/bin/env bash
# Builds everything and starts a demo in the folder that holds its picture:
#   ./demo.sh          rotate (ends when Esc is released)
#   ./demo.sh torvex   torvex (ends when "q" is typed)
set -euo pipefail
cd "$(dirname "$0")"
program=${1:-rotate}
case "$program" in
  rotate|torvex) ;;
  *) echo "usage: ./demo.sh [rotate|torvex]" >&2; exit 2 ;;
esac
./setup.sh build
cd build/demo
exec ../bin/"$program"
