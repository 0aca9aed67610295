#!/usr/bin/env bash
# Builds what a demo runs (the launcher, the programs, the converter and the
# pictures; quietly, but for errors) and runs the launcher,
# build/bin/mode13 (see `mode13 --help`), from the folder it was started in:
#   ./demo.sh                 rotate (ends when Esc is released)
#   ./demo.sh torvex          torvex (ends when "q" is typed)
#   ./demo.sh rotate PHOTO    either one spinning your own photo
#   ./demo.sh PHOTO           rotate spinning it
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
# The launcher's own grammar, checked before the build: a mistyped word
# costs no build and is not lost in its output.
refuse() {
  echo "demo.sh: $1" >&2
  echo "usage: ./demo.sh [--captures-to-pictures] [rotate|torvex] [--] [PHOTO]  (or --list, --version, --help)" >&2
  exit 2
}
names=()
only_names=no
for word in "$@"; do
  if [ $only_names = yes ]; then names+=("$word"); continue; fi
  case $word in
    --) only_names=yes ;;
    --captures-to-pictures | --list | --version) ;;
    -?*) refuse "unknown option $word" ;;
    *) names+=("$word") ;;
  esac
done
[ ${#names[@]} -le 2 ] || refuse "give at most a program and a photo"
# A photo alone is rotate's; a word that is neither is a mistyped program;
# a photo first is the order turned round, or a second photo.
case ${names[0]:-rotate} in
  rotate | torvex) ;;
  */* | *.* )
    case ${#names[@]}:${names[1]:-} in
      1:) ;;
      2:rotate | 2:torvex) refuse "the program comes before the photo: ${names[1]} ${names[0]}" ;;
      *) refuse "one photo at a time: ${names[0]} is not a program" ;;
    esac ;;
  *) [ ${#names[@]} -eq 1 ] && [ -e "${names[0]}" ] || refuse "no program ${names[0]} (rotate or torvex)" ;;
esac
here=$(dirname "$0")
# The launcher depends on the rest: one build of it builds all it runs.
(cd "$here" && BUILD_TARGETS=mode13 QUIET=1 ./setup.sh build)
exec "$here/build/bin/mode13" "$@"
