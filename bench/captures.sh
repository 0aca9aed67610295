#!/usr/bin/env bash
# What each capture format costs: 10 seconds (701 frames) of each demo,
# recorded headless in every format and size, timed (CPU seconds of the
# whole process, less those of the same run unrecorded, a frame) and
# weighed; beside FFmpeg making the same file from the run's PNG frames
# (ffmpeg -framerate 70.086 -i frame-%06d.png; palettegen / paletteuse
# for a GIF, at the GIF's 35 frames a second; libx264 for MP4, libvpx-vp9
# for WebM; blown up with nearest-neighbour scaling). A report, not a test.
# Usage: bench/captures.sh [FORMAT...]   (after a build into build/, or
# BUILD_DIR; FORMATs among gif apng mp4 webm: those rows only)
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
for wanted in "$@"; do
  case $wanted in gif|apng|mp4|webm) ;; *) echo "usage: bench/captures.sh [gif|apng|mp4|webm]..." >&2; exit 2 ;; esac
done
formats=" ${*:-gif apng mp4 webm} "
cd "$(dirname "$0")/.."
build=$(realpath "${BUILD_DIR:-build}")
[ -x "$build/bin/rotate" ] || { echo "captures.sh: build first ($build/bin/rotate is missing)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "captures.sh: ffmpeg is needed (apt-get install ffmpeg)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/mode13-captures-XXXXXX")
trap 'rm -rf "$work"' EXIT
frames=701

# CPU seconds (user + system) of a command, its output dropped.
cpu() {
  /usr/bin/time -o "$work/time" -f '%U %S' "$@" >/dev/null 2>&1
  awk '{ printf "%.2f", $1 + $2 }' "$work/time"
}
size() { stat -c %s "$1"; }

printf '%-7s %-5s %-10s %12s %12s   %12s %12s\n' demo form size "ms a frame" bytes "ffmpeg ms/f" "ffmpeg bytes"
for demo in rotate torvex; do
  cd "$build/demo"
  run=(env VGA_HEADLESS=1 VGA_FRAMES=$frames "../bin/$demo")
  bare=$(cpu "${run[@]}")
  env VGA_RECORD="$work/$demo-frames/" "${run[@]}" >/dev/null
  for case in "gif raw" "gif 4:3" "apng raw" "apng 4:3" "mp4 4:3" "webm 4:3"; do
    read -r format size <<<"$case"
    [[ "$formats" == *" $format "* ]] || continue
    out="$work/$demo-$format-${size/:/}.$format"
    ours=$(cpu env VGA_CAPTURE_SIZE="$size" VGA_RECORD="$out" "${run[@]}")
    scale=
    [ "$size" = raw ] || scale="scale=1600:1200:flags=neighbor,"
    theirs="$work/ffmpeg-$demo-$format-${size/:/}.$format"
    in=(-hide_banner -loglevel error -framerate 70.086 -i "$work/$demo-frames/frame-%06d.png")
    case $format in
      gif) ff=(ffmpeg "${in[@]}" -vf "fps=35.043,${scale}split[a][b];[a]palettegen[p];[b][p]paletteuse" "$theirs") ;;
      apng) ff=(ffmpeg "${in[@]}" ${scale:+-vf "${scale%,}"} -plays 0 -f apng "$theirs") ;;
      mp4) ff=(ffmpeg "${in[@]}" -vf "${scale%,}" -c:v libx264 "$theirs") ;;
      webm) ff=(ffmpeg "${in[@]}" -vf "${scale%,}" -c:v libvpx-vp9 "$theirs") ;;
    esac
    ffmpeg_cpu=$(cpu "${ff[@]}")
    awk -v d="$demo" -v f="$format" -v s="$size" -v o="$ours" -v b="$bare" -v n="$frames" \
        -v by="$(size "$out")" -v fc="$ffmpeg_cpu" -v fb="$(size "$theirs")" \
        'BEGIN { printf "%-7s %-5s %-10s %12.2f %12d   %12.2f %12d\n", d, f, s, (o - b) * 1000 / n, by, fc * 1000 / n, fb }'
  done
done
