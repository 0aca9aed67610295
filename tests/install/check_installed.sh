#!/usr/bin/env bash
# check_installed.sh PREFIX GAMESDIR: the installed files as Debian's
# checkers judge them, and the manual pages against each program's --help.
# Exit status 77 (skipped) when a checker is missing.
set -euo pipefail
prefix=$1 games=$prefix/$2
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Menu entries: valid, starting the installed launcher, with their icons
# at every size the theme is given, each as big as its folder says.
desktops=("$prefix"/share/applications/*.desktop)
[ ${#desktops[@]} -eq 2 ] || fail "expected two menu entries, found ${desktops[*]}"
for desktop in "${desktops[@]}"; do
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$games/$command" ] || fail "$desktop: Exec=$command is not among the installed programs"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  sizes=0
  for png in "$prefix"/share/icons/hicolor/*/apps/"$icon".png; do
    side=${png%/apps/*}; side=${side##*/}; side=${side%x*}
    # The PNG header's width and height, big-endian, at byte 16.
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$w $h" = "$side $side" ] || fail "$png is $w x $h"
    sizes=$((sizes + 1))
  done
  [ "$sizes" -ge 6 ] || fail "$icon: icons at only $sizes sizes"
done

metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "${metainfo[@]}" || fail "appstreamcli validate ${metainfo[*]}"
for desktop in "${desktops[@]}"; do
  grep -q "<launchable type=\"desktop-id\">${desktop##*/}</launchable>" "${metainfo[@]}" ||
    fail "the metainfo does not launch ${desktop##*/}"
done

# Each page renders without a warning, and names every setting, key,
# option and exit status its program's --help names.
# Piped, man gives plain text.
page_text() { MANWIDTH=200 man -l "$1" 2>/dev/null; }
for page in "$prefix"/share/man/man6/{rotate,torvex,mode13}.6.gz "$prefix"/share/man/man1/mode13-picture.1.gz; do
  [ -f "$page" ] || { fail "no page $page"; continue; }
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man -l $page"
  [ -z "$warnings" ] || fail "$page: $warnings"
  program=$(basename "$page"); program=${program%.*.gz}
  text=$(page_text "$page")
  help=$("$games/$program" --help)
  for word in $(grep -oE 'VGA_[A-Z]+|--[a-z-]+|Ctrl\+[A-Za-z0-9+]+|Alt\+[A-Za-z]+|\b(129|130|131|143)\b' <<<"$help" | sort -u); do
    grep -qF -- "$word" <<<"$text" || fail "$page does not mention $word from $program --help"
  done
done

# Whatever tells of the photos the launcher takes names every format the
# converter reads, as its refusal of an unknown format lists them.
unknown=$(mktemp)
echo "no picture" >"$unknown"
refusal=$("$games/mode13-picture" "$unknown" "$(mktemp -u).cel" 2>&1 || true)
rm -f "$unknown"
formats=$(sed -n 's/.*we read //p' <<<"$refusal" | sed 's/,\| and / /g')
[ -n "$formats" ] || fail "mode13-picture's refusal lists no formats: $refusal"
launcher_help=$("$games/mode13" --help)
launcher_page=$(page_text "$prefix/share/man/man6/mode13.6.gz")
converter_page=$(page_text "$prefix/share/man/man1/mode13-picture.1.gz")
# A demo takes a photo from "Open with" (%f), but is never made the viewer
# of a photo type: a desktop entry naming a type is taken for its default
# where nothing else claims it (xdg-mime, Debian's mailcap), so none is
# named. Asked with nothing else installed, no type's default is ours.
declare -A mime_type=([PNG]=image/png [JPEG]=image/jpeg [GIF]=image/gif [WebP]=image/webp [HEIC]=image/heif
                      [AVIF]=image/avif [BMP]=image/bmp [TGA]=image/x-tga [TIFF]=image/tiff
                      [PCX]=image/vnd.zbrush.pcx [CEL]=)
for desktop in "${desktops[@]}"; do
  grep -qE '^Exec=.* %f$' "$desktop" || fail "$desktop: Exec takes no file (%f)"
  ! grep -q '^MimeType=' "$desktop" || fail "$desktop claims photo types: $(grep '^MimeType=' "$desktop")"
done
if command -v xdg-mime >/dev/null && command -v update-desktop-database >/dev/null; then
  clean=$(mktemp -d)
  mkdir -p "$clean/home" "$clean/config" "$clean/data"
  cp -r "$prefix/share/applications" "$clean/data/"
  update-desktop-database "$clean/data/applications"
  for format in $formats; do
    [ -n "${mime_type[$format]+known}" ] || { fail "no MIME type known here for $format"; continue; }
    type=${mime_type[$format]}
    [ -n "$type" ] || continue
    default=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
      HOME="$clean/home" XDG_DATA_HOME="$clean/home/.local/share" XDG_CONFIG_HOME="$clean/config" \
      XDG_CONFIG_DIRS="$clean/config" XDG_DATA_DIRS="$clean/data" xdg-mime query default "$type")
    [[ $default != mode13* ]] || fail "xdg-mime makes $default the default for $type ($format)"
  done
  rm -rf "$clean"
fi
for format in $formats; do
  grep -qw -- "$format" <<<"$launcher_help" || fail "mode13 --help does not name $format"
  grep -qw -- "$format" <<<"$launcher_page" || fail "mode13(6) does not name $format"
  grep -qw -- "$format" <<<"$converter_page" || fail "mode13-picture(1) does not name $format"
done
[ "$failures" -eq 0 ]
