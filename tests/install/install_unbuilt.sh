#!/usr/bin/env bash
# install_unbuilt.sh SOURCE: `cmake --install` of a tree configured but not
# built copies nothing and says in one line what to run.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cmake -S "$source" -B "$work/build" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
status=0
DESTDIR=$work/root cmake --install "$work/build" >"$work/out" 2>"$work/said" || status=$?
[ "$status" -ne 0 ] || fail "an unbuilt tree was installed"
[ ! -e "$work/root" ] || fail "copied: $(find "$work/root" -type f)"
first=$(head -n1 "$work/said")
[[ $first == "mode13: nothing installed, as "*" files are not built ("*"): run cmake --build $work/build" ]] ||
  fail "the first line does not say what to run: $(cat "$work/said")"
