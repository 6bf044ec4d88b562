#pragma once
// A mission's run recorded as it is flown, as a replay from the mission scene's start, and the
// best run of each mission kept beside the profile: <profile folder>/best/<scene>.json.
//
// A mission's run replays from its own start when the replay sets what the scene found as it
// loaded: the random state (each scene load after the first reseeds it from the run's seed and
// the scene's name: the replay's "seed"), the clock, the profile, the runtime's clocks and the
// class-wide values that outlive a load (the chosen airplane among them). The last two go under
// "start", which `--replay` applies before the scene starts:
//   "start": { "time": { "frame": 622, "game_time": 10.4, "real_time": 10.4, "time_scale": 1,
//                        "smooth_delta": 0.0167, "fixed_phase": 0.0066 },
//              "class_values": { "Store_Manager": { "plane_number": 2 }, ... } }
// A kept run adds what the ghost and the briefing read:
//   "best":  { "seconds": 171.0, "stars": 3, "outcome": "complete", "markers": [12.4, 30.1],
//              "airplane": 0, "fixed_steps": true }
//            (the mission's seconds at each marker it collected, in order; the airplane flown, a
//            catalogue index; "fixed_steps" false
//            for a run flown at the window's own frame times, which its replay cannot repeat)
//   "ghost": { "every": 4, "poses": [[x, y, z, qx, qy, qz, qw], ...] }
//            (the chosen airplane's world pose every 4th frame from the start)
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Recorder.h"
#include "game/mission/BestTimes.h"

namespace td {

class Game;
class Log;

// The seed a scene load after the first gives the random state.
uint64_t scene_seed(uint64_t run_seed, const std::string& scene);

// What a scene load finds and a replay from that scene must set first.
struct RunStart {
    uint64_t seed = 0;
    std::string clock;
    nlohmann::json profile = nlohmann::json::object();
    nlohmann::json start = nlohmann::json::object();  // "time" and "class_values"
};
// Read just before the scene `scene` loads; the fixed-step phase is added once the load's
// frame has ended (the runtime's clocks are read then).
RunStart capture_run_start(Game& game, uint64_t seed);
void capture_run_clocks(Game& game, double fixed_phase, RunStart& s);
// Sets a replay's "start" before its first scene; "" or what is wrong, naming the file.
// `fixed_phase` receives the phase the runtime's fixed steps start at.
std::string apply_run_start(const nlohmann::json& start, Game& game, const std::string& file,
                            double& fixed_phase);

// One mission run from its scene's start to its result dialog.
class MissionRun {
public:
    MissionRun(std::string scene, RunStart start, int width, int height);
    const std::string& scene() const { return scene_; }
    int64_t frames() const { return frames_; }
    double seconds() const { return double(frames_) / 60.0; }
    int markers() const { return int(markers_.size()); }

    // An input event, before the frame it is fed to.
    void record(const Input::Event& e) { recorder_.record(e); }
    // After each of the mission's frames of `dt` seconds: the state checks, the airplane's pose,
    // and a marker when `collected` (the mission's count) has gone up.
    void after_frame(Game& game, const class Object* airplane, int collected, float dt);
    // The replay of the run, ended now, with its "best" and "ghost"; `airplane` is the chosen
    // airplane's place in the catalogue.
    nlohmann::json finish(Game& game, const std::string& outcome, int stars, int airplane);

private:
    std::string scene_;
    RunStart start_;
    int width_, height_;
    int64_t frames_ = 0;
    Recorder recorder_;
    std::vector<double> markers_;
    bool fixed_steps_ = true;  // every frame was 1/60 s, as a replay steps it
    nlohmann::json poses_ = nlohmann::json::array();
};

// "complete" runs ordered as the player counts them: more stars, then a shorter time.
bool better_run(const BestTime& candidate, const std::optional<BestTime>& kept);
// The "best" of a kept run's document; nullopt when it has none that reads.
std::optional<BestTime> best_of(const nlohmann::json& run);

// The kept best runs of one profile. Without a folder (an in-memory profile) nothing is kept.
class BestRuns : public BestTimes {
public:
    BestRuns() = default;
    BestRuns(std::filesystem::path folder, Log* log) : folder_(std::move(folder)), log_(log) {}

    std::optional<BestTime> best(std::string_view scene) override;
    // The kept run of a scene, read once; a damaged file is moved aside with a warning.
    const nlohmann::json* run(const std::string& scene);
    // Keeps `run` (a completed mission's) if it beats the kept one; true when it was written.
    bool offer(const std::string& scene, const nlohmann::json& run);
    std::filesystem::path file_of(const std::string& scene) const;

private:
    std::filesystem::path folder_;
    Log* log_ = nullptr;
    std::map<std::string, std::optional<nlohmann::json>, std::less<>> cache_;
};

// Writes `text` to `file` so that a crash leaves the old file or the new one, never half of
// one: a temporary file beside it, synced, then renamed over it. "" or what went wrong.
std::string write_file_atomically(const std::filesystem::path& file, const std::string& text);

}  // namespace td
