#!/usr/bin/env bash
# Builds Zorel and starts the game in a window.
#   scripts/play.sh [fullscreen|window|steam] [more zorel options...]
# Extra options go to the program (for example --data DIR to name the game folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DZOREL_SANITIZE=OFF
cmake --build "$root/build" -j "$(nproc)" --target zorel
word=${1:-window}
shift || true
exec "$root/build/zorel" "$@" "$word"
