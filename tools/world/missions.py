"""The mission table, the mission scenes (one per entry, scenes/LevelN.json) and
assets/missions.json, the catalogue the game reads (each mission and airplane once)."""
import math

import layout as L
import world as W
from airplanes import AIRPLANES, plane_name, plane_paths
from effects import MARKER_SIZE
from wlib import (box_collider, camera, clip, comp, dist, heading_of, obj, part, pitch_of, place, track)

# The route line's colours (see the Route object below).
ROUTE_CORE = (1, 0.42, 0.08, 1)
ROUTE_GLOW = (1, 0.55, 0.15, 0.28)
CAMERAS = ["CockpitCamera", "SideCamera", "FallCamera", "CrashCamera", "LandingCamera"]

# ---- the mission table ----------------------------------------------------------------------

# Every mission once, in level order: its place in the list, from 1, is its level number, and
# the scene it is played in is "scene" (its route and landing strip are layout.ROUTES[scene]).
# From this table come the mission scenes, the menu's level panel and assets/missions.json.
# A tenth mission is one entry here, its route in layout.ROUTES, and a regenerate.
#   title, briefing: the level panel's; price: its price line (life) while the level is the
#     next one to be paid for; life_price: the life the mission asks for at its first entry
#   current_Level: the reward row written to "level_Unlocked" on completion
#   fuel_decrease_rate: seconds a fuel step lasts. A step lasts about a seventh and a half of a
#     direct flight (its route at full throttle, plus the take-off and the roll-out; Level1 flown
#     by the tests' pilot lands at about 150 s with three steps left), so a direct route lands
#     before the low-fuel offer and a wandering one runs dry about 13 steps in.
#   sky: sky, fog and light, so that each mission looks its own
#   scenery: builders of the mission's own objects (called with no argument)
#   the other keys are the catalogue's flags and default as in MISSION_DEFAULTS
MISSION_DEFAULTS = dict(missionTime=0, isDemo_level=False, seagull_intro=False, area=True,
                        engine_at_start=False, entries_to_land=0, always_open=False, lock_overlay=-1,
                        continues=False, scenery=())


def mission(**fields):
    m = dict(MISSION_DEFAULTS)
    unknown = set(fields) - set(m) - {"scene", "title", "briefing", "price", "life_price", "current_Level",
                                      "fuel_decrease_rate", "sky"}
    if unknown:
        raise ValueError("mission %s: unknown fields %s" % (fields.get("scene"), ", ".join(sorted(unknown))))
    m.update(fields)
    return m


def sailboats():
    kids = []
    for i, (x, z, h) in enumerate(((220, 420, 30), (330, 760, 300), (520, 560, 120), (-60, 560, 200))):
        kids.append(obj("Sailboat%d" % (i + 1), (x, 0, z), (0, h, 0), tag="Environment", children=[
            obj("Hull", (0, 0.6, 0), None, (3, 1.6, 9), [comp("MeshRenderer", mesh="box", color=[0.95, 0.95, 0.95, 1]),
                                                         box_collider()], tag="Environment"),
            obj("Mast", (0, 6, 0.5), None, (0.25, 10, 0.25), [comp("MeshRenderer", mesh="cylinder",
                                                                    color=[0.5, 0.4, 0.3, 1]), box_collider()],
                tag="Environment"),
            obj("Sail", (0, 6.5, -1.2), None, (0.1, 8, 3.2), [comp("MeshRenderer", mesh="wedge",
                                                                   color=[1, 0.98, 0.9, 1])])]))
    return obj("Sailboats", children=kids)


def off_route_volumes():
    """Level5: trigger volumes tagged "box_Trig" along both canyon walls and above the rims."""
    kids = []
    path = L.CANYON["path"][1:5]
    n = 0
    for i in range(len(path) - 1):
        a, b = path[i], path[i + 1]
        h = heading_of(b[0] - a[0], b[1] - a[1])
        length = math.hypot(b[0] - a[0], b[1] - a[1]) + 30
        mx, mz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
        rx, rz = math.cos(math.radians(h)), -math.sin(math.radians(h))
        for side in (-1, 1):
            n += 1
            off = L.CANYON_HALF + 45
            kids.append(obj("OffRoute%d" % n, (mx + rx * off * side, 80, mz + rz * off * side), (0, h, 0),
                            tag="box_Trig", comps=[box_collider((70, 160, length), trigger=True)]))
    return obj("OffRoute", children=kids)


MISSIONS = [
    mission(scene="Level1", title="First Flight",
            briefing="Push the throttle all the way up and ease the stick back once you are rolling. Fly through "
                     "the four squares round the island, then line up with the runway you left. Lower the gear, "
                     "close the throttle and let her roll to a stop.",
            price=10000, life_price=10000, current_Level=2, fuel_decrease_rate=20, isDemo_level=True,
            sky=dict(top=(0.25, 0.5, 0.85), bottom=(0.75, 0.85, 0.95), fog=(0.75, 0.85, 0.95), start=450,
                     end=1900, sun=(50, 35), light=(1, 0.97, 0.9), intensity=1.0, ambient=(0.45, 0.45, 0.5))),
    mission(scene="Level2", title="Island Hop",
            briefing="Today we cross the strait to Gull Island. The squares lead you out over open water, so keep "
                     "your height until the strip is right ahead. Gear down early: there is nothing but sea if "
                     "you land short.",
            price=10000, life_price=10000, current_Level=3, fuel_decrease_rate=17,
            engine_at_start=True, continues=True, scenery=(sailboats,),
            sky=dict(top=(0.12, 0.42, 0.9), bottom=(0.7, 0.88, 1.0), fog=(0.72, 0.88, 1.0), start=550, end=2300,
                     sun=(65, 80), light=(1, 1, 0.95), intensity=1.1, ambient=(0.5, 0.5, 0.55))),
    mission(scene="Level3", title="Against the Clock",
            briefing="You have ninety seconds to reach the valley field. Follow the squares down the valley and "
                     "stay low between the hills. Use the boost on the straights, but be slow and steady for the "
                     "landing.",
            price=20000, life_price=20000, current_Level=4, fuel_decrease_rate=14, missionTime=90,
            engine_at_start=True, continues=True, lock_overlay=0,
            sky=dict(top=(0.33, 0.45, 0.72), bottom=(0.97, 0.8, 0.58), fog=(0.92, 0.8, 0.64), start=300,
                     end=1500, sun=(28, 250), light=(1, 0.85, 0.65), intensity=1.0, ambient=(0.5, 0.45, 0.42))),
    mission(scene="Level4", title="Bird Strike",
            briefing="You start in the air over the sea, and the gulls are busy today. If one hits you, stay "
                     "calm: she still flies. Follow the squares to the coastal runway and put her down gently.",
            price=30000, life_price=30000, current_Level=5, fuel_decrease_rate=11,
            engine_at_start=True, continues=True, seagull_intro=True,
            sky=dict(top=(0.45, 0.5, 0.56), bottom=(0.72, 0.74, 0.77), fog=(0.7, 0.72, 0.75), start=220,
                     end=1250, sun=(60, 120), light=(0.85, 0.87, 0.9), intensity=0.75,
                     ambient=(0.55, 0.56, 0.6))),
    mission(scene="Level5", title="Stay on Route",
            briefing="The canyon is narrow and its walls are hard. Keep to the middle and fly through every "
                     "square; stray towards the walls and you will hear about it. The field waits at the canyon "
                     "mouth.",
            price=40000, life_price=40000, current_Level=6, fuel_decrease_rate=20,
            engine_at_start=True, continues=True, scenery=(off_route_volumes,),
            sky=dict(top=(0.18, 0.18, 0.42), bottom=(0.96, 0.55, 0.33), fog=(0.85, 0.55, 0.42), start=350,
                     end=1600, sun=(14, 290), light=(1, 0.7, 0.45), intensity=0.95, ambient=(0.42, 0.35, 0.4))),
    mission(scene="Level6", title="Harbour Approach",
            briefing="The runway is the pier itself, with cranes on one side and ships on the other. Line up far "
                     "out over the water and hold the centre line. Too fast or too wide and you end up in the "
                     "harbour.",
            price=50000, life_price=50000, current_Level=7, fuel_decrease_rate=11,
            continues=True, lock_overlay=1,
            sky=dict(top=(0.56, 0.62, 0.7), bottom=(0.82, 0.84, 0.87), fog=(0.8, 0.82, 0.85), start=120, end=950,
                     sun=(35, 100), light=(0.95, 0.93, 0.88), intensity=0.85, ambient=(0.55, 0.56, 0.6))),
    mission(scene="Level7", title="Ring Slalom",
            briefing="Seven squares, left and right, and two of them only show up as you go. Fly through at "
                     "least five after the last one appears, or the landing will not count. Smooth turns win "
                     "this one.",
            price=70000, life_price=70000, current_Level=8, fuel_decrease_rate=20, entries_to_land=5,
            sky=dict(top=(0.08, 0.32, 0.8), bottom=(0.6, 0.8, 1.0), fog=(0.65, 0.82, 1.0), start=700, end=2600,
                     sun=(75, 10), light=(1, 1, 0.97), intensity=1.15, ambient=(0.5, 0.52, 0.58))),
    mission(scene="Level8", title="Carrier Deck",
            briefing="Somewhere out there is a ship with a deck just long enough for you. Follow the squares "
                     "down to the stern, gear down and throttle back. Watch the island on the right side of the "
                     "deck.",
            price=90000, life_price=90000, current_Level=9, fuel_decrease_rate=9, always_open=True,
            sky=dict(top=(0.14, 0.17, 0.27), bottom=(0.45, 0.5, 0.6), fog=(0.4, 0.45, 0.55), start=200,
                     end=1300, sun=(40, 200), light=(0.7, 0.75, 0.9), intensity=0.7, ambient=(0.35, 0.38, 0.45),
                     water=(0.08, 0.2, 0.3, 1.0), waves=0.45)),
    # Level8 and Level9 share the last reward row, and so the life a first entry asks for.
    mission(scene="Level9", title="Long Haul",
            briefing="A long flight to the far airport, with no mission area to hold you back. Watch your fuel "
                     "and keep a steady cruise. If you own the jet, this is the day to fly it.",
            price=110000, life_price=90000, current_Level=9, fuel_decrease_rate=28, always_open=True, area=False,
            sky=dict(top=(0.2, 0.24, 0.55), bottom=(1.0, 0.66, 0.4), fog=(0.95, 0.72, 0.52), start=800,
                     end=3000, sun=(10, 225), light=(1, 0.75, 0.5), intensity=1.0, ambient=(0.45, 0.4, 0.42))),
]
MISSION_BY_SCENE = {m["scene"]: m for m in MISSIONS}


def level_number(m):
    """The level number of a mission: its place in the table, from 1."""
    return MISSIONS.index(m) + 1


def boundary(level, radius):
    """The mission area's radius for the flight model; 0 (no area) where the mission has none."""
    return radius if MISSION_BY_SCENE[level]["area"] else 0

def c4(rgb, a=1.0):
    return [rgb[0], rgb[1], rgb[2], a]


def sea_colour(sky):
    # An opaque sea hides the seabed, which is then not drawn at all; the tenth of the sky that a
    # see-through sea let show is mixed into its colour, so it looks as it did.
    return [round(0.9 * s + 0.1 * b, 4) for s, b in zip(W.SEA_COLOUR, sky["bottom"])] + [1.0]


def sky_fields(sky):
    return {"skyTop": c4(sky["top"]), "skyBottom": c4(sky["bottom"]), "clearColor": c4(sky["bottom"]),
            "useSkyGradient": True}


def mission_area(level):
    pts = L.route_points(level)
    cx = sum(p[0] for p in pts) / len(pts)
    cz = sum(p[1] for p in pts) / len(pts)
    radius = max(math.hypot(p[0] - cx, p[1] - cz) for p in pts) + 350
    return (cx, cz), int(round(radius / 10.0) * 10)


def route_length(level):
    """Ground distance from the start through every marker to 60 units past the strip's near end."""
    r = L.ROUTES[level]
    t = threshold_point(level)
    pts = [(r["start"][0], r["start"][2])] + [(p[0], p[2]) for p in r["markers"]] + [(t[0], t[2])]
    return sum(math.hypot(pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1]) for i in range(len(pts) - 1)) + 60


# ---- scene parts ----------------------------------------------------------------------------

def zone_span(level):
    """The stretch of the strip the landing zone covers, as (from, to) along the strip's heading
    from its centre. A mission that starts on its landing strip would be landed at once (the
    test is the speed only), so there the zone begins 12 units ahead of the airplane's nose."""
    r = L.ROUTES[level]
    s = L.strip(r["land"])
    lo, hi = -(s["len"] / 2 - 2), s["len"] / 2 - 2
    a = math.radians(s["heading"])
    dx, dz = r["start"][0] - s["c"][0], r["start"][2] - s["c"][1]
    along = dx * math.sin(a) + dz * math.cos(a)
    across = dx * math.cos(a) - dz * math.sin(a)
    if not r["fly"] and abs(across) < s["wid"] / 2 and lo - 10 < along < hi + 10:
        nose = max(a["size"][2] for a in AIRPLANES) / 2 + 12
        same_way = math.cos(math.radians(r["heading"] - s["heading"])) > 0
        if same_way:
            lo = along + nose
        else:
            hi = along - nose
    return lo, hi


def landing_zone(level):
    s = L.strip(L.ROUTES[level]["land"])
    lo, hi = zone_span(level)
    mid, length = (lo + hi) / 2, hi - lo
    a = math.radians(s["heading"])
    c = (s["c"][0] + math.sin(a) * mid, s["c"][1] + math.cos(a) * mid)
    zone = obj("LandingZone", (round(c[0], 3), 4.5, round(c[1], 3)), (0, s["heading"], 0), tag="landstay",
               comps=[box_collider((s["wid"] - 2, 8, round(length, 3)), trigger=True)],
               children=[obj("Glow", (0, -3.47, 0), None, (s["wid"] - 2, 1, round(length, 3)), [
                   comp("MeshRenderer", mesh="plane", color=[0.2, 1, 0.4, 0.12], unlit=True, transparent=True)])])
    return zone


def threshold_point(level):
    """Where the route line meets the landing strip: the end nearer the last marker, 3 units up."""
    r = L.ROUTES[level]
    s = L.strip(r["land"])
    a = math.radians(s["heading"])
    ends = [(s["c"][0] + k * math.sin(a) * s["len"] / 2, 3.0, s["c"][1] + k * math.cos(a) * s["len"] / 2)
            for k in (-1, 1)]
    last = r["markers"][-1]
    return min(ends, key=lambda e: math.hypot(e[0] - last[0], e[2] - last[2]))


def route(level):
    r = L.ROUTES[level]
    ms = r["markers"]
    prev = r["start"]
    kids = []
    for i, m in enumerate(ms):
        h_in = heading_of(m[0] - prev[0], m[2] - prev[2])
        nxt = ms[i + 1] if i + 1 < len(ms) else threshold_point(level)
        h_out = heading_of(nxt[0] - m[0], nxt[2] - m[2])
        rel = (h_out - h_in + 540) % 360 - 180
        # Markers 3 and 4 (entries 2 and 3 of the route) start hidden: the earlier ones reveal them.
        kids.append(place("prefabs/Marker.json", "Marker%d" % (i + 1), pos=m, rot=(0, h_in, 0),
                          active=not (i in (2, 3)),
                          overrides={".": {"destroy_this": {"this_number": i}},
                                     "Arrows": {"rotation": [0, round(rel, 1), 0]}}))
        prev = m
    # The route line from each marker to the next and on to the strip: an unlit orange core (the
    # colour that stands out from blue sea and sky, green land and grey runway alike) inside a
    # soft glow of the same colour, wide enough to be seen from the next marker but one.
    line = []
    pts = list(ms) + [threshold_point(level)]
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        d = dist(a, b)
        if d < MARKER_SIZE + 2:
            continue
        mid = tuple((a[k] + b[k]) / 2 for k in range(3))
        rot = (pitch_of(b[0] - a[0], b[1] - a[1], b[2] - a[2]), heading_of(b[0] - a[0], b[2] - a[2]), 0)
        line.append(obj("Segment%d" % (i + 1), mid, rot, (0.7, 0.7, d - MARKER_SIZE), [
            comp("MeshRenderer", mesh="box", color=list(ROUTE_CORE), unlit=True)], children=[
            obj("Glow", (0, 0, 0), (0, 0, 0), (2.4, 2.4, 0.98), [
                comp("MeshRenderer", mesh="box", color=list(ROUTE_GLOW), unlit=True, transparent=True)])]))
    kids.append(obj("RouteLine", children=line))
    return obj("Route", comps=[comp("Follow_Checkpoints", checkpoints=["Marker%d" % (i + 1) for i in range(len(ms))])],
               children=kids)


def seagull_intro(level):
    """The seagull intro: a gull ahead of the airplane that flies into it, watched by its own camera."""
    r = L.ROUTES[level]
    h = math.radians(r["heading"])
    s = r["start"]
    pos = (s[0] + math.sin(h) * 150, s[1] + 6, s[2] + math.cos(h) * 150)
    gull = obj("Seagull", (0, 0, 0), tag="segull", comps=[
        comp("Rigidbody", mass=0.2, useGravity=False, isKinematic=True),
        comp("SphereCollider", isTrigger=True, radius=1.5),
        comp("Animation", clips=["clips/seagull_flap.json"], playAutomatically=True),
        comp("segal_mov", target_obj=plane_paths("/Airplanes/{}/BirdTarget"))], children=[
        part("Body", "capsule", (0, 0, 0), (0.5, 0.6, 0.5), (0.95, 0.95, 0.95, 1), rot=(90, 0, 0)),
        part("Head", "sphere", (0, 0.15, 0.65), (0.4, 0.4, 0.4), (0.95, 0.95, 0.95, 1)),
        part("Beak", "cone", (0, 0.12, 0.95), (0.12, 0.3, 0.12), (1, 0.6, 0.1, 1), rot=(90, 0, 0)),
        obj("WingL", (-0.2, 0.1, 0), children=[part("Panel", "box", (-0.8, 0, 0), (1.6, 0.05, 0.5),
                                                     (0.75, 0.78, 0.8, 1))]),
        obj("WingR", (0.2, 0.1, 0), children=[part("Panel", "box", (0.8, 0, 0), (1.6, 0.05, 0.5),
                                                    (0.75, 0.78, 0.8, 1))])])
    # The mission's own sky, so the cut from this camera to the chase camera keeps it.
    cam = obj("SegullCamera", (7, 3, -10), (10, -25, 0),
              comps=[camera(True, 50, 0.3, 3000, depth=2, sky=sky_fields(MISSION_BY_SCENE[level]["sky"]))])
    return obj("SegullIntro", pos, (0, (r["heading"] + 180) % 360, 0), active=False, children=[gull, cam])


def seagull_clip():
    keys = [[0, 0, 0, 25], [0.25, 0, 0, -20], [0.5, 0, 0, 25]]
    c = clip("seagull_flap", 0.5, [track("WingL", "rotation", [[k[0], 0, 0, -k[3]] for k in keys]),
                                   track("WingR", "rotation", [[k[0], 0, 0, k[3]] for k in keys])])
    c["wrapMode"] = "Loop"
    return c


def bird_strike_trigger(i):
    spec = AIRPLANES[i]
    return obj("BirdStrike", (0, spec["center"][1], spec["length"] / 2 + 1), layer=2, comps=[
        comp("Rigidbody", mass=0.1, useGravity=False, isKinematic=True),
        box_collider((8, 5, 8), trigger=True),
        comp("triggerEnterRing", activate_SmokeTrail="../SmokeTrail", segull_obj="/SegullIntro",
             main_camera="/Airplanes/FollowCamera", game_play="/HUD/GamePlay", joystick="/HUD/Joystick")])


# ---- the scene ------------------------------------------------------------------------------

def mission_scene(m):
    level = m["scene"]
    r = L.ROUTES[level]
    sky = m["sky"]
    world_over = {
        "RenderSettings": {"RenderSettings": {"ambientColor": c4(sky["ambient"]), "fogEnabled": True,
                                              "fogColor": c4(sky["fog"]), "fogStart": sky["start"],
                                              "fogEnd": sky["end"]}},
        "Sun": {"rotation": [sky["sun"][0], sky["sun"][1], 0],
                "Light": {"color": c4(sky["light"]), "intensity": sky["intensity"]}},
    }
    if "water" in sky:
        world_over["Sea"] = {"WaterRenderer": {"color": list(sky["water"]), "waveHeight": sky["waves"]}}
    else:
        world_over["Sea"] = {"WaterRenderer": {"color": sea_colour(sky)}}
    centre, radius = mission_area(level)
    plane_over = {"FollowCamera": {"Camera": sky_fields(sky)}}
    for i in range(len(AIRPLANES)):
        plane = plane_name(i)
        for cam in CAMERAS:
            plane_over["%s/Cameras/%s" % (plane, cam)] = {"Camera": sky_fields(sky)}
        flight = {"isFly": r["fly"], "boundry_val": boundary(level, radius)}
        if r["fly"]:
            # Launched in the air with the wings out: marking the unfold as played keeps the flight
            # model from folding them to replay it (it still folds them if the airplane slows down).
            flight.update(WingsOpenAnim_once=True, WingsCloseAnim_once=True)
            plane_over[plane + "/Model/WingL"] = {"rotation": [0, 0, 0]}
            plane_over[plane + "/Model/WingR"] = {"rotation": [0, 0, 0]}
        plane_over[plane] = {"HeliController": flight}
        if m["seagull_intro"]:
            plane_over[plane]["children"] = [bird_strike_trigger(i)]
    manager = manager_values(m)
    activator = {"isTime_Based": True, "missionTime": m["missionTime"]} if m["missionTime"] > 0 else {}
    hud_over = {"GamePlay/LevelLabel/Number": {"Text": {"text": str(level_number(m))}}}
    if r["fly"]:
        hud_over["GamePlay/Throttle"] = {"Slider": {"value": 0.7}}
    if m["isDemo_level"]:
        hud_over["GamePlay/HandleAnim"] = {"active": True}
        hud_over["GamePlay/Hand"] = {"active": True}
    objects = [
        place("prefabs/World.json", "World", overrides=world_over),
        place("prefabs/Airplanes.json", "Airplanes", pos=r["start"], rot=(0, r["heading"], 0), overrides=plane_over),
        place("prefabs/MissionSystems.json", "MissionSystems", overrides={
            "StartCamera": {"position": [r["start"][0], r["start"][1] + 30, r["start"][2]],
                            "Camera": sky_fields(sky)},
            "GameManager": {"Game_Manager": manager},
            "PlaneActivator": {"plane_activator": activator}}),
        route(level),
        landing_zone(level),
        obj("MissionCenter", (centre[0], 0, centre[1])),
        place("prefabs/HUD.json", "HUD", overrides=hud_over),
        place("prefabs/LoadingSlider.json", "LoadingSlider"),
    ]
    extras = [build() for build in m["scenery"]]
    if m["seagull_intro"]:
        extras.append(seagull_intro(level))
    objects[3:3] = extras
    return {"objects": objects}


# The point whose approach plays "pass through the squares": the route's first square.
SQUARE_CHECK_POINT = "/Route/Marker1"


def manager_values(m):
    """The mission manager's values that differ per mission (the prefab holds the rest)."""
    manager = {"current_Level": m["current_Level"]}
    if m["isDemo_level"]:
        manager["isDemo_level"] = True
    if m["seagull_intro"]:
        manager["isSegull_level"] = True
    manager["fuel_decrease_rate"] = m["fuel_decrease_rate"]
    if m["seagull_intro"]:
        manager["segull"] = "/SegullIntro"
    if L.ROUTES[m["scene"]]["markers"]:
        manager["squareCheckPoint"] = SQUARE_CHECK_POINT
    return manager


# ---- the catalogue --------------------------------------------------------------------------

# The catalogue's flags of a mission, in the order missions.json keeps them.
FLAGS = ("seagull_intro", "air_start", "area", "engine_at_start", "entries_to_land", "always_open",
         "lock_overlay", "continues")


def missions_json():
    """assets/missions.json: the missions and airplanes as the game reads them (game/state/Catalogue.h)."""
    missions = []
    for m in MISSIONS:
        level = m["scene"]
        r = L.ROUTES[level]
        centre, radius = mission_area(level)
        tuning = {"fuel_decrease_rate": m["fuel_decrease_rate"], "isDemo_level": m["isDemo_level"],
                  "isSegull_level": m["seagull_intro"], "isTime_Based": m["missionTime"] > 0,
                  "isFly": r["fly"], "boundry_val": boundary(level, radius), "markers": len(r["markers"]),
                  "route_length": int(route_length(level))}
        entry = {"scene": level, "title": m["title"], "briefing": m["briefing"], "price": m["price"],
                 "life_price": m["life_price"], "current_Level": m["current_Level"],
                 "missionTime": m["missionTime"]}
        flags = dict(m, air_start=r["fly"])
        entry.update((k, flags[k]) for k in FLAGS)
        entry["tuning"] = tuning
        missions.append(entry)
    airplanes = [{"name": a["name"], "model": a["model"], "price": a["price"], "description": a["description"],
                  "gear": a["gear"], "fast": a["fast"]} for a in AIRPLANES]
    return {"missions": missions, "airplanes": airplanes}
