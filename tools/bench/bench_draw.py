#!/usr/bin/env python3
"""`make bench-draw`: the drawing's frame times in the real window, per scene and screen shape.

Each case runs `touchdown --unpaced --frame-times` (no sleep to the display rate, the fixed
1/60 s step) in its own Xvfb server at the shape's size, with Mesa's software rasteriser on
LP_NUM_THREADS threads, on a fresh profile and with --no-ads. The frames of the scene's first
second (or until a script has reached its panel) are left out, then FRAMES are measured. The
floor is a scene with nothing in it: the clear and the swap alone.

Prints a Markdown table of median / p99 ms per scene and shape; --csv-dir keeps the logs.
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

# (label, arguments, taps as (seconds, path), seconds before measuring)
def cases(missions):
    out = [
        ("clear + swap only (the floor)", ["--assets", os.path.join(HERE, "floor"), "--scene", "Empty"], [], 1.0),
        ("Menu", ["--scene", "Menu"], [], 1.0),
        ("store", ["--scene", "Menu"], [(0.5, PLAY)], 2.0),
        ("level panel", ["--scene", "Menu"], [(0.5, PLAY), (3.0, SELECT)], 4.5),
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


def run_case(binary, display, threads, width, height, args, taps, skip, frames, work, log):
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
    env = dict(os.environ, DISPLAY=display, LP_NUM_THREADS=str(threads))
    env.pop("WAYLAND_DISPLAY", None)
    r = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        return None, f"exit {r.returncode}: {r.stderr.strip().splitlines()[-1:] }"
    with open(log) as f:
        rows = [row for row in csv.DictReader(f)][skip_frames:]
    times = [float(row["frame_ms"]) for row in rows]
    return times, ""


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--frames", type=int, default=360)
    ap.add_argument("--shapes", default="2:1280x720,2:2400x1080,8:1280x720,8:2400x1080",
                    help="threads:WxH, comma separated")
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
        t, size = s.split(":")
        w, h = size.split("x")
        shapes.append((int(t), int(w), int(h)))
    todo = [c for c in cases(missions) if a.only.lower() in c[0].lower()]

    work = tempfile.mkdtemp(prefix="td-bench-draw-")
    results = {}  # (label, shape) -> text
    problems = []
    try:
        for threads, w, h in shapes:
            xvfb, display = start_xvfb(w, h)
            try:
                for label, args, taps, skip in todo:
                    name = f"{label.split(' ')[0]}_{threads}t_{w}x{h}.csv"
                    log = os.path.join(a.csv_dir or work, name)
                    times, err = run_case(binary, display, threads, w, h, args, taps, skip,
                                          a.frames, work, log)
                    key = (label, (threads, w, h))
                    if times is None or not times:
                        results[key] = "failed"
                        problems.append(f"{label} at {threads} threads {w}x{h}: {err or 'no frames'}")
                    else:
                        results[key] = f"{percentile(times, 0.5):.2f} / {percentile(times, 0.99):.2f}"
                    print(f"  {label}, {threads} threads, {w}x{h}: {results[key]}", file=sys.stderr)
            finally:
                xvfb.terminate()
                xvfb.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    heads = [f"{t} threads, {w}x{h}" for t, w, h in shapes]
    print(f"\nmedian / p99 frame time in ms, {a.frames} frames after the first second, unpaced\n")
    print("| scene | " + " | ".join(heads) + " |")
    print("|---|" + "---|" * len(heads))
    for label, *_ in todo:
        print(f"| {label} | " + " | ".join(results[(label, s)] for s in shapes) + " |")
    for p in problems:
        print("bench-draw: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
