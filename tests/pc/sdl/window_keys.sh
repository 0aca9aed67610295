#!/usr/bin/env bash
# The PC's own keys in a real window, on a virtual X server with a window
# manager (fullscreen and focus need one), keys typed with xdotool.
# Usage: window_keys.sh CASE PROBE SAME_FRAME GIF_OF_FRAMES, CASE one of
#   fullscreen  F11 and Alt+Enter fill the screen and give the window back
#   pause       Pause stops the presents and says so in the title; again goes on
#   screenshot  Ctrl+F5 while paused writes the frame last presented, and the
#               title notes it a while, the pause still said
#   capture     Ctrl+Shift+F5 starts a GIF capture and stops it: the GIF holds
#               the frames shown meanwhile; the title notes each end a while
#   replay      Ctrl+F9 writes the last seconds as a capture while the run goes
#               on: the GIF holds frames shown, up to the key; the title
#               notes the start and the file saved
#   video       VGA_CAPTURE_FORMAT=mp4: Ctrl+Shift+F5 starts and stops an H.264
#               capture, completed on the side: 1600 x 1200, a frame for
#               each shown meanwhile (ffprobe reads it)
#   unwritable  a captures folder that cannot be written: the title notes
#               that the screenshot was not saved, and the capture not started
#   unseen      none of the PC's keys reaches the program, only the Alt, Ctrl
#               and Shift held for them
#   bare        no window manager: F11 is refused, and the frame still fills
#               the window it has, after F11 again too
#   square      VGA_ASPECT=square, no window manager: a 16:10 window that the
#               frame fills
#   small, small-square
#               on the 1024 x 600 screen less a 40-pixel panel, at 4:3 and
#               square: the window, its frame and all, lies in what the panel
#               leaves, at the aspect's exact shape
#   drivers     no GPU there: the software rasteriser SDL's choice would load
#               is tried out in a child process, and none of it is left mapped
#               in the window's
#   step        PROBE is rotate, run where its picture is (PICTURES): paused,
#               '.' three times and ',' once show frames N+3 and N+2 exactly
#               (screenshots beside the recorded frames), the title names
#               each; going on, every frame is a straight run's
#   rerun       PROBE is rotate, as for step: a screenshot taken paused, run
#               again (VGA_REPLAY), opens paused at its frame, showing it; Pause
#               goes on, and every frame from there is the first run's
#   speed       VGA_SPEED=1/4: a quarter of the frames a second, said in the
#               title; Ctrl+F12 and Ctrl+F11 double and halve it, 1/8 to 8
#   looks       VGA_LOOK=pixel, then Ctrl+F8 to crt and sharp: the picture
#               in the window as each look draws the probe's one-colour frame
#               (bars around whole pixels, scan lines, the whole window), the
#               title noting each
#   report      PROBE is torvex, in a folder without its texture: the title
#               says why at once (the hint for a terminal stays on standard
#               error), the run goes on until q, status 1
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail
case_name=$1 probe=$2 same_frame=$3 gif_of_frames=$4
for tool in import /usr/bin/convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
bare=no
case $case_name in bare | square | drivers) bare=yes ;; esac
window_manager=yes
[ $bare = no ] || window_manager=no
speaker="the program"
. "$(dirname "$0")/../../support/virtual_desktop.sh"

mkdir "$work/frames"
aspect=
case $case_name in square | small-square) aspect=square ;; esac
look= speed=
case $case_name in looks) look=pixel ;; speed) speed=1/4 ;; esac
# A program that reads a picture runs where the build made ours.
[ -z "${PICTURES:-}" ] || cp "$PICTURES"/* "$work/"
# A panel along the bottom: a window that keeps 40 pixels of the screen
# for itself, as a desktop's taskbar does.
case $case_name in
  small | small-square)
    start_panel() {
      xmessage -name panel -geometry 1024x40+0+560 " " >>"$work/panel.out" 2>&1 &
      pids+=($!)
      panel_pid=$!
    }
    start_panel
    keeps_room() {
      local panel
      # On a loaded machine a panel can lose the race with the window
      # manager's start and go: another takes its place.
      kill -0 "$panel_pid" 2>/dev/null || start_panel
      for panel in $(xdotool search --onlyvisible --name "^panel$"); do
        xprop -id "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, 0, 40" 2>/dev/null || true
      done
      xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1024, 560,"
    }
    eventually keeps_room ||
      fail "the panel took no room: $(xprop -root _NET_WORKAREA); panel: $(cat "$work/panel.out")"
    ;;
esac
drivers=
[ "$case_name" != drivers ] || drivers=1
format=gif
if [ "$case_name" = video ]; then
  command -v ffprobe >/dev/null || { echo "skipped: ffprobe is missing"; exit 77; }
  format=mp4
fi
captures=
if [ "$case_name" = unwritable ]; then
  # Root writes in any folder of its own: /proc takes no new file from anyone.
  captures=/proc
  if [ "$(id -u)" != 0 ]; then
    captures=$work/locked
    mkdir "$captures" && chmod 555 "$captures"
  fi
fi
# The scratch folder as the home, which the title's notes name "~".
home=$(cd "$work" && pwd -P)
(cd "$work" && unset SDL_RENDER_DRIVER && HOME=$home VGA_CAPTURES=$captures VGA_CAPTURE_FORMAT=$format PROBE_REPORT_KEYS=1 PROBE_REPORT_DRIVERS=$drivers VGA_HEADLESS=0 VGA_ASPECT=$aspect VGA_LOOK=$look VGA_SPEED=$speed VGA_RECORD="$work/frames/" exec "$probe") >"$work/out" 2>&1 &
probe_pid=$!
pids+=("$probe_pid")
name=$(basename "$probe")
window=$(eventually xdotool search --onlyvisible --name "^$name" | head -n1) || fail "no window"
[ -n "$window" ] || fail "no window"
# Typed keys go to the focused window: wait until it is this one.
# Without a window manager there is no one to ask: the focus is set directly.
focused() {
  if [ $bare = yes ]; then xdotool windowfocus "$window"; else xdotool windowactivate "$window" 2>/dev/null; fi
  [ "$(xdotool getwindowfocus)" = "$window" ]
}
eventually focused || fail "the window never got the focus"
press() { xdotool key --clearmodifiers "$@"; }
size() { xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' '; }
frames() { ls "$work/frames" | wc -l; }
title() { xdotool getwindowname "$window"; }
title_is() { [ "$(title)" = "$1" ]; }
# A pattern, as [[ == ]] takes it.
title_like() { [[ "$(title)" == $1 ]]; }
# Predicates for eventually, which must look again each time.
size_is() { [ "$(size)" = "$1" ]; }
frames_over() { [ "$(frames)" -gt "$1" ]; }

case $case_name in
  fullscreen)
    windowed=$(size)
    [ "$windowed" != "WIDTH=1024 HEIGHT=600 " ] || fail "the window starts fullscreen"
    for key in F11 alt+Return; do
      press "$key"
      eventually size_is "WIDTH=1024 HEIGHT=600 " || fail "$key: not fullscreen: $(size)"
      press "$key"
      eventually size_is "$windowed" || fail "$key again: $(size), not $windowed"
    done
    ;;
  pause | screenshot)
    eventually frames_over 4 || fail "no frames presented"
    press Pause
    eventually title_like "$name - release Esc to end (paused at frame ?*)" || fail "title: $(xdotool getwindowname "$window")"
    sleep 0.3  # a present under way when the key came may still finish
    held=$(frames)
    sleep 1
    [ "$(frames)" -eq "$held" ] || fail "presents went on while paused: $held, then $(frames)"
    if [ "$case_name" = screenshot ]; then
      press ctrl+F5
      eventually test -s "$work/$name-0001.png" || fail "no screenshot: $(cat "$work/out")"
      eventually title_like "$name - saved $name-0001.png in ~ - release Esc to end (paused at frame ?*)" || fail "title: $(title)"
      grep -qx "$name: screenshot saved as $name-0001.png" "$work/out" || fail "not said on standard error"
      last=$(ls "$work/frames" | sort | tail -n1)
      "$same_frame" "$work/$name-0001.png" "$work/frames/$last" || fail "the screenshot is not $last"
    fi
    press Pause
    eventually title_is "$name - release Esc to end" || fail "title: $(xdotool getwindowname "$window")"
    eventually frames_over "$held" || fail "presents did not go on"
    ;;
  capture)
    eventually frames_over 4 || fail "no frames presented"
    press ctrl+shift+F5
    eventually title_is "$name - capturing to $name-0001.gif in ~ - release Esc to end (capturing)" || fail "title: $(title)"
    started=$(frames)
    # The note goes, the state stays.
    eventually title_is "$name - release Esc to end (capturing)" || fail "title: $(title)"
    eventually frames_over $((started + 20)) || fail "presents stopped while capturing"
    press ctrl+shift+F5
    eventually title_is "$name - saved $name-0001.gif in ~ - release Esc to end" || fail "title: $(title)"
    eventually test -s "$work/$name-0001.gif" || fail "no GIF: $(cat "$work/out")"
    eventually title_is "$name - release Esc to end" || fail "title: $(title)"
    "$gif_of_frames" "$work/$name-0001.gif" "$work/frames" || fail "the GIF does not hold the frames shown"
    ;;
  replay)
    eventually frames_over 100 || fail "no frames presented"
    press ctrl+F9
    eventually title_is "$name - saving the last seconds to $name-0001.gif in ~ - release Esc to end" || fail "title: $(title)"
    pressed=$(frames)
    eventually title_is "$name - saved $name-0001.gif in ~ - release Esc to end" || fail "title: $(title)"
    eventually test -s "$work/$name-0001.gif" || fail "no GIF: $(cat "$work/out")"
    eventually frames_over $((pressed + 20)) || fail "presents stopped after the replay"
    "$gif_of_frames" "$work/$name-0001.gif" "$work/frames" || fail "the GIF does not hold frames shown"
    ;;
  video)
    eventually frames_over 4 || fail "no frames presented"
    press ctrl+shift+F5
    eventually title_is "$name - capturing to $name-0001.mp4 in ~ - release Esc to end (capturing)" || fail "title: $(title)"
    started=$(frames)
    eventually frames_over $((started + 40)) || fail "presents stopped while capturing"
    press ctrl+shift+F5
    stopped=$(frames)
    eventually title_is "$name - saved $name-0001.mp4 in ~ - release Esc to end" || fail "title: $(title)"
    grep -qx "$name: capture saved as $name-0001.mp4" "$work/out" || fail "not said on standard error"
    # Coded 1280 x 1200, its samples 5:4, shown 1600 x 1200.
    read -r width height shape count < <(ffprobe -v error -count_frames -select_streams v:0 \
      -show_entries stream=width,height,display_aspect_ratio,nb_read_frames -of csv=p=0 \
      "$work/$name-0001.mp4" | tr ',' ' ')
    [ "$width x $height, $shape" = "1280 x 1200, 4:3" ] || fail "the video is $width x $height, $shape"
    # The capture holds the frames from the key's press to its second.
    [ "$count" -ge 40 ] && [ "$count" -le $((stopped - started + 5)) ] ||
      fail "$count frames, for about $((stopped - started)) shown"
    ;;
  unwritable)
    eventually frames_over 4 || fail "no frames presented"
    press ctrl+F5
    eventually title_like "$name - screenshot not saved in $captures: ?* - release Esc to end" || fail "title: $(title)"
    grep -q "^$name: screenshot: $captures/$name-0001.png: " "$work/out" || fail "not said on standard error"
    press ctrl+shift+F5
    eventually title_like "$name - capture not started in $captures: ?* - release Esc to end" || fail "title: $(title)"
    title_like "*(capturing)" && fail "a capture that did not start is said to run: $(title)"
    grep -q "^$name: capture: $captures/$name-0001.gif: " "$work/out" || fail "not said on standard error"
    eventually title_is "$name - release Esc to end" || fail "title: $(title)"
    [ "$captures" = /proc ] || [ -z "$(ls -A "$captures")" ] || fail "written: $(ls -A "$captures")"
    ;;
  unseen)
    # Each change held a while: port 60h shows only the latest byte.
    hold() { xdotool "$@"; sleep 0.15; }
    for combo in F11 F11 alt+Return alt+Return Pause Pause ctrl+F5 ctrl+shift+F5 ctrl+shift+F5 ctrl+alt+F5 ctrl+alt+F5; do
      IFS=+ read -r -a keys <<<"$combo"
      for key in "${keys[@]}"; do hold keydown "$key"; done
      for ((i = ${#keys[@]} - 1; i >= 0; --i)); do hold keyup "${keys[i]}"; done
    done
    # The probe must still see keys: the Alt of those combinations.
    grep -qx "scan B8" "$work/out" || fail "no keys reached the probe at all"
    ;;
  bare | square)
    eventually frames_over 4 || fail "no frames presented"
    windowed=$(size)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    pixel() { /usr/bin/convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
    # The probe's frame is one colour: the window, a 4:3 one, shows it all
    # over. Drawn as if the window were the screen, its left part would be
    # a black bar. Looked at until a frame of a colour other than black.
    fills_window() {
      for _ in $(seq 50); do
        /usr/bin/import -window "$window" "$work/shot.png" || return 1
        centre=$(pixel $((WIDTH / 2)) $((HEIGHT / 2)))
        if [ "$centre" != "srgb(0,0,0)" ] && [ "$centre" != "black" ]; then
          for at in "3 $((HEIGHT / 2))" "$((WIDTH - 4)) $((HEIGHT / 2))" \
                    "$((WIDTH / 2)) 3" "$((WIDTH / 2)) $((HEIGHT - 4))"; do
            [ "$(pixel $at)" = "$centre" ] || { echo "at $at: $(pixel $at), centre: $centre" >&2; return 1; }
          done
          return 0
        fi
        sleep 0.05
      done
      return 1
    }
    fills_window || fail "the frame does not fill the window before F11"
    if [ "$case_name" = square ]; then
      [ $((WIDTH * 5)) -eq $((HEIGHT * 8)) ] || fail "not a 16:10 window: $WIDTH x $HEIGHT"
    else
      for round in F11 "F11 again"; do
        press F11
        sleep 1  # longer than a window manager is given to act on it
        [ "$(size)" = "$windowed" ] || fail "$round: the window changed size without a window manager: $(size)"
        fills_window || fail "$round: the frame does not fill the window"
      done
    fi
    ;;
  small | small-square)
    eventually frames_over 4 || fail "no frames presented"
    # The frame's left, right, top and bottom, as the window manager says.
    frame_extents() { xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ','; }
    inside() {
      local left right top bottom x y
      read -r left right top bottom <<<"$(frame_extents)" || return 1
      [ -n "$bottom" ] || return 1
      x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
      y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
      eval "$(xdotool getwindowgeometry --shell "$window")"
      where="frame $left $right $top $bottom around $WIDTH x $HEIGHT at $x,$y"
      [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + WIDTH + right)) -le 1024 ] &&
        [ $((y + HEIGHT + bottom)) -le 560 ]
    }
    where=
    eventually inside || fail "the window is not all in the room the panel leaves: $where"
    if [ "$case_name" = small-square ]; then
      [ $((WIDTH * 5)) -eq $((HEIGHT * 8)) ] || fail "not a 16:10 window: $WIDTH x $HEIGHT"
    else
      [ $((WIDTH * 3)) -eq $((HEIGHT * 4)) ] || fail "not a 4:3 window: $WIDTH x $HEIGHT"
    fi
    ;;
  step)
    eventually frames_over 4 || fail "no frames presented"
    press Pause
    eventually title_like "$name - release Esc to end (paused at frame ?*)" || fail "title: $(title)"
    at=$(title | sed 's/.*(paused at frame \([0-9]*\)).*/\1/')
    frame_file() { printf '%s/frames/frame-%06d.png' "$work" "$1"; }
    shot() {  # the next screenshot, N, is frame $2
      press ctrl+F5
      eventually test -s "$work/$name-000$1.png" || fail "no screenshot $1: $(cat "$work/out")"
      "$same_frame" "$work/$name-000$1.png" "$(frame_file "$2")" || fail "screenshot $1 is not frame $2"
    }
    shot 1 "$at"
    for n in 1 2 3; do
      press period
      eventually title_like "$name - * (paused at frame $((at + n)))" || fail "step $n: $(title)"
    done
    shot 2 $((at + 3))
    press comma
    eventually title_like "$name - * (paused at frame $((at + 2)))" || fail "back: $(title)"
    shot 3 $((at + 2))
    [ ! -e "$(frame_file $((at + 4)))" ] || fail "a frame was recorded past the steps"
    press Pause
    eventually frames_over $((at + 40)) || fail "presents did not go on"
    # The frames recorded after going back are a straight run's.
    press Escape
    for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
    wait "$probe_pid" || fail "rotate ended with status $?"
    last=$(frames)
    mkdir "$work/straight"
    (cd "$work" && VGA_HEADLESS=1 VGA_FRAMES=$last VGA_RECORD="$work/straight/" "$probe") >>"$work/out" 2>&1 ||
      fail "the straight run failed"
    for ((n = at; n <= last; ++n)); do
      "$same_frame" "$(frame_file "$n")" "$(printf '%s/straight/frame-%06d.png' "$work" "$n")" ||
        fail "frame $n differs from a straight run's"
    done
    exit 0
    ;;
  rerun)
    eventually frames_over 4 || fail "no frames presented"
    press Pause
    eventually title_like "$name - release Esc to end (paused at frame ?*)" || fail "title: $(title)"
    at=$(title | sed 's/.*(paused at frame \([0-9]*\)).*/\1/')
    press ctrl+F5
    eventually test -s "$work/$name-0001.png" || fail "no screenshot: $(cat "$work/out")"
    press Pause
    eventually frames_over $((at + 30)) || fail "presents did not go on"
    press Escape
    for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
    wait "$probe_pid" || fail "rotate ended with status $?"
    mkdir "$work/again"
    (cd "$work" && HOME=$home VGA_HEADLESS=0 VGA_REPLAY="$work/$name-0001.png" VGA_RECORD="$work/again/" \
       exec "$probe") >>"$work/out" 2>&1 &
    probe_pid=$!
    pids+=("$probe_pid")
    window=$(eventually xdotool search --onlyvisible --name "^$name" | head -n1) || fail "no window run again"
    eventually focused || fail "the window run again never got the focus"
    eventually title_like "$name - * (paused at frame $at)" || fail "run again: $(title)"
    press ctrl+F5
    eventually test -s "$work/$name-0002.png" || fail "no screenshot run again: $(cat "$work/out")"
    "$same_frame" "$work/$name-0002.png" "$work/frames/$(printf 'frame-%06d.png' "$at")" ||
      fail "the run again shows another frame than the screenshot's"
    press Pause
    eventually test -e "$work/again/$(printf 'frame-%06d.png' $((at + 20)))" || fail "the run again did not go on"
    press Escape
    for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
    wait "$probe_pid" || fail "rotate run again ended with status $?"
    [ ! -e "$work/again/$(printf 'frame-%06d.png' $((at - 1)))" ] || fail "a frame before the screenshot's was shown"
    for ((n = at; n <= at + 20; ++n)); do
      f=$(printf 'frame-%06d.png' "$n")
      "$same_frame" "$work/again/$f" "$work/frames/$f" || fail "frame $n run again differs"
    done
    exit 0
    ;;
  speed)
    eventually title_is "$name - release Esc to end (at 1/4 speed)" || fail "title: $(title)"
    eventually frames_over 45 || fail "too few frames presented"
    # The recorded frames' times: 36 of them at a quarter of 70.086 a second.
    rate=$(cd "$work/frames" && stat -c %.9Y frame-000010.png frame-000046.png |
           awk 'NR == 1 { t = $1 } NR == 2 { printf "%.1f", 36 / ($1 - t) }')
    awk -v r="$rate" 'BEGIN { exit !(r > 14 && r < 19) }' || fail "$rate frames a second at 1/4 speed"
    for step in "ctrl+F12 (at 1/2 speed)" "ctrl+F12 " "ctrl+F12 (at 2x speed)" "ctrl+F11 " "ctrl+F11 (at 1/2 speed)" \
                "ctrl+F11 (at 1/4 speed)" "ctrl+F11 (at 1/8 speed)" "ctrl+F11 (at 1/8 speed)"; do
      press "${step%% *}"
      said=${step#* }
      eventually title_is "$name - release Esc to end${said:+ $said}" || fail "${step%% *}: $(title)"
    done
    ;;
  looks)
    eventually frames_over 4 || fail "no frames presented"
    press Pause
    eventually title_like "$name - release Esc to end (paused at frame ?*)" || fail "title: $(title)"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The window's picture down its middle column: each pixel's colour, one a line.
    column() {
      /usr/bin/import -window "$window" "$work/shot.png" &&
        /usr/bin/convert "$work/shot.png" -crop "1x$HEIGHT+$((WIDTH / 2))+0" +repage -depth 8 txt:- |
        sed -n 's/.* \(#[0-9A-F]\{6\}\).*/\1/p'
    }
    # pixel: whole pixels, one colour 200 x k rows high, centred between
    # black bars; crt: scan lines, a pattern of several shades; sharp: the
    # one colour all down.
    pixel_drawn() {
      local c lit
      c=$(column) || return 1
      lit=$(echo "$c" | grep -vcx "#000000")
      [ $((lit % 200)) -eq 0 ] && [ "$lit" -lt "$HEIGHT" ] &&
        [ "$(echo "$c" | sed -n "$(((HEIGHT - lit) / 2 + 1)),$(((HEIGHT + lit) / 2))p" | sort -u | wc -l)" -eq 1 ] &&
        [ "$(echo "$c" | sed -n "$(((HEIGHT - lit) / 2 + 1))p")" != "#000000" ]
    }
    crt_drawn() {
      local middle
      middle=$(column | sed -n "$((HEIGHT / 2 - 20)),$((HEIGHT / 2 + 20))p") || return 1
      [ "$(echo "$middle" | sort -u | wc -l)" -ge 3 ] && ! echo "$middle" | grep -qx "#000000"
    }
    sharp_drawn() {
      local c
      c=$(column) || return 1
      [ "$(echo "$c" | sort -u | wc -l)" -eq 1 ] && [ "$(echo "$c" | sed -n 1p)" != "#000000" ]
    }
    eventually pixel_drawn || fail "VGA_LOOK=pixel: not whole pixels in bars"
    press ctrl+F8
    eventually title_like "$name - crt look - release Esc to end (paused at frame ?*)" || fail "title: $(title)"
    eventually crt_drawn || fail "crt: no scan lines"
    # Whatever the look, a screenshot is the frame.
    press ctrl+F5
    eventually test -s "$work/$name-0001.png" || fail "no screenshot: $(cat "$work/out")"
    last=$(ls "$work/frames" | sort | tail -n1)
    "$same_frame" "$work/$name-0001.png" "$work/frames/$last" || fail "the screenshot in the crt look is not $last"
    press ctrl+F8
    eventually title_like "$name - sharp look - release Esc to end (paused at frame ?*)" || fail "title: $(title)"
    eventually sharp_drawn || fail "sharp: the picture does not fill the window"
    press ctrl+F8
    eventually title_like "$name - pixel look - release Esc to end (paused at frame ?*)" || fail "title: $(title)"
    eventually pixel_drawn || fail "pixel by its key: not whole pixels in bars"
    press Pause
    ;;
  drivers)
    eventually grep -q "^looked at the maps" "$work/out" || fail "the probe did not look at its maps"
    if grep "^mapped: " "$work/out" >&2; then fail "a driver is left mapped in the window's process"; fi
    ;;
  report)
    # The title shows the problem; the hint after it is for a terminal.
    expected="torvex - texture.PCX: could not be opened: No such file or directory - type q to end"
    eventually title_is "$expected" || fail "title: $(xdotool getwindowname "$window")"
    grep -q "^torvex: texture.PCX: could not be opened" "$work/out" || fail "not said on standard error at once"
    grep -q "^torvex: texture.PCX is read from the current folder" "$work/out" || fail "no hint on standard error"
    eventually frames_over 10 || fail "the run did not go on"
    press q
    for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
    status=0
    wait "$probe_pid" || status=$?
    [ "$status" -eq 1 ] || fail "torvex ended with status $status, not 1"
    exit 0
    ;;
  *) fail "unknown case $case_name" ;;
esac

press Escape
for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
wait "$probe_pid" || fail "the probe ended with status $?: $(cat "$work/out")"
# Esc, Alt, Ctrl and Shift are the program's; nothing else may have reached it.
if unexpected=$(grep -E '^(scan|key) ' "$work/out" | grep -vxE 'scan (01|81|38|B8|1D|9D|2A|AA)|key 27'); then
  fail "the program saw: $(echo $unexpected)"
fi
