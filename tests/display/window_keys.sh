#!/usr/bin/env bash
# The PC's own keys in a real window, on a virtual X server with a window
# manager (fullscreen and focus need one), keys typed with xdotool.
# Usage: window_keys.sh CASE PROBE SAME_FRAME, CASE one of
#   fullscreen  F11 and Alt+Enter fill the screen and give the window back
#   pause       Pause stops the presents and says so in the title; again goes on
#   screenshot  Ctrl+F5 while paused writes the frame last presented
#   unseen      none of the PC's keys reaches the program, only the Alt and
#               Ctrl held for them
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail
case_name=$1 probe=$2 same_frame=$3
speaker="the probe"
. "$(dirname "$0")/../support/virtual_desktop.sh"

mkdir "$work/frames"
(cd "$work" && PROBE_REPORT_KEYS=1 VGA_HEADLESS=0 VGA_RECORD="$work/frames/" exec "$probe") >"$work/out" 2>&1 &
probe_pid=$!
pids+=("$probe_pid")
window=$(eventually xdotool search --onlyvisible --name '^probe' | head -n1) || fail "no window"
[ -n "$window" ] || fail "no window"
# Typed keys go to the focused window: wait until it is this one.
focused() { xdotool windowactivate "$window" 2>/dev/null; [ "$(xdotool getwindowfocus)" = "$window" ]; }
eventually focused || fail "the window never got the focus"
press() { xdotool key --clearmodifiers "$@"; }
size() { xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' '; }
frames() { ls "$work/frames" | wc -l; }
title_is() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }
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
    eventually title_is "probe (paused)" || fail "title: $(xdotool getwindowname "$window")"
    sleep 0.3  # a present under way when the key came may still finish
    held=$(frames)
    sleep 1
    [ "$(frames)" -eq "$held" ] || fail "presents went on while paused: $held, then $(frames)"
    if [ "$case_name" = screenshot ]; then
      press ctrl+F5
      eventually test -s "$work/probe-0001.png" || fail "no screenshot: $(cat "$work/out")"
      last=$(ls "$work/frames" | sort | tail -n1)
      "$same_frame" "$work/probe-0001.png" "$work/frames/$last" || fail "the screenshot is not $last"
    fi
    press Pause
    eventually title_is "probe" || fail "title: $(xdotool getwindowname "$window")"
    eventually frames_over "$held" || fail "presents did not go on"
    ;;
  unseen)
    # Each change held a while: port 60h shows only the latest byte.
    hold() { xdotool "$@"; sleep 0.15; }
    for combo in F11 F11 alt+Return alt+Return Pause Pause ctrl+F5 ctrl+alt+F5 ctrl+alt+F5; do
      IFS=+ read -r -a keys <<<"$combo"
      for key in "${keys[@]}"; do hold keydown "$key"; done
      for ((i = ${#keys[@]} - 1; i >= 0; --i)); do hold keyup "${keys[i]}"; done
    done
    # The probe must still see keys: the Alt of those combinations.
    grep -qx "scan B8" "$work/out" || fail "no keys reached the probe at all"
    ;;
  *) fail "unknown case $case_name" ;;
esac

press Escape
for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
wait "$probe_pid" || fail "the probe ended with status $?: $(cat "$work/out")"
# Esc, Alt and Ctrl are the program's; nothing else may have reached it.
if unexpected=$(grep -E '^(scan|key) ' "$work/out" | grep -vxE 'scan (01|81|38|B8|1D|9D)|key 27'); then
  fail "the program saw: $(echo $unexpected)"
fi
