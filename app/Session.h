#pragma once
// One run of the game as the program sets it up, shared by the window, the headless run and
// the screenshot: the options and the script in; out, a game started in its first scene with
// its script player, the keyboard and gamepad mapping on the touch controls, and the run's
// bounds. Keys reach the controls through Input, so a script's `key` and `hold_key` events
// drive the same controls a player's keys do. Every mission run is recorded from its scene's
// start (app/BestRuns.h); a completed one that beats the profile's kept best run replaces it,
// and the kept one flies beside the player as a ghost (app/Ghost.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autopilot.h"
#include "app/BestRuns.h"
#include "app/Controls.h"
#include "app/Game.h"
#include "app/Ghost.h"
#include "app/StateHash.h"
#include "platform/input/Script.h"
#include "platform/ui/ScriptPlayer.h"

namespace td {

struct Options;
class Input;

struct SessionSetup {
    bool headless = true;  // the fixed clock's recording audio backend instead of a device
    int width = 1280;      // the screen in pixels
    int height = 720;
    uint64_t seed = 0;              // when the script gives none
    std::filesystem::path profile;  // empty: a fresh profile in memory
    // A script already read (tests); otherwise the options' --script or --replay file.
    std::optional<Script> script;
    std::string script_name = "script";
    bool echo_log = true;  // every log line to stderr as it is written
    // Classes beyond the game's, registered before the first scene (the tests' samples).
    std::function<void(Registry&)> register_classes;
};

// The assets folder the options name, or the default one.
std::filesystem::path assets_of(const Options& opt);

class Session {
public:
    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the script, sets the game up with the script's seed, culture, clock and profile
    // entries, and starts the first scene. "" or what went wrong, naming the file.
    std::string open(const Options& opt, const SessionSetup& setup);

    // A key as the window gives it. Presses and releases go through Input (and from there to
    // the controls); auto-repeats only step the throttle.
    void key(const std::string& name, bool down, bool repeat = false);
    // One frame: the script's events due at `now` (unscaled seconds since the start), the
    // autopilot's touches, the controls' virtual fingers, then the game.
    void step(float dt, double now);
    int64_t frames() const { return frames_; }

    // The run's bounds from --frames, --seconds and the script's "until" (the smallest wins).
    std::optional<int64_t> max_frames() const { return max_frames_; }
    std::optional<double> max_seconds() const { return max_seconds_; }
    // The script's "until" scene has started.
    bool until_scene_reached() const;

    Runtime& runtime() { return *game.runtime; }

    // Seconds of the fixed clock from the mission scene's start to its result dialog, once one
    // has shown in the scene loaded now.
    std::optional<double> mission_result_seconds() const;

    // The last mission run that reached its result dialog, as a replay from the mission scene's
    // start (the result dialog's "Watch replay" plays it).
    std::optional<nlohmann::json> last_run;
    // The profile's kept best runs (none with an in-memory profile).
    BestRuns best_runs;
    // The best run flying in the mission now, if the profile keeps one and ghosts are on.
    const Ghost* ghost() const { return ghost_ ? &*ghost_ : nullptr; }
    // The ghost of the last mission that had one, for the summary.
    std::optional<nlohmann::json> ghost_report() const;

    Game game;
    Script script;
    std::string script_file;  // "" without a script
    std::optional<ScriptPlayer> player;
    // With --replay: the recorded state checks, compared as the frames are stepped.
    std::optional<ReplayChecker> checks;
    std::optional<Autopilot> autopilot;  // with --autopilot
    Controls controls;
    Input* input = nullptr;

private:
    std::optional<int64_t> max_frames_;
    std::optional<double> max_seconds_;
    int64_t frames_ = 0;
    struct ResultSeen {
        size_t load = 0;  // the number of scene loads when it showed
        double seconds = 0;
    };
    std::optional<ResultSeen> result_;
    void note_result();

    // ---- the mission's run, recorded from its scene's start ----
    void wrap_scene_loads();
    void begin_mission_run();
    void mission_frame(float dt);
    void end_mission_run();
    std::string mission_scene_;          // the mission scene loaded in the last step, or ""
    std::optional<RunStart> run_start_;  // what that load found
    std::optional<MissionRun> run_;
    std::optional<Ghost> ghost_;
    std::optional<nlohmann::json> ghost_report_;  // of the last ghost gone with its scene
    // Where the runtime's fixed steps stand between two frames, followed here so that a
    // mission's replay can start its steps at the same phase.
    double fixed_phase_ = 0;
};

// A headless run to its end: what the program prints and its exit status.
struct HeadlessResult {
    int exit_code = 0;
    nlohmann::json summary;           // null when the run could not start
    std::vector<std::string> errors;  // for stderr, one problem a line
    std::string closing_line;         // for stderr, last: how the run ended, for a person
};

// Runs the options' headless run on the fixed 1/60 s clock (with --record, writes the replay).
HeadlessResult run_headless_session(const Options& opt, SessionSetup setup = {});

}  // namespace td
