#!/usr/bin/env bash
# Copies the DejaVu fonts the game draws text with, and their licence, into assets/fonts/.
# Source: Debian's fonts-dejavu-core package.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
src=/usr/share/fonts/truetype/dejavu
licence=/usr/share/doc/fonts-dejavu-core/copyright
out="$root/assets/fonts"
mkdir -p "$out"

for f in DejaVuSans.ttf DejaVuSans-Bold.ttf "$licence"; do
  case "$f" in /*) p="$f" ;; *) p="$src/$f" ;; esac
  [ -r "$p" ] || { echo "copy_fonts: $p is missing (apt-get install fonts-dejavu-core)" >&2; exit 1; }
done

install -m 0644 "$src/DejaVuSans.ttf" "$src/DejaVuSans-Bold.ttf" "$out/"
install -m 0644 "$licence" "$out/LICENSE-DejaVu.txt"
echo "copy_fonts: wrote DejaVuSans.ttf, DejaVuSans-Bold.ttf, LICENSE-DejaVu.txt to $out"
