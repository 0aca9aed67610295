#!/usr/bin/env bash
# scripts.sh CASE SOURCE_DIR: the set-up scripts as a first user meets them,
# each run from a copy or a cut-down PATH so that nothing is installed or
# built. CASE is
#   setup-unprivileged  setup.sh missing a package, with neither root nor
#                       sudo: it names the package and the line to install
#                       it, claims to install nothing and builds nothing
#   demo-arguments      demo.sh refuses wrong arguments before it builds
set -euo pipefail
case_name=$1 source=$2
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
    for arguments in "--bogus" "rotate --bogus" "nosuch" "photo.png" "rotate photo.png more"; do
      status=0
      # shellcheck disable=SC2086 # each case is its words
      "$work/demo.sh" $arguments >"$work/out" 2>&1 || status=$?
      [ "$status" -eq 2 ] || fail "$arguments: status $status: $(cat "$work/out")"
      grep -q "^usage: ./demo.sh" "$work/out" || fail "$arguments: no usage line: $(cat "$work/out")"
      [ ! -e "$work/built" ] || fail "$arguments: it built first"
      rm -f "$work/built"
    done
    # Right arguments reach the build.
    "$work/demo.sh" torvex "a photo.png" >/dev/null 2>&1 || true
    [ -e "$work/built" ] || fail "torvex PHOTO did not reach the build"
    ;;
  *) fail "unknown case $case_name" ;;
esac
[ "$failures" -eq 0 ]
