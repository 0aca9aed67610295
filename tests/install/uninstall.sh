#!/usr/bin/env bash
# uninstall.sh BUILD PREFIX: `cmake --install` into a DESTDIR of its own,
# then `cmake --build BUILD --target uninstall` takes away every file it
# put there and the folders of our name, twice without a complaint. The
# manifest of the user's own install is kept as it was.
set -euo pipefail
build=$1 prefix=$2
work=$(mktemp -d)
manifest=$build/install_manifest.txt
had=no
[ ! -f "$manifest" ] || { cp "$manifest" "$work/manifest"; had=yes; }
restore() { if [ $had = yes ]; then mv "$work/manifest" "$manifest"; else rm -f "$manifest"; fi; rm -rf "$work"; }
trap restore EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$(find "$work/root" -type f | wc -l)" -gt 20 ] || fail "the install put only $(find "$work/root" -type f | wc -l) files"
for round in 1 2; do
  DESTDIR=$work/root cmake --build "$build" --target uninstall >"$work/said" 2>&1 || { cat "$work/said"; fail "uninstall, round $round"; }
done
left=$(find "$work/root" \( -type f -o -type l -o -name mode13 \) -print)
[ -z "$left" ] || fail "left behind: $left"
