"""Props that move by themselves, added to what the other modules build: spinning propellers on
the airplanes and wind turbines, boats patrolling their loops, bobbing buoys, the airplanes'
blinking beacons and engine start, and the menu's sweeping camera and touch turntable.

Each function takes the finished dict of a prefab or scene and returns it dressed, so the
modules that lay the world out stay as they are."""
import math

import layout as L
import terrain as T
from airplanes import AIRPLANES, shadow_file
from wlib import audio, box_collider, comp, mesh, obj, part, solid

WHITE = (0.92, 0.92, 0.9, 1)

# ---- airplanes ------------------------------------------------------------------------------

PROP_SPEED = 25  # degrees per frame: a blur at 60 frames a second


def _child(o, name):
    for c in o.get("children", []):
        if c.get("name") == name:
            return c
    raise KeyError("%s has no child %s" % (o.get("name") or o.get("prefab"), name))


def dress_model(prefab):
    """A model's propeller spins about its own z axis (the airplane's nose)."""
    root = prefab["root"]
    for c in root.get("children", []):
        if c.get("name") == "Propeller":
            c.setdefault("components", []).append(comp("Rotate_propeller_new", speed_Rot=PROP_SPEED,
                                                       z=True))
    return prefab



def dress_airplanes(prefab):
    """Each airplane gets a blinking red beacon on its fin, and the piston airplanes an engine
    start that plays when the chosen one appears."""
    planes = [c for c in prefab["root"]["children"] if c["name"].startswith("Plane")]
    for plane, spec in zip(planes, AIRPLANES):
        kids = plane.setdefault("children", [])
        kids.append(obj("Beacon", spec["beacon"], comps=[
            comp("SpriteRenderer", texture="textures/particle.png", color=[1, 0.15, 0.1, 0.9],
                 size=[0.6, 0.6]),
            comp("blink")]))
        if spec["engine_start"]:
            kids.append(obj("EngineStart", comps=[
                audio("sounds/engine_start.wav", volume=0.8),
                comp("engine_startSound", engine_startsound="sounds/engine_start.wav")]))
    return prefab


# ---- the world ------------------------------------------------------------------------------

# Patrol loops (x, z) of the boats, each starting where the boat is moored; every loop keeps to
# deep water and off the mission routes (see check()).
PATROLS = {
    "Harbour/Freighter1": [(700, -190), (800, -300), (680, -330), (620, -200)],
    "Harbour/Freighter2": [(560, -230), (610, -360), (555, -370), (525, -240)],
    "CarrierGroup/Escort1": [(-480, -960), (-470, -1080), (-560, -1100), (-590, -1000)],
    "CarrierGroup/Escort2": [(-900, -1250), (-950, -1400), (-860, -1420), (-830, -1320)],
}
BOAT_SPEED = 0.04  # the heading is the offset to the waypoint: about 4 units a second at 100
BOAT_RADIUS = 12

# Wind turbines on the home island, west of the town (x, z).
TURBINES = [(-420, -20), (-440, 30), (-460, 80)]


def _find(root, path):
    o = root
    for name in path.split("/"):
        o = _child(o, name)
    return o


def turbine(name, x, z):
    gy = T.ground(x, z) - 0.5
    rotor = obj("Rotor", (0, 30, 1.8), children=[
        part("Hub", "sphere", (0, 0, 0), (1.2, 1.2, 1.2), WHITE)] + [
        part("Blade%d" % k, "box", (math.sin(math.radians(a)) * 6, math.cos(math.radians(a)) * 6, 0),
             (0.6, 12, 0.15), WHITE, rot=(0, 0, -a)) for k, a in enumerate((0, 120, 240))],
        comps=[comp("RotateProperller", speed=1.5)])
    return obj(name, (x, gy, z), (0, 200, 0), children=[
        solid("Tower", "cylinder", (0, 15, 0), (1.4, 30, 1.4), WHITE),
        solid("Nacelle", "box", (0, 30, 0), (1.6, 1.6, 3.4), WHITE), rotor])


def dress_world(prefab):
    root = prefab["root"]
    for path, loop in PATROLS.items():
        group_name, boat_name = path.split("/")
        group = _child(root, group_name)
        boat = _child(group, boat_name)
        route = boat_name + "Route"
        group["children"].append(obj(route, children=[
            obj("P%d" % (k + 1), (x, 0, z)) for k, (x, z) in enumerate(loop)]))
        # A kinematic body makes the boat's boxes one moving compound: one broadphase update a
        # step instead of one per box.
        boat.setdefault("components", []).append(comp("Rigidbody", isKinematic=True, useGravity=False))
        boat["components"].append(comp(
            "WayPoint", waypoints=["../%s/P%d" % (route, k + 1) for k in range(len(loop))],
            waypointRadius=BOAT_RADIUS, damping=0.1, loop=True, speed=BOAT_SPEED, faceHeading=True))
    for c in _child(root, "Harbour")["children"]:
        if c["name"].startswith("Buoy"):
            c.setdefault("components", []).append(comp("FloatScript"))
    root["children"].append(obj("WindFarm", children=[
        turbine("Turbine%d" % (k + 1), x, z) for k, (x, z) in enumerate(TURBINES)]))
    return prefab


# ---- the menu -------------------------------------------------------------------------------

# The sweeping camera works inside a window of world x 282 .. 308, so the stage stands at 295.
STAGE_X = 295
TURNTABLE_TOP = 0.6  # the height the airplanes stand on (frontend's turntable base)


def dress_menu(scene):
    stage = next(o for o in scene["objects"] if o.get("name") == "Stage")
    for o in stage["children"]:
        if "position" in o:
            o["position"][0] += STAGE_X
    # The camera faces the turntable's top, not its foot: the airplane then stands between the
    # hangar's header and its airplane buttons, and a tall tail fin stays clear of the header.
    stage["children"].append(obj("CameraAim", (STAGE_X, TURNTABLE_TOP, 0)))
    cam = _child(stage, "MenuCamera")
    cam["components"].append(comp("SmoothMouseLook", Look_At="../CameraAim"))
    table = _child(stage, "Turntable")
    table.setdefault("components", []).append(comp("rig", targetItem=".", rotationRate=0.5))
    # Each airplane on it gets its touch box (AIRPLANES' touch_box), so a finger on it spins it,
    # and the soft shadow of its own outline the missions show (wings spread), never a square.
    index = {a["model"]: i for i, a in enumerate(AIRPLANES)}
    for c in table["children"]:
        if c.get("prefab") in index:
            i = index[c["prefab"]]
            size, centre = AIRPLANES[i]["touch_box"]
            soft = shadow_file(i, False)
            c.setdefault("components", []).extend([
                box_collider(size, centre),
                comp("shadow_check", shadow="Shadow", shadow31="ShadowBlob", delay=0.4)])
            # The placeholder is the same shape, fainter, so a swap never flashes a square.
            c.setdefault("children", []).extend([
                obj("Shadow", (0, -0.98, 0), active=False, comps=[
                    mesh(soft, (1, 1, 1, 1), unlit=True, transparent=True)]),
                obj("ShadowBlob", (0, -0.98, 0), comps=[
                    mesh(soft, (1, 1, 1, 0.6), unlit=True, transparent=True)])])
    return scene


# ---- checks ---------------------------------------------------------------------------------

def _seg_dist(p, a, b):
    ax, az = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / (ax * ax + az * az or 1)))
    return math.hypot(p[0] - a[0] - t * ax, p[1] - a[1] - t * az)


def check(moored):
    """Problems of the patrols and turbines: `moored` maps a boat path to its (x, z) in the
    world. A patrol keeps its hull over water at least 3 deep and 80 units off every route leg;
    a turbine keeps 150 units off them."""
    problems = []
    legs = []
    for lvl in L.ROUTES:
        pts = L.route_points(lvl)
        legs += [(lvl, pts[i], pts[i + 1]) for i in range(len(pts) - 1)]
    for path, loop in PATROLS.items():
        # The first leg leaves the mooring (beside the pier, on Level6's route): only its water
        # counts.
        pts = [moored[path]] + loop + [loop[0]]
        for i in range(len(pts) - 1):
            a, b = pts[i], pts[i + 1]
            n = int(math.dist(a, b) / 5) + 1
            for k in range(n + 1):
                p = (a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n)
                g = max(T.ground(p[0] + dx, p[1] + dz) for dx in (-12, 0, 12) for dz in (-12, 0, 12))
                if g > -3:
                    problems.append("%s patrol: ground at %.1f near (%.0f, %.0f)" % (path, g, p[0], p[1]))
                    break
                if i == 0:
                    continue
                near = [(lvl, _seg_dist(p, la, lb)) for lvl, la, lb in legs]
                lvl, d = min(near, key=lambda e: e[1])
                if d < 80:
                    problems.append("%s patrol: %.0f from %s's route at (%.0f, %.0f)" % (path, d, lvl, p[0], p[1]))
                    break
    for x, z in TURBINES:
        lvl, d = min(((lvl, _seg_dist((x, z), la, lb)) for lvl, la, lb in legs), key=lambda e: e[1])
        if d < 150:
            problems.append("turbine at (%.0f, %.0f): %.0f from %s's route" % (x, z, d, lvl))
    return problems


def moored_positions(prefab):
    """Where each patrolling boat starts, (x, z), from the undressed world prefab."""
    out = {}
    for path in PATROLS:
        p = _find(prefab["root"], path)["position"]
        out[path] = (p[0], p[2])
    return out
