#!/usr/bin/env bash
# The committed world and textures are exactly what their generators write: runs both into a
# temporary folder and compares every file byte for byte. Also fails on a committed clip, prefab,
# texture or terrain file that no generator writes any more.
# Usage: reproduce.sh [source folder]   (default: the repository holding this script)
set -euo pipefail

src="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

python3 "$src/tools/world/make_world.py" --out "$tmp/world" >"$tmp/world.log" ||
    { cat "$tmp/world.log" >&2; echo "reproduce: tools/world/make_world.py failed" >&2; exit 1; }
python3 "$src/tools/make_textures.py" --out "$tmp/world/textures" >"$tmp/textures.log" ||
    { cat "$tmp/textures.log" >&2; echo "reproduce: tools/make_textures.py failed" >&2; exit 1; }

bad=0
while IFS= read -r -d '' f; do
    rel="${f#"$tmp/world/"}"
    if [ ! -f "$src/assets/$rel" ]; then
        echo "assets/$rel: written by the generators but not committed"
        bad=$((bad + 1))
    elif ! cmp -s "$f" "$src/assets/$rel"; then
        echo "assets/$rel: differs from what the generators write (regenerate with make assets)"
        bad=$((bad + 1))
    fi
done < <(find "$tmp/world" -type f -print0 | sort -z)

for dir in clips prefabs textures terrain meshes; do
    [ -d "$src/assets/$dir" ] || continue
    while IFS= read -r -d '' f; do
        rel="${f#"$src/assets/"}"
        if [ ! -f "$tmp/world/$rel" ]; then
            echo "assets/$rel: committed but no generator writes it"
            bad=$((bad + 1))
        fi
    done < <(find "$src/assets/$dir" -type f -print0 | sort -z)
done

count=$(find "$tmp/world" -type f | wc -l)
if [ "$bad" -ne 0 ]; then
    echo "reproduce: $bad of the generated assets do not match"
    exit 1
fi
echo "reproduce: all $count generated files match the committed ones"
