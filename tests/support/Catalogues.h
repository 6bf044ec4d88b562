#pragma once
// Catalogues for tests: built in code with any number of missions and airplanes, written as a
// missions.json, and installed in a copy of an assets folder, for tests of the level panel,
// the store and the missions with more (or fewer) entries than the game ships.
//
//   Catalogue c = extend_catalogue(shipped_catalogue(), 10, 5);  // Level10 and a fifth airplane
//   CatalogueAssets assets(c);        // assets/ with this missions.json; Level10 a copy of Level9
//   UseCatalogue use(c);              // Catalogue::current while the test runs
//
// Scenes and models the folder lacks are copies of its last mission's scene and of the first
// airplane's model, so every entry can be loaded and flown.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "game/state/Catalogue.h"
#include "tests/support/TempFiles.h"

namespace td::testing {

#ifndef TD_ASSETS_DIR
#define TD_ASSETS_DIR "assets"
#endif

// Level n of a made-up catalogue: scene "Level<n>", prices rising by 10000 a level.
inline MissionEntry made_mission(int n, int count) {
    MissionEntry m;
    m.scene = "Level" + std::to_string(n);
    m.title = "Mission " + std::to_string(n);
    m.briefing = "Fly mission " + std::to_string(n) + " and land.";
    m.price = 10000 * n;
    m.life_price = 10000 * n;
    m.current_Level = n < count ? n + 1 : n;  // the last one's reward row is its own
    return m;
}

// Airplane i of a made-up catalogue: the first one free, the others 20000 more each.
inline AirplaneEntry made_airplane(int i) {
    AirplaneEntry a;
    a.name = "Airplane " + std::to_string(i);
    a.model = "prefabs/models/Plane" + std::to_string(i) + ".json";
    a.price = 20000 * i;
    a.description = "Description of airplane " + std::to_string(i) + ".";
    return a;
}

// `missions` missions and `airplanes` airplanes, all made up.
inline Catalogue make_catalogue(int missions, int airplanes) {
    Catalogue c;
    for (int n = 1; n <= missions; ++n)
        c.missions.push_back(made_mission(n, missions));
    for (int i = 0; i < airplanes; ++i)
        c.airplanes.push_back(made_airplane(i));
    return c;
}

// The catalogue of an assets folder (the shipped one by default); fails the test if it is broken.
inline Catalogue shipped_catalogue(const std::filesystem::path& assets = TD_ASSETS_DIR) {
    Catalogue c;
    std::string error;
    EXPECT_TRUE(Catalogue::read((assets / "missions.json").string(), c, &error)) << error;
    return c;
}

// `base` grown to `missions` and `airplanes` entries: each new mission a copy of the last one
// as "Level<n>" (the reward row its own number), each new airplane a copy of the last one as
// "prefabs/models/Plane<i>.json" at 20000 more. Entries past the counts are dropped.
inline Catalogue extend_catalogue(Catalogue base, int missions, int airplanes) {
    if (base.missions.empty()) base.missions.push_back(made_mission(1, 1));
    if (base.airplanes.empty()) base.airplanes.push_back(made_airplane(0));
    base.missions.resize(std::min<size_t>(base.missions.size(), size_t(missions)));
    base.airplanes.resize(std::min<size_t>(base.airplanes.size(), size_t(airplanes)));
    while (base.mission_count() < missions) {
        MissionEntry m = base.missions.back();
        const int n = base.mission_count() + 1;
        m.scene = "Level" + std::to_string(n);
        m.title += " " + std::to_string(n);
        m.current_Level = n;
        m.lock_overlay = -1;  // an overlay is cleared by one mission only
        base.missions.push_back(m);
    }
    while (base.airplane_count() < airplanes) {
        AirplaneEntry a = base.airplanes.back();
        a.name += " " + std::to_string(base.airplane_count());
        a.model = "prefabs/models/Plane" + std::to_string(base.airplane_count()) + ".json";
        a.price += 20000;
        base.airplanes.push_back(a);
    }
    return base;
}

// The catalogue as missions.json holds it.
inline nlohmann::ordered_json catalogue_json(const Catalogue& c) {
    nlohmann::ordered_json j{{"missions", nlohmann::ordered_json::array()},
                             {"airplanes", nlohmann::ordered_json::array()}};
    for (const MissionEntry& m : c.missions)
        j["missions"].push_back({{"scene", m.scene},
                                 {"title", m.title},
                                 {"briefing", m.briefing},
                                 {"price", m.price},
                                 {"life_price", m.life_price},
                                 {"current_Level", m.current_Level},
                                 {"missionTime", m.missionTime},
                                 {"seagull_intro", m.seagull_intro},
                                 {"air_start", m.air_start},
                                 {"area", m.area},
                                 {"engine_at_start", m.engine_at_start},
                                 {"entries_to_land", m.entries_to_land},
                                 {"always_open", m.always_open},
                                 {"lock_overlay", m.lock_overlay},
                                 {"continues", m.continues}});
    for (const AirplaneEntry& a : c.airplanes)
        j["airplanes"].push_back({{"name", a.name},
                                  {"model", a.model},
                                  {"price", a.price},
                                  {"description", a.description},
                                  {"gear", a.retractable_gear ? "retractable" : "fixed"},
                                  {"fast", a.fast}});
    return j;
}

// A copy of `base` (hard links where it can: nothing in it is ever written through) whose
// missions.json is `c` and whose scene list is Splash, Menu and the catalogue's scenes.
class CatalogueAssets {
public:
    explicit CatalogueAssets(const Catalogue& c,
                             const std::filesystem::path& base = TD_ASSETS_DIR) {
        namespace fs = std::filesystem;
        link_tree(base, dir_.path);
        // Written files replace their links, never write through them.
        remove(dir_.path / "missions.json");
        remove(dir_.path / "scenes" / "scenes.json");
        dir_.write("missions.json", catalogue_json(c).dump(2));

        nlohmann::json names = nlohmann::json::array({"Splash", "Menu"});
        std::string stand_in;  // the last mission scene the folder has
        for (const MissionEntry& m : c.missions)
            if (fs::exists(base / "scenes" / (m.scene + ".json"))) stand_in = m.scene;
        if (stand_in.empty()) stand_in = "Level1";
        for (const MissionEntry& m : c.missions) {
            const fs::path scene = dir_.path / "scenes" / (m.scene + ".json");
            if (!fs::exists(scene)) fs::copy_file(base / "scenes" / (stand_in + ".json"), scene);
            names.push_back(m.scene);
        }
        dir_.write("scenes/scenes.json", nlohmann::json{{"scenes", names}}.dump());

        const std::string model = c.airplanes.empty() ? "" : c.airplanes.front().model;
        for (const AirplaneEntry& a : c.airplanes)
            if (!fs::exists(dir_.path / a.model)) {
                fs::create_directories((dir_.path / a.model).parent_path());
                fs::copy_file(base / model, dir_.path / a.model);
            }
    }
    const std::filesystem::path& path() const { return dir_.path; }
    std::filesystem::path catalogue_file() const { return dir_.path / "missions.json"; }

private:
    static void remove(const std::filesystem::path& p) {
        std::error_code ec;
        std::filesystem::remove(p, ec);
    }
    static void link_tree(const std::filesystem::path& from, const std::filesystem::path& to) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
        if (ec)  // another file system: copies
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    TempDir dir_{"td-catalogue"};
};

// Makes `c` the catalogue the game runs with while this lives; the previous one after.
class UseCatalogue {
public:
    explicit UseCatalogue(Catalogue c) : catalogue_(std::move(c)), before_(Catalogue::current) {
        Catalogue::current = &catalogue_;
    }
    ~UseCatalogue() { Catalogue::current = before_; }
    UseCatalogue(const UseCatalogue&) = delete;
    UseCatalogue& operator=(const UseCatalogue&) = delete;
    const Catalogue& catalogue() const { return catalogue_; }

private:
    Catalogue catalogue_;
    Catalogue* before_;
};

}  // namespace td::testing
