#!/usr/bin/env python3
"""Writes the world with more missions and airplanes than it ships, as a maintainer adding them
would: each new mission a copy of the last table entry (and its route) under the next level's
scene name, each new airplane a copy of the last one with its own model prefab.
Usage: grow_world.py MISSIONS AIRPLANES --out DIR"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "world"))

import airplanes  # noqa: E402
import layout  # noqa: E402
import make_world  # noqa: E402
import missions  # noqa: E402


def main():
    want_missions, want_airplanes = int(sys.argv[1]), int(sys.argv[2])
    while len(missions.MISSIONS) < want_missions:
        last = missions.MISSIONS[-1]
        scene = "Level%d" % (len(missions.MISSIONS) + 1)
        layout.ROUTES[scene] = dict(layout.ROUTES[last["scene"]])
        entry = dict(last, scene=scene, title=last["title"] + " Again", lock_overlay=-1)
        missions.MISSIONS.append(entry)
        missions.MISSION_BY_SCENE[scene] = entry
    while len(airplanes.AIRPLANES) < want_airplanes:
        last = airplanes.AIRPLANES[-1]
        airplanes.AIRPLANES.append(dict(last, name=last["name"] + " Two", price=last["price"] + 20000,
                                        model="prefabs/models/Plane%d.json" % len(airplanes.AIRPLANES)))
    sys.argv = [sys.argv[0]] + sys.argv[3:]
    make_world.main()


if __name__ == "__main__":
    main()
