#!/usr/bin/env bash
# Builds everything and starts a demo in the folder that holds its picture:
#   ./demo.sh                 rotate (ends when Esc is released)
#   ./demo.sh torvex          torvex (ends when "q" is typed)
#   ./demo.sh rotate PHOTO    either one spinning your own photo, converted
#   ./demo.sh torvex PHOTO    by mode13-picture into a fresh temporary folder
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
program=${1:-rotate}
case "$program" in
  rotate) picture="Q'Varen.Cel" ;;
  torvex) picture="texture.PCX" ;;
  *) echo "usage: ./demo.sh [rotate|torvex] [PHOTO]" >&2; exit 2 ;;
esac
if [ $# -gt 2 ]; then
  echo "usage: ./demo.sh [rotate|torvex] [PHOTO]" >&2
  exit 2
fi
# The photo is named from where the script was started.
photo=${2:+$(realpath -m -- "$2")}
cd "$(dirname "$0")"
./setup.sh build
if [ -z "$photo" ]; then
  cd build/demo
  exec ../bin/"$program"
fi
bin=$PWD/build/bin
folder=$(mktemp -d "${TMPDIR:-/tmp}/mode13-demo-XXXXXX")
trap 'rm -rf "$folder"' EXIT
"$bin/mode13-picture" "$photo" "$folder/$picture"
cd "$folder"
"$bin/$program"
