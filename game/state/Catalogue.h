#pragma once
// The catalogue of missions and airplanes: every value the game keeps per mission or per
// airplane, read once at start from assets/missions.json (written by tools/world/) and checked by
// `touchdown --check`. Game and app code hold no count of either: a tenth mission is one entry
// here and its scene.
//
// File format (JSON):
//   { "missions": [ { "scene": "Level1", "title": "First Flight", "briefing": "...",
//                     "price": 10000, "life_price": 10000, "current_Level": 2,
//                     "missionTime": 0, "seagull_intro": false, "air_start": false,
//                     "area": true, "engine_at_start": false, "entries_to_land": 0,
//                     "always_open": false, "lock_overlay": -1, "continues": false,
//                     "tuning": { ... } }, ... ],
//     "airplanes": [ { "name": "Trainer", "model": "prefabs/Plane0.json", "price": 0,
//                      "description": "...", "gear": "fixed", "fast": false }, ... ] }
// The level number of a mission is its place in "missions", from 1. Unknown keys are refused;
// "tuning" holds the generator's figures for tests and tools and is not read by the game.
// A scene is a plain name, listed once; prices and marker counts are whole numbers from 0,
// "current_Level" from 1, "lock_overlay" -1 (none) or an overlay no other mission clears.
#include <string>
#include <string_view>
#include <vector>

namespace td {

class Assets;

struct MissionEntry {
    std::string scene;     // the scene's name in the scene list, "LevelN"
    std::string title;     // shown on the level panel
    std::string briefing;  // typed on the level panel
    int price = 0;         // the level panel's price line, in life, while it is next to be paid for
    int life_price = 0;    // life the mission itself asks for at its start on a first entry
    int current_Level = 0;         // the reward row: written to "level_Unlocked" on completion
    float missionTime = 0;         // the mission clock in seconds; 0 when the mission is not timed
    bool seagull_intro = false;    // starts with the seagull intro and the bird strike
    bool air_start = false;        // starts in the air
    bool area = true;              // leaving the mission area counts down to a failure
    bool engine_at_start = false;  // the engine sound starts at once, not after 2.5 s
    int entries_to_land = 0;       // marker entries after the last reveal, or the landing fails
    bool always_open = false;      // its start control is enabled whatever is unlocked
    int lock_overlay = -1;         // the level panel's lock overlay it clears once unlocked, or -1
    bool continues = false;        // the store's Continue after a completion selects it
};

struct AirplaneEntry {
    std::string name;               // "Trainer"
    std::string model;              // the airplane's prefab under assets/
    int price = 0;                  // cash; 0 for the one owned from the start
    std::string description;        // what the store says of it under its name
    bool retractable_gear = false;  // "gear": "retractable" or "fixed"
    bool fast = false;              // flies with the fast flag (factor 5)
};

class Catalogue {
public:
    std::vector<MissionEntry> missions;
    std::vector<AirplaneEntry> airplanes;

    int mission_count() const { return int(missions.size()); }
    int airplane_count() const { return int(airplanes.size()); }
    // Level n (1-based, the place in the list), or null outside 1..mission_count().
    const MissionEntry* mission(int n) const;
    // The mission of a scene, or null for a scene that is no mission (Menu, Splash).
    const MissionEntry* mission(std::string_view scene) const;
    // Airplane i (0-based), or null outside 0..airplane_count()-1.
    const AirplaneEntry* airplane(int i) const;

    // Reads a catalogue file; false with *error as "file: where: what is wrong", one line per
    // problem. `out` is left as it was on failure.
    static bool read(const std::string& path, Catalogue& out, std::string* error);
    // The same, each problem its own entry of `problems`.
    static bool read(const std::string& path, Catalogue& out, std::vector<std::string>& problems);

    // Checks against the assets folder, each problem "file: where: what is wrong" with `file`
    // the name the messages give the catalogue:
    // every airplane's model is a file inside assets/,
    std::vector<std::string> check_models(const Assets& assets, const std::string& file) const;
    // every mission's scene is in the scene list (the names of scenes/scenes.json),
    std::vector<std::string> check_scenes(const std::vector<std::string>& scene_list,
                                          const std::string& file) const;
    // and both, with the scene list read from the folder's scenes/scenes.json.
    std::vector<std::string> check(Assets& assets, const std::string& file) const;

    // The catalogue the game runs with: read at start by the program, set by test fixtures.
    static inline Catalogue* current = nullptr;
    static const Catalogue& get();  // *current, or an empty catalogue when none was read
};

}  // namespace td
