#!/usr/bin/env python3
"""`make bench-draw`: the drawing's frame times in the real window, per scene and screen shape.

Each case runs `touchdown --unpaced --frame-times` (no sleep to the display rate, the fixed
1/60 s step) in its own Xvfb server at the shape's size, with Mesa's software rasteriser on
LP_NUM_THREADS threads, on a fresh profile, with settings of its own (the player's are not
read) and with --no-ads. The frames of the scene's first second (or until a script has reached
its panel) are left out, then FRAMES are measured. The floor is a scene with nothing in it: the
clear and the swap alone.

A shape is THREADS:WxH, drawn at the screen's own resolution (render_scale 1), or
THREADS:WxH:auto with the automatic render scale (on the fixed clock it stays where the
screen's size puts it, about a megapixel of world, so runs repeat).

Prints a Markdown table of median / p99 ms per scene and shape (with the median render scale
where it is automatic) and the goal: p99 at most 16.7 ms with 2 threads at 1280x720 at full
resolution and at 2400x1080 with the automatic scale. --csv-dir keeps the logs.
"""
import argparse
import csv
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

PLAY = "/Canvas/MainMenu/Buttons/Play"
SELECT = "/Canvas/Store/Footer/SelectToLevel"
START = "/Canvas/Levels/Briefing/Start"

# (label, arguments, taps as (seconds, path), seconds before measuring); the loading screen
# counts only its own frames, the menu's before the mission's scene comes.
def cases(missions):
    out = [
        ("clear + swap only (the floor)", ["--assets", os.path.join(HERE, "floor"), "--scene", "Empty"], [], 1.0),
        ("Menu", ["--scene", "Menu"], [], 1.0),
        ("store", ["--scene", "Menu"], [(0.5, PLAY)], 2.0),
        ("level panel", ["--scene", "Menu"], [(0.5, PLAY), (3.0, SELECT)], 4.5),
        ("loading screen", ["--scene", "Menu"], [(0.5, PLAY), (3.0, SELECT), (5.0, START)], 5.3),
    ]
    for m in missions:
        out.append((m + " (autopilot)", ["--scene", m, "--autopilot"], [], 1.0))
    return out


def percentile(values, fraction):
    # Nearest rank, as the program's own summary.
    v = sorted(values)
    if not v:
        return 0.0
    k = max(1, math.ceil(fraction * len(v)))
    return v[k - 1]


def start_xvfb(width, height):
    r, w = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        sys.exit("bench-draw: Xvfb did not start")
    return proc, ":" + number


GOAL_MS = 16.7
GOAL_SHAPES = [(2, 1280, 720, "1"), (2, 2400, 1080, "auto")]


def run_case(binary, display, threads, width, height, scale, args, taps, skip, frames, work, log):
    script = None
    if taps:
        script = os.path.join(work, "script.json")
        with open(script, "w") as f:
            json.dump({"events": [{"at": t, "tap": p} for t, p in taps]}, f)
    profile = os.path.join(work, "profile.json")
    if os.path.exists(profile):
        os.remove(profile)
    skip_frames = int(round(skip * 60))
    cmd = [binary, "--unpaced", "--no-ads", "--size", f"{width}x{height}", "--profile", profile,
           "--frames", str(skip_frames + frames), "--frame-times", log] + args
    if script:
        cmd += ["--script", script]
    config = os.path.join(work, "config")
    os.makedirs(os.path.join(config, "touchdown"), exist_ok=True)
    with open(os.path.join(config, "touchdown", "settings.json"), "w") as f:
        json.dump({"render_scale": "auto" if scale == "auto" else float(scale)}, f)
    env = dict(os.environ, DISPLAY=display, LP_NUM_THREADS=str(threads), XDG_CONFIG_HOME=config)
    env.pop("WAYLAND_DISPLAY", None)
    r = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        return None, f"exit {r.returncode}: {r.stderr.strip().splitlines()[-1:] }"
    with open(log) as f:
        rows = [row for row in csv.DictReader(f)][skip_frames:]
    if any(p == START for _, p in taps):
        rows = [row for row in rows if row["scene"] == "Menu"]
    times = [float(row["frame_ms"]) for row in rows]
    scales = [float(row.get("world_scale") or 1) for row in rows]
    return (times, percentile(scales, 0.5) if scales else 1.0), ""


def head(shape):
    threads, w, h, scale = shape
    return f"{threads} threads, {w}x{h}" + (", auto scale" if scale == "auto" else "")


def short(shape):
    threads, w, h, scale = shape
    return f"{w}x{h}" + (" auto" if scale == "auto" else "")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--frames", type=int, default=360)
    ap.add_argument("--shapes",
                    default="2:1280x720,2:2400x1080,2:2400x1080:auto,8:1280x720,8:2400x1080",
                    help="threads:WxH or threads:WxH:auto (the automatic render scale), "
                         "comma separated")
    ap.add_argument("--only", default="", help="run only the scenes whose label contains this")
    ap.add_argument("--csv-dir", default="", help="keep each case's frame-time log here")
    a = ap.parse_args()

    binary = os.path.join(a.build, "touchdown")
    if not os.access(binary, os.X_OK):
        sys.exit(f"bench-draw: {binary} is not built (make build)")
    with open(os.path.join(ROOT, "assets", "missions.json")) as f:
        missions = [m["scene"] for m in json.load(f)["missions"]]
    shapes = []
    for s in a.shapes.split(","):
        t, size, *scale = s.split(":")
        w, h = size.split("x")
        if scale not in ([], ["auto"]):
            sys.exit(f"bench-draw: {s}: the scale of a shape is \"auto\" or left out")
        shapes.append((int(t), int(w), int(h), "auto" if scale else "1"))
    todo = [c for c in cases(missions) if a.only.lower() in c[0].lower()]

    work = tempfile.mkdtemp(prefix="td-bench-draw-")
    results = {}  # (label, shape) -> text
    p99s = {}  # (label, shape) -> ms
    problems = []
    try:
        for shape in shapes:
            threads, w, h, scale = shape
            xvfb, display = start_xvfb(w, h)
            try:
                for label, args, taps, skip in todo:
                    tag = "_auto" if scale == "auto" else ""
                    name = f"{label.split(' ')[0]}_{threads}t_{w}x{h}{tag}.csv"
                    log = os.path.join(a.csv_dir or work, name)
                    got, err = run_case(binary, display, threads, w, h, scale, args, taps, skip,
                                        a.frames, work, log)
                    key = (label, shape)
                    if got is None or not got[0]:
                        results[key] = "failed"
                        problems.append(f"{label} at {head(shape)}: {err or 'no frames'}")
                    else:
                        times, median_scale = got
                        p99s[key] = percentile(times, 0.99)
                        results[key] = f"{percentile(times, 0.5):.2f} / {p99s[key]:.2f}"
                        if scale == "auto":
                            results[key] += f" ({median_scale:.2f})"
                    print(f"  {label}, {head(shape)}: {results[key]}", file=sys.stderr)
            finally:
                xvfb.terminate()
                xvfb.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    goal = [s for s in GOAL_SHAPES if s in shapes]
    heads = [head(s) for s in shapes]
    if goal:
        heads.append(f"goal: p99 ≤ {GOAL_MS} ms at " + " and ".join(head(s) for s in goal))
    print(f"\nmedian / p99 frame time in ms, {a.frames} frames after the first second, unpaced"
          " (the median render scale in brackets where it is automatic)\n")
    print("| scene | " + " | ".join(heads) + " |")
    print("|---|" + "---|" * len(heads))
    for label, *_ in todo:
        cells = [results[(label, s)] for s in shapes]
        if goal:
            missed = [short(s) for s in goal if p99s.get((label, s), float("inf")) > GOAL_MS]
            cells.append("met" if not missed else "missed: " + "; ".join(missed))
        print(f"| {label} | " + " | ".join(cells) + " |")
    for p in problems:
        print("bench-draw: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
