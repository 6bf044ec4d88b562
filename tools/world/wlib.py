"""Building blocks for the world generator: objects, components, UI rectangles, clips, JSON output.

Every scene and prefab under assets/ that this package writes is made of these dicts, so a field
name fixed here is fixed everywhere.
"""
import json
import math
import os
import re

ASSETS = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))


def r3(v):
    """Rounds floats for compact, stable output."""
    if isinstance(v, float):
        f = round(v, 3)
        return int(f) if f == int(f) and abs(f) < 1e9 else f
    if isinstance(v, (list, tuple)):
        return [r3(x) for x in v]
    if isinstance(v, dict):
        return {k: r3(x) for k, x in v.items()}
    return v


# ---- objects --------------------------------------------------------------------------------

def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, active=None,
        layer=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    return _placed(o, active, pos, rot, scale, "components", comps, children)


def place(prefab, name=None, pos=None, rot=None, overrides=None, active=None, children=None,
          scale=None):
    """A placed prefab instance."""
    o = {"prefab": prefab}
    if name:
        o["name"] = name
    return _placed(o, active, pos, rot, scale, "overrides", overrides, children)


def _placed(o, active, pos, rot, scale, body_key, body, children):
    """The fields an object and a prefab instance share, in the order the files keep them."""
    if active is False:
        o["active"] = False
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None and any(abs(a) > 1e-9 for a in rot):
        o["rotation"] = list(rot)
    if scale is not None:
        o["scale"] = list(scale) if isinstance(scale, (list, tuple)) else [scale] * 3
    if body:
        o[body_key] = body
    if children:
        o["children"] = children
    return o


def comp(cls, enabled=None, **fields):
    c = {"class": cls}
    if enabled is False:
        c["enabled"] = False
    c.update(fields)
    return c


# ---- drawing -------------------------------------------------------------------------------

def mesh(kind="box", color=(1, 1, 1, 1), **kw):
    c = {"class": "MeshRenderer", "mesh": kind, "color": list(color)}
    c.update(kw)
    return c


def part(name, kind, pos, scale, color, rot=None, **kw):
    """A visual primitive: an object with one MeshRenderer, sized by its scale."""
    return obj(name, pos, rot, scale, [mesh(kind, color, **kw)])


def box_collider(size=(1, 1, 1), center=(0, 0, 0), trigger=False):
    c = {"class": "BoxCollider", "size": list(size)}
    if any(center):
        c["center"] = list(center)
    if trigger:
        c["isTrigger"] = True
    return c


def solid(name, kind, pos, scale, color, tag="Environment", rot=None, **kw):
    """Scenery that crashes the airplane: a primitive with a box collider of its own size."""
    return obj(name, pos, rot, scale, [mesh(kind, color, **kw), box_collider()], tag=tag)


def particles(**kw):
    c = {"class": "ParticleEmitter"}
    c.update(kw)
    return c


def audio(clip, loop=False, play_on_awake=False, mute=False, volume=1.0, spatial=0.0, pitch=1.0):
    c = {"class": "AudioSource", "clip": clip, "playOnAwake": play_on_awake, "loop": loop,
         "mute": mute, "volume": volume, "spatialBlend": spatial}
    if pitch != 1.0:
        c["pitch"] = pitch
    return c


VOICE = "sounds/voice/"
SOUND_CLIPS = dict(
    buttonClickSound="sounds/click.wav", typing_Sound="sounds/typing.wav",
    explosionSound="sounds/explosion.wav", splashSound="sounds/splash.wav",
    collectSound="sounds/collect.wav", star_Sound="sounds/star.wav",
    landing_in="sounds/gear_in.wav", landing_out="sounds/gear_out.wav",
    LandedSuccessfully=VOICE + "landed_successfully.wav",
    mission_complete="sounds/mission_complete.wav", mission_failed="sounds/mission_failed.wav",
    follow_route_line=VOICE + "follow_the_route_line.wav", out_of_route=VOICE + "you_are_out_of_route.wav",
    pass_through_squares=VOICE + "pass_through_the_squares.wav",
    slow_speed_down=VOICE + "slow_the_speed_down.wav", increase_speed=VOICE + "increase_speed.wav",
    Welldone=VOICE + "well_done.wav", brake="sounds/brake.wav",
    lovely_seaside=VOICE + "lovely_seaside.wav", dont_worry=VOICE + "dont_worry.wav",
    oh_my_gosh=VOICE + "oh_my_gosh.wav", the_engine_is_almost_to_blow=VOICE + "the_engine_is_about_to_blow.wav")


def sound_manager(music=(), plane=(), fly=()):
    """The scene's PlaySound with every clip; the source arrays are paths from its object. Its
    one-shots sound at its object, so it belongs where the listener is."""
    return comp("PlaySound", awakeAudioSources=list(music), PlaneAudioSources=list(plane),
                FlyAudioSources=list(fly), **SOUND_CLIPS)


def camera(enabled=True, fov=60, near=0.3, far=3000, depth=0, sky=None):
    c = {"class": "Camera", "fieldOfView": fov, "nearClipPlane": near, "farClipPlane": far,
         "depth": depth}
    if enabled is False:
        c["enabled"] = False
    if sky:
        c.update(sky)
    return c


def animation(clips, auto=False):
    """An animation player. With `auto` the first clip plays forward whenever the object shows."""
    return {"class": "Animation", "clips": ["clips/" + clip_file(n) for n in clips],
            "playAutomatically": bool(auto)}


# ---- UI ------------------------------------------------------------------------------------

ANCHORS = {
    "center": (0.5, 0.5), "top": (0.5, 1), "bottom": (0.5, 0), "left": (0, 0.5), "right": (1, 0.5),
    "topleft": (0, 1), "topright": (1, 1), "bottomleft": (0, 0), "bottomright": (1, 0),
}


def rect(anchor="center", pos=(0, 0), size=(100, 100), pivot=None, stretch=False):
    if stretch:
        return {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}
    a = ANCHORS[anchor] if isinstance(anchor, str) else anchor
    p = pivot if pivot is not None else a
    return {"class": "RectTransform", "anchorMin": list(a), "anchorMax": list(a), "pivot": list(p),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def ui(name, anchor="center", pos=(0, 0), size=(100, 100), comps=None, children=None, active=None,
       pivot=None, stretch=False, rot=None):
    return obj(name, rot=rot, comps=[rect(anchor, pos, size, pivot, stretch)] + (comps or []),
               children=children, active=active)


# The colour of an image that only takes touches: hit tests do not look at colour, and nothing
# is drawn for it.
HIT_AREA = (0, 0, 0, 0)


def image(sprite=None, color=(1, 1, 1, 1), raycast=False, **kw):
    c = {"class": "Image", "color": list(color), "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    c.update(kw)
    return c


FONT = "fonts/DejaVuSans.ttf"
BOLD = "fonts/DejaVuSans-Bold.ttf"


def text(t, size=24, color=(1, 1, 1, 1), align="MiddleCenter", bold=False, enabled=None):
    c = {"class": "Text", "text": t, "fontSize": size, "color": list(color), "alignment": align,
         "font": BOLD if bold else FONT}
    if enabled is False:
        c["enabled"] = False
    return c


def label(name, t, anchor="center", pos=(0, 0), size=(300, 40), fsize=24, color=(1, 1, 1, 1),
          align="MiddleCenter", bold=False, active=None, enabled=None, pivot=None):
    return ui(name, anchor, pos, size, [text(t, fsize, color, align, bold, enabled)], active=active,
              pivot=pivot)


def button(name, anchor="center", pos=(0, 0), size=(96, 96), icon=None, caption=None,
           back=(0.08, 0.12, 0.2, 0.75), icon_color=(1, 1, 1, 1), children=None, active=None,
           pointer=False, fsize=22, pivot=None):
    """A button: a backing rectangle that takes touches, an optional icon and caption."""
    kids = []
    if icon:
        inset = 0.72 if caption is None else 0.5
        isz = min(size) * inset
        ipos = (0, 0) if caption is None else (0, size[1] * 0.14)
        kids.append(ui("Icon", "center", ipos, (isz, isz), [image(icon, icon_color)]))
    if caption is not None:
        cpos = (0, 0) if icon is None else (0, -size[1] * 0.3)
        csize = (size[0] - 8, size[1] if icon is None else size[1] * 0.36)
        kids.append(label("Caption", caption, "center", cpos, csize, fsize, bold=True))
    kids += children or []
    comps = [image(None, back, raycast=True), {"class": "Button", "interactable": True, "onClick": []}]
    if pointer:
        comps.append({"class": "PointerEvents", "onPointerDown": [], "onPointerUp": []})
    return ui(name, anchor, pos, size, comps, kids, active, pivot)


def panel(name, size, color=(0.06, 0.09, 0.16, 0.92), children=None, active=None, anchor="center",
          pos=(0, 0), comps=None):
    return ui(name, anchor, pos, size, [image(None, color, raycast=True)] + (comps or []), children,
              active)


# ---- clips ---------------------------------------------------------------------------------

def clip_file(name):
    return re.sub(r"[^A-Za-z0-9_]+", "_", name) + ".json"


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[float(k[0])] + [float(x) for x in k[1:]] for k in keys]}


def clip(name, length, tracks, events=None):
    return {"name": name, "length": float(length), "tracks": tracks, "events": events or []}


# ---- output --------------------------------------------------------------------------------

_NUM_LIST = re.compile(r"\[\s*(-?[\d.e+-]+(?:,\s*-?[\d.e+-]+)*)\s*\]")
_STR_LIST = re.compile(r"\[\s*(\"[^\"\n]*\"(?:,\s*\"[^\"\n]*\")*)\s*\]")


def dumps(data):
    s = json.dumps(r3(data), indent=1, ensure_ascii=False)
    s = _NUM_LIST.sub(lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", s)
    s = _STR_LIST.sub(lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]"
                      if len(m.group(0)) < 200 else m.group(0), s)
    return s + "\n"


written = []


def write(rel, data):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text_out = dumps(data)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text_out)
    written.append((rel, len(text_out)))


def write_clip(c):
    write("clips/" + clip_file(c["name"]), c)


# ---- geometry helpers ----------------------------------------------------------------------

def heading_of(dx, dz):
    """Heading in degrees (0 = +z, 90 = +x) of a direction on the ground."""
    return math.degrees(math.atan2(dx, dz)) % 360


def pitch_of(dx, dy, dz):
    """Pitch in degrees (positive = nose down) of a direction."""
    return -math.degrees(math.atan2(dy, math.hypot(dx, dz)))


def dist(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def along(p, heading, d, side=0.0):
    """The point d ahead of p along heading and `side` to its right, on the ground plane."""
    h = math.radians(heading)
    fx, fz = math.sin(h), math.cos(h)
    rx, rz = fz, -fx
    return (p[0] + fx * d + rx * side, p[1] if len(p) == 3 else 0, (p[2] if len(p) == 3 else p[1]) + fz * d + rz * side)
