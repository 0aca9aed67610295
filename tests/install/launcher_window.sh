#!/usr/bin/env bash
# launcher_window.sh CASE LAUNCHER: the installed launcher's Ctrl+F5
# screenshot, in a real window on a virtual X server with a window manager,
# lands in the user's folders and nowhere else. CASE is
#   start-folder     mode13 rotate, started from a writable folder: there
#   pictures-folder  mode13 --captures-to-pictures --from-menu torvex, as the menu
#                    entries start it: the XDG pictures folder
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail
case_name=$1 launcher=$2 drop_file=${3:-}
. "$(dirname "$0")/../support/virtual_desktop.sh"

# A user of our own: a home with a pictures folder of another name.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp
mkdir -p "$HOME/Bilder" "$XDG_CONFIG_HOME" "$TMPDIR" "$work/start"
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
unset VGA_CAPTURES VGA_RECORD VGA_KEYS VGA_FRAMES
case $case_name in
  start-folder) program=rotate options=() expected=$work/start other=$HOME/Bilder end_key=Escape ;;
  pictures-folder) program=torvex options=(--captures-to-pictures --from-menu) expected=$HOME/Bilder other=$work/start end_key=q ;;
  photo-drop)
    games=$(dirname "$launcher")
    "$games/mode13-picture" "$games/../share/mode13/texture.PCX" "$work/my photo.png"
    "$games/mode13-picture" "$games/../share/mode13/Q'Varen.Cel" "$work/dropped é.png"
    echo "no picture" >"$work/text.png"
    (cd "$work/start" && VGA_HEADLESS=0 exec "$launcher" rotate "$work/my photo.png") >"$work/out" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    # Named exactly so (a search takes a pattern, which a name may not be).
    titled() {
      local id
      for id in $(xdotool search --onlyvisible --name "^rotate" 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" != "$1" ] || { echo "$id"; return 0; }
      done
      return 1
    }
    window=$(eventually titled "rotate - my photo.png - release Esc to end") || fail "no window named for the photo"
    "$drop_file" "$window" "$work/text.png" || fail "the window took no drop"
    # By its name, why in a few words, and how to end the program still.
    noted() { [ "$(xdotool getwindowname "$window")" = "rotate - text.png: not a picture format we read - release Esc to end" ]; }
    eventually noted || fail "the refused file is not noted: $(xdotool getwindowname "$window")"
    kill -0 "$program_pid" || fail "the run ended on a file that is no photo"
    "$drop_file" "$window" "$work/dropped é.png" || fail "the window took no drop"
    window=$(eventually titled "rotate - dropped é.png - release Esc to end") || fail "not started again on the dropped photo"
    focused() { xdotool windowactivate "$window" 2>/dev/null; [ "$(xdotool getwindowfocus)" = "$window" ]; }
    eventually focused || fail "the window never got the focus"
    xdotool key --clearmodifiers Escape
    wait "$program_pid" || fail "rotate ended with status $?"
    nothing_left() { [ -z "$(ls -A "$TMPDIR")" ]; }
    eventually nothing_left || fail "left behind: $(ls -A "$TMPDIR")"
    [ -z "$(ls -A "$work/start")" ] || fail "in the start folder: $(ls -A "$work/start")"
    exit 0
    ;;
  *) fail "unknown case $case_name" ;;
esac

(cd "$work/start" && VGA_HEADLESS=0 exec "$launcher" "${options[@]}" "$program") >"$work/out" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window=$(eventually xdotool search --onlyvisible --name "^$program" | head -n1) || fail "no window"
[ -n "$window" ] || fail "no window"
focused() { xdotool windowactivate "$window" 2>/dev/null; [ "$(xdotool getwindowfocus)" = "$window" ]; }
eventually focused || fail "the window never got the focus"

xdotool key --clearmodifiers ctrl+F5
shot=$expected/$program-0001.png
eventually test -s "$shot" || fail "no screenshot $shot; $(ls "$work/start" "$HOME/Bilder")"
read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$shot")
[ "$w x $h" = "1600 x 1200" ] || fail "the screenshot is $w x $h, not the keys' 4:3 blow-up"
grep -qF "$shot" "$work/out" || fail "the screenshot was not named on standard error"
[ -z "$(ls -A "$other")" ] || fail "something in $other: $(ls -A "$other")"

xdotool key --clearmodifiers "$end_key"
wait "$program_pid" || fail "$program ended with status $?"
# The private folder goes just after the program: look again each time.
nothing_left() { [ -z "$(ls -A "$TMPDIR")" ]; }
eventually nothing_left || fail "left behind: $(ls -A "$TMPDIR")"
[ "$(ls -A "$expected")" = "$program-0001.png" ] || fail "in $expected: $(ls -A "$expected")"
