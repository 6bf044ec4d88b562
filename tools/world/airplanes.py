"""The airplanes: their table, models (prefabs/models/PlaneN.json, shared by the missions and the store
turntable) and prefabs/Airplanes.json, which wraps each model with its body, cameras, effects,
shadows, probe and cockpit. Wheel bottoms are at local y = -1.0: on the ground roll (origin at
y = 2) they touch a runway top at y = 1.0, while the solid collider stays clear above them."""
import math

import wlib
from wlib import (audio, box_collider, camera, clip, clip_file, comp, obj, part, particles, place, sound_manager,
                  track)

GLASS = (0.3, 0.5, 0.72, 1)
TYRE = (0.08, 0.08, 0.08, 1)
METAL = (0.6, 0.62, 0.65, 1)
DARK = (0.15, 0.15, 0.17, 1)


def wheel(name, x, z, d=0.5, w=0.18, bottom=-1.0):
    return part(name, "cylinder", (x, bottom + d / 2, z), (d, w, d), TYRE, rot=(0, 0, 90))


def strut(name, x, top, bottom, z, w=0.08):
    return part(name, "box", (x, (top + bottom) / 2, z), (w, top - bottom, w), METAL)


def wing(name, side, root, span, chord, thick, color, tip_color, sweep=0.0, extra=None):
    """A wing that folds about its root: the object is the hinge, the panel hangs off it."""
    s = -1 if side == "L" else 1
    a = math.radians(sweep)
    ux, uz = s * math.cos(a), -math.sin(a)
    rot = (0, s * sweep, 0)
    kids = [part("Panel", "box", (ux * span / 2, 0, uz * span / 2), (span, thick, chord), color, rot=rot),
            part("Tip", "box", (ux * (span - 0.12), 0, uz * (span - 0.12)), (0.25, thick * 1.1, chord * 0.9),
                 tip_color, rot=rot)]
    kids += extra or []
    return obj(name, root, children=kids)


def propeller(z, y=0.15, blade=1.8, color=DARK, spinner=(0.9, 0.1, 0.1, 1)):
    return obj("Propeller", (0, y, z), children=[
        part("Spinner", "cone", (0, 0, 0.15), (0.42, 0.45, 0.42), spinner, rot=(90, 0, 0)),
        part("BladeA", "box", (0, 0, 0), (0.14, blade, 0.05), color),
        part("BladeB", "box", (0, 0, 0), (blade, 0.14, 0.05), color)])


# ---- the models -----------------------------------------------------------------------------

def model0():
    """A small high-wing trainer, white with red trim, fixed gear."""
    white, red = (0.95, 0.95, 0.95, 1), (0.85, 0.15, 0.1, 1)
    body = obj("Body", children=[
        part("Fuselage", "capsule", (0, 0.1, 0), (1.0, 2.6, 1.1), white, rot=(90, 0, 0)),
        part("Stripe", "box", (0, 0.05, -0.2), (1.03, 0.16, 4.2), red),
        part("Cabin", "box", (0, 0.6, 0.55), (0.96, 0.55, 1.5), GLASS),
        part("Cowl", "cylinder", (0, 0.1, 2.35), (0.9, 0.5, 0.95), red, rot=(90, 0, 0)),
        part("Fin", "box", (0, 0.85, -2.25), (0.1, 1.2, 0.9), red),
        part("Stabilizer", "box", (0, 0.25, -2.35), (2.5, 0.08, 0.7), white)])
    gear = obj("Gear", children=[
        wheel("WheelL", -0.8, 0.35), wheel("WheelR", 0.8, 0.35), wheel("NoseWheel", 0, 1.9, 0.44, 0.15),
        strut("StrutL", -0.65, -0.3, -0.75, 0.35), strut("StrutR", 0.65, -0.3, -0.75, 0.35),
        strut("NoseStrut", 0, -0.3, -0.78, 1.9)])
    return obj("Model", children=[
        body,
        wing("WingL", "L", (-0.45, 0.88, 0.5), 4.2, 1.3, 0.12, white, red),
        wing("WingR", "R", (0.45, 0.88, 0.5), 4.2, 1.3, 0.12, white, red),
        gear, propeller(2.72, 0.1)])


def model1():
    """A sport monoplane, yellow and blue, low wing, gear that retracts into the wings."""
    yellow, blue = (1.0, 0.78, 0.1, 1), (0.1, 0.3, 0.8, 1)
    body = obj("Body", children=[
        part("Fuselage", "capsule", (0, 0.2, 0), (0.9, 2.7, 1.0), yellow, rot=(90, 0, 0)),
        part("Canopy", "sphere", (0, 0.68, 0.1), (0.7, 0.55, 1.5), GLASS),
        part("Stripe", "box", (0, 0.2, 0), (0.93, 0.14, 4.6), blue),
        part("Fin", "box", (0, 0.95, -2.35), (0.1, 1.2, 1.0), blue),
        part("Stabilizer", "box", (0, 0.35, -2.4), (2.4, 0.08, 0.75), yellow)])
    gear = obj("Gear", children=[
        wheel("WheelL", -1.2, 0.55), wheel("WheelR", 1.2, 0.55), wheel("TailWheel", 0, -2.2, 0.3, 0.1),
        strut("StrutL", -1.2, -0.1, -0.75, 0.55), strut("StrutR", 1.2, -0.1, -0.75, 0.55),
        strut("TailStrut", 0, -0.1, -0.85, -2.2)])
    return obj("Model", children=[
        body,
        wing("WingL", "L", (-0.4, -0.05, 0.35), 3.9, 1.4, 0.14, yellow, blue),
        wing("WingR", "R", (0.4, -0.05, 0.35), 3.9, 1.4, 0.14, yellow, blue),
        gear, propeller(2.85, 0.2, 1.9, DARK, blue)])


def model2():
    """A seaplane-style utility airplane, orange and white, on floats with wheels inside."""
    orange, white = (1.0, 0.5, 0.1, 1), (0.95, 0.95, 0.92, 1)
    body = obj("Body", children=[
        part("Fuselage", "capsule", (0, 0.45, 0), (1.2, 2.9, 1.4), orange, rot=(90, 0, 0)),
        part("Cabin", "box", (0, 1.0, 0.8), (1.15, 0.6, 1.6), GLASS),
        part("Fin", "box", (0, 1.3, -2.6), (0.12, 1.5, 1.1), white),
        part("Stabilizer", "box", (0, 0.7, -2.65), (3.0, 0.09, 0.8), white),
        part("FloatL", "capsule", (-1.15, -0.62, 0.2), (0.55, 2.2, 0.5), white, rot=(90, 0, 0)),
        part("FloatR", "capsule", (1.15, -0.62, 0.2), (0.55, 2.2, 0.5), white, rot=(90, 0, 0)),
        strut("FloatStrutLF", -0.8, 0.0, -0.4, 1.0), strut("FloatStrutRF", 0.8, 0.0, -0.4, 1.0),
        strut("FloatStrutLB", -0.8, 0.0, -0.4, -0.6), strut("FloatStrutRB", 0.8, 0.0, -0.4, -0.6)])
    gear = obj("Gear", children=[
        wheel("WheelL", -1.15, 0.6, 0.44, 0.16), wheel("WheelR", 1.15, 0.6, 0.44, 0.16),
        wheel("WheelLB", -1.15, -0.6, 0.44, 0.16), wheel("WheelRB", 1.15, -0.6, 0.44, 0.16)])
    return obj("Model", children=[
        body,
        wing("WingL", "L", (-0.6, 1.35, 0.4), 5.0, 1.6, 0.14, white, orange),
        wing("WingR", "R", (0.6, 1.35, 0.4), 5.0, 1.6, 0.14, white, orange),
        gear, propeller(3.0, 0.45, 2.1, DARK, white)])


def model3():
    """A twin-engine business jet, grey and navy, swept wings, rear engines, no propeller."""
    grey, navy = (0.86, 0.88, 0.9, 1), (0.1, 0.15, 0.4, 1)
    body = obj("Body", children=[
        part("Fuselage", "capsule", (0, 0.35, 0), (1.3, 4.2, 1.4), grey, rot=(90, 0, 0)),
        part("Nose", "cone", (0, 0.35, 4.45), (1.0, 0.9, 1.0), grey, rot=(90, 0, 0)),
        part("Windshield", "box", (0, 0.85, 3.2), (0.9, 0.35, 0.9), GLASS),
        part("Cheatline", "box", (0, 0.35, 0), (1.33, 0.18, 7.6), navy),
        part("EngineL", "cylinder", (-1.05, 0.75, -2.4), (0.75, 2.2, 0.75), grey, rot=(90, 0, 0)),
        part("EngineR", "cylinder", (1.05, 0.75, -2.4), (0.75, 2.2, 0.75), grey, rot=(90, 0, 0)),
        part("IntakeL", "cylinder", (-1.05, 0.75, -1.28), (0.6, 0.05, 0.6), DARK, rot=(90, 0, 0)),
        part("IntakeR", "cylinder", (1.05, 0.75, -1.28), (0.6, 0.05, 0.6), DARK, rot=(90, 0, 0)),
        part("Fin", "box", (0, 1.7, -3.7), (0.14, 2.4, 1.4), navy, rot=(-20, 0, 0)),
        part("TTail", "box", (0, 2.85, -4.2), (3.4, 0.1, 0.9), grey)])
    gear = obj("Gear", children=[
        wheel("WheelL", -1.1, -0.4, 0.46, 0.2), wheel("WheelR", 1.1, -0.4, 0.46, 0.2),
        wheel("NoseWheel", 0, 2.9, 0.4, 0.15, -1.0),
        strut("StrutL", -1.1, -0.2, -0.77, -0.4), strut("StrutR", 1.1, -0.2, -0.77, -0.4),
        strut("NoseStrut", 0, -0.2, -0.8, 2.9)])
    return obj("Model", children=[
        body,
        wing("WingL", "L", (-0.6, 0.0, 0.2), 5.2, 1.8, 0.16, grey, navy, sweep=25),
        wing("WingR", "R", (0.6, 0.0, 0.2), 5.2, 1.8, 0.16, grey, navy, sweep=25),
        gear])


# ---- the airplane table --------------------------------------------------------------------

# Every airplane once, in plane-index order (the store's order, "PlaneN" in the scenes). From
# this table come the models, the airplanes prefab, the store and turntable of the menu and the
# "airplanes" of assets/missions.json. A fifth airplane is one entry here (and its model).
#   name, price, description, gear, fast: the catalogue's fields (the store shows the name in
#     capitals; `price` is the store's prices_Val; `fast` is the flight model's isPlane_Max)
#   model: its bare model prefab, written by `make`; bars: the store's SPEED, HANDLING, RANGE
#   center, size: the solid box above the wheels; span, length; chase: the chase camera's place
#   engine: its engine loop; engine_start: plays the piston start when it appears
#   gear_clips: its gear clips; beacon: the fin top where its beacon blinks
#   touch_box: (size, centre) of its box on the menu turntable; turntable_scale: its size there
AIRPLANES = [
    dict(name="Trainer", model="prefabs/models/Plane0.json", make=model0, price=0,
         description="Gentle high wing, fixed gear.\nForgiving at low speed.", gear="fixed", fast=False,
         bars=(0.3, 0.9, 0.6),
         center=(0, 0.3, 0.1), size=(6.0, 1.3, 5.6), span=9.3, length=5.6, chase=(0, 3.2, -11),
         engine="sounds/engine0.wav", engine_start=True, gear_clips=["aircraft_landing_Gear"],
         beacon=(0, 1.5, -2.5), touch_box=((9.5, 2.2, 6.0), (0, 0.3, 0)), turntable_scale=None),
    dict(name="Sport", model="prefabs/models/Plane1.json", make=model1, price=20000,
         description="Low wing, retractable gear.\nQuick in the turns.", gear="retractable", fast=False,
         bars=(0.55, 0.8, 0.5),
         center=(0, 0.3, 0.1), size=(5.6, 1.2, 5.6), span=8.6, length=5.8, chase=(0, 3.2, -11),
         engine="sounds/engine1.wav", engine_start=True, gear_clips=["GearRaise", "ladingGear"],
         beacon=(0, 1.6, -2.6), touch_box=((8.8, 2.0, 6.2), (0, 0.3, 0)), turntable_scale=None),
    dict(name="Utility", model="prefabs/models/Plane2.json", make=model2, price=40000,
         description="Big wing on floats.\nSteady over the sea.", gear="fixed", fast=False,
         bars=(0.4, 0.5, 0.9),
         center=(0, 0.45, 0.1), size=(6.5, 1.5, 6.2), span=11.2, length=6.4, chase=(0, 3.8, -13),
         engine="sounds/engine2.wav", engine_start=True, gear_clips=["aircraft_landing_Gear"],
         beacon=(0, 2.1, -2.9), touch_box=((11.2, 2.6, 6.6), (0, 0.6, 0)), turntable_scale=None),
    dict(name="Jet", model="prefabs/models/Plane3.json", make=model3, price=80000,
         description="Twin engines, swept wing.\nFive times the speed.", gear="retractable", fast=True,
         bars=(1.0, 0.3, 0.8),
         center=(0, 0.4, 0.2), size=(7.0, 1.4, 9.0), span=11.6, length=9.4, chase=(0, 4.2, -16),
         engine="sounds/engine3.wav", engine_start=False, gear_clips=["Boing_landing", "Boeing 737_landing"],
         beacon=(0, 3.0, -4.3), touch_box=((11.8, 3.2, 9.6), (0, 0.6, 0)), turntable_scale=0.85),
]


def plane_name(i):
    """The object name of airplane i in the scenes: its place in the table."""
    return "Plane%d" % i


def plane_paths(fmt):
    """`fmt` with each airplane's object name, in plane-index order ("/Airplanes/{}")."""
    return [fmt.format(plane_name(i)) for i in range(len(AIRPLANES))]


def model_prefab(plane):
    return {"root": plane["make"]()}


# ---- clips ---------------------------------------------------------------------------------

# The right wing's rotation when folded (the left one mirrors it): swept back and a little
# raised, so that from the chase camera the folded wings still read as wings, not as two poles.
FOLD = (0, 60, 25)


def folded(side, f=1.0):
    """The folded rotation of the left ("L") or right wing, `f` of the way from spread."""
    s = -1 if side == "L" else 1
    return [FOLD[0] * f, s * FOLD[1] * f, s * FOLD[2] * f]


def wing_clips():
    def fold(name, a, b, length):
        return clip(name, length, [
            track("Model/Wing" + side, "rotation", [[0] + folded(side, a), [length] + folded(side, b)])
            for side in "LR"])
    return [fold("Wings_open", 1, 0, 1.5), fold("Wings_close", 0, 1, 1.5)]


def gear_clips():
    """Forward plays raise the gear, except "ladingGear" (airplane 1's lowering clip). Raised,
    the wheels sit inside the fuselage (airplanes 0 and 2, pulled in sideways) or the wings
    (airplanes 1 and 3)."""
    def move(name, up, squash, length, reverse=False, inward=1.0):
        k0 = [0, 0, 0, 0]
        k1 = [length, 0, up, 0]
        s0 = [0, 1, 1, 1]
        s1 = [length, inward, squash, 1]
        if reverse:
            k0, k1 = [0] + k1[1:], [length] + k0[1:]
            s0, s1 = [0] + s1[1:], [length] + s0[1:]
        return clip(name, length, [track("Model/Gear", "position", [k0, k1]),
                                   track("Model/Gear", "scale", [s0, s1])])
    return [move("aircraft_landing_Gear", 0.45, 0.4, 2.5, inward=0.4),
            move("GearRaise", 0.2, 0.25, 3.0),
            move("ladingGear", 0.2, 0.25, 3.0, reverse=True),
            move("Boing_landing", 0.23, 0.3, 3.0),
            move("Boeing 737_landing", 0.23, 0.3, 3.0)]


# ---- the airplanes prefab -------------------------------------------------------------------

# ---- shadows --------------------------------------------------------------------------------
# An airplane's shadow on the ground is its outline seen from above, soft at the edges: the
# model's parts are laid onto a grid of SHADOW_STEP, blurred, and written as a mesh whose vertex
# alpha is the blurred cover (the darkness itself is the renderer's colour). One mesh with the
# wings spread, one with them folded as the airplane starts.

SHADOW_STEP = 0.25  # grid spacing in metres: fine enough for a tail, coarse enough to stay small
SHADOW_SOFT = 0.2   # blur radius (sigma) in metres: the soft edge of a shadow in daylight
SHADOW_DARK = 0.4   # alpha where the airplane covers the ground fully
# The primitives' unit shapes, as the renderer makes them: half extents along x, y, z.
_UNIT = {"box": (0.5, 0.5, 0.5), "wedge": (0.5, 0.5, 0.5), "sphere": (0.5, 0.5, 0.5),
         "cylinder": (0.5, 0.5, 0.5), "cone": (0.5, 0.5, 0.5), "capsule": (0.5, 1.0, 0.5)}


def _inside(kind, x, y, z):
    """Whether a point of the unit primitive `kind` is inside it."""
    if kind in ("box", "wedge"):
        return True
    if kind == "sphere":
        return x * x + y * y + z * z <= 0.25
    if kind == "cylinder":
        return x * x + z * z <= 0.25
    if kind == "cone":  # base radius 0.5 at y = -0.5, tip at y = 0.5
        r = 0.5 * (0.5 - y)
        return x * x + z * z <= r * r
    if kind == "capsule":  # radius 0.5, caps centred at y = +-0.5
        c = max(0.0, abs(y) - 0.5)
        return x * x + z * z + c * c <= 0.25
    return False


def _rotate(rot, v):
    """v turned by Euler angles `rot` (degrees): roll z, then pitch x, then heading y."""
    ax, ay, az = (math.radians(a) for a in rot)
    x, y, z = v
    x, y = x * math.cos(az) - y * math.sin(az), x * math.sin(az) + y * math.cos(az)
    y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
    x, z = x * math.cos(ay) + z * math.sin(ay), -x * math.sin(ay) + z * math.cos(ay)
    return x, y, z


def _footprint_points(o, chain, rot_of, skip, out):
    """Adds to `out` the (x, z) of sample points inside every part under `o`, in the model's
    frame. `chain` holds the transforms from `o`'s parent up to the model."""
    name = o.get("name", "")
    if name in skip:
        return
    here = [(o.get("position", (0, 0, 0)), rot_of.get(name, o.get("rotation", (0, 0, 0))),
             o.get("scale", (1, 1, 1)))] + chain
    for c in o.get("components", []):
        if c.get("class") != "MeshRenderer" or c["mesh"] not in _UNIT:
            continue
        hx, hy, hz = _UNIT[c["mesh"]]
        sx, sy, sz = here[0][2]
        # Enough samples along each axis that no grid cell under the part is missed.
        n = [max(2, int(math.ceil(2 * h * abs(s) / (SHADOW_STEP / 2))) + 1)
             for h, s in ((hx, sx), (hy, sy), (hz, sz))]
        for i in range(n[0]):
            for j in range(n[1]):
                for k in range(n[2]):
                    p = (-hx + 2 * hx * i / (n[0] - 1), -hy + 2 * hy * j / (n[1] - 1),
                         -hz + 2 * hz * k / (n[2] - 1))
                    if not _inside(c["mesh"], *p):
                        continue
                    for pos, rot, scale in here:
                        p = _rotate(rot, (p[0] * scale[0], p[1] * scale[1], p[2] * scale[2]))
                        p = (p[0] + pos[0], p[1] + pos[1], p[2] + pos[2])
                    out.append((p[0], p[2]))
    for child in o.get("children", []):
        _footprint_points(child, here, rot_of, skip, out)


def shadow_mesh(model, rot_of=None, skip=("Propeller",)):
    """The soft shadow mesh of `model` (an object tree) on its local ground plane y = 0.
    `rot_of`: rotations that replace those of the named objects (the folded wings); `skip`:
    objects that cast none (the propeller spins into a blur)."""
    pts = []
    _footprint_points(model, [], rot_of or {}, set(skip), pts)
    pad = int(math.ceil(3 * SHADOW_SOFT / SHADOW_STEP)) + 1
    x0 = math.floor(min(p[0] for p in pts) / SHADOW_STEP) - pad
    z0 = math.floor(min(p[1] for p in pts) / SHADOW_STEP) - pad
    cols = int(math.ceil(max(p[0] for p in pts) / SHADOW_STEP)) + pad - x0 + 1
    rows = int(math.ceil(max(p[1] for p in pts) / SHADOW_STEP)) + pad - z0 + 1
    cover = [[0.0] * cols for _ in range(rows)]
    for x, z in pts:
        cover[int(round(z / SHADOW_STEP)) - z0][int(round(x / SHADOW_STEP)) - x0] = 1.0
    # A separable Gaussian blur: the soft edge.
    r = pad - 1
    w = [math.exp(-0.5 * (i * SHADOW_STEP / SHADOW_SOFT) ** 2) for i in range(-r, r + 1)]
    total = sum(w)
    w = [v / total for v in w]

    def blur(g, rs, cs, along_rows):
        out = [[0.0] * cs for _ in range(rs)]
        for a in range(rs):
            for b in range(cs):
                acc = 0.0
                for i, wi in enumerate(w):
                    aa, bb = (a, b + i - r) if along_rows else (a + i - r, b)
                    if 0 <= aa < rs and 0 <= bb < cs:
                        acc += wi * g[aa][bb]
                out[a][b] = acc
        return out
    cover = blur(blur(cover, rows, cols, True), rows, cols, False)
    # Cells with any cover become two triangles, wound to face up.
    index, positions, colors, indices = {}, [], [], []

    def vertex(a, b):
        if (a, b) not in index:
            index[(a, b)] = len(positions)
            positions.append([(b + x0) * SHADOW_STEP, 0, (a + z0) * SHADOW_STEP])
            colors.append([0, 0, 0, round(min(1.0, cover[a][b] * 1.15) * SHADOW_DARK, 2)])
        return index[(a, b)]
    for a in range(rows - 1):
        for b in range(cols - 1):
            if max(cover[a][b], cover[a][b + 1], cover[a + 1][b], cover[a + 1][b + 1]) < 0.01:
                continue
            p00, p10, p01, p11 = vertex(a, b), vertex(a, b + 1), vertex(a + 1, b), vertex(a + 1, b + 1)
            indices += [p00, p01, p10, p10, p01, p11]
    return {"positions": positions, "colors": colors, "indices": indices}


def shadow_file(i, folded_wings):
    return "meshes/shadows/%s%s.json" % (plane_name(i), "Folded" if folded_wings else "")


def write_shadow_meshes():
    """Writes each airplane's two shadow meshes (make_world calls it beside the airplanes prefab)."""
    for i, spec in enumerate(AIRPLANES):
        model = spec["make"]()
        wlib.write(shadow_file(i, False), shadow_mesh(model))
        wlib.write(shadow_file(i, True), shadow_mesh(model, {"WingL": folded("L"), "WingR": folded("R")}))


def shadow(name, mesh_file, active=False):
    # The mesh carries the shape and the soft edge; black, its alpha is the darkness.
    return obj(name, (0, -0.97, 0), comps=[
        comp("MeshRenderer", mesh=mesh_file, color=[1, 1, 1, 1], unlit=True, transparent=True)],
        active=active)


def cameras(spec):
    ch = spec["chase"]
    L = spec["length"]
    # The chase view is the follow camera outside the airplanes (follow_camera below).
    return obj("Cameras", children=[
        # The pilot's view; a swipe looks left, up or right out of the cockpit.
        obj("CockpitCamera", (0, 0.95, 0.9 if L < 8 else 3.0), comps=[
            camera(False, 70, 0.05, 3000),
            comp("Animation", clips=["clips/" + clip_file(c["name"]) for c in look_clips()], playAutomatically=False),
            comp("rotate_cam", camera_obj=".")]),
        obj("SideCamera", (spec["span"] * 0.9, 1.5, 1.0), (5, -100, 0), comps=[camera(False, 60, 0.3, 3000)]),
        # Above and behind in the world, whatever the falling airplane's attitude, looking down at it.
        obj("FallCamera", (0, ch[1] * 2.5, ch[2] * 1.3), (30, 0, 0), comps=[
            camera(False, 60, 0.3, 3000),
            comp("SmoothFollowBB", target="../..", distance=int(-ch[2] * 1.3), RotationY=-ch[1] * 2.5)]),
        obj("CrashCamera", (ch[2] * -0.6, ch[1] * 2, ch[2] * 1.4), (20, -25, 0),
            comps=[camera(False, 60, 0.3, 3000)]),
        obj("LandingCamera", (-spec["span"], 2.5, L * 2.2), (8, 155, 0), comps=[camera(False, 55, 0.3, 3000)]),
        # Its own kinematic body keeps its trigger events away from the airplane's behaviours.
        obj("CameraHelper", ch, layer=2, comps=[comp("Rigidbody", mass=1, useGravity=False, isKinematic=True),
                                                box_collider((1, 1, 1), trigger=True),
                                                comp("CapsuleCollider", isTrigger=True, radius=0.5,
                                                     height=2.0, direction=2)])])


def look_clips():
    """The cockpit camera's look-around: from ahead to each side, up and down, and back when
    played backward. 2.5 s each, the time the look-around allows a turn. Every tap asks to look
    up, so up is only a slight raise: the horizon stays in view."""
    def look(name, to):
        return clip(name, 2.5, [track("", "rotation", [[0, 0, 0, 0], [1.0] + [v * 0.6 for v in to],
                                                       [2.5] + list(to)])])
    return [look("camera_rot_left", (0, -75, 0)), look("camera_rot_up", (-12, 0, 0)),
            look("camera_rot_right", (0, 75, 0)), look("camera_rot_down", (25, 0, 0))]


def cockpit(spec):
    z = 1.5 if spec["length"] < 8 else 3.5
    return obj("Cockpit", (0, 0.55, z), children=[
        part("Dashboard", "box", (0, 0.05, 0.35), (1.0, 0.3, 0.12), DARK),
        obj("Yoke", (0, 0, 0), comps=[comp("Yoke")], children=[
            part("Column", "box", (0, -0.15, 0), (0.06, 0.35, 0.06), METAL),
            part("Wheel", "box", (0, 0.05, 0), (0.42, 0.06, 0.05), DARK),
            part("GripL", "box", (-0.2, 0.1, 0), (0.05, 0.16, 0.05), DARK),
            part("GripR", "box", (0.2, 0.1, 0), (0.05, 0.16, 0.05), DARK)]),
        # Points toward the landing zone (its angle is taken from the world origin).
        obj("DirectionArrow", (0.3, 0.25, 0.35), comps=[comp("indictorDir", player_obj="../..",
                                                            targets=["/LandingZone"])], children=[
            part("Head", "cone", (0, 0.06, 0), (0.05, 0.1, 0.05), (0.2, 1, 0.3, 1), emission=[0.1, 0.5, 0.15, 1])])])


def airplane(i):
    spec = AIRPLANES[i]
    clips = ["Wings_open", "Wings_close"] + spec["gear_clips"]
    # The mass sets what the crash push does: 3000 or 5000 over one step are 3 or 5 units/s.
    comps = [comp("Rigidbody", mass=20, useGravity=False, isKinematic=False),
             box_collider(spec["size"], spec["center"]),
             comp("Animation", clips=["clips/" + clip_file(c) for c in clips],
                  playAutomatically=False)]
    L = spec["length"]
    kids = [
        # Wings start folded: "Wings_open" unfolds them once the airplane rolls.
        place(spec["model"], "Model", overrides={
            "WingL": {"rotation": folded("L")}, "WingR": {"rotation": folded("R")}}),
        # One parent, so that the crash detection hides both shapes at once.
        obj("Shadows", children=[shadow("ShadowWithWings", shadow_file(i, False)),
                                 shadow("ShadowWithoutWings", shadow_file(i, True))]),
        obj("SpeedParticles", (0, 0.3, -L / 2), (0, 180, 0), active=False, comps=[
            particles(emitting=True, rate=40, lifetime=0.35, speed=14, spread=25, sizeStart=0.12,
                      sizeEnd=0.05, colorStart=[1, 1, 1, 0.7], colorEnd=[1, 1, 1, 0], worldSpace=True)]),
        obj("AirParticles", (0, 0.3, L / 2 + 2), (0, 180, 0), active=False, comps=[
            particles(emitting=True, rate=12, lifetime=1.2, speed=6, spread=40, sizeStart=0.8,
                      sizeEnd=2.5, colorStart=[1, 1, 1, 0.25], colorEnd=[1, 1, 1, 0], worldSpace=True)]),
        obj("Probe", (0, spec["center"][1] - spec["size"][1] / 2 - 0.15, 0), comps=[comp("rayCast")]),
        cockpit(spec),
        cameras(spec),
        # Both play muted from the start; the flight model and the camera button unmute them, and
        # the sound manager pauses them while sound effects are off.
        # Levels: the loops sit some 8 dB under the voice cues, so every cue is understood.
        obj("EngineAudio", comps=[audio(spec["engine"], loop=True, play_on_awake=True, mute=True,
                                        volume=0.3, spatial=0.0)]),
        obj("FlyAudio", comps=[audio("sounds/flight_wind.wav", loop=True, play_on_awake=True, mute=True,
                                     volume=0.3)]),
        place("prefabs/SmokeTrail.json", "SmokeTrail", pos=(0, spec["center"][1], -L / 2), active=False),
        obj("BirdTarget", (0, 0.5, L / 2 + 1)),
    ]
    kids.append(obj("Center", spec["center"]))
    comps.append(flight_model(i))
    comps.append(crash_detection())
    # The overlay dial reads this body: 0 while the flight model flies by the transform.
    comps.append(comp("speedometer", speedText=GP + "Speedometer/DialReadout", dialTex="textures/dial.png",
                      needleTex="textures/dial_needle.png", topSpeed=100, stopAngle=135, topSpeedAngle=405))
    return obj(plane_name(i), (0, 0, 0), tag="Player", layer=2, active=(i == 0), comps=comps, children=kids)


# The cockpit controls and readouts the flight model drives (paths of the HUD prefab's instance).
GP = "/HUD/GamePlay/"


def flight_model(i):
    """The airplane's HeliController, disabled: the mission manager enables the chosen one. The
    airplane root is its own body (Rigidbody and the wing and gear clips), so a stall drops the
    whole airplane with its cameras. Mission values (isFly, boundry_val) are scene overrides."""
    spec = AIRPLANES[i]
    cams = ["../FollowCamera"] + ["Cameras/" + c for c in ("CockpitCamera", "SideCamera", "FallCamera")]
    return comp(
        "HeliController", enabled=False,
        aircraft_obj=".", Anim_Car=".", gearAnim=".", gearAnim2=".",
        All_camera=cams, mCameraObj="Cameras/CrashCamera", missionCompleteCamera="Cameras/LandingCamera",
        Throttle=GP + "Throttle",
        engineAudio="EngineAudio", plane_audios=[spec["engine"]], plane_fly="FlyAudio",
        speedText=GP + "Speedometer/SpeedText", uiNeedle=GP + "Speedometer/SpeedNeedle",
        angleMeter=GP + "Attitude/AngleMeter",
        x1Btn=GP + "BoostHolder/Boost/X1", xxBtn=GP + "BoostHolder/Boost/XX",
        btnHold=GP + "Hold/HoldIndicator",
        brakeObj=GP + "BrakeHolder/Brake", anim_Brake_btn=GP + "BrakeHolder",
        landingGear=GP + "GearHolder/Gear", anim_Gear_btn=GP + "GearHolder",
        landingGearPressed=GP + "GearHolder/Gear/Pressed",
        landingGearUnpressed=GP + "GearHolder/Gear/Unpressed",
        landingGearUnpressed_txt=GP + "GearHolder/Gear/UnpressedText",
        center_object="/MissionCenter", player_center_object="Center",
        counter_val=GP + "AreaWarning", alert_for_route=GP + "RouteAlert",
        counter_text=GP + "RouteAlert/Counter", alert_for_Altitude=GP + "AltitudeAlert",
        Speed_particles="SpeedParticles", air_particles="AirParticles",
        shadow_with_Wings="Shadows/ShadowWithWings", shadow_without_Wings="Shadows/ShadowWithoutWings",
        isPlane_Max=spec["fast"],
        # Shadows show while the wheels are on the ground; the spread one once the wings are out.
        shadow_height=2.5, Delay_inopenwings=3.0)


def crash_detection():
    """The airplane's crash detection: solid hits on scenery or water end the mission."""
    return comp("collisionDetect", planeObj=".", cameraHelper="Cameras/CameraHelper", plane_Shadow="Shadows",
                explosionEffect="prefabs/Explosion.json", waterImpact="prefabs/Splash.json",
                sF="../FollowCamera")


def follow_camera():
    """The gameplay camera behind the chosen airplane, outside the airplanes, so that the crash
    detection can leave it standing while the airplane falls."""
    planes = plane_paths("../../{}/")
    # The player hears from here; the sound manager rides along, so its one-shots sound at the
    # listener. Its arrays hold every airplane's sources: only the shown airplane's sound.
    return obj("FollowCamera", (0, 5, -10), (26.6, 0, 0), tag="MainCamera", comps=[
        camera(True, 60, 0.3, 3000),
        comp("SmoothFollowPlane", all_target=plane_paths("../{}")),
        comp("AudioListener")], children=[
        obj("SoundManager", comps=[sound_manager(music=["Music"], plane=[p + "EngineAudio" for p in planes],
                                                 fly=[p + "FlyAudio" for p in planes])], children=[
            obj("Music", comps=[audio("sounds/music_loop.wav", loop=True, volume=0.35)])])])


def airplanes_prefab():
    return {"root": obj("Airplanes", children=[airplane(i) for i in range(len(AIRPLANES))] + [follow_camera()])}
