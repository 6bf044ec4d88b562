#pragma once
// What the autopilot's files share (Autopilot.cpp: seeing, fingers, the frame and the report;
// AutopilotFlight.cpp: the mission and the steering; AutopilotCampaign.cpp: the menus): the
// flight model as a player learns it, the HUD's paths and a little ground geometry.
#include <cmath>
#include <string>

#include "game/state/Catalogue.h"
#include "platform/math/Vec.h"

namespace td::autopilot {

inline constexpr float kPi = 3.14159265f;
inline constexpr float kDeg = 180.0f / kPi;

// The flight model as a player learns it: a full stick turns at about 8.4 degrees a second per
// unit of speed, so every airplane turns on a circle of about 70 units; the stick's y asks for
// up to 15 degrees of pitch.
inline constexpr float kTurnRatePerSpeed = 16.0f / 1.9f;
inline constexpr float kTurnRadius = 70.0f;
// The circle a turn from straight flight really flies, the stick's lag included.
inline constexpr float kTurnCircle = 75.0f;
inline constexpr float kPitchPerStick = 15.0f;
// The ground roll holds the airplane at this height.
inline constexpr float kGroundHeight = 2.0f;

// Speeds asked of the throttle on each leg (the flight model's speed follows it slowly).
inline constexpr float kRouteThrottle = 1.0f;
inline constexpr float kApproachThrottle = 1.0f;
inline constexpr float kFinalThrottle = 0.66f;

// The glide path: its angle, the shortest final that leaves room to line up, and where the
// wheels aim (a little below the path, so that they meet the strip by the aim point).
inline constexpr float kGlideDegrees = 6.0f;
inline constexpr float kShortestFinal = 130.0f;
inline constexpr float kAimIntoZone = 35.0f;
inline constexpr float kBelowPath = 1.5f;

// How far ahead the bot looks at the hills, and how high above them it keeps.
inline constexpr float kLookAhead = 160.0f;
inline constexpr float kClearance = 12.0f;

// Further out than this along a marker's line, the airplane first gets onto that line.
inline constexpr float kFieldFrom = 150.0f;

// A marker counts as flown through within this distance of its centre (its frame is 14 wide).
inline constexpr float kMarkerHit = 7.0f;

// How long a control has been shown before the bot touches it.
inline constexpr float kReactSeconds = 0.25f;

inline constexpr const char* kGamePlay = "/HUD/GamePlay";
inline constexpr const char* kSpeedText = "/HUD/GamePlay/Speedometer/SpeedText";
inline constexpr const char* kFuelSteps = "/HUD/GamePlay/FuelGauge/Steps";
inline constexpr const char* kFuelNeedle = "/HUD/GamePlay/FuelGauge/FuelNeedle";
inline constexpr const char* kGearUp = "/HUD/GamePlay/GearHolder/Gear/UnpressedText";
inline constexpr const char* kComplete = "/HUD/CompleteDialog";
inline constexpr const char* kContinue = "/HUD/CompleteDialog/Continue";
inline constexpr const char* kFailed = "/HUD/FailedDialog";
inline constexpr const char* kFailedRestart = "/HUD/FailedDialog/Restart";
inline constexpr const char* kFailedMenu = "/HUD/FailedDialog/Menu";
inline constexpr const char* kPaused = "/HUD/PauseDialog";
inline constexpr const char* kResume = "/HUD/PauseDialog/Resume";
inline constexpr const char* kPausedRestart = "/HUD/PauseDialog/Restart";
inline constexpr const char* kPausedMenu = "/HUD/PauseDialog/Menu";
inline constexpr const char* kFuelOffer = "/HUD/FuelOffer";
inline constexpr const char* kRefuel = "/HUD/FuelOffer/Refuel";
inline constexpr const char* kNoFuel = "/HUD/FuelOffer/Close";
inline constexpr const char* kLifeOffer = "/HUD/LifeOffer";
inline constexpr const char* kLifeMenu = "/HUD/LifeOffer/Menu";

inline float wrap180(float deg) {
    deg = std::fmod(deg + 180.0f, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg - 180.0f;
}

// Heading of a direction on the ground: 0 along +z (north), 90 along +x (east).
inline float heading_of(Vec3 d) {
    return std::atan2(d.x, d.z) * kDeg;
}

inline float ground_distance(Vec3 a, Vec3 b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

inline Vec3 flat(Vec3 v) {
    const float l = std::hypot(v.x, v.z);
    return l > 1e-6f ? Vec3{v.x / l, 0, v.z / l} : Vec3{0, 0, 1};
}

// The scene of level n (from 1), or "" past the catalogue's last mission.
inline std::string scene_of(int n) {
    const MissionEntry* m = Catalogue::get().mission(n);
    return m ? m->scene : "";
}

// A mission scene: one the catalogue lists.
inline bool is_level_scene(const std::string& name) {
    return Catalogue::get().mission(name) != nullptr;
}

}  // namespace td::autopilot
