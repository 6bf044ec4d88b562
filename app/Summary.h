#pragma once
// The JSON summary printed at the end of a headless run (the shape is a contract with tests
// and bots).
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
// Class-wide values and instances of every registered class that exposes any.
nlohmann::json class_flags(Game& game);
// What the summary says of one object.
nlohmann::json object_state(Game& game, class Object& o);

}  // namespace td
