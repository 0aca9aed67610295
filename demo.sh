#!/usr/bin/env bash
# Builds what a demo runs (the launcher, the programs, the converter and the
# pictures; quietly, but for errors) and runs the launcher,
# build/bin/mode13 (see `mode13 --help`), from the folder it was started in:
#   ./demo.sh                 rotate (ends when Esc is released)
#   ./demo.sh torvex          torvex (ends when "q" is typed)
#   ./demo.sh rotate PHOTO    either one spinning your own photo
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
here=$(dirname "$0")
(cd "$here" && BUILD_TARGETS="mode13 rotate torvex mode13-picture pictures" QUIET=1 ./setup.sh build)
exec "$here/build/bin/mode13" "$@"
