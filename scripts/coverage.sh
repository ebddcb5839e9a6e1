#!/usr/bin/env bash
# Measures what the tests execute: a gcc coverage build in build-cov/ runs a
# ctest selection (by default CI's sanitizer selection, which holds every test
# program whole, the game's scripted runs, the demo's runs, the fuzz corpus
# replays and the script checks) and prints line and function coverage per
# folder, then per file, for the game's own sources (tests, benchmarks, fuzz
# targets and tools are not counted).
#   scripts/coverage.sh              build, run CI's selection, report
#   scripts/coverage.sh -- ARGS      ctest's selection instead (e.g. -- -R '^battle_tests$')
#   scripts/coverage.sh --report     report again on the counters of the last run
# The report is also left in build-cov/coverage.txt; build-cov/coverage.json
# holds the merged data for gcovr (e.g. gcovr -a build-cov/coverage.json --html-details x.html).
#
# Every program writes its counters into a folder of its own
# (build-cov/counters/<program>/), set by a small preloaded library: processes
# of different programs writing into one counter tree make libgcov refuse to
# merge ("Merge mismatch for function N") and silently lose those counts. A
# process started under a file-size limit writes into a folder of its own
# process, since a cut-short counter file would spoil every later merge; a
# counter file that cannot be read is skipped with a warning.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-cov"
counters="$build/counters"
jobs=${ZOREL_JOBS:-$(nproc)}

report_only=false
if [ "${1:-}" = "--report" ]; then
  report_only=true
  shift
fi
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || set -- -LE '^(each|serial)$'

if ! $report_only; then
  "$root/scripts/deps.sh"
  # No compiler cache: counter notes must come from this very build.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og" \
    -DCMAKE_C_FLAGS_DEBUG="-Og" -DCMAKE_CXX_FLAGS="--coverage" -DCMAKE_C_FLAGS="--coverage" \
    -DCMAKE_EXE_LINKER_FLAGS="--coverage" -DZOREL_SANITIZE=OFF -DZOREL_BENCH=OFF -DZOREL_FUZZ_REPLAY=ON \
    -DZOREL_README_PICTURE=OFF -UCMAKE_CXX_COMPILER_LAUNCHER -UCMAKE_C_COMPILER_LAUNCHER
  cmake --build "$build" -j "$jobs"

  cat >"$build/counter_folder.c" <<'EOF'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

/* Points libgcov, which reads GCOV_PREFIX when the program exits, at a
   counter folder of this program's own. */
__attribute__((constructor)) static void chooseCounterFolder(void) {
    const char* base = getenv("ZOREL_COVERAGE_COUNTERS");
    char program[4096];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (!base || length <= 0) return;
    program[length] = '\0';
    const char* name = strrchr(program, '/') ? strrchr(program, '/') + 1 : program;
    char folder[8192];
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        snprintf(folder, sizeof folder, "%s/%s.limited.%ld", base, name, (long)getpid());
    else
        snprintf(folder, sizeof folder, "%s/%s", base, name);
    setenv("GCOV_PREFIX", folder, 1);
}
EOF
  cc -shared -fPIC -O1 -o "$build/counter_folder.so" "$build/counter_folder.c"

  # Counters left by the build itself (test discovery, the demo data) are not the tests'.
  find "$build" -name '*.gcda' -delete
  rm -rf "$counters"
  mkdir -p "$counters"
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
  export ZOREL_COVERAGE_COUNTERS="$counters" LD_PRELOAD="$build/counter_folder.so"
  status=0
  ctest --test-dir "$build" -j "$jobs" --timeout 2700 --output-on-failure "$@" || status=$?
  unset LD_PRELOAD ZOREL_COVERAGE_COUNTERS
  [ $status -eq 0 ] || echo "coverage.sh: some tests failed (status $status); their counts are reported all the same" >&2
fi

[ -d "$counters" ] || { echo "coverage.sh: no counters in $counters; run without --report first" >&2; exit 2; }
# One report a program, from its counter files beside links to the build's
# notes; the notes alone give the zero-count base of every object no program
# ran. One gcovr at a time: gcov writes its files into a shared working
# folder, which gcovr guards only among its own workers.
traces="$build/traces"
rm -rf "$traces"
mkdir -p "$traces"
# trace NAME FOLDER [OPTIONS]: gcovr's report of the counters and notes below FOLDER.
trace() {
  gcovr --root "$root" --exclude "$root/(tests|bench|fuzz|tools|build[^/]*)/" --gcov-ignore-parse-errors -j "$jobs" \
    --json "$traces/$1.json" "${@:3}" "$2" >"$traces/$1.log" 2>&1 ||
    echo "coverage.sh: the counters of $1 could not be read (see $traces/$1.log); skipped" >&2
}
notes=$(cd "$build" && find . -name '*.gcno' -not -path './counters/*')
trace base "$build" --exclude-directories "$build/counters"
for folder in "$counters"/*/; do
  folder=${folder%/}
  mirror="$folder$build"
  while IFS= read -r note; do
    mkdir -p "$mirror/$(dirname "$note")"
    ln -sf "$build/$note" "$mirror/$note"
  done <<<"$notes"
  find "$folder" -name '*.gcda' -size 0 -printf "coverage.sh: skipping the empty counter file %p\n" -delete >&2
  trace "$(basename "$folder")" "$mirror"
done
gcovr --root "$root" $(for trace in "$traces"/*.json; do printf -- '-a %s ' "$trace"; done) \
  --json "$build/coverage.json" --json-summary "$build/coverage-summary.json"

python3 - "$build/coverage-summary.json" <<'EOF' | tee "$build/coverage.txt"
import json, sys
from collections import defaultdict
files = json.load(open(sys.argv[1]))["files"]
folders = defaultdict(lambda: [0, 0, 0, 0])
for entry in files:
    folder = entry["filename"].split("/")[0]
    totals = folders[folder]
    totals[0] += entry["line_covered"]; totals[1] += entry["line_total"]
    totals[2] += entry["function_covered"]; totals[3] += entry["function_total"]
def share(done, total):
    return f"{100.0 * done / total:5.1f} %" if total else "    - "
print(f"{'folder':<12} {'lines':>21} {'functions':>21}")
whole = [0, 0, 0, 0]
for folder in sorted(folders):
    t = folders[folder]
    whole = [a + b for a, b in zip(whole, t)]
    print(f"{folder:<12} {t[0]:>6}/{t[1]:>6} {share(t[0], t[1])} {t[2]:>6}/{t[3]:>6} {share(t[2], t[3])}")
print(f"{'TOTAL':<12} {whole[0]:>6}/{whole[1]:>6} {share(whole[0], whole[1])} {whole[2]:>6}/{whole[3]:>6} {share(whole[2], whole[3])}")
print()
for entry in sorted(files, key=lambda e: e["filename"]):
    print(f"{entry['filename']:<46} lines {entry['line_covered']:>5}/{entry['line_total']:>5} "
          f"{share(entry['line_covered'], entry['line_total'])}  functions "
          f"{entry['function_covered']:>4}/{entry['function_total']:>4}")
EOF
