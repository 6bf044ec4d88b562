#pragma once
// The player's best mission runs as the menu's briefing and the mission's HUD see them. The
// program keeps them beside the profile and offers them as a runtime service; without it (a
// scene in a test, an in-memory profile with nothing kept) there are none.
#include <optional>
#include <string>
#include <string_view>

namespace td {

struct BestTime {
    double seconds = 0;  // from the mission scene's start to its result dialog
    int stars = 0;
};

class BestTimes {
public:
    virtual ~BestTimes() = default;
    // The kept best run of a mission's scene, if any.
    virtual std::optional<BestTime> best(std::string_view scene) = 0;
};

// The briefing's line: "Best: 2:51 · 3 stars" ("1 star" for one).
std::string best_line(const BestTime& b);

// The profile's ghost switch: 0 turns the ghost of the best run off; absent or 1, it flies.
inline constexpr std::string_view kGhostsKey = "Ghosts";

}  // namespace td
