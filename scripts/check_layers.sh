#!/usr/bin/env bash
# Checks the layers: a folder's sources include only headers of its own folder
# and of the folders below it, in the order the README gives (lowest first).
# tools/ may include any library folder, never game/. Prints each include that
# reaches up, and ends with status 1 when there is one.
#   scripts/check_layers.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
layers=(platform archive engine script database shell bindings units tactical battle story saves game)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
rank[tools]=$((${#layers[@]} - 2))

status=0
checked=0
for folder in "${!rank[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file line include; do
    target=${include#*\"}
    target=${target%%/*}
    [ -n "${rank[$target]:-}" ] || continue
    if [ "${rank[$target]}" -gt "${rank[$folder]}" ] || { [ "$folder" = tools ] && [ "$target" = game ]; }; then
      echo "$file:$line: $folder includes $target, a layer above it: ${include#*#include }"
      status=1
    fi
  done < <(grep -rnE '^\s*#\s*include\s+"[a-z_]+/' "$folder" --include='*.cpp' --include='*.h' || true)
  checked=$((checked + 1))
done
if [ $status -eq 0 ]; then
  echo "check_layers.sh: $checked folders include only their own layer and those below (${layers[*]})"
fi
exit $status
