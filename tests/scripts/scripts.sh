#!/usr/bin/env bash
# scripts.sh CASE SOURCE_DIR: the set-up scripts as a first user meets them,
# each run from a copy or a cut-down PATH so that nothing is installed or
# built. CASE is
#   setup-unprivileged  setup.sh missing a package, with neither root nor
#                       sudo: it names the package and the line to install
#                       it, claims to install nothing and builds nothing
#   demo-arguments      demo.sh refuses wrong arguments before it builds
#   readme-recording    the README's lines that record docs/*.gif, run twice
#                       in a copy of the tree's layout: both times they work
#   web-quiet           web.sh, its steps stood in for by noisy scripts,
#                       says what is under way in a line or two, and shows
#                       a failing step's output and which step it was
set -euo pipefail
case_name=$1 source=$2 build=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

case $case_name in
  setup-unprivileged)
    # A PATH of the few tools setup.sh needs before it installs anything:
    # no sudo, and an id that says a user's.
    mkdir "$work/bin" "$work/tree"
    for tool in dirname mktemp rm dpkg-query grep sed; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
    printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
    chmod +x "$work/bin/id"
    cp "$source/setup.sh" "$work/tree/"
    package=mode13-no-such-package
    for quiet in 0 1; do
      status=0
      env -i PATH="$work/bin" TMPDIR="$work" QUIET=$quiet EXTRA_PACKAGES=$package \
        "$BASH" "$work/tree/setup.sh" >"$work/out" 2>&1 || status=$?
      said=$(cat "$work/out")
      [ "$status" -eq 1 ] || fail "QUIET=$quiet: status $status: $said"
      grep -q "missing Debian packages: .*$package" <<<"$said" || fail "QUIET=$quiet: the package is not named: $said"
      grep -q "apt-get install -y .*$package" <<<"$said" || fail "QUIET=$quiet: no line to install it: $said"
      if grep -qi "installing" <<<"$said"; then fail "QUIET=$quiet: claims to install: $said"; fi
      [ "$(ls -A "$work/tree")" = setup.sh ] || fail "QUIET=$quiet: it made $(ls -A "$work/tree")"
    done
    ;;
  demo-arguments)
    # A copy whose setup.sh only notes that it was asked to build.
    cp "$source/demo.sh" "$work/"
    printf '#!/bin/sh\ntouch "$(dirname "$0")/built"\nexit 1\n' >"$work/setup.sh"
    chmod +x "$work/setup.sh"
    for arguments in "--bogus" "rotate --bogus" "nosuch" "spin photo.png" "rotate photo.png more"; do
      status=0
      # shellcheck disable=SC2086 # each case is its words
      "$work/demo.sh" $arguments >"$work/out" 2>&1 || status=$?
      [ "$status" -eq 2 ] || fail "$arguments: status $status: $(cat "$work/out")"
      grep -q "^usage: ./demo.sh" "$work/out" || fail "$arguments: no usage line: $(cat "$work/out")"
      [ ! -e "$work/built" ] || fail "$arguments: it built first"
      rm -f "$work/built"
    done
    # A photo given first is said as such, not as a program that is not there.
    for case in "photo.heic torvex|the program comes before the photo: torvex photo.heic" \
                "a.jpg b.jpg|one photo at a time: a.jpg is not a program"; do
      arguments=${case%%|*}
      # shellcheck disable=SC2086 # each case is its words
      "$work/demo.sh" $arguments >"$work/out" 2>&1 || true
      grep -qF "${case#*|}" "$work/out" || fail "$arguments: $(cat "$work/out")"
      [ ! -e "$work/built" ] || fail "$arguments: it built first"
    done
    # Right arguments reach the build: a photo alone is rotate's, and a
    # name after -- may start with -.
    "$work/demo.sh" torvex "a photo.png" >/dev/null 2>&1 || true
    [ -e "$work/built" ] || fail "torvex PHOTO did not reach the build"
    for arguments in "photo.heic" "-- -dash.avif" "torvex -- -dash.avif" "--captures-to-pictures ./photo"; do
      rm -f "$work/built"
      # shellcheck disable=SC2086 # each case is its words
      "$work/demo.sh" $arguments >"$work/out" 2>&1 || true
      [ -e "$work/built" ] || fail "$arguments did not reach the build: $(cat "$work/out")"
    done
    ;;
  readme-recording)
    block=$(awk '/remove the old ones first/ { found = 1 } found && /^```sh/ { inside = 1; next } inside && /^```/ { exit } inside' \
      "$source/README.md")
    grep -q 'docs/rotate.gif' <<<"$block" || fail "no recording lines in the README: $block"
    mkdir -p "$work/tree/docs" "$work/tree/build/demo"
    cp "$build/demo/Q'Varen.Cel" "$build/demo/texture.PCX" "$work/tree/build/demo/"
    ln -s "$build/bin" "$work/tree/build/bin"
    for round in 1 2; do
      (cd "$work/tree" && bash -e -c "$block") >"$work/out" 2>&1 || fail "round $round: $(cat "$work/out")"
      for gif in rotate torvex; do
        [ "$(head -c 6 "$work/tree/docs/$gif.gif")" = GIF89a ] || fail "round $round: no docs/$gif.gif"
      done
    done
    ;;
  web-quiet)
    # Each step prints a screenful; the build of the page fails when asked.
    mkdir -p "$work/tree/web/node_modules" "$work/bin"
    cp "$source/web.sh" "$work/tree/"
    echo '{}' >"$work/tree/web/package-lock.json"
    noisy='#!/bin/sh\nfor i in $(seq 60); do echo "[ $i%%] noise of $(basename "$0") $*"; echo "more noise"; done\n'
    printf "$noisy" >"$work/tree/web/deps.sh"
    printf '#!/bin/sh\n[ "$QUIET" = 1 ] && echo "Building everything in build/ ..." >&2 && exit 0\necho noise\n' >"$work/tree/setup.sh"
    for tool in npm emcmake; do printf "$noisy" >"$work/bin/$tool"; done
    printf "$noisy"'[ "$1" != --build ] || [ -z "$FAIL_BUILD" ] || { echo "error: the page did not build"; exit 3; }\n' \
      >"$work/bin/cmake"
    chmod +x "$work/tree/web/deps.sh" "$work/tree/setup.sh" "$work/bin"/*
    for failing in "" yes; do
      status=0
      PATH="$work/bin:$PATH" FAIL_BUILD=$failing TMPDIR=$work "$work/tree/web.sh" build >"$work/out" 2>&1 || status=$?
      said=$(cat "$work/out")
      if [ -z "$failing" ]; then
        [ "$status" -eq 0 ] || fail "status $status: $said"
        [ "$(wc -l <"$work/out")" -le 2 ] || fail "it printed $(wc -l <"$work/out") lines: $said"
      else
        [ "$status" -eq 3 ] || fail "a failed build: status $status"
        grep -q "^error: the page did not build$" <<<"$said" || fail "the failure is not shown: $said"
        grep -q "^web.sh: failed: cmake --build" <<<"$said" || fail "the step is not named: $said"
        if grep -q '^\[' <<<"$said"; then fail "progress lines shown: $said"; fi
      fi
    done
    [ -z "$(ls "$work" | grep mode13-web)" ] || fail "its log was left in TMPDIR"
    ;;
  *) fail "unknown case $case_name" ;;
esac
[ "$failures" -eq 0 ]
