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
# The report is also left in build-cov/coverage.txt. Functions are counted
# as the compiler emits them, each template instance apart.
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
# gcov reads each program's counter files beside links to the build's notes
# and prints JSON on its standard output (so runs side by side write no files
# of their own); the notes alone give the zero-count base of every object no
# program ran. A line or a function counts as run when any program ran it.
python3 - "$root" "$build" "$counters" "$jobs" <<'EOF' | tee "$build/coverage.txt"
import json, os, subprocess, sys
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

root, build, counters, jobs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
counted = {"platform", "archive", "engine", "script", "database", "shell", "bindings", "units", "tactical",
           "battle", "story", "saves", "game"}

def notes_below(folder):
    for here, dirs, names in os.walk(folder):
        if here == build:
            dirs[:] = [d for d in dirs if d != "counters"]
        for name in names:
            if name.endswith(".gcno"):
                yield os.path.join(here, name)

# Batches of (folder, files) for gcov, which runs in the files' folder.
batches = []
for note in notes_below(build):
    batches.append((os.path.dirname(note), [os.path.basename(note)]))
for program in sorted(os.listdir(counters)):
    mirror = os.path.join(counters, program) + build
    for here, _, names in os.walk(mirror):
        data = [n for n in names if n.endswith(".gcda")]
        for name in data:
            counter = os.path.join(here, name)
            if os.path.getsize(counter) == 0:
                print(f"coverage.sh: skipping the empty counter file {counter}", file=sys.stderr)
                os.remove(counter)
                continue
            note = build + here[len(mirror):] + "/" + name[:-5] + ".gcno"
            link = counter[:-5] + ".gcno"
            if not os.path.lexists(link):
                os.symlink(note, link)
        data = [n for n in data if os.path.exists(os.path.join(here, n))]
        if data:
            batches.append((here, data))

def run(batch):
    folder, files = batch
    done = subprocess.run(["gcov", "--json-format", "--stdout"] + files, cwd=folder, capture_output=True, text=True)
    reports = []
    for line in done.stdout.splitlines():
        try:
            reports.append(json.loads(line))
        except json.JSONDecodeError:
            print(f"coverage.sh: gcov's report on {folder} cannot be read; skipped", file=sys.stderr)
    return reports

lines = defaultdict(dict)      # file -> line -> run
functions = defaultdict(dict)  # file -> function (template instances apart) -> run
with ThreadPoolExecutor(jobs) as pool:
    for reports in pool.map(run, batches):
        for report in reports:
            for entry in report["files"]:
                path = os.path.normpath(os.path.join(root, entry["file"]))
                relative = os.path.relpath(path, root)
                if relative.split(os.sep)[0] not in counted:
                    continue
                for line in entry["lines"]:
                    number = line["line_number"]
                    lines[relative][number] = lines[relative].get(number, False) or line["count"] > 0
                for function in entry["functions"]:
                    name = function["name"]
                    functions[relative][name] = functions[relative].get(name, False) or function["execution_count"] > 0

def share(done, total):
    return f"{100.0 * done / total:5.1f} %" if total else "    -  "

folders = defaultdict(lambda: [0, 0, 0, 0])
rows = []
for relative in sorted(set(lines) | set(functions)):
    figures = [sum(lines[relative].values()), len(lines[relative]),
               sum(functions[relative].values()), len(functions[relative])]
    rows.append((relative, figures))
    totals = folders[relative.split(os.sep)[0]]
    for i, value in enumerate(figures):
        totals[i] += value
print(f"{'folder':<12} {'lines':>22} {'functions':>22}")
whole = [0, 0, 0, 0]
for folder in sorted(folders):
    t = folders[folder]
    whole = [a + b for a, b in zip(whole, t)]
    print(f"{folder:<12} {t[0]:>6}/{t[1]:>6} {share(t[0], t[1])} {t[2]:>6}/{t[3]:>6} {share(t[2], t[3])}")
print(f"{'TOTAL':<12} {whole[0]:>6}/{whole[1]:>6} {share(whole[0], whole[1])} "
      f"{whole[2]:>6}/{whole[3]:>6} {share(whole[2], whole[3])}")
print()
for relative, t in rows:
    print(f"{relative:<46} lines {t[0]:>5}/{t[1]:>5} {share(t[0], t[1])}  functions {t[2]:>4}/{t[3]:>4}")
EOF
