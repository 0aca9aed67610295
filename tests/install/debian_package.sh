#!/usr/bin/env bash
# debian_package.sh BUILD VERSION: `cpack -G DEB` as the README says, the
# package judged by lintian (no errors), and the launcher run headless from
# the tree dpkg would unpack. Exit status 77 (skipped) when a tool is missing.
set -euo pipefail
build=$1 version=$2
for tool in cpack dpkg-shlibdeps lintian dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/out/mode13_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
for library in libsdl2-2.0-0 libpng16-16 libgif7 libimagequant0 libseccomp2 libc6; do
  field Depends | grep -q "$library" || fail "Depends: $(field Depends) lacks $library"
done
dpkg-deb -c "$deb" | grep ' ./usr/share/doc/mode13/copyright$' >/dev/null || fail "no copyright file"

# Errors fail; warnings are shown (packaging/README.md says why any is left).
lintian --fail-on error "$deb" || fail "lintian"

dpkg-deb -x "$deb" "$work/root"
mkdir "$work/start"
(cd "$work/start" && TMPDIR=$work VGA_HEADLESS=1 VGA_FRAMES=10 VGA_RECORD=spin.gif "$work/root/usr/games/mode13" torvex) ||
  fail "the packaged launcher"
[ -s "$work/start/spin.gif" ] || fail "no recording in the starting folder"
# Typed as commands, rotate and torvex run from a folder without their
# picture, on ours, saying so in one line.
for demo in rotate torvex; do
  (cd "$work/start" && TMPDIR=$work VGA_HEADLESS=1 VGA_FRAMES=5 "$work/root/usr/games/$demo") 2>"$work/said" ||
    fail "the packaged $demo command: $(cat "$work/said")"
  [ "$(wc -l <"$work/said")" -eq 1 ] || fail "the $demo command said: $(cat "$work/said")"
  [ -x "$work/root/usr/libexec/mode13/$demo" ] || fail "no program usr/libexec/mode13/$demo"
done
# No photo type is claimed: neither a desktop entry's MimeType nor a
# mailcap entry makes a demo a photo's viewer.
! grep -l '^MimeType=' "$work/root/usr/share/applications/"*.desktop || fail "a menu entry claims photo types"
[ ! -e "$work/root/usr/lib/mime" ] || fail "mailcap entries: $(ls -R "$work/root/usr/lib/mime")"
