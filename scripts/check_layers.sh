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

# A folder built as two libraries keeps its base half free of the media
# libraries: a base file includes only base headers of the engine, the
# database and the saves (a header belongs to the half its .cpp is built in,
# one without a .cpp to the base),
# and no other folder of the game but platform/. The halves are read from the
# folders' CMakeLists.txt: the engine's and the database's media_parts, the
# saves' base_parts.
parts_of() {  # FOLDER VARIABLE: the names of set(VARIABLE ...) in FOLDER/CMakeLists.txt
  awk -v var="$2" '$0 ~ "set\\(" var "( |$)" { on = 1 } on { print } on && /\)/ { exit }' "$1/CMakeLists.txt" |
    sed -e "s/set($2//" -e 's/)//' | tr -s ' \n' '\n' | grep -v '^$'
}
declare -A upper
for name in $(parts_of engine media_parts); do upper[engine/$name]=1; done
for name in $(parts_of database media_parts); do upper[database/$name]=1; done
declare -A saves_base
for name in $(parts_of saves base_parts); do saves_base[$name]=1; done
for file in saves/*.cpp; do
  name=$(basename "${file%.cpp}")
  [ -n "${saves_base[$name]:-}" ] || upper[saves/$name]=1
done
for file in engine/*.cpp engine/*.h database/*.cpp database/*.h saves/*.cpp saves/*.h; do
  name=${file%.*}
  [ -z "${upper[$name]:-}" ] || continue
  while IFS=: read -r line include; do
    header=${include#*\"}
    header=${header%\"*}
    target=${header%%/*}
    if [ -n "${upper[${header%.h}]:-}" ] || ! [[ "$target" =~ ^(platform|engine|database|saves)$ ]]; then
      echo "$file:$line: a file of the base half includes $header, which is not of a base half"
      status=1
    fi
  done < <(grep -nE '^\s*#\s*include\s+"[a-z_]+/' "$file" || true)
done

if [ $status -eq 0 ]; then
  echo "check_layers.sh: $checked folders include only their own layer and those below (${layers[*]}), and the base halves of engine, database and saves only base headers"
fi
exit $status
