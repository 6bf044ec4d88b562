#!/usr/bin/env bash
# Rebuilds every generated asset: sounds, textures, the icon, fonts and the world (terrain, prefabs, clips,
# scenes, missions.json).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/make_sounds.sh"
python3 "$here/make_textures.py"
python3 "$here/make_icon.py"
"$here/copy_fonts.sh"
python3 "$here/world/make_world.py"
