#!/usr/bin/env python3
"""Draws the desktop icon: data/touchdown.svg, and data/touchdown.png at 256 px from it.

The SVG is written from a few shapes below; the PNG is its rendering by rsvg-convert
(librsvg2-bin), so both stay the same picture. `--out DIR` writes somewhere else.
"""

import argparse
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZE = 256


def points(pts):
    return " ".join(f"{x:g},{y:g}" for x, y in pts)


def mirrored(half):
    """A shape symmetric about x = 128 from its left half, listed nose to tail."""
    return half + [(SIZE - x, y) for x, y in reversed(half)]


def runway():
    # The runway in perspective: wide at the bottom edge, narrowing to the horizon.
    strip = [(112, 150), (144, 150), (196, 232), (60, 232)]
    dashes = []
    for top, bottom in ((156, 166), (174, 190), (200, 222)):
        dashes.append([(128 - 1 - (top - 150) * 0.1, top), (128 + 1 + (top - 150) * 0.1, top),
                       (128 + 1 + (bottom - 150) * 0.1, bottom),
                       (128 - 1 - (bottom - 150) * 0.1, bottom)])
    return strip, dashes


def airplane():
    # Seen from above, nose up: fuselage, wings and tailplane in one outline.
    half = [(128, 34), (122, 44), (120, 74), (72, 96), (72, 106), (120, 98), (122, 128),
            (106, 138), (106, 146), (126, 142)]
    return mirrored(half)


def svg():
    strip, dashes = runway()
    dash_shapes = "\n".join(
        f'    <polygon points="{points(d)}" fill="#f4f4f4"/>' for d in dashes)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#1f5fa8"/>
      <stop offset="1" stop-color="#8cc8f0"/>
    </linearGradient>
    <linearGradient id="ground" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#5c9a3c"/>
      <stop offset="1" stop-color="#2f6b25"/>
    </linearGradient>
    <clipPath id="tile">
      <rect x="16" y="16" width="224" height="224" rx="40"/>
    </clipPath>
  </defs>
  <g clip-path="url(#tile)">
    <rect x="16" y="16" width="224" height="224" fill="url(#sky)"/>
    <rect x="16" y="150" width="224" height="90" fill="url(#ground)"/>
    <polygon points="{points(strip)}" fill="#4a4f55"/>
{dash_shapes}
  </g>
  <polygon points="{points(airplane())}" fill="#ffffff" stroke="#1b3556" stroke-width="4"
           stroke-linejoin="round"/>
</svg>
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(ROOT, "data"))
    out = parser.parse_args().out
    os.makedirs(out, exist_ok=True)
    svg_path = os.path.join(out, "touchdown.svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg())
    if not shutil.which("rsvg-convert"):
        sys.exit("make_icon.py: rsvg-convert is missing (apt-get install librsvg2-bin)")
    subprocess.run(["rsvg-convert", "-w", str(SIZE), "-h", str(SIZE), "-o",
                    os.path.join(out, "touchdown.png"), svg_path], check=True)


if __name__ == "__main__":
    main()
