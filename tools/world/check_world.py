#!/usr/bin/env python3
"""Sanity checks of the world layout against the height field: strips sit on flat ground,
markers and the legs between them clear the terrain, tall props keep off the routes.
Prints what is wrong; exit status 1 if anything is."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ambience  # noqa: E402
import layout as L  # noqa: E402
import missions  # noqa: E402
import terrain as T  # noqa: E402
import world  # noqa: E402

problems = []


def strip_ground(name, s):
    a = math.radians(s["heading"])
    fx, fz = math.sin(a), math.cos(a)
    hi, lo = -1e9, 1e9
    for i in range(-10, 11):
        for j in range(-4, 5):
            along = i / 10.0 * (s["len"] / 2 + 20)
            across = j / 4.0 * (s["wid"] / 2 + 8)
            x, z = s["c"][0] + fx * along + fz * across, s["c"][1] + fz * along - fx * across
            g = T.ground(x, z)
            hi, lo = max(hi, g), min(lo, g)
    if hi > 1.2:
        problems.append("%s: ground rises to %.2f beside the strip (wings at ~2)" % (name, hi))
    if lo < 0.0:
        problems.append("%s: ground dips to %.2f (sea) under the strip" % (name, lo))
    return lo, hi


for name, s in L.RUNWAYS.items():
    lo, hi = strip_ground(name, s)
    print("%-12s ground %.2f .. %.2f" % (name, lo, hi))

# The tables: each mission once with its route, each lock overlay once, one airplane owned from
# the start.
scenes = [m["scene"] for m in missions.MISSIONS]
for s in sorted(set(x for x in scenes if scenes.count(x) > 1)):
    problems.append("%s: listed twice in missions.MISSIONS" % s)
for s in scenes:
    if s not in L.ROUTES:
        problems.append("%s: no route in layout.ROUTES" % s)
locks = [m["lock_overlay"] for m in missions.MISSIONS if m["lock_overlay"] >= 0]
if sorted(locks) != list(range(len(locks))):
    problems.append("lock overlays %s: each of 0 .. %d once" % (sorted(locks), len(locks) - 1))
if [a["price"] for a in missions.AIRPLANES].count(0) != 1:
    problems.append("missions.AIRPLANES: exactly one airplane must cost 0 (the one owned from the start)")

for m in missions.MISSIONS:
    lvl = m["scene"]
    if lvl not in L.ROUTES:
        continue
    r = L.ROUTES[lvl]
    pts = [r["start"]] + list(r["markers"]) + [missions.threshold_point(lvl)]
    for i, m in enumerate(r["markers"]):
        g = T.ground(m[0], m[2])
        if m[1] - g < 10:
            problems.append("%s Marker%d: only %.1f above the ground" % (lvl, i + 1, m[1] - g))
    worst = 1e9
    for i in range(1, len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        n = int(math.dist(a, b) / 5) + 1
        for k in range(n + 1):
            t = k / n
            x, y, z = (a[j] + (b[j] - a[j]) * t for j in range(3))
            clear = y - max(0.0, T.ground(x, z))
            worst = min(worst, clear)
            if clear < 2.0 and t < 0.9:
                problems.append("%s leg %d: %.1f clearance at (%.0f, %.0f)" % (lvl, i, clear, x, z))
                break
    print("%s: route clearance >= %.1f" % (lvl, worst))

    # Standing at the start must neither land (the zone) nor count as outside (the area).
    s = L.strip(r["land"])
    lo, hi = missions.zone_span(lvl)
    a = math.radians(s["heading"])
    dx, dz = r["start"][0] - s["c"][0], r["start"][2] - s["c"][1]
    along, across = dx * math.sin(a) + dz * math.cos(a), dx * math.cos(a) - dz * math.sin(a)
    reach = max(a["size"][2] for a in missions.AIRPLANES) / 2
    if abs(across) < s["wid"] / 2 + reach and lo - reach < along < hi + reach:
        problems.append("%s: the airplane starts inside its landing zone" % lvl)
    (cx, cz), radius = missions.mission_area(lvl)
    radius = missions.boundary(lvl, radius)
    if missions.MISSION_BY_SCENE[lvl]["area"] and math.hypot(r["start"][0] - cx, r["start"][2] - cz) > radius - 100:
        problems.append("%s: the start is within 100 of the mission area's edge" % lvl)

problems += ambience.check(ambience.moored_positions(world.world_prefab()))

# A mission with entries_to_land counts a landing only after that many marker entries since the
# last marker started; the last one to start is Marker4, revealed by the second collection.
for m in missions.MISSIONS:
    if m["entries_to_land"] and m["scene"] in L.ROUTES:
        after_reveal = len(L.ROUTES[m["scene"]]["markers"]) - 2
        if after_reveal < m["entries_to_land"]:
            problems.append("%s: only %d markers left to enter after the last reveal, %d needed" % (
                m["scene"], after_reveal, m["entries_to_land"]))

for p in problems:
    print("PROBLEM:", p)
sys.exit(1 if problems else 0)
