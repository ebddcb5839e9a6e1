#!/usr/bin/env bash
# Checks that scripts/packages.txt is enough on a bare Debian image: every
# library the built programs link (shared ones by ldd, static ones and the
# compiler runtimes by the linker's own trace) and every program the scripts
# call must come from a package that a bare image has or that deps.sh would
# install there. The bare image is what apt-get would install into an empty
# system for the Essential and required packages and apt; the same simulated
# run adds the packages of packages.txt without their recommendations, as
# deps.sh installs them. Needs the apt package lists (apt-get update).
#   scripts/check_packages.sh [BUILD_DIR...]   default: build build-asan build-fuzz (those that exist)
# Prints each file with its package and ends with status 1 when a package is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -eq 0 ]; then
  for dir in build build-asan build-fuzz; do
    [ -d "$root/$dir" ] && set -- "$@" "$root/$dir"
  done
fi
if [ $# -eq 0 ]; then
  echo "check_packages.sh: no build folder; build first (scripts/test.sh)" >&2
  exit 2
fi

# The packages of a bare image and those deps.sh adds, as apt-get would
# install them into an empty system.
mapfile -t wanted < <(grep -v '^\s*#' "$root/scripts/packages.txt" | grep -v '^\s*$')
mapfile -t base < <(awk 'BEGIN { RS = "" } /\nEssential: yes/ || /\nPriority: required/ {
                           name = $0; sub(/\n.*/, "", name); sub(/^Package: /, "", name); print name }' /var/lib/dpkg/status)
: >"$work/empty-status"
if ! apt-get install --simulate --no-install-recommends -o Dir::State::status="$work/empty-status" \
    "${base[@]}" apt "${wanted[@]}" >"$work/simulated" 2>&1; then
  cat "$work/simulated" >&2
  echo "check_packages.sh: apt-get cannot install scripts/packages.txt on a bare image" >&2
  exit 1
fi
awk '/^Inst / { sub(/:.*/, "", $2); print $2 }' "$work/simulated" | sort -u >"$work/installed"
echo "A bare image has or gets $(wc -l <"$work/installed") packages ($(printf '%s\n' "${wanted[@]}" | wc -l) named in packages.txt)."

# Every library file the builds use. Shared: what ldd resolves for each
# program. Static: the archives the link commands name, and the compilers'
# runtimes (sanitizers, libFuzzer, crt files), traced by linking a small
# program with the same options.
files="$work/files"
: >"$files"
for build in "$@"; do
  # The programs: executable files that start as ELF files do. ldd takes a
  # few at a time, as many at once as there are cores.
  find "$build" -type f -perm -u+x -not -path '*/CMakeFiles/*' -print0 |
    while IFS= read -r -d '' program; do
      LC_ALL=C read -r -n 4 magic <"$program" || true
      [ "$magic" = $'\x7fELF' ] && printf '%s\0' "$program"
    done |
    xargs -0 -r -n 8 -P "$(nproc)" sh -c 'ldd "$@" >"$0/ldd.$$" 2>/dev/null || true' "$work"
  cat "$work"/ldd.* | awk '/=> \// { print $3 } /^\s*\/[^ ]+ \(/ { print $1 } /not found/ { print "not-found:" $1 }' >>"$files"
  rm -f "$work"/ldd.*
  [ -f "$build/build.ninja" ] && grep -o '/usr/[^ :$"]*\.\(a\|so\)\(\.[0-9.]*\)\?' "$build/build.ninja" >>"$files" || true
done
echo 'int main() { return 0; }' >"$work/trace.cpp"
trace() {
  "$@" -c -o "$work/trace.o" "$work/trace.cpp" &&
    "$@" -o "$work/trace" "$work/trace.o" -Wl,--trace 2>/dev/null | grep -o '/[^ ()]*\.\(a\|so\|o\)[^ ()]*' |
    grep -v "^$work/" >>"$files" || {
    echo "check_packages.sh: cannot link with: $*" >&2
    return 1
  }
}
status=0
trace g++ -fsanitize=address,undefined || status=1
if command -v clang++ >/dev/null; then
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' >"$work/trace.cpp"
  trace clang++ -fsanitize=fuzzer,address,undefined || status=1
fi
# The programs the scripts run.
for program in cmake ninja pkg-config g++ clang++ clang-format git ccache lua5.4; do
  path=$(command -v "$program" || true)
  if [ -z "$path" ]; then
    echo "MISSING program $program (not installed here)"
    status=1
    continue
  fi
  readlink -f "$path" >>"$files"
done

# The package of each file, looked up under the path as given, with its
# links resolved, and with or without /usr (merged /usr images list files
# under either), in the lists of the files each installed package holds:
# what dpkg -S reads, read once here (dpkg -S took seconds a file).
while IFS= read -r file; do
  case "$file" in
    "$root"/*) continue ;;
    not-found:*) printf '%s\n' "$file" ;;
    *) resolved=$(readlink -f "$file")
       printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$file" "$file" "$resolved" "${file#/usr}" "/usr$file" "${resolved#/usr}" ;;
  esac
done < <(sort -u "$files") >"$work/candidates"
awk -F '\t' -v installed="$work/installed" '
  BEGIN { while ((getline name < installed) > 0) bare[name] = 1 }
  FILENAME ~ /\.list$/ { name = FILENAME; sub(/^.*\//, "", name); sub(/\.list$/, "", name); sub(/:.*/, "", name)
                         if (!($0 in package)) package[$0] = name; next }
  /^not-found:/ { sub(/^not-found:/, ""); print "MISSING  " $0 " (a program'"'"'s library is not installed here)"; bad = 1; next }
  { owner = ""
    for (i = 2; i <= NF && owner == ""; i++) if ($i != "" && ($i in package)) owner = package[$i]
    if (owner == "") { print "UNOWNED  " $1 " (no package holds it)"; bad = 1 }
    else if (owner in bare) print "ok       " $1 " (" owner ")"
    else { print "MISSING  " $1 " (" owner " is neither on a bare image nor installed by deps.sh)"; bad = 1 } }
  END { exit bad }' /var/lib/dpkg/info/*.list "$work/candidates" || status=1
[ $status -eq 0 ] && echo "check_packages.sh: every library and program comes from a listed package" ||
  echo "check_packages.sh: packages are missing from scripts/packages.txt" >&2
exit $status
