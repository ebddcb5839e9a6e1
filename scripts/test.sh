#!/usr/bin/env bash
# Builds Zorel and runs the whole test suite.
#   scripts/test.sh             plain build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh [--sanitize] -- ARGS   ctest's selection instead of every test
#                                          alone (CI: -LE '^(each|fuzz|serial)$', each program as one
#                                          process, the game-run programs' tests alone)
# With CI=true warnings are errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

build="$root/build"
flags=(-DZOREL_SANITIZE=OFF)
# A test's time limit; the game's scripted runs take three times as long
# under the sanitizers.
timeout=300
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  flags=(-DZOREL_SANITIZE=ON -DZOREL_BENCH=OFF -DZOREL_README_PICTURE=OFF -DCMAKE_BUILD_TYPE=Debug)
  timeout=900
  shift
fi
[ "${1:-}" = "--" ] && shift
# Without a selection: every test alone, the fuzz corpora and the script
# checks; the whole-program runs (label "whole") repeat the same tests.
[ $# -gt 0 ] || set -- -LE '^whole$'
# CI takes no README picture: demo.playthrough plays the same frames.
if [ "${CI:-}" = "true" ]; then flags+=(-DZOREL_WERROR=ON -DZOREL_README_PICTURE=OFF); fi
jobs=${ZOREL_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$jobs"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
# The leak checker's record of dynamic thread-local blocks goes stale when the
# GL driver is unloaded at the end of a drawing test, and its exit-time scan
# then dies reading it ("Tracer caught signal 11"). Without that record it
# still scans every thread's own storage and the heap.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A failed test is a failure: nothing is run again.
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout "$timeout" "$@"
