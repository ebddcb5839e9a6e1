#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and runs them.
#   scripts/fuzz.sh                  every target, 30 seconds each
#   scripts/fuzz.sh TARGET [SECONDS] one target (the name after fuzz_), several
#                                    separated by commas, or "all"
#   scripts/fuzz.sh all 600 -- -runs=1000000   extra libFuzzer options after --
#   scripts/fuzz.sh all 300s-total   the targets share 300 seconds evenly
#                                    (at least 5 each), as CI runs them
# Build in build-fuzz/. Each target grows its working corpus in
# build-fuzz/corpus/<target>/ (the seed folders in the tree are only read),
# logs to build-fuzz/logs/<target>.log, and leaves what it finds in
# build-fuzz/findings/<target>/. A finding's input belongs in the target's
# seeds/ folder and in a regression test. The exit status is 1 when any
# target found something. ZOREL_JOBS sets the build's job count.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
positional=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    positional+=("$1")
    shift
done
[ "${1:-}" = "--" ] && shift
only=${positional[0]:-all}
seconds=${positional[1]:-30}
extra=("$@")

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is not installed (apt-get install clang)" >&2
    exit 2
fi
jobs=${ZOREL_JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # Hashed relative to the checkout: a clone in another folder builds from this one's objects.
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DZOREL_FUZZ=ON -DZOREL_TESTS=OFF -DZOREL_BENCH=OFF -DZOREL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

targets=()
for seeds in "$build"/fuzz/targets/*.seeds; do
    name=$(basename "$seeds" .seeds)
    [ "$only" = all ] || [[ ",$only," == *",$name,"* ]] || [[ ",$only," == *",fuzz_$name,"* ]] || continue
    targets+=("$name")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz.sh: no target named $only" >&2
    exit 2
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"
if [[ "$seconds" =~ ^([0-9]+)s-total$ ]]; then
    seconds=$(( BASH_REMATCH[1] / ${#targets[@]} ))
    [ "$seconds" -ge 5 ] || seconds=5
    echo "fuzz.sh: ${#targets[@]} targets, ${seconds}s each"
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
mkdir -p "$build/logs"
summary="$build/logs/summary.txt"
status=0
for name in "${targets[@]}"; do
    program=$(find "$build/fuzz" -name "fuzz_$name" -type f -perm -u+x | head -n 1)
    corpus="$build/corpus/$name" findings="$build/findings/$name" log="$build/logs/$name.log"
    mkdir -p "$corpus" "$findings"
    mapfile -t seeds < <(grep -v '^$' "$build/fuzz/targets/$name.seeds")
    dict=$(head -n 1 "$build/fuzz/targets/$name.dict")
    # Leaks are left to the seed replay under the ASan build: the script pools
    # keep memory from one input to the next, and checking after every input
    # would stop the fuzzer for a full heap scan each time.
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -close_fd_mask=1 -detect_leaks=0
             -print_final_stats=1 -artifact_prefix="$findings/")
    [ -n "$dict" ] && options+=(-dict="$dict")
    mapfile -t own < <(grep -v '^$' "$build/fuzz/targets/$name.options" 2>/dev/null || true)
    options+=("${own[@]}")
    echo "== $name: ${seconds}s, log in $log"
    # The working corpus comes first: libFuzzer adds what it finds to the first folder.
    if (cd "$corpus" && "$program" "${options[@]}" "${extra[@]}" "$corpus" "${seeds[@]}") >"$log" 2>&1; then
        result=ok
    else
        result=FOUND
        status=1
    fi
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
    [ -n "$done_line" ] || done_line=$(grep -E '^#[0-9]+[[:space:]]' "$log" | tail -n 1 || true)
    echo "$(date -u +%FT%TZ) $name $result $done_line" | tr -s "\t " " " | tee -a "$summary"
done
exit $status
