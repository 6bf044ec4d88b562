#!/usr/bin/python3
"""The web build in a real browser: headless Chromium opens the page as a player would and
plays it by touch events alone.

Usage: tests/web/browser_test.py BUILD_WEB_DIR [--figures FILE] [--only NAME] [--shots DIR]

Each case prints "ok NAME" or "FAIL NAME: why"; the last line is "N passed, N failed". The
figures (download size, time to the menu, frame times) go to --figures as JSON.
"""
import argparse
import json
import os
import re
import struct
import sys
import time
import traceback
import zlib

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROAD = [
    ("/Canvas/MainMenu/Buttons/Play", "the menu's Play"),
    ("/Canvas/Store/Footer/SelectToLevel", "the store's SELECT MISSION"),
    ("/Canvas/Levels/Carousel/Content/Page1/Level1", "the first mission's panel"),
    ("/Canvas/Levels/Briefing/Start", "the briefing's START"),
]
STICK = "/HUD/Joystick"
THROTTLE_HANDLE = "/HUD/GamePlay/Throttle/Handle"


# ---- pictures ----

def png_pixels(path):
    """(width, height, channels, rows of bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"{path}: not 8-bit RGB(A)"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def check_not_blank(path):
    """A picture of the game has many colours, and no one colour covers almost all of it."""
    width, height, channels, rows = png_pixels(path)
    counts = {}
    for y in range(0, height, 4):
        row = rows[y]
        for x in range(0, width, 4):
            px = row[x * channels:x * channels + 3]
            counts[px] = counts.get(px, 0) + 1
    total = sum(counts.values())
    top = max(counts.values())
    assert len(counts) >= 64 and top < 0.9 * total, (
        f"{path} looks blank: {len(counts)} colours, the commonest on {100 * top // total}%")


# ---- the page ----

# Headless Chromium's emulated full screen, asked for at the first tap, drops the touch moves of
# the gestures that follow: the tests keep the page in its window.
WINDOWED = "fullscreen=0"


def rect(b, path):
    return b.eval(f"touchdown.rect({json.dumps(path)})")


def wait_scene(b, name, seconds):
    b.wait_for(f"window.touchdown && touchdown.scene === {json.dumps(name)}", seconds,
               f"the scene {name}")


def centre(r):
    return r["x"] + r["width"] / 2, r["y"] + r["height"] / 2


def tap_control(b, path, what, seconds=40):
    """Waits for the control to be shown and settled, then taps its middle."""
    b.wait_for(f"(touchdown.rect({json.dumps(path)}) || {{}}).shown", seconds, what)
    last = None
    for _ in range(40):  # still while its panel slides in
        r = rect(b, path)
        if last and abs(r["x"] - last["x"]) < 0.5 and abs(r["y"] - last["y"]) < 0.5:
            break
        last = r
        time.sleep(0.15)
    time.sleep(0.3)
    b.tap(*centre(last))
    b.last_tap = (path, last)


def road_to_level1(b, shots, tag, figures):
    """Splash → menu → Play → store → SELECT MISSION → briefing → START → Level1, by taps."""
    wait_scene(b, "Menu", 90)
    figures[f"menu_ms_{tag}"] = round(b.eval("touchdown.menuMs"))
    figures[f"first_frame_ms_{tag}"] = round(b.eval("touchdown.scenes[0][1]"))
    time.sleep(1.5)
    shot = os.path.join(shots, f"menu-{tag}.png")
    b.screenshot(shot)
    check_not_blank(shot)
    for path, what in ROAD:
        tap_control(b, path, what)
    wait_scene(b, "Level1", 30)
    b.wait_for(f"(touchdown.rect({json.dumps(STICK)}) || {{}}).shown", 30, "the flight HUD")
    time.sleep(2)
    shot = os.path.join(shots, f"level1-{tag}.png")
    b.screenshot(shot)
    check_not_blank(shot)


def two_fingers(b):
    """The stick and the throttle follow two fingers that move at the same time."""
    stick0, handle0 = rect(b, STICK), rect(b, THROTTLE_HANDLE)
    s, h = centre(stick0), centre(handle0)
    b.touch("touchStart", [(0, s), (1, h)])
    steps = 8
    for i in range(1, steps + 1):
        k = i / steps
        b.touch("touchMove", [(0, (s[0] - 0.3 * stick0["width"] * k, s[1])),
                              (1, (h[0], h[1] - 0.25 * b.height * k))])
        time.sleep(0.05)
    time.sleep(0.3)
    stick1, handle1 = rect(b, STICK), rect(b, THROTTLE_HANDLE)
    b.touch("touchEnd", [])
    assert stick1["x"] < stick0["x"] - 2, f"the stick did not follow: {stick0} → {stick1}"
    assert handle1["y"] < handle0["y"] - 10, f"the throttle did not follow: {handle0} → {handle1}"


def frame_figures(b, figures, name):
    time.sleep(4)
    figures[f"frames_{name}"] = b.eval("touchdown.frameStats()")


# ---- the cases ----

def case_desktop(chromium, server, shots, figures):
    b = cdp.Browser(chromium, 1280, 720)
    try:
        b.open(server.url("?" + WINDOWED))
        road_to_level1(b, shots, "1280x720", figures)
        frame_figures(b, figures, "Level1_1280x720")
        two_fingers(b)
        b.open(server.url("?scene=Menu&" + WINDOWED))
        wait_scene(b, "Menu", 60)
        frame_figures(b, figures, "Menu_1280x720")
        b.open(server.url("?scene=Level8&" + WINDOWED))
        wait_scene(b, "Level8", 60)
        frame_figures(b, figures, "Level8_1280x720")
    except Exception:
        b.screenshot(os.path.join(shots, f"failed-{b.width}x{b.height}.png"))
        raise
    finally:
        b.close()


def case_phone(chromium, server, shots, figures):
    b = cdp.Browser(chromium, 915, 412, scale=2.625, mobile=True)
    try:
        b.open(server.url("?" + WINDOWED))
        road_to_level1(b, shots, "915x412", figures)
        # The canvas draws at the screen's pixel ratio, or at the capped one.
        size = b.eval("[Module.canvas.width, Module.canvas.height]")
        assert size[0] > 915 and size[1] > 412, f"the canvas is {size}, not at the pixel ratio"
        figures["canvas_915x412"] = size
        two_fingers(b)
        # Held upright, the page asks for landscape.
        hint = "getComputedStyle(document.getElementById('turn')).display"
        assert b.eval(hint) == "none", "the turn hint shows in landscape"
        b.send("Emulation.setDeviceMetricsOverride", width=412, height=915,
               deviceScaleFactor=2.625, mobile=True)
        b.wait_for(f"{hint} === 'flex'", 5, "the turn-your-phone hint in portrait")
    except Exception:
        b.screenshot(os.path.join(shots, f"failed-{b.width}x{b.height}.png"))
        raise
    finally:
        b.close()


def case_autopilot_and_reload(chromium, server, shots, figures):
    b = cdp.Browser(chromium, 1280, 720)
    try:
        b.open(server.url("?autopilot=1&scene=Level1"))
        summary = b.wait_for("window.touchdown && touchdown.summary", 600, "the autopilot's summary")
        bot = summary.get("autopilot", {})
        assert not summary.get("problems"), summary.get("problems")
        assert bot.get("result") == "complete", f"Level1 not completed: {json.dumps(bot)[:400]}"
        assert summary["flags"]["Game_Manager"]["isComplete"], "the mission manager saw no end"
        figures["autopilot_level1_flight_s"] = bot.get("flight_time")
        assert b.eval("touchdown.storage") == "kept", "the profile is not on IndexedDB"
        time.sleep(1)  # the flush's copy to IndexedDB
        before = b.eval("touchdown.profile()")
        assert before.get("p_Cash", 0) > 0, f"no cash saved: {before}"
        assert before.get("level_Unlocked", 0) >= 2, f"the next mission is not open: {before}"
        # The next visit: the plain page, no autopilot.
        b.open(server.url("?" + WINDOWED))
        wait_scene(b, "Menu", 90)
        after = b.eval("touchdown.profile()")
        for key in ["p_Cash", "level_Unlocked", "level_played"]:
            assert after.get(key) == before.get(key), (
                f"{key} was {before.get(key)} before the reload, {after.get(key)} after")
        # The menu's clock text, written in the browser's culture through Intl ("1/3/27,
        # 4:29:22 AM" in en-US).
        # It is saved with the rest when the browser freezes the tab.
        time.sleep(2)
        b.send("Page.setWebLifecycleState", state="frozen")
        b.send("Page.setWebLifecycleState", state="active")
        b.wait_for("'lastTime' in touchdown.profile()", 20, "the menu's clock in the profile")
        stamp = b.eval("touchdown.profile().lastTime")
        assert re.fullmatch(r"\d+/\d+/\d+, \d+:\d\d:\d\d\W?[AP]M", stamp), stamp
    except Exception:
        b.screenshot(os.path.join(shots, f"failed-{b.width}x{b.height}.png"))
        raise
    finally:
        b.close()


def case_blocked_storage(chromium, server, shots, figures):
    """A browser that keeps nothing (a private window, blocked storage): the game plays on a
    profile in memory, and the page says so once."""
    b = cdp.Browser(chromium, 1280, 720)
    try:
        b.send("Page.addScriptToEvaluateOnNewDocument",
               source="Object.defineProperty(window, 'indexedDB', {get: () => undefined});")
        b.open(server.url("?" + WINDOWED))
        wait_scene(b, "Menu", 90)
        assert b.eval("touchdown.storage") == "memory"
        notices = b.eval("touchdown.notices")
        assert len(notices) == 1 and "this visit only" in notices[0], notices
        tap_control(b, *ROAD[0])
        b.wait_for("(touchdown.rect('/Canvas/Store/Footer/SelectToLevel') || {}).shown", 20,
                   "the store, on the profile in memory")
    except Exception:
        b.screenshot(os.path.join(shots, f"failed-{b.width}x{b.height}.png"))
        raise
    finally:
        b.close()


CASES = [("desktop_1280x720_by_touch", case_desktop),
         ("phone_915x412_by_touch", case_phone),
         ("autopilot_level1_and_reload", case_autopilot_and_reload),
         ("blocked_storage_plays_in_memory", case_blocked_storage)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--figures")
    ap.add_argument("--only")
    ap.add_argument("--shots")
    a = ap.parse_args()
    chromium = cdp.find_chromium()
    if not chromium:
        print("no chromium: the browser test needs it (scripts/setup scripts/packages-web.txt)")
        return 1
    shots = a.shots or os.path.join(a.build, "shots")
    os.makedirs(shots, exist_ok=True)
    figures = {"sizes": cdp.served_sizes(a.build)}
    server = cdp.Server(a.build)
    passed = failed = 0
    try:
        for name, case in CASES:
            if a.only and a.only not in name:
                continue
            started = time.time()
            try:
                case(chromium, server, shots, figures)
                passed += 1
                print(f"ok {name} ({time.time() - started:.0f} s)", flush=True)
            except Exception as e:  # a case's failure is reported and the next one runs
                failed += 1
                print(f"FAIL {name}: {e}", flush=True)
                traceback.print_exc()
    finally:
        server.close()
    print(json.dumps(figures, indent=1))
    if a.figures:
        with open(a.figures, "w") as f:
            json.dump(figures, f, indent=1)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
