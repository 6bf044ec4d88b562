#pragma once
// The monkey soak: seeded random input (touches anywhere and on shown controls, drags, keys
// with Escape among them, the wheel, tilts, the gamepad, jumps of the local clock) played into
// headless sessions that start at each scene of the list in turn and follow every load the game
// makes. The profile's rules and every transform are checked after each frame; the first frame
// that breaks one ends the run, named with the seed so that the same command repeats it.
//
// A run is a row of starts: start i opens scene i of the list (modulo its length) on the same
// profile file and runs a length drawn from the seed, so frame F of a run is the same in every
// run of the seed that reaches F.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace td {

class Prefs;
class Registry;
class Runtime;

struct MonkeyOptions {
    uint64_t seed = 1;
    int64_t frames = 3600;  // in total, over every start
    std::string scene;      // start only in this scene; empty: each scene of the list in turn
    std::filesystem::path assets;  // empty: the default assets folder
    // The frames of one start are drawn from this range.
    int64_t min_start_frames = 600;
    int64_t max_start_frames = 3600;
    // Classes beyond the game's, registered before each start (tests' fixtures).
    std::function<void(Registry&)> register_classes;
};

// The profile's rules that hold whatever the player does. Keep one per profile and show it the
// profile after every frame: "p_Cash" never below 0, "health_Index" never lowered,
// "level_played" never lowered, "level_Unlocked" within 1 and the number of missions, the
// airplane keys ("plane_1" .. "plane_6"), "Failed" and "Demo" 0 or 1. A key that was there and
// is gone counts as lowered.
class ProfileInvariants {
public:
    // The rules broken now, each "key: what is wrong", in a game of `missions` missions.
    std::vector<std::string> check(const Prefs& prefs, int missions);

private:
    std::optional<int32_t> health_, played_;
};

// Objects whose local position, rotation or scale is not finite, each "path: what".
std::vector<std::string> non_finite_transforms(const Runtime& rt);

struct MonkeyResult {
    int64_t frames = 0;  // frames run, over every start
    int starts = 0;
    // The first frame's broken rules: "seed 7, frame 1234 (start 3 in Level2, scene Menu):
    // p_Cash: -5 is below 0". Empty when the run was clean.
    std::vector<std::string> violations;
    std::vector<std::string> problems;  // a start that could not open, a bad option
    std::vector<std::string> skipped;   // scenes of the list without a file
    std::vector<std::string> scenes;    // every scene that ran, in the order first seen
    bool ok() const { return violations.empty() && problems.empty(); }
};

MonkeyResult run_monkey(const MonkeyOptions& opt);

}  // namespace td
