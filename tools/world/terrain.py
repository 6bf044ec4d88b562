"""The world's height field: islands in a sea, flat airfields, the valley ridges and the canyon.

The terrain object sits with its origin corner at (ORIGIN_X, BASE_Y, ORIGIN_Z); the PGM's first
row is z = ORIGIN_Z and columns run along +x. A sample of 1.0 (65535) is HEIGHT_SCALE above BASE_Y.
"""
import math
import struct

from layout import (CANYON, CANYON_HALF, FLATS, HILLS, ISLANDS, RIDGES, VALLEY_HALF)

N = 257
CELL = 12.0
ORIGIN_X = -1536.0
ORIGIN_Z = -1536.0
BASE_Y = -20.0
HEIGHT_SCALE = 160.0
SEA_FLOOR = -16.0
FLAT = 0.6  # height of airfield ground: under the runway tops (1.0), above the sea


def _hash(ix, iz, seed):
    h = (ix * 374761393 + iz * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, z, seed):
    ix, iz = math.floor(x), math.floor(z)
    fx, fz = x - ix, z - iz
    sx, sz = fx * fx * (3 - 2 * fx), fz * fz * (3 - 2 * fz)
    a = _hash(ix, iz, seed)
    b = _hash(ix + 1, iz, seed)
    c = _hash(ix, iz + 1, seed)
    d = _hash(ix + 1, iz + 1, seed)
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sz


def fbm(x, z, seed, octaves=4, scale=1 / 300.0):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += amp * value_noise(x * scale, z * scale, seed + o * 17)
        norm += amp
        amp *= 0.5
        scale *= 2.0
    return total / norm  # 0..1


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def seg_dist(px, pz, ax, az, bx, bz):
    """Distance from p to segment ab, the position along it (0..1) and the signed side."""
    dx, dz = bx - ax, bz - az
    L2 = dx * dx + dz * dz
    t = max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / L2))
    cx, cz = ax + t * dx, az + t * dz
    side = (px - ax) * dz - (pz - az) * dx  # > 0: right of a->b
    return math.hypot(px - cx, pz - cz), t, side


def polyline_dist(px, pz, pts):
    best = (1e18, 0.0, 0.0, 0)
    for i in range(len(pts) - 1):
        d, t, s = seg_dist(px, pz, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1])
        if d < best[0]:
            best = (d, t, s, i)
    return best


def island_value(x, z):
    """Above 0 on land, below 0 at sea; about 1 at an island's heart."""
    best = -10.0
    for isl in ISLANDS:
        cx, cz, rx, rz, rot = isl["c"][0], isl["c"][1], isl["r"][0], isl["r"][1], isl.get("rot", 0)
        a = math.radians(rot)
        lx = (x - cx) * math.cos(a) - (z - cz) * math.sin(a)
        lz = (x - cx) * math.sin(a) + (z - cz) * math.cos(a)
        d = math.hypot(lx / rx, lz / rz)
        wobble = (fbm(x, z, isl.get("seed", 3), 3, 1 / 180.0) - 0.5) * 0.35
        best = max(best, 1.0 - d + wobble)
    return best


def height(x, z):
    """World height of the ground at (x, z)."""
    v = island_value(x, z)
    if v < 0:
        h = max(SEA_FLOOR, -2.0 + v * 60.0)
    else:
        rolling = fbm(x, z, 11, 4, 1 / 260.0)
        h = 0.3 + min(1.0, v * 6.0) * (2.0 + rolling * 18.0 * min(1.0, v * 2.0))
    # Hills and mountains.
    for hl in HILLS:
        d = math.hypot(x - hl["c"][0], z - hl["c"][1]) / hl["r"]
        if d < 1.6:
            bump = hl["h"] * math.exp(-d * d * 2.2) * (0.8 + 0.4 * fbm(x, z, 23, 3, 1 / 90.0))
            if bump > 0.05 and h > -3:
                h = max(h, bump)
    # Plateau of the canyon massif, cut by the canyon.
    cv = CANYON
    if cv:
        d, t, side, _ = polyline_dist(x, z, cv["path"])
        mass = cv["massif"]
        md = math.hypot((x - mass["c"][0]) / mass["r"][0], (z - mass["c"][1]) / mass["r"][1])
        plateau = mass["h"] * smoothstep(1.05, 0.8, md) * (0.7 + 0.6 * fbm(x, z, 31, 4, 1 / 110.0))
        if plateau > 0.05:
            h = max(h, plateau)
        if d < CANYON_HALF + 40 and h > FLAT:
            h = FLAT + (h - FLAT) * smoothstep(CANYON_HALF, CANYON_HALF + 40, d)
    # The valley's ridges.
    for rg in RIDGES:
        ax, az = rg["a"]
        bx, bz = rg["b"]
        d, t, side = seg_dist(x, z, ax, az, bx, bz)
        L = math.hypot(bx - ax, bz - az)
        # distance perpendicular to the axis (for points within the segment span)
        px = abs(side) / L
        taper = smoothstep(0.0, 0.12, t) * smoothstep(1.0, 0.85, t)
        if t <= 0.0 or t >= 1.0:
            taper = 0.0
        ridge = rg["h"] * math.exp(-((px - rg["off"]) / rg["w"]) ** 2) * taper
        ridge *= 0.7 + 0.6 * fbm(x, z, 41, 3, 1 / 60.0)
        if ridge > 0.05:
            h = max(h, ridge)
        if px < VALLEY_HALF + 30 and 0.0 < t < 1.0:
            k = smoothstep(VALLEY_HALF, VALLEY_HALF + 30, px)
            h = FLAT + (h - FLAT) * k
    # Airfields and towns: flat ground (this also makes land where the sea was).
    for f in FLATS:
        cx, cz = f["c"]
        a = math.radians(f["heading"])
        fx, fz = math.sin(a), math.cos(a)
        along = (x - cx) * fx + (z - cz) * fz
        across = (x - cx) * fz - (z - cz) * fx
        ex = max(0.0, abs(along) - f["len"] / 2)
        ez = max(0.0, abs(across) - f["wid"] / 2)
        e = math.hypot(ex, ez)
        if e < f["blend"]:
            k = smoothstep(0.0, f["blend"], e)
            h = f.get("h", FLAT) + (h - f.get("h", FLAT)) * k
    return h


_cache = {}


def grid():
    if "g" not in _cache:
        rows = []
        for r in range(N):
            z = ORIGIN_Z + r * CELL
            rows.append([height(ORIGIN_X + c * CELL, z) for c in range(N)])
        _cache["g"] = rows
    return _cache["g"]


def ground(x, z):
    """Bilinear height of the written grid at (x, z): what physics and the renderer will see."""
    g = grid()
    fx = (x - ORIGIN_X) / CELL
    fz = (z - ORIGIN_Z) / CELL
    if fx < 0 or fz < 0 or fx >= N - 1 or fz >= N - 1:
        return SEA_FLOOR
    c, r = int(fx), int(fz)
    tx, tz = fx - c, fz - r
    a = g[r][c] + (g[r][c + 1] - g[r][c]) * tx
    b = g[r + 1][c] + (g[r + 1][c + 1] - g[r + 1][c]) * tx
    return a + (b - a) * tz


def write_pgm(path):
    g = grid()
    out = bytearray(("P5\n%d %d\n65535\n" % (N, N)).encode("ascii"))
    for row in g:
        for h in row:
            v = int(round((h - BASE_Y) / HEIGHT_SCALE * 65535))
            out += struct.pack(">H", max(0, min(65535, v)))
    with open(path, "wb") as f:
        f.write(out)
    lo = min(min(r) for r in g)
    hi = max(max(r) for r in g)
    return lo, hi
