#pragma once
// The JSON summary printed at the end of a headless run (the shape is a contract with tests
// and bots), and the one line for a person that follows it on stderr.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace td {

class Game;

struct RunInfo {
    int64_t frames = 0;
    double seconds = 0;               // unscaled time run
    std::vector<std::string> report;  // object paths or class names
};

// A reported path with nothing at it, or a name that is no class, is kept as null in
// `objects` and named in `problems`. `profile` is what the profile's file holds after a last
// flush; values that could not be written are named in `unsaved` and in `problems`.
nlohmann::json make_summary(Game& game, const RunInfo& run,
                            std::vector<std::string>* problems = nullptr);
// What the closing line needs beyond the summary.
struct RunEnd {
    bool mission = false;                   // a mission manager runs in the last scene
    std::optional<double> mission_seconds;  // from its start to its result dialog
    int stars = 0;                          // stars its complete dialog shows
    int missions_total = 0;                 // missions in the catalogue
    double wall_seconds = 0;                // real time the run took
};
// One line for a person at the end of a headless run: "Level1 complete in 171.0 s: 3 stars,
// +15000 cash", "Level1 failed in 95.2 s: terrain", "campaign: 9/9 missions, 125000 cash,
// 210000 life, 1.1 s", or the scene and time of a run without a result.
std::string closing_line(const nlohmann::json& summary, const RunEnd& end);

// Class-wide values and instances of every registered class that exposes any.
nlohmann::json class_flags(Game& game);
// What the summary says of one object.
nlohmann::json object_state(Game& game, class Object& o);

}  // namespace td
