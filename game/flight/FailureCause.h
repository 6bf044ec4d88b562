#pragma once
// What ended the flight. Each source that fails the mission names itself here as it raises the
// mission's failure; the first name stands, so that the failed dialog can tell the player what
// happened. The mission manager clears it at mission start and reads it for its reason line.
#include <string>

#include "game/state/MissionFlags.h"

namespace td {

struct FailureCause {
    // The reasons, as the summary and the HUD's reason line know them.
    static constexpr const char* kTerrain = "terrain";   // crashed into scenery
    static constexpr const char* kSea = "sea";           // crashed into water
    static constexpr const char* kArea = "area";         // too long outside the mission area
    static constexpr const char* kFuel = "fuel";         // the tank ran dry
    static constexpr const char* kTime = "time";         // the mission clock ran out
    static constexpr const char* kOffZone = "off_zone";  // landed where the mission does not end

    static inline std::string first;  // "" until a source fails the mission

    // Fails the mission; the first cause of a mission is the one kept.
    static void fail(const char* cause) {
        if (first.empty()) first = cause;
        MissionFlags::isFailed = true;
    }
    static void clear() { first.clear(); }
};

}  // namespace td
