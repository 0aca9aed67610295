#!/usr/bin/env bash
# launcher_failure_box.sh CASE GAMES APPLICATIONS MESSAGE_BOX: the installed
# launcher given a photo it cannot convert (a text file named .png), on a
# virtual X server with a window manager. Started the way a menu entry
# starts it (its Exec line from APPLICATIONS, %f the photo) with standard
# error going nowhere a user sees, it shows the reason in a message box,
# and ends with the usual status once the box is closed; in every other
# case it says so on standard error alone, and shows no box. CASE is
#   menu           the rotate entry: a box titled "rotate" holding the line
#                  standard error got, the same as MESSAGE_BOX draws for it
#   menu-long-path the same for a photo whose path is longer than the screen
#                  is wide: the box fits on the screen, its OK button too
#   terminal       `mode13 torvex PHOTO` as a script runs it, standard error
#                  taken: no box
#   menu-terminal  the torvex entry's command typed in a terminal: no box
#   no-display     the rotate entry without a display: no box, no wait
#   headless       the rotate entry with VGA_HEADLESS=1: no box
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail
case_name=$1 games=$2 applications=$3 message_box=$4
command -v script >/dev/null || { echo "skipped: script is not installed"; exit 77; }
[ -x /usr/bin/compare ] || { echo "skipped: /usr/bin/compare (imagemagick) is not installed"; exit 77; }
. "$(dirname "$0")/../support/virtual_desktop.sh"
speaker=mode13

export PATH=$games:$PATH TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
unset VGA_CAPTURES VGA_RECORD VGA_KEYS VGA_FRAMES VGA_HEADLESS
photo="$work/my photo.png"
if [ "$case_name" = menu-long-path ]; then
  photo="$work/$(printf 'a folder with a long name, %s/' one two three four five six)IMG_20260801_123456_long.png"
  mkdir -p "$(dirname "$photo")"
  case_name=menu fit_on_screen=yes
fi
echo "not a picture" >"$photo"
# What the terminal gets: the converter's reason, said as the launcher's.
expected=$(mode13-picture "$photo" "$work/picture.cel" 2>&1 | sed 's/^mode13-picture: /mode13: /') || true
[[ $expected == "mode13: $photo: "?* ]] || fail "the converter's refusal is not as expected: $expected"
# The command of a menu entry, its %f the photo.
menu_command() {
  local exec_line
  exec_line=$(sed -n 's/^Exec=//p' "$applications/mode13-$1.desktop")
  read -ra command <<<"$exec_line"
  [ "${command[-1]}" = %f ] || fail "the $1 entry takes no file: $exec_line"
  command[-1]=$photo
}
clients() { xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'; }
# Closed as a user closes a window: the window manager asks the box. Asked
# again until its process has gone: a key that came before the box had the
# focus closes nothing.
close_box() {
  local window=$1 pid=$2
  closed() {
    xdotool windowactivate "$window" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    sleep 0.2
    ! kill -0 "$pid" 2>/dev/null
  }
  eventually closed || fail "the box $window was not closed"
}
# The private folder goes just after the launcher: look again each time.
nothing_left() { [ -z "$(ls -A "$TMPDIR")" ]; }

case $case_name in
  menu)
    # The pointer away from the boxes' button, which lights up under it.
    xdotool mousemove 0 0
    # First the box as that title and reason draw it, once it is drawn
    # (more than its background) and stays so.
    "$message_box" rotate "$expected" >/dev/null 2>&1 &
    pids+=($!)
    reference_pid=$!
    reference=$(eventually clients) || fail "no reference box"
    drawn() {
      /usr/bin/import -window "$reference" "$work/reference.png" 2>/dev/null || return 1
      [ "$(/usr/bin/convert "$work/reference.png" -format %k info:)" -gt 2 ] &&
        [ -f "$work/before.png" ] && cmp -s "$work/reference.png" "$work/before.png" && return 0
      cp "$work/reference.png" "$work/before.png"
      return 1
    }
    eventually drawn || fail "the reference box was never drawn"
    close_box "$reference" "$reference_pid"
    wait "$reference_pid" || fail "the reference box did not end well"
    no_clients() { ! clients >/dev/null; }
    eventually no_clients || fail "the reference box stayed"

    menu_command rotate
    "${command[@]}" >"$work/out" 2>&1 &
    pids+=($!)
    launcher_pid=$!
    box=$(eventually clients) || fail "no message box"
    [ "$(xdotool getwindowname "$box")" = rotate ] || fail "the box is titled $(xdotool getwindowname "$box")"
    if [ "${fit_on_screen:-no}" = yes ]; then
      eval "$(xdotool getwindowgeometry --shell "$box")"
      read -r screen_width screen_height < <(xdotool getdisplaygeometry)
      [ $((X + WIDTH)) -le "$screen_width" ] && [ $((Y + HEIGHT)) -le "$screen_height" ] && [ "$X" -ge 0 ] ||
        fail "the box, ${WIDTH} x ${HEIGHT} at $X, $Y, leaves the $screen_width x $screen_height screen"
    fi
    same_as_reference() {
      /usr/bin/import -window "$box" "$work/box.png" 2>/dev/null &&
        [ "$(/usr/bin/compare -metric AE "$work/box.png" "$work/reference.png" null: 2>&1)" = 0 ]
    }
    eventually same_as_reference || fail "the box does not show the reason as the reference box does"
    [ "$(cat "$work/out")" = "$expected" ] || fail "standard error did not get the reason alone"
    kill -0 "$launcher_pid" 2>/dev/null || fail "the launcher did not wait for the box"
    close_box "$box" "$launcher_pid"
    status=0
    wait "$launcher_pid" || status=$?
    [ "$status" -eq 1 ] || fail "closing the box ended the launcher with status $status, not 1"
    eventually nothing_left || fail "left behind: $(ls -A "$TMPDIR")"
    exit 0
    ;;
  terminal) command=(mode13 torvex "$photo") ;;
  menu-terminal)
    menu_command torvex
    # A terminal of its own: standard error is one.
    printf -v typed '%q ' "${command[@]}"
    command=(script -qec "$typed" /dev/null)
    ;;
  no-display) menu_command rotate; command=(env -u DISPLAY "${command[@]}") ;;
  headless) menu_command rotate; command=(env VGA_HEADLESS=1 "${command[@]}") ;;
  *) fail "unknown case $case_name" ;;
esac

# Ended by itself: a box would have held it until closed.
status=0
timeout 30 "${command[@]}" >"$work/out" 2>&1 </dev/null || status=$?
[ "$status" -eq 1 ] || fail "status $status, not 1"
[ "$(tr -d '\r' <"$work/out")" = "$expected" ] || fail "standard error did not get the reason alone"
[ -z "$(clients)" ] || fail "a window was shown: $(clients)"
eventually nothing_left || fail "left behind: $(ls -A "$TMPDIR")"
