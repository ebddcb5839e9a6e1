#!/usr/bin/env bash
# Builds Zorel and runs the whole test suite.
#   scripts/test.sh             plain build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh [--sanitize] -- ARGS   ctest's selection instead of every test
#                                          alone (CI: -LE '^(whole|always|serial|playthrough|fuzz)$' in the
#                                          plain build, -LE '^(each|serial)$' under the sanitizers)
#   scripts/test.sh [--sanitize] -DOPTION=VALUE... [-- ARGS]   CMake options for this build (CI
#                                          leaves out what a stage does not run: -DZOREL_BENCH=OFF,
#                                          -DZOREL_FUZZ_REPLAY=OFF)
# With CI=true warnings are errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

build="$root/build"
# Every option named, so that what one run leaves out the next builds again.
flags=(-DZOREL_SANITIZE=OFF -DZOREL_BENCH=ON -DZOREL_FUZZ_REPLAY=ON)
# A test's time limit, there to end a hang, not to time anything. On a runner
# busy with other work (load 30 on 8 cores) the game's longest scripted runs
# (the gallery's staff roll, the campaign's four runs) took over 5 minutes,
# and they take three times as long again under the sanitizers.
timeout=900
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  flags=(-DZOREL_SANITIZE=ON -DZOREL_BENCH=OFF -DZOREL_FUZZ_REPLAY=ON -DZOREL_README_PICTURE=OFF -DCMAKE_BUILD_TYPE=Debug)
  timeout=2700
  shift
fi
while [[ "${1:-}" == -D* ]]; do
  flags+=("$1")
  shift
done
[ "${1:-}" = "--" ] && shift
# Without a selection: every test alone, the fuzz corpora and the script
# checks; the whole-program runs (label "whole") repeat the same tests.
[ $# -gt 0 ] || set -- -LE '^whole$'
# CI takes no README picture: demo.playthrough plays the same frames. Nobody
# debugs a CI build, so its objects carry no debug information, which took about
# a third of the compile time; the sanitizer build keeps line tables (-g1) for the
# file and line of each frame of its reports.
if [ "${CI:-}" = "true" ]; then
  flags+=(-DZOREL_WERROR=ON -DZOREL_README_PICTURE=OFF -DZOREL_DEBUG_INFO=CI)
else
  flags+=(-DZOREL_DEBUG_INFO=FULL)
fi
jobs=${ZOREL_JOBS:-$(nproc)}
# ccache, when installed, keeps objects between builds outside the checkout.
# Paths below the checkout are hashed relative to it, so a clone in another
# folder (as CI makes) builds from the objects of this one.
if command -v ccache >/dev/null; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
fi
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
results="$build/test-results.xml"
rm -f "$results"
status=0
# A passed test's output is kept whole for the report (CTest keeps 1 KB by default).
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout "$timeout" --output-junit "$results" \
  --test-output-size-passed 4000000 --test-output-truncation head "$@" || status=$?
# A test that skipped itself is no pass: the log names every one, those run
# alone (which CTest counts as not run) and those skipped inside a test
# program run whole (which CTest sees only as the program's pass).
if [ -f "$results" ]; then
  awk '
    /<testcase / { match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
                   notrun = $0 ~ /status="(notrun|disabled)"/; if (notrun) list[++n] = name " (not run)" }
    { line = $0; sub(/^.*<system-out>/, "", line) }
    line ~ /^\[  SKIPPED \] [^ ]+\.[^ ]+/ && !notrun {
      split(line, word, " ")
      if (!seen[name, word[4]]++) list[++n] = word[4] " (skipped inside " name ")"
    }
    END { printf "%d test(s) skipped or not run%s\n", n, n ? ":" : ""; for (i = 1; i <= n; ++i) print "  " list[i] }
  ' "$results"
fi
exit $status
