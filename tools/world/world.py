"""The shared world prefab (prefabs/World.json): terrain, sea, sun, airfields, town, harbour,
carrier group, far airport, trees and clouds. Mission scenes place it once and override its sky."""
import math
import random

import layout as L
import terrain as T
from wlib import (box_collider, comp, dist, mesh, obj, part, solid)

WHITE = (0.95, 0.95, 0.93, 1)
ASPHALT = (0.32, 0.32, 0.34, 1)
GRASS_STRIP = (0.33, 0.5, 0.24, 1)
DIRT = (0.55, 0.44, 0.3, 1)
CONCRETE = (0.62, 0.62, 0.6, 1)
GLASS = (0.35, 0.55, 0.7, 1)
RED = (0.8, 0.15, 0.1, 1)
STEEL = (0.45, 0.48, 0.52, 1)
YELLOW = (0.95, 0.75, 0.1, 1)
HULL_GREY = (0.42, 0.45, 0.5, 1)

TOP = 1.0  # every landing surface


def fwd(h):
    a = math.radians(h)
    return math.sin(a), math.cos(a)


def local_to_world(c, h, along, across):
    fx, fz = fwd(h)
    return c[0] + fx * along + fz * across, c[1] + fz * along - fx * across


# ---- strips ---------------------------------------------------------------------------------

def markings(length, width, look):
    kids = []
    y = TOP + 0.02
    if look == "paved":
        n = 0
        z = -length / 2 + 40
        while z < length / 2 - 40:
            kids.append(part("Dash%d" % n, "box", (0, y, z), (0.6, 0.04, 12), WHITE))
            z += 30
            n += 1
        for end, sign in (("Near", -1), ("Far", 1)):
            for i in range(6):
                x = (i - 2.5) * (width - 6) / 6
                kids.append(part("Threshold%s%d" % (end, i), "box", (x, y, sign * (length / 2 - 12)),
                                 (width / 10, 0.04, 16), WHITE))
        for side, sx in (("EdgeL", -1), ("EdgeR", 1)):
            kids.append(part(side, "box", (sx * (width / 2 - 0.8), y, 0), (0.4, 0.04, length - 4), WHITE))
    else:
        n = 0
        z = -length / 2
        while z <= length / 2:
            for sx in (-1, 1):
                kids.append(part("Cone%d" % n, "cone", (sx * (width / 2 + 1.5), TOP - 0.2, z),
                                 (0.6, 0.8, 0.6), (1, 0.45, 0.1, 1)))
                n += 1
            z += 40
    return obj("Markings", children=kids)


def strip_object(name, s, look, thickness=1.6, extra=None):
    """A landing surface: a solid box whose top is at y = 1.0, not tagged as scenery."""
    colour = {"paved": ASPHALT, "grass": GRASS_STRIP, "dirt": DIRT}[look]
    kids = [obj("Surface", (0, TOP - thickness / 2, 0), None, (s["wid"], thickness, s["len"]),
                [mesh("box", colour), box_collider()]),
            markings(s["len"], s["wid"], look)]
    kids += extra or []
    return obj(name, (s["c"][0], 0, s["c"][1]), (0, s["heading"], 0), children=kids)


def runway_lights(s):
    kids = []
    n = 0
    z = -s["len"] / 2
    while z <= s["len"] / 2 + 1:
        for sx in (-1, 1):
            kids.append(part("Light%d" % n, "box", (sx * (s["wid"] / 2 + 2), TOP + 0.2, z), (0.5, 0.4, 0.5),
                             (1, 0.95, 0.7, 1), emission=(0.9, 0.8, 0.4, 1)))
            n += 1
        z += 40
    return obj("Lights", children=kids)


# ---- buildings ------------------------------------------------------------------------------

def building(name, x, z, w, d, h, heading=0, color=CONCRETE, roof=None, sink=0.5):
    gy = min(T.ground(x, z), T.ground(x + w / 2, z + d / 2), T.ground(x - w / 2, z - d / 2)) - sink
    kids = [solid("Block", "box", (0, h / 2, 0), (w, h, d), color)]
    if roof:
        rh = min(w, d) * 0.35
        kids.append(solid("RoofA", "wedge", (0, h + rh / 2, d / 4), (w, rh, d / 2), roof))
        kids.append(solid("RoofB", "wedge", (0, h + rh / 2, -d / 4), (w, rh, d / 2), roof, rot=(0, 180, 0)))
    else:
        kids.append(part("Parapet", "box", (0, h + 0.3, 0), (w + 0.4, 0.6, d + 0.4), (0.5, 0.5, 0.5, 1)))
    # A band of lit windows on the long faces makes the scale readable from the air.
    if h > 7:
        for i, yy in enumerate(range(4, int(h) - 1, 4)):
            kids.append(part("Windows%d" % i, "box", (0, yy, 0), (w + 0.1, 1.2, d + 0.1),
                             (0.25, 0.35, 0.45, 1)))
    return obj(name, (x, gy, z), (0, heading, 0), children=kids)


def hangar(name, x, z, heading, w=30, d=26, h=9, color=(0.55, 0.6, 0.62, 1)):
    gy = T.ground(x, z) - 0.3
    kids = [solid("Walls", "box", (0, h / 2, 0), (w, h, d), color),
            solid("Roof", "cylinder", (0, h, 0), (w, d, w * 0.45), (0.5, 0.52, 0.55, 1), rot=(90, 0, 0)),
            part("Door", "box", (0, h * 0.42, d / 2 + 0.05), (w * 0.8, h * 0.8, 0.2), (0.3, 0.32, 0.35, 1))]
    return obj(name, (x, gy, z), (0, heading, 0), children=kids)


def tower(name, x, z, h=16):
    gy = T.ground(x, z) - 0.3
    kids = [solid("Shaft", "box", (0, h / 2, 0), (5, h, 5), (0.85, 0.85, 0.82, 1)),
            solid("Cab", "box", (0, h + 2, 0), (8, 4, 8), GLASS),
            solid("CabRoof", "box", (0, h + 4.4, 0), (9, 0.8, 9), (0.3, 0.3, 0.32, 1)),
            part("Beacon", "sphere", (0, h + 5.4, 0), (1.2, 1.2, 1.2), RED, emission=(0.8, 0.1, 0.05, 1))]
    return obj(name, (x, gy, z), children=kids)


def windsock(name, x, z, heading=45):
    gy = T.ground(x, z)
    return obj(name, (x, gy, z), (0, heading, 0), children=[
        solid("Pole", "cylinder", (0, 4, 0), (0.3, 8, 0.3), WHITE),
        part("Sock", "cone", (0, 7.6, 1.6), (1.2, 3.2, 1.2), (1, 0.45, 0.1, 1), rot=(90, 0, 0))])


def lighthouse(name, x, z):
    gy = max(0.0, T.ground(x, z)) - 0.5
    kids = []
    for i in range(5):
        kids.append(solid("Band%d" % i, "cylinder", (0, 2.5 + i * 5, 0), (6 - i * 0.4, 5, 6 - i * 0.4),
                          RED if i % 2 == 0 else WHITE))
    kids.append(solid("Lamp", "cylinder", (0, 27, 0), (3.6, 4, 3.6), (1, 0.95, 0.6, 1),
                      emission=(1, 0.9, 0.5, 1)))
    kids.append(solid("Cap", "cone", (0, 30.5, 0), (4.4, 3, 4.4), (0.2, 0.2, 0.2, 1)))
    return obj(name, (x, gy, z), children=kids)


def tree(name, x, z, rnd):
    gy = T.ground(x, z) - 0.3
    h = rnd.uniform(7, 13)
    kind = rnd.random()
    green = (0.13 + rnd.uniform(0, 0.08), 0.35 + rnd.uniform(0, 0.12), 0.12, 1)
    trunk = part("Trunk", "cylinder", (0, h * 0.2, 0), (0.6, h * 0.4, 0.6), (0.4, 0.27, 0.15, 1))
    if kind < 0.6:
        crown = part("Crown", "cone", (0, h * 0.62, 0), (h * 0.42, h * 0.8, h * 0.42), green)
    else:
        crown = part("Crown", "sphere", (0, h * 0.62, 0), (h * 0.55, h * 0.6, h * 0.55), green)
    return obj(name, (x, gy, z), (0, rnd.uniform(0, 360), 0),
               comps=[box_collider((h * 0.4, h, h * 0.4), (0, h / 2, 0))], tag="Environment",
               children=[trunk, crown])


# ---- harbour, ships, carrier ----------------------------------------------------------------

def crane(name, x, z, heading):
    kids = [solid("Leg%d" % i, "box", (sx * 3, 6, sz * 3), (0.8, 12, 0.8), YELLOW)
            for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
    kids += [solid("Tower", "box", (0, 24, 0), (3, 24, 3), YELLOW),
             solid("Cab", "box", (0, 37.5, 2), (4, 3, 4), (0.9, 0.9, 0.85, 1)),
             solid("Jib", "box", (0, 40.5, 16), (2, 2, 34), YELLOW),
             solid("CounterJib", "box", (0, 40.5, -8), (2, 2, 12), YELLOW),
             solid("Counterweight", "box", (0, 39, -12), (3.5, 4, 3), CONCRETE),
             part("Cable", "box", (0, 30, 28), (0.15, 20, 0.15), (0.1, 0.1, 0.1, 1)),
             part("Hook", "box", (0, 19.5, 28), (1.2, 1.2, 1.2), RED)]
    return obj(name, (x, TOP - 0.1, z), (0, heading, 0), children=kids)


def ship(name, x, z, heading, length=80, beam=14, hull=(0.55, 0.15, 0.12, 1), top=(0.92, 0.92, 0.9, 1)):
    kids = [solid("Hull", "box", (0, 1.5, 0), (beam, 9, length), hull),
            solid("Bow", "wedge", (0, 1.5, length / 2 + 6), (beam, 9, 12), hull, rot=(0, 0, 180)),
            part("Deck", "box", (0, 6.05, 0), (beam - 0.4, 0.1, length - 1), (0.5, 0.4, 0.3, 1)),
            solid("Bridge", "box", (0, 10.5, -length * 0.3), (beam * 0.8, 9, length * 0.16), top),
            solid("Funnel", "cylinder", (0, 17, -length * 0.38), (3.5, 6, 3.5), (0.15, 0.15, 0.15, 1)),
            solid("Mast", "cylinder", (0, 14, length * 0.15), (0.6, 16, 0.6), (0.3, 0.3, 0.3, 1))]
    for i in range(3):
        kids.append(solid("Cargo%d" % i, "box", (0, 8.2, length * (0.02 + 0.13 * i)),
                          (beam * 0.7, 4.2, length * 0.1),
                          [(0.2, 0.4, 0.7, 1), (0.8, 0.5, 0.1, 1), (0.3, 0.6, 0.3, 1)][i]))
    return obj(name, (x, 0, z), (0, heading, 0), children=kids)


def pier():
    s = L.PIER
    kids = []
    n = 0
    z = -s["len"] / 2 + 5
    while z < s["len"] / 2:
        for sx in (-1, 1):
            kids.append(part("Piling%d" % n, "cylinder", (sx * (s["wid"] / 2 - 1.5), -3, z), (1.2, 6, 1.2),
                             (0.35, 0.3, 0.25, 1)))
            n += 1
        z += 20
    kids.append(obj("Pilings", children=[]))
    deck = strip_object("Pier", s, "paved", thickness=1.8, extra=kids[:-1])
    return deck


def harbour():
    s = L.PIER
    c, h = s["c"], s["heading"]
    kids = [pier()]
    for i, along in enumerate((-85, -15, 55)):
        x, z = local_to_world(c, h, along, s["wid"] / 2 + 8)
        kids.append(crane("Crane%d" % (i + 1), x, z, h + 90))
    for i, (along, length) in enumerate(((-60, 90), (50, 70))):
        x, z = local_to_world(c, h, along, -(s["wid"] / 2 + 22))
        kids.append(ship("Freighter%d" % (i + 1), x, z, h + (0 if i == 0 else 180), length))
    hx, hz = L.HARBOUR["c"]
    for i, (dx, dz) in enumerate(((-10, 45), (-10, -55), (-55, 0))):
        kids.append(building("Warehouse%d" % (i + 1), hx + dx, hz + dz, 40, 22, 10, 90,
                             (0.6, 0.45, 0.35, 1), roof=(0.4, 0.2, 0.15, 1)))
    kids.append(lighthouse("Lighthouse", c[0] + 180, c[1] - 60))
    x, z = 900, -190
    kids.append(ship("Anchored", x, z, 200, 100, 16, hull=(0.2, 0.25, 0.4, 1)))
    for i, (bx, bz) in enumerate(((700, -70), (700, -130), (820, -60), (820, -140))):
        kids.append(part("Buoy%d" % (i + 1), "sphere", (bx, 0.3, bz), (1.6, 1.6, 1.6),
                         RED if i % 2 == 0 else (0.1, 0.6, 0.2, 1)))
    return obj("Harbour", children=kids)


def carrier_group():
    s = L.CARRIER
    deck_kids = [obj("Deck", (0, 0, 0), None, (s["wid"], 2, s["len"]),
                     [mesh("box", (0.3, 0.32, 0.34, 1)), box_collider()])]
    m = []
    y = TOP + 0.02
    for i, z in enumerate(range(-80, 90, 20)):
        m.append(part("Centre%d" % i, "box", (-3, y, z), (0.6, 0.04, 10), WHITE))
    for sx in (-1, 1):
        m.append(part("Edge%s" % ("L" if sx < 0 else "R"), "box", (sx * (s["wid"] / 2 - 1), y, 0),
                      (0.4, 0.04, s["len"] - 4), YELLOW))
    for i in range(4):
        m.append(part("Wire%d" % i, "box", (-3, y, -60 + i * 8), (20, 0.05, 0.25), (0.1, 0.1, 0.1, 1)))
    deck_kids.append(obj("Markings", children=m))
    scenery = [solid("Hull", "box", (0, -6.5, 0), (s["wid"] - 6, 11, s["len"] + 6), HULL_GREY),
               solid("Bow", "wedge", (0, -4, s["len"] / 2 + 10), (s["wid"] - 6, 10, 16), HULL_GREY, rot=(0, 0, 180)),
               solid("Island", "box", (s["wid"] / 2 - 4, TOP + 10, -10), (7, 20, 36), HULL_GREY),
               solid("IslandBridge", "box", (s["wid"] / 2 - 4, TOP + 21.5, -4), (8, 3, 14), (0.25, 0.3, 0.35, 1)),
               solid("Mast", "cylinder", (s["wid"] / 2 - 4, TOP + 28, -12), (0.8, 12, 0.8), (0.3, 0.3, 0.3, 1)),
               solid("Radar", "box", (s["wid"] / 2 - 4, TOP + 33, -12), (6, 1, 1.2), (0.2, 0.2, 0.2, 1))]
    carrier = obj("Carrier", (s["c"][0], 0, s["c"][1]), (0, s["heading"], 0),
                  children=[obj("CarrierDeck", children=deck_kids), obj("Scenery", children=scenery)])
    escorts = [ship("Escort1", s["c"][0] + 120, s["c"][1] + 160, 0, 70, 10, hull=HULL_GREY, top=HULL_GREY),
               ship("Escort2", s["c"][0] - 140, s["c"][1] - 150, 0, 70, 10, hull=HULL_GREY, top=HULL_GREY)]
    return obj("CarrierGroup", children=[carrier] + escorts)


# ---- airfields ------------------------------------------------------------------------------

def home_airfield():
    s = L.RUNWAYS["HomeRunway"]
    kids = [strip_object("HomeRunway", s, "paved", extra=[runway_lights(s)])]
    kids.append(obj("Apron", (-62, 0.3, 20), None, (60, 1.0, 160), [mesh("box", (0.45, 0.45, 0.46, 1))]))
    kids.append(obj("Taxiway", (-24, 0.3, -120), None, (24, 1.0, 12), [mesh("box", (0.3, 0.3, 0.32, 1))]))
    kids.append(tower("Tower", -100, -60))
    kids.append(hangar("Hangar1", -110, 20, 90))
    kids.append(hangar("Hangar2", -110, 70, 90))
    kids.append(building("Terminal", -105, -15, 14, 30, 6, 0, (0.85, 0.82, 0.75, 1)))
    kids.append(windsock("Windsock", 30, -150))
    return obj("HomeAirfield", children=kids)


def small_field(name, look, hut_side=1, extra=None):
    s = L.RUNWAYS[name]
    kids = [strip_object(name, s, look)]
    x, z = local_to_world(s["c"], s["heading"], -s["len"] / 2 + 30, hut_side * (s["wid"] / 2 + 40))
    kids.append(building(name + "Hut", x, z, 10, 8, 4, s["heading"], (0.8, 0.75, 0.65, 1), roof=RED))
    x, z = local_to_world(s["c"], s["heading"], -s["len"] / 2 + 10, -hut_side * (s["wid"] / 2 + 25))
    kids.append(windsock(name + "Windsock", x, z))
    kids += extra or []
    return obj(name + "Field", children=kids)


def far_airport():
    s = L.RUNWAYS["FarRunway"]
    kids = [strip_object("FarRunway", s, "paved", extra=[runway_lights(s)])]
    c, h = s["c"], s["heading"]
    x, z = local_to_world(c, h, 0, -120)
    kids.append(building("Terminal", x, z, 30, 140, 12, h, (0.8, 0.82, 0.85, 1)))
    x, z = local_to_world(c, h, 100, -95)
    kids.append(tower("Tower", x, z, 26))
    for i, along in enumerate((-120, -80)):
        x, z = local_to_world(c, h, along, -110)
        kids.append(hangar("Hangar%d" % (i + 1), x, z, h + 90, 34, 30, 11))
    x, z = local_to_world(c, h, 0, -70)
    kids.append(obj("Apron", (x, 0.3, z), (0, h, 0), (50, 1.0, 300), [mesh("box", (0.45, 0.45, 0.46, 1))]))
    x, z = local_to_world(c, h, -s["len"] / 2 + 20, 40)
    kids.append(windsock("Windsock", x, z))
    return obj("FarAirport", children=kids)


def town():
    rnd = random.Random(7)
    cx, cz = L.TOWN["c"]
    kids = []
    n = 0
    for i in range(4):
        for j in range(3):
            x = cx - 75 + i * 50 + rnd.uniform(-5, 5)
            z = cz - 55 + j * 55 + rnd.uniform(-5, 5)
            w, d = rnd.uniform(14, 24), rnd.uniform(14, 26)
            h = rnd.uniform(8, 24)
            roof = rnd.choice([None, (0.55, 0.2, 0.15, 1), (0.3, 0.3, 0.35, 1)])
            col = rnd.choice([(0.85, 0.8, 0.7, 1), (0.75, 0.72, 0.68, 1), (0.9, 0.88, 0.82, 1),
                              (0.7, 0.55, 0.45, 1)])
            n += 1
            kids.append(building("Building%d" % n, x, z, w, d, h, rnd.choice([0, 90]), col, roof))
    kids.append(building("Church", cx + 100, cz + 70, 12, 22, 10, 0, WHITE, roof=(0.4, 0.2, 0.15, 1)))
    kids.append(solid("Steeple", "box", (cx + 100, T.ground(cx + 100, cz + 58) + 10, cz + 58), (5, 20, 5), WHITE))
    return obj("Town", children=kids)


# ---- trees and clouds -----------------------------------------------------------------------

def _seg_dist2(p, a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    L2 = dx * dx + dz * dz or 1
    t = max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / L2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dz)


def _clear_zones():
    """Segments (a, b, radius) where nothing tall may stand: routes, strips and their approaches."""
    zones = []
    for lvl in L.ROUTES:
        pts = L.route_points(lvl)
        for i in range(len(pts) - 1):
            zones.append((pts[i], pts[i + 1], 70))
    strips = dict(L.RUNWAYS)
    strips["Pier"] = L.PIER
    for s in strips.values():
        a = local_to_world(s["c"], s["heading"], -s["len"] / 2 - 450, 0)
        b = local_to_world(s["c"], s["heading"], s["len"] / 2 + 450, 0)
        zones.append((a, b, 60))
        a = local_to_world(s["c"], s["heading"], -s["len"] / 2 - 30, 0)
        b = local_to_world(s["c"], s["heading"], s["len"] / 2 + 30, 0)
        zones.append((a, b, s["wid"] / 2 + 70))
    for area in (L.TOWN, L.HARBOUR):
        zones.append((area["c"], area["c"], max(area["len"], area["wid"]) * 0.75))
    zones.append(((-105, 0), (-105, 0), 110))  # home airfield buildings
    return zones


def trees():
    rnd = random.Random(42)
    zones = _clear_zones()
    placed = []
    tries = 0
    while len(placed) < 260 and tries < 40000:
        tries += 1
        x = rnd.uniform(-1100, 1500)
        z = rnd.uniform(-1000, 1500)
        g = T.ground(x, z)
        if g < 1.5 or g > 45:
            continue
        if T.fbm(x, z, 77, 3, 1 / 160.0) < 0.52:
            continue
        if any(_seg_dist2((x, z), a, b) < r for a, b, r in zones):
            continue
        if any(math.hypot(x - px, z - pz) < 16 for px, pz in placed):
            continue
        placed.append((x, z))
    # Trees are grouped by region so the file reads in blocks.
    groups = {}
    for i, (x, z) in enumerate(placed):
        key = "Forest%d_%d" % (int((x + 1536) // 512), int((z + 1536) // 512))
        groups.setdefault(key, []).append(tree("Tree%d" % (i + 1), x, z, rnd))
    return obj("Trees", children=[obj(k, children=v) for k, v in sorted(groups.items())])


def clouds():
    rnd = random.Random(5)
    kids = []
    for i in range(36):
        x, z = rnd.uniform(-1600, 1800), rnd.uniform(-1900, 1700)
        y = rnd.uniform(115, 145)
        w = rnd.uniform(60, 140)
        kids.append(obj("Cloud%d" % (i + 1), (x, y, z), comps=[
            comp("SpriteRenderer", texture="textures/particle.png", color=[1, 1, 1, rnd.uniform(0.55, 0.85)],
                 size=[w, w * rnd.uniform(0.35, 0.55)])]))
    return obj("Clouds", children=kids)


# ---- the prefab -----------------------------------------------------------------------------

DEFAULT_SKY = dict(ambientColor=[0.45, 0.45, 0.5, 1], fogEnabled=True, fogColor=[0.75, 0.85, 0.95, 1],
                   fogStart=400, fogEnd=1800)


SEA_SIZE, SEA_TILE = 9000, 1500
# The sea's own colour; each mission shows it opaque, with a tenth of its sky mixed in (see
# missions.sea_colour).
SEA_COLOUR = (0.1, 0.35, 0.55)


def sea_colliders():
    """The sea's solid surface, top at -0.05, in tiles: the physics places a ray's hit on one
    huge box only to within about a unit, enough to find the sea above a runway's surface."""
    n = SEA_SIZE // SEA_TILE
    tiles = []
    for i in range(n):
        for j in range(n):
            x = -SEA_SIZE / 2 + (i + 0.5) * SEA_TILE
            z = -SEA_SIZE / 2 + (j + 0.5) * SEA_TILE
            tiles.append(obj("Tile%d_%d" % (i, j), (x, 0, z), None, (SEA_TILE, 2, SEA_TILE), [box_collider()],
                             tag="Water"))
    return obj("SeaCollider", (0, -1.05, 0), children=tiles, tag="Water")


def world_prefab():
    terrain_obj = obj("Terrain", (T.ORIGIN_X, T.BASE_Y, T.ORIGIN_Z), tag="Environment", comps=[
        comp("TerrainRenderer", heightField="terrain/world.pgm", heightScale=T.HEIGHT_SCALE,
             cellSize=T.CELL, sandHeight=0.2 - T.BASE_Y, grassHeight=45 - T.BASE_Y,
             rockHeight=95 - T.BASE_Y, snowHeight=140 - T.BASE_Y),
        comp("HeightFieldCollider", heightField="terrain/world.pgm", heightScale=T.HEIGHT_SCALE,
             cellSize=T.CELL)])
    sea = obj("Sea", (0, 0, 0), tag="Water", comps=[
        comp("WaterRenderer", size=[9000, 9000], color=list(SEA_COLOUR) + [1.0], waveHeight=0.15)],
        children=[sea_colliders()])
    sun = obj("Sun", (0, 200, 0), (50, 35, 0), comps=[comp("Light", color=[1, 0.97, 0.9, 1], intensity=1.0)])
    settings = obj("RenderSettings", comps=[dict(comp("RenderSettings"), **DEFAULT_SKY)])
    fields = [home_airfield(),
              small_field("GullStrip", "paved", extra=[lighthouse("Lighthouse", 830, 760)]),
              small_field("ValleyField", "grass"),
              small_field("CoastRunway", "paved", hut_side=1),
              small_field("CanyonField", "dirt"),
              far_airport()]
    root = obj("World", children=[terrain_obj, sea, sun, settings, obj("Airfields", children=fields),
                                  town(), harbour(), carrier_group(), trees(), clouds()])
    return {"root": root}
