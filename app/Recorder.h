#pragma once
// Records the raw input of a run as a replay script (the input-script format): the seed,
// clock, culture and scene of the run and every event at the time it was fed. Keys that the
// controls turn into touches are recorded as those touches. With them go the build that
// recorded it and a check of the game's state every second, which a replay compares.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/StateHash.h"
#include "platform/input/Input.h"

namespace td {

class Game;

struct ReplayHeader {
    uint64_t seed = 0;
    std::string clock;  // "2026-12-23T10:00:00"
    std::string culture;
    std::string scene;
    // What the run started from and reported, so that a replay reaches the same summary.
    nlohmann::json profile = nlohmann::json::object();
    std::vector<std::string> report;
    int width = 0, height = 0;  // the screen the touches were made on; 0: not written
};

// The screen size a replay was recorded at, when it gives one ("size": [w, h]); "" or what is
// wrong, naming the file.
std::string read_replay_size(const nlohmann::json& replay, const std::string& file, int& width,
                             int& height);
// A replay file read whole as a JSON object; "" or what is wrong, naming the file.
std::string read_replay_file(const std::string& file, nlohmann::json& replay);

class Recorder {
public:
    // now() gives the unscaled seconds since the run started. Watches the input's events.
    Recorder(Input& input, std::function<double()> now);
    // Told of the events by its owner (record()) instead: a mission's run, which starts and
    // ends while the input's observer stays the session's.
    explicit Recorder(std::function<double()> now);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // After each frame: every second of the run (60 frames), a check of the state.
    void after_frame(int64_t frame, Game& game);
    // The run's last frame, checked when it did not end on a whole second.
    void finish(int64_t frame, Game& game) { state_.check(frame, game); }

    nlohmann::json script(const ReplayHeader& header, double end_time) const;
    // Writes the script; "" or what went wrong.
    std::string write(const std::string& path, const ReplayHeader& header, double end_time) const;

    // One event as the input fed it.
    void record(const Input::Event& e);

private:
    Input* input_ = nullptr;
    std::function<double()> now_;
    std::function<void(const Input::Event&)> before_;  // the observer it was given, still told
    nlohmann::json events_ = nlohmann::json::array();
    std::map<std::string, size_t> held_keys_;  // key name → index of its hold_key event
    StateRecorder state_;
};

}  // namespace td
