#!/usr/bin/env bash
# ./fuzz.sh [SECONDS]: builds the libFuzzer targets of fuzz/ into build-fuzz/
# (clang++-14 with AddressSanitizer and UndefinedBehaviorSanitizer), replays
# each committed seed corpus in fuzz/corpus/, then fuzzes each target for
# SECONDS (default 60; 0 replays only). New inputs are kept in
# build-fuzz/corpus/, findings land in build-fuzz/findings/ and end the run
# with status 1; for fuzz_picture, so does a crash of the converter's
# decoding child (a signal, a try beyond its confinement, a sanitizer's
# report, shown in the log). FUZZ_WORKERS=N runs N processes per target.
# The committed seeds are written by make_fuzz_seeds, built here too; after
# changing it or a picture writer, make them afresh and commit the result:
#   rm -r fuzz/corpus && build-fuzz/bin/make_fuzz_seeds fuzz/corpus
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
cd "$(dirname "$0")"
seconds=${1:-60}
workers=${FUZZ_WORKERS:-1}
case "$seconds$workers" in
  *[!0-9]*) echo "usage: ./fuzz.sh [SECONDS]  (FUZZ_WORKERS=N for N processes per target)" >&2; exit 2 ;;
esac

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null

mkdir -p build-fuzz/findings build-fuzz/logs
user_asan=${ASAN_OPTIONS:-}
export LSAN_OPTIONS="suppressions=$PWD/fuzz/system_leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
options=(-max_len=8192 -print_final_stats=1)
for target in cel pcx settings picture gif recipe; do
  program=build-fuzz/bin/fuzz_$target
  seeds=fuzz/corpus/$target
  log=build-fuzz/logs/$target.log
  kept=build-fuzz/corpus/$target
  mkdir -p "$kept"
  findings=(-artifact_prefix="build-fuzz/findings/$target-")
  # An input that runs for seconds is a finding too: nothing here should.
  limit=(-timeout=10)
  asan=""
  if [ "$target" = picture ]; then
    # The system's picture libraries have no frame pointers: only the slow
    # unwinder sees through them to the frame a suppression names. They ask
    # for absurd blocks on a damaged header and take the refusal as out of
    # memory, as they get it outside the sanitizer. A few bytes of header
    # may still claim the largest picture taken, 8192 x 8192, which costs a
    # second in a plain build and many under the sanitizers.
    asan=fast_unwind_on_malloc=0:allocator_may_return_null=1
    limit=(-timeout=60)
  fi
  # The caller's own options come after ours and so win over them.
  export ASAN_OPTIONS="$asan${user_asan:+${asan:+:}$user_asan}"
  if ! "$program" "${options[@]}" "${limit[@]}" "${findings[@]}" -runs=0 "$seeds" >"$log" 2>&1; then
    echo "fuzz_$target: replaying $seeds failed; see $log" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  [ "$seconds" -eq 0 ] && { echo "fuzz_$target: corpus replayed"; continue; }
  parallel=()
  [ "$workers" -gt 1 ] && parallel=(-fork="$workers")
  # New inputs go to the first folder, so the committed seeds stay as written.
  if ! "$program" "${options[@]}" "${limit[@]}" "${findings[@]}" "${parallel[@]}" -max_total_time="$seconds" \
      "$kept" "$seeds" >"$log" 2>&1; then
    echo "fuzz_$target: a finding; see $log and build-fuzz/findings/" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
  echo "fuzz_$target: $runs runs in ${seconds} s, $coverage"
done
