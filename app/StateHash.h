#pragma once
// Fingerprints of the game's state, so that a replay can tell where a run leaves the one it
// recorded: every object's transform, active flags and rigid body velocities, every class-wide
// value the registry lists (and the class-wide instances' fields), and the profile's entries.
// Each of these is a part with a name of its own, so a mismatch names the object, value or key.
//
// The recorder keeps a check every second of the run and at its end; the replay checker
// compares the same frames and reports the first part that differs.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace td {

class Game;

// Names a part: "/Airplanes/Plane0" (an object; a second sibling of the same name gets "#2"),
// "Game_Manager.isPause" (a class-wide value; ".instance" for a class-wide instance's fields),
// "profile:p_Cash" (a profile entry).
struct StatePart {
    std::string name;
    uint64_t hash = 0;
};

struct StateHash {
    uint64_t total = 0;            // over every part, in name order
    std::vector<StatePart> parts;  // objects in scene order, then class-wide values, then profile
};

StateHash hash_state(Game& game);

// "object /A/B", "class-wide value Game_Manager.isPause", "profile key 'p_Cash'".
std::string describe_part(const std::string& name);
std::string to_hex(uint64_t h);
std::optional<uint64_t> from_hex(const std::string& text);

// The build that recorded a replay; a replay played by another build may differ by design.
std::string build_id();

// Writes the checks of a recorded run: each lists the parts that changed since the one before
// (the first lists them all), so a still scene costs little.
class StateRecorder {
public:
    void check(int64_t frame, Game& game);
    int64_t last_frame() const { return last_frame_; }
    const nlohmann::json& checks() const { return checks_; }

private:
    nlohmann::json checks_ = nlohmann::json::array();
    std::vector<StatePart> previous_;  // the last check's, in name order
    int64_t last_frame_ = -1;
};

// Plays the checks of a replay back against the run that replays it.
class ReplayChecker {
public:
    // Reads "build" and "checks" from the replay's document; "" or what is wrong, naming the
    // file and the check. A replay without checks checks nothing.
    std::string load(const nlohmann::json& replay, const std::string& file);
    // Call after each frame with the number of frames stepped so far. Once a check fails, the
    // rest are skipped.
    void after_frame(int64_t frame, Game& game);
    bool failed() const { return !failure_.empty(); }
    // The first mismatch, said plainly; "" while none.
    const std::string& failure() const { return failure_; }
    size_t passed() const { return passed_; }
    size_t count() const { return checks_.size(); }
    // Checks whose frame the run never reached.
    size_t unreached(int64_t frames_run) const;
    // "FILE: N of M state checks passed", and how many the run did not reach.
    std::string passed_line(int64_t frames_run) const;

private:
    struct Check {
        int64_t frame = 0;
        uint64_t total = 0;
        std::vector<StatePart> changed;
        std::vector<std::string> gone;
    };
    std::string file_;
    std::string recorded_build_;
    std::vector<Check> checks_;
    std::map<std::string, uint64_t> recorded_;  // every part as of the last check applied
    size_t next_ = 0;
    size_t passed_ = 0;
    std::string failure_;
};

}  // namespace td
