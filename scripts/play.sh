#!/usr/bin/env bash
# Builds Zorel with its demo data and starts the game in a window on them:
#   scripts/play.sh [fullscreen|window|steam] [more zorel options...]
# build/demo is the game's working folder: the build writes its data folder
# there, and saves, config.dat and volume.dat land there too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DZOREL_SANITIZE=OFF
cmake --build "$root/build" -j "$(nproc)" --target zorel demo_data
word=${1:-window}
shift || true
exec "$root/build/zorel" --data "$root/build/demo" "$@" "$word"
