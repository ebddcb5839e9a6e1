#!/usr/bin/env bash
# Builds Zorel and starts the game in a window on the bundled demo data.
# The game program does not exist yet: until it does, this builds everything
# and runs the test programs instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -f "$root/game/CMakeLists.txt" ]; then
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$root/build" -G Ninja -DZOREL_SANITIZE=OFF
  cmake --build "$root/build" -j "$(nproc)" --target zorel
  cd "$root/demo" && exec "$root/build/game/zorel" "${1:-window}"
fi
echo "The game program is not built yet; running the test suite instead."
exec "$root/scripts/test.sh"
