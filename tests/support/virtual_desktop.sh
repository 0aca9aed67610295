# Sourced by the window tests: a virtual X server with a window manager
# (fullscreen and focus need one), ended with the script. It leaves
#   work        a scratch folder, removed at the end ($work/out: what the
#               program under test said, shown when a check fails)
#   pids        the processes to end at the end; add the program's own
#   fail MSG    says why, with what the program said, and exits 1
#   eventually  runs a command until it succeeds, for up to 30 s
# and DISPLAY. Set `speaker` (default "the program") to name it in fail, and
# `window_manager=no` for a bare X server, with none.
# Exit status 77 (skipped) when a tool is missing.
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ ! -s "$work/out" ] || { echo "${speaker:-the program} said:" >&2; cat "$work/out" >&2; }
  exit 1
}

# A loaded machine starts a desktop slowly.
eventually() {
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
eventually test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
if [ "${window_manager:-yes}" != no ]; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  eventually wm_ready || fail "openbox did not start"
fi
