#!/usr/bin/env python3
"""Writes the game world: terrain, prefabs, clips, the splash, the menu, a scene per mission of
missions.MISSIONS, the scene list and the catalogue (missions.json). Run from anywhere: python3 tools/world/make_world.py [--out DIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import airplanes  # noqa: E402
import ambience  # noqa: E402
import effects  # noqa: E402
import frontend  # noqa: E402
import hud  # noqa: E402
import missions  # noqa: E402
import terrain  # noqa: E402
import wlib  # noqa: E402
import world  # noqa: E402

def main():
    # --out DIR writes the world there instead (the test suite compares it with the committed one).
    if "--out" in sys.argv:
        wlib.ASSETS = os.path.abspath(sys.argv[sys.argv.index("--out") + 1])
    os.makedirs(os.path.join(wlib.ASSETS, "terrain"), exist_ok=True)
    lo, hi = terrain.write_pgm(os.path.join(wlib.ASSETS, "terrain", "world.pgm"))
    wlib.written.append(("terrain/world.pgm", os.path.getsize(os.path.join(wlib.ASSETS, "terrain", "world.pgm"))))

    for plane in airplanes.AIRPLANES:
        wlib.write(plane["model"], ambience.dress_model(airplanes.model_prefab(plane)))
    airplanes.write_shadow_meshes()
    wlib.write("prefabs/Airplanes.json", ambience.dress_airplanes(airplanes.airplanes_prefab()))
    wlib.write("prefabs/HUD.json", hud.hud_prefab())
    wlib.write("prefabs/Loading.json", hud.loading_prefab())
    wlib.write("prefabs/LoadingSlider.json", hud.loading_slider_prefab())
    wlib.write("prefabs/Explosion.json", effects.explosion_prefab())
    wlib.write("prefabs/Splash.json", effects.splash_prefab())
    wlib.write("prefabs/SmokeTrail.json", effects.smoke_trail_prefab())
    wlib.write("prefabs/Marker.json", effects.marker_prefab())
    wlib.write("prefabs/MissionSystems.json", effects.mission_systems_prefab())
    wlib.write("prefabs/World.json", ambience.dress_world(world.world_prefab()))

    for c in airplanes.wing_clips() + airplanes.gear_clips() + airplanes.look_clips() + hud.hud_clips() + frontend.menu_clips() + \
            [missions.seagull_clip()]:
        wlib.write_clip(c)

    catalogue = missions.missions_json()
    wlib.write("missions.json", catalogue)
    wlib.write("scenes/Splash.json", frontend.splash_scene())
    wlib.write("scenes/Menu.json", ambience.dress_menu(frontend.menu_scene(catalogue["missions"])))
    for m in missions.MISSIONS:
        wlib.write("scenes/%s.json" % m["scene"], missions.mission_scene(m))
    wlib.write("scenes/scenes.json", {"scenes": ["Splash", "Menu"] + [m["scene"] for m in missions.MISSIONS]})

    total = sum(n for _, n in wlib.written)
    if "-v" in sys.argv:
        for rel, n in wlib.written:
            print("%8d  %s" % (n, rel))
        print("terrain heights %.1f .. %.1f" % (lo, hi))
        for m in catalogue["missions"]:
            lvl, t = m["scene"], m["tuning"]
            est = t["route_length"] / 11.0 + 12
            print("%s: route %d units, ~%.0f s at 11 u/s, %.1f fuel ticks of %d s, area %d" % (
                lvl, t["route_length"], est, est / t["fuel_decrease_rate"], t["fuel_decrease_rate"],
                t["boundry_val"]))
    print("wrote %d files, %.1f KB" % (len(wlib.written), total / 1024.0))


if __name__ == "__main__":
    main()
