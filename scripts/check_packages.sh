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
  while IFS= read -r program; do
    ldd "$program" 2>/dev/null | awk '/=> \// { print $3 } /^\s*\/[^ ]+ \(/ { print $1 } /not found/ { print "not-found:" $1 }' >>"$files"
  done < <(find "$build" -type f -perm -u+x -not -path '*/CMakeFiles/*' -exec sh -c \
             'head -c 4 "$1" | grep -q ELF' _ {} \; -print)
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
# under either).
owner() {
  local path=$1 candidate
  for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path" \
                   "$(readlink -f "$path" | sed 's,^/usr,,')"; do
    [ -n "$candidate" ] || continue
    dpkg -S "$candidate" 2>/dev/null | grep -v '^diversion' | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}
declare -A seen
while IFS= read -r file; do
  [ -n "${seen[$file]:-}" ] && continue
  seen[$file]=1
  case "$file" in
    "$root"/*) continue ;;
    not-found:*)
      echo "MISSING  ${file#not-found:} (a program's library is not installed here)"
      status=1
      continue
      ;;
  esac
  package=$(owner "$file" || true)
  if [ -z "$package" ]; then
    echo "UNOWNED  $file (no package holds it)"
    status=1
  elif grep -qx "$package" "$work/installed"; then
    echo "ok       $file ($package)"
  else
    echo "MISSING  $file ($package is neither on a bare image nor installed by deps.sh)"
    status=1
  fi
done < <(sort -u "$files")
[ $status -eq 0 ] && echo "check_packages.sh: every library and program comes from a listed package" ||
  echo "check_packages.sh: packages are missing from scripts/packages.txt" >&2
exit $status
