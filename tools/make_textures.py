#!/usr/bin/env python3
"""Draws the game's HUD textures and button icons as PNG files.

Standard library only. Every shape is a signed distance field in a square space
running from -1 to 1 on both axes (y up); a pixel's coverage comes from the
distance at its centre, which gives clean anti-aliased edges without
supersampling.

Output: assets/textures/*.png (instruments, handle, particle, marker) and
assets/textures/icons/*.png (128x128 white-on-transparent button icons, tinted
by the game).
"""

# Sections (marked "# ---- name ----"):
#   PNG                    writing RGBA images without a library
#   distance fields        shapes, their combinations and transforms
#   rendering              coverage, masks and shaders into pixels, blending
#   icons                  the white button icons
#   textures with colour   the handle, stick base, dials, needles, attitude, ring, marker,
#                          particle
#   jobs                   what is drawn where, and main

import math
import os
import struct
import sys
import zlib
from multiprocessing import Pool

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "textures")
ICON_SIZE = 128

# ---- PNG ----


def write_png(path, size, rgba):
    """size: an edge length or (width, height); rgba: bytes of w*h*4, rows top to bottom."""
    w, h = size if isinstance(size, tuple) else (size, size)
    raw = bytearray()
    stride = w * 4
    for y in range(h):
        raw.append(0)  # filter: none
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---- distance fields ----
# Each primitive returns f(x, y) -> signed distance (negative inside).


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hx, hy, r=0.0):
    """Rounded box: half sizes hx, hy include the corner radius r."""
    def f(x, y):
        qx = abs(x - cx) - hx + r
        qy = abs(y - cy) - hy + r
        out = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return out + min(max(qx, qy), 0.0) - r
    return f


def seg(ax, ay, bx, by, r):
    """Capsule: a line from a to b with round caps, half width r."""
    ex, ey = bx - ax, by - ay
    ee = ex * ex + ey * ey

    def f(x, y):
        wx, wy = x - ax, y - ay
        t = clamp((wx * ex + wy * ey) / ee, 0.0, 1.0) if ee > 0 else 0.0
        return math.hypot(wx - ex * t, wy - ey * t) - r
    return f


def path(points, r):
    return union(*[seg(*points[i], *points[i + 1], r) for i in range(len(points) - 1)])


def polygon(pts):
    n = len(pts)
    edges = []
    for i in range(n):
        vx, vy = pts[i]
        ux, uy = pts[i - 1]
        edges.append((vx, vy, ux - vx, uy - vy, (ux - vx) ** 2 + (uy - vy) ** 2, uy))

    def f(x, y):
        d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
        s = 1.0
        for vx, vy, ex, ey, ee, uy in edges:
            wx, wy = x - vx, y - vy
            t = clamp((wx * ex + wy * ey) / ee, 0.0, 1.0)
            bx, by = wx - ex * t, wy - ey * t
            dd = bx * bx + by * by
            if dd < d:
                d = dd
            c1 = y >= vy
            c2 = y < uy
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
        return s * math.sqrt(d)
    return f


def arc(cx, cy, r, a0, a1, w):
    """Stroke of half width w along a circle from angle a0 to a1 (degrees, CCW), round caps."""
    a0r, a1r = math.radians(a0), math.radians(a1)
    sweep = a1r - a0r
    p0 = (cx + r * math.cos(a0r), cy + r * math.sin(a0r))
    p1 = (cx + r * math.cos(a1r), cy + r * math.sin(a1r))

    def f(x, y):
        a = (math.atan2(y - cy, x - cx) - a0r) % (2 * math.pi)
        if a <= sweep:
            return abs(math.hypot(x - cx, y - cy) - r) - w
        return min(math.hypot(x - p0[0], y - p0[1]), math.hypot(x - p1[0], y - p1[1])) - w
    return f


def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    m = min(rx, ry)

    def f(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        return (math.hypot(u / rx, v / ry) - 1.0) * m
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def sub(a, *bs):
    return lambda x, y: max(a(x, y), *(-b(x, y) for b in bs))


def inter(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def grow(f, r):
    return lambda x, y: f(x, y) - r


def stroke(f, w):
    return lambda x, y: abs(f(x, y)) - w


def rotate(f, deg, cx=0.0, cy=0.0):
    c, s = math.cos(math.radians(-deg)), math.sin(math.radians(-deg))

    def g(x, y):
        dx, dy = x - cx, y - cy
        return f(cx + dx * c - dy * s, cy + dx * s + dy * c)
    return g


def mirror_x(f):
    return lambda x, y: f(-x, y)


def star_points(cx, cy, ro, ri, n=5):
    pts = []
    for i in range(2 * n):
        a = math.radians(90 + i * 180.0 / n)
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def arrow_head(cx, cy, r, a, direction, size):
    """Triangle at angle a (deg) on a circle, pointing along the tangent (direction +1 CCW, -1 CW)."""
    ar = math.radians(a)
    px, py = cx + r * math.cos(ar), cy + r * math.sin(ar)
    nx, ny = math.cos(ar), math.sin(ar)
    tx, ty = -ny * direction, nx * direction
    tip = (px + tx * size * 1.1, py + ty * size * 1.1)
    return polygon([(px + nx * size, py + ny * size), tip, (px - nx * size, py - ny * size)])


# ---- rendering ----


def coverage(d, px):
    return clamp(0.5 - d / px, 0.0, 1.0)


def render_mask(sdf, size):
    """White shape on transparent."""
    return render_shader(lambda x, y, px: (1.0, 1.0, 1.0, coverage(sdf(x, y), px)), size)


def render_shader(shader, size):
    """shader(x, y, px) -> (r, g, b, a) floats 0..1, straight alpha. A square size maps -1..1 on
    both axes; a (width, height) one keeps square texels, so y runs over -h/w .. h/w."""
    w, h = size if isinstance(size, tuple) else (size, size)
    px = 2.0 / w
    out = bytearray(w * h * 4)
    i = 0
    for j in range(h):
        y = h / w - (j + 0.5) * px
        for k in range(w):
            x = -1.0 + (k + 0.5) * px
            r, g, b, a = shader(x, y, px)
            if a <= 0.0:
                r = g = b = 1.0  # transparent texels stay white so filtering does not darken edges
                a = 0.0
            out[i] = int(clamp(r, 0, 1) * 255 + 0.5)
            out[i + 1] = int(clamp(g, 0, 1) * 255 + 0.5)
            out[i + 2] = int(clamp(b, 0, 1) * 255 + 0.5)
            out[i + 3] = int(clamp(a, 0, 1) * 255 + 0.5)
            i += 4
    return out


def over(dst, src):
    """Straight-alpha 'src over dst'."""
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    a = sa + da * (1 - sa)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    k = da * (1 - sa)
    return ((sr * sa + dr * k) / a, (sg * sa + dg * k) / a, (sb * sa + db * k) / a, a)


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def rgb(r, g, b):
    return (r / 255.0, g / 255.0, b / 255.0)


def smoothstep(e0, e1, v):
    t = clamp((v - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


# ---- icons ----


def heart():
    # a square on its corner with a circle on each upper edge
    cy, half = -0.12, 0.44
    d = half * math.sqrt(2) / 2
    body = rotate(box(0, cy, half, half, 0.02), 45, 0, cy)
    return union(body, circle(-d, cy + d, half), circle(d, cy + d, half))


def cog():
    teeth = [rotate(box(0, 0.68, 0.16, 0.18, 0.05), i * 45.0) for i in range(8)]
    return sub(union(circle(0, 0, 0.6), *teeth), circle(0, 0, 0.26))


def music_note():
    h1 = ellipse(-0.45, -0.52, 0.24, 0.17, 25)
    h2 = ellipse(0.42, -0.38, 0.24, 0.17, 25)
    s1 = seg(-0.25, -0.48, -0.25, 0.52, 0.065)
    s2 = seg(0.62, -0.34, 0.62, 0.68, 0.065)
    beam = polygon([(-0.315, 0.34), (0.685, 0.5), (0.685, 0.78), (-0.315, 0.62)])
    return union(h1, h2, s1, s2, beam)


def speaker():
    return grow(polygon([(-0.74, 0.22), (-0.42, 0.22), (0.0, 0.58), (0.0, -0.58), (-0.42, -0.22), (-0.74, -0.22)]), 0.04)


def x_mark(cx, cy, h, r):
    return union(seg(cx - h, cy + h, cx + h, cy - h, r), seg(cx - h, cy - h, cx + h, cy + h, r))


def glyph_x(cx, cy):
    return x_mark(cx, cy, 0.27, 0.085)


def glyph_1(cx):
    return union(seg(cx, 0.55, cx, -0.55, 0.085), seg(cx, 0.55, cx - 0.22, 0.36, 0.085),
                 seg(cx - 0.2, -0.55, cx + 0.2, -0.55, 0.085))


def glyph_2(cx):
    r = 0.25
    cy = 0.28
    end = (cx + r * math.cos(math.radians(-40)), cy + r * math.sin(math.radians(-40)))
    return union(arc(cx, cy, r, -40, 165, 0.085), seg(end[0], end[1], cx - 0.25, -0.55, 0.085),
                 seg(cx - 0.25, -0.55, cx + 0.27, -0.55, 0.085))


def slash_cut(f):
    """Cut a diagonal gap through an icon and draw the slash in it (the 'off' state)."""
    line = seg(-0.78, 0.78, 0.78, -0.78, 0.075)
    return union(sub(f, grow(line, 0.1)), line)


def icons():
    return {
        # landing gear: wheel on an oleo strut with a drag brace
        "gear": union(
            sub(circle(0, -0.4, 0.5), circle(0, -0.4, 0.27)),
            circle(0, -0.4, 0.12),
            seg(0, 0.8, 0, -0.4, 0.07),
            seg(0, 0.35, 0.5, 0.8, 0.06),
            seg(-0.35, 0.85, 0.7, 0.85, 0.07)),
        # brake: wheel with an exclamation mark between two pads
        "brake": union(
            stroke(circle(0, 0, 0.5), 0.07),
            seg(0, 0.26, 0, -0.06, 0.075),
            circle(0, -0.26, 0.08),
            arc(0, 0, 0.76, 130, 230, 0.07),
            arc(0, 0, 0.76, -50, 50, 0.07)),
        "boost_x1": union(glyph_x(-0.38, -0.15), glyph_1(0.42)),
        "boost_x2": union(glyph_x(-0.42, -0.15), glyph_2(0.4)),
        # hold: an open hand, 'stop'
        "hold": union(
            box(0.02, -0.33, 0.42, 0.4, 0.16),
            seg(-0.28, -0.1, -0.28, 0.48, 0.085),
            seg(-0.07, -0.1, -0.07, 0.7, 0.085),
            seg(0.14, -0.1, 0.14, 0.68, 0.085),
            seg(0.35, -0.15, 0.35, 0.48, 0.085),
            seg(-0.38, -0.35, -0.68, 0.08, 0.085)),
        "camera": union(
            sub(union(box(0, -0.12, 0.82, 0.52, 0.13), box(-0.22, 0.44, 0.26, 0.14, 0.06)),
                circle(0, -0.12, 0.34), circle(0.58, 0.2, 0.07)),
            circle(0, -0.12, 0.21)),
        # reload: two clockwise arrows chasing each other
        "reload": union(
            arc(0, 0, 0.6, 20, 150, 0.08), arrow_head(0, 0, 0.6, 20, -1, 0.2),
            arc(0, 0, 0.6, 200, 330, 0.08), arrow_head(0, 0, 0.6, 200, -1, 0.2)),
        # restart: one counter-clockwise arrow round to the start
        "restart": union(arc(0, 0, 0.6, 120, 400, 0.085), arrow_head(0, 0, 0.6, 120, -1, 0.22)),
        "pause": union(box(-0.3, 0, 0.15, 0.62, 0.06), box(0.3, 0, 0.15, 0.62, 0.06)),
        "play": grow(polygon([(-0.42, 0.62), (-0.42, -0.62), (0.66, 0)]), 0.05),
        "menu": union(seg(-0.66, 0.5, 0.66, 0.5, 0.1), seg(-0.66, 0, 0.66, 0, 0.1), seg(-0.66, -0.5, 0.66, -0.5, 0.1)),
        "next": union(grow(polygon([(-0.62, 0.56), (-0.62, -0.56), (0.3, 0)]), 0.04), box(0.48, 0, 0.11, 0.6, 0.04)),
        # store: a shopping cart
        "store": union(
            grow(polygon([(-0.52, 0.38), (0.78, 0.38), (0.58, -0.16), (-0.36, -0.16)]), 0.03),
            path([(-0.92, 0.62), (-0.66, 0.62), (-0.4, -0.36), (0.62, -0.36)], 0.07),
            circle(-0.3, -0.64, 0.13), circle(0.5, -0.64, 0.13)),
        "settings": cog(),
        "music_on": music_note(),
        "music_off": slash_cut(music_note()),
        "sound_on": union(speaker(), arc(0.02, 0, 0.36, -48, 48, 0.07), arc(0.02, 0, 0.64, -48, 48, 0.07)),
        "sound_off": union(speaker(), x_mark(0.5, 0, 0.2, 0.07)),
        "star": grow(polygon(star_points(0, -0.06, 0.86, 0.36)), 0.04),
        "star_empty": stroke(polygon(star_points(0, -0.06, 0.8, 0.34)), 0.065),
        "lock": union(
            arc(0, 0.18, 0.34, 0, 180, 0.09),
            seg(-0.34, 0.18, -0.34, -0.05, 0.09), seg(0.34, 0.18, 0.34, -0.05, 0.09),
            sub(box(0, -0.4, 0.6, 0.44, 0.1),
                circle(0, -0.3, 0.11), polygon([(-0.06, -0.32), (0.06, -0.32), (0.09, -0.62), (-0.09, -0.62)]))),
        "arrow_left": path([(0.24, 0.62), (-0.32, 0), (0.24, -0.62)], 0.13),
        "arrow_right": path([(-0.24, 0.62), (0.32, 0), (-0.24, -0.62)], 0.13),
        "arrow_up": grow(polygon([(0, 0.86), (0.62, 0.16), (0.24, 0.16), (0.24, -0.82), (-0.24, -0.82),
                                  (-0.24, 0.16), (-0.62, 0.16)]), 0.04),
        # fuel: a pump with its hose and nozzle
        "fuel": union(
            sub(box(-0.22, -0.02, 0.42, 0.78, 0.1), box(-0.22, 0.38, 0.27, 0.2, 0.05)),
            box(-0.22, -0.84, 0.56, 0.08, 0.03),
            path([(0.2, 0.42), (0.52, 0.42), (0.66, 0.22), (0.66, -0.48), (0.5, -0.6), (0.36, -0.48),
                  (0.36, -0.1), (0.2, -0.1)], 0.06)),
        # plane: top view, nose up
        "plane": union(
            seg(0, 0.86, 0, -0.72, 0.12),
            polygon([(0, 0.38), (0.95, -0.08), (0.95, -0.26), (0, -0.06), (-0.95, -0.26), (-0.95, -0.08)]),
            polygon([(0, -0.5), (0.42, -0.76), (0.42, -0.9), (0, -0.8), (-0.42, -0.9), (-0.42, -0.76)])),
        # cash: a banknote
        "cash": union(
            sub(box(0, 0, 0.92, 0.56, 0.1), circle(0, 0, 0.27), circle(-0.6, 0, 0.08), circle(0.6, 0, 0.08),
                stroke(box(0, 0, 0.76, 0.41, 0.06), 0.025)),
            circle(0, 0, 0.15)),
        "life": heart(),
        "share": union(
            circle(0.48, 0.54, 0.21), circle(-0.48, 0, 0.21), circle(0.48, -0.54, 0.21),
            seg(-0.48, 0, 0.48, 0.54, 0.065), seg(-0.48, 0, 0.48, -0.54, 0.065)),
        "more_games": union(*[box(sx * 0.42, sy * 0.42, 0.32, 0.32, 0.1) for sx in (-1, 1) for sy in (-1, 1)]),
        "close": x_mark(0, 0, 0.58, 0.13),
    }


# ---- textures with colour ----


def handle_shader():
    """Joystick knob: a shaded round knob with a soft shadow. It moves inside the stick base,
    which stands still, so it carries no ring of its own."""
    knob = circle(0, 0, 0.68)
    rim = stroke(circle(0, 0, 0.68), 0.028)
    grip = stroke(circle(0, 0, 0.34), 0.02)

    def s(x, y, px):
        c = (0.0, 0.0, 0.0, 0.0)
        # soft drop shadow under the knob
        sh = math.hypot(x - 0.03, y + 0.07)
        c = over(c, (0, 0, 0, 0.4 * (1.0 - smoothstep(0.58, 0.82, sh))))
        # knob: lit from the top left
        t = clamp(math.hypot(x + 0.28, y - 0.34) / 1.1, 0, 1)
        col = mix(rgb(246, 248, 252), rgb(140, 150, 165), t)
        c = over(c, col + (0.96 * coverage(knob(x, y), px),))
        c = over(c, rgb(90, 98, 112) + (0.85 * coverage(rim(x, y), px),))
        c = over(c, rgb(120, 128, 142) + (0.45 * coverage(grip(x, y), px),))
        return c
    return s


def stick_base_shader():
    """The stick's base, drawn over the knob's rest place grown by its travel (twice the knob's
    size): a socket ring where the knob's centre stands at full travel on an axis, over a dark
    translucent disc so that it reads on white runway paint as well as on sea and sky. Its
    outer part stays clear, so the base covers no more of the screen than the knob can."""
    disc = circle(0, 0, 0.56)
    ring = stroke(circle(0, 0, 0.53), 0.022)
    edge = stroke(circle(0, 0, 0.53), 0.04)
    # small marks where a fully pushed knob stops, up, down, left and right
    marks = union(*[seg(dx * 0.42, dy * 0.42, dx * 0.48, dy * 0.48, 0.012)
                    for dx, dy in ((0, 1), (0, -1), (1, 0), (-1, 0))])

    def s(x, y, px):
        c = (0.05, 0.08, 0.12, 0.32 * coverage(disc(x, y), px))
        c = over(c, rgb(235, 240, 248) + (0.5 * coverage(marks(x, y), px),))
        c = over(c, (0.03, 0.05, 0.08, 0.55 * coverage(edge(x, y), px)))
        c = over(c, rgb(235, 240, 248) + (0.85 * coverage(ring(x, y), px),))
        return c
    return s


DIAL_START, DIAL_SWEEP = -135.0, 270.0  # degrees clockwise from straight up


def dial_shader():
    """Speed dial face: ticks over 270 degrees, red band at the top of the scale."""
    ticks = []
    for i in range(51):
        a = math.radians(DIAL_START + DIAL_SWEEP * i / 50.0)
        sx, sy = math.sin(a), math.cos(a)
        major = i % 5 == 0
        r0 = 0.7 if major else 0.77
        ticks.append(seg(sx * r0, sy * r0, sx * 0.86, sy * 0.86, 0.022 if major else 0.011))
    tick = union(*ticks)
    # the red band covers the last 15 % of the scale (math angles are CCW from +x)
    red_from = 90.0 - (DIAL_START + DIAL_SWEEP)
    red_to = red_from + DIAL_SWEEP * 0.15
    red = arc(0, 0, 0.895, red_from, red_to, 0.02)
    rim = stroke(circle(0, 0, 0.95), 0.025)
    face = circle(0, 0, 0.97)

    def s(x, y, px):
        r = math.hypot(x, y)
        c = mix(rgb(44, 50, 60), rgb(16, 19, 24), smoothstep(0.0, 0.97, r))
        out = c + (0.82 * coverage(face(x, y), px),)
        out = over(out, rgb(230, 60, 45) + (coverage(red(x, y), px),))
        out = over(out, (1, 1, 1, coverage(tick(x, y), px)))
        out = over(out, rgb(220, 224, 230) + (coverage(rim(x, y), px),))
        return out
    return s


def needle_shader():
    """Dial needle pointing straight up from the centre of the image (the pivot)."""
    body = grow(polygon([(-0.035, -0.18), (0.035, -0.18), (0.011, 0.84), (-0.011, 0.84)]), 0.006)
    shadow = lambda x, y: body(x - 0.015, y + 0.02)
    hub = circle(0, 0, 0.085)
    hub_ring = stroke(circle(0, 0, 0.085), 0.012)

    def s(x, y, px):
        c = (0.0, 0.0, 0.0, 0.25 * coverage(shadow(x, y) - 0.01, px * 3))
        c = over(c, rgb(255, 110, 40) + (coverage(body(x, y), px),))
        c = over(c, rgb(40, 44, 52) + (coverage(hub(x, y), px),))
        c = over(c, rgb(200, 204, 210) + (coverage(hub_ring(x, y), px),))
        return c
    return s


def dial_needle_shader():
    """The overlay dial's needle, pointing right from the image's lower-left corner: the dial
    draws it in a thin rectangle whose lower-left corner is the dial's centre and turns it
    about that corner, so the needle's lower edge lies along the image's bottom edge. Wide and
    low (8 : 1); y runs from -0.125 (the bottom edge) to 0.125. Two clear texels ring the
    needle: the image repeats, and its smaller mip levels would carry the needle over to the
    opposite edge, a faint line beside it."""
    bottom = -0.125 + 0.031
    body = grow(polygon([(-0.97, bottom), (-0.97, bottom + 0.15), (-0.7, bottom + 0.125),
                         (0.93, bottom + 0.03), (0.93, bottom)]), 0.004)
    core = polygon([(-0.9, bottom + 0.03), (-0.9, bottom + 0.085), (0.86, bottom + 0.015),
                    (0.86, bottom + 0.008)])

    def s(x, y, px):
        c = rgb(40, 20, 10) + (coverage(body(x, y) - 0.01, px),)  # a dark edge on light faces
        c = over(c, rgb(255, 110, 40) + (coverage(body(x, y), px),))
        c = over(c, rgb(255, 190, 120) + (0.6 * coverage(core(x, y), px),))
        return c
    return s


def attitude_shader():
    """Horizon ball: sky over ground with a pitch ladder (10 degrees per 0.2 units)."""
    face = circle(0, 0, 0.97)
    ladder = []
    for k in (1, 2, 3, 4):
        y = 0.2 * k
        half = 0.24 if k % 2 == 0 else 0.13
        ladder += [seg(-half, y, half, y, 0.011), seg(-half, -y, half, -y, 0.011)]
    ladder = union(*ladder)
    horizon = seg(-0.97, 0, 0.97, 0, 0.014)
    top_mark = grow(polygon([(0, 0.86), (0.06, 0.96), (-0.06, 0.96)]), 0.004)

    def s(x, y, px):
        a = coverage(face(x, y), px)
        sky_t = clamp(y, 0, 1)
        ground_t = clamp(-y, 0, 1)
        sky = mix(rgb(110, 175, 235), rgb(35, 95, 185), sky_t)
        ground = mix(rgb(150, 100, 55), rgb(95, 60, 30), ground_t)
        k = smoothstep(-px * 0.5, px * 0.5, y)
        c = mix(ground, sky, k) + (a,)
        c = over(c, (1, 1, 1, a * coverage(ladder(x, y), px)))
        c = over(c, (1, 1, 1, a * coverage(horizon(x, y), px)))
        c = over(c, rgb(255, 200, 60) + (a * coverage(top_mark(x, y), px),))
        return c
    return s


def attitude_mark_shader():
    """The fixed airplane symbol drawn over the horizon ball."""
    wings = union(path([(-0.62, 0), (-0.24, 0), (-0.12, -0.1)], 0.035),
                  path([(0.62, 0), (0.24, 0), (0.12, -0.1)], 0.035))
    dot = circle(0, 0, 0.045)
    sym = union(wings, dot)

    def s(x, y, px):
        c = (0.0, 0.0, 0.0, 0.5 * coverage(sym(x, y) - 0.02, px))
        c = over(c, rgb(255, 190, 40) + (coverage(sym(x, y), px),))
        return c
    return s


def ring_mask():
    return stroke(circle(0, 0, 0.87), 0.09)


def marker_mask():
    return stroke(box(0, 0, 0.88, 0.88, 0.08), 0.06)


def particle_shader():
    def s(x, y, px):
        r = math.hypot(x, y)
        t = clamp(1.0 - r, 0.0, 1.0)
        return (1.0, 1.0, 1.0, t * t * (3 - 2 * t) * t)
    return s


# ---- jobs ----


def job(item):
    kind, name, size, out = item
    if kind == "icon":
        data = render_mask(icons()[name], size)
        path_ = os.path.join(out, "icons", name + ".png")
    else:
        maker = TEXTURES[name]
        data = render_shader(maker(), size) if name not in MASKS else render_mask(maker(), size)
        path_ = os.path.join(out, name + ".png")
    write_png(path_, size, data)
    return path_


TEXTURES = {
    "handle": handle_shader,
    "stick_base": stick_base_shader,
    "dial": dial_shader,
    "needle": needle_shader,
    "dial_needle": dial_needle_shader,
    "attitude": attitude_shader,
    "attitude_mark": attitude_mark_shader,
    "ring": ring_mask,
    "marker": marker_mask,
    "particle": particle_shader,
}
MASKS = {"ring", "marker"}
SIZES = {"particle": 64, "dial_needle": (128, 16), "stick_base": 512}


def main():
    # --out DIR writes the textures there instead (the test suite compares them with the
    # committed ones).
    out = OUT
    if "--out" in sys.argv:
        out = os.path.abspath(sys.argv[sys.argv.index("--out") + 1])
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    items = [("tex", n, SIZES.get(n, 256), out) for n in TEXTURES]
    items += [("icon", n, ICON_SIZE, out) for n in icons()]
    with Pool() as pool:
        for p in pool.imap_unordered(job, items):
            print("wrote", os.path.relpath(p, ROOT) if p.startswith(ROOT + os.sep) else p)
    return 0


if __name__ == "__main__":
    sys.exit(main())
