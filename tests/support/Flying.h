#pragma once
// Flying the generated missions by touch, for input scripts of the real program: where the
// joystick handle and the throttle are on the default 1280x720 window, a stick held for a
// while, the take-off and the first mission's circuit, and a headless run of a mission.
#include <string>

#include "tests/support/Touchdown.h"

namespace td {

// The joystick handle rests at x = 0.78 W .. 0.93 W, y = 0.11 H .. 0.11 H + 0.15 W: its centre,
// and its travel (half its size) for a full stick.
constexpr double kStickX = 0.78 * 1280 + 0.075 * 1280;
constexpr double kStickY = 0.11 * 720 + 0.075 * 1280;
constexpr double kTravel = 0.075 * 1280;
constexpr int kStickFinger = 1;

inline constexpr const char* kPlane = "/Airplanes/Plane0";
inline constexpr const char* kThrottle = "/HUD/GamePlay/Throttle";
inline constexpr const char* kHold = "/HUD/GamePlay/Hold";

// A player with life enough to start any mission and a little cash.
inline Json mission_profile() {
    return {{"health_Index", 30000}, {"level_played", 0}, {"p_Cash", 100}};
}

// A finger on the stick from `at` for `seconds`, held at (x, y) of full travel (y -1: pull).
inline void stick(Json& ev, double at, double x, double y, double seconds) {
    ev.push_back({{"at", at}, {"down", {kStickX, kStickY}}, {"finger", kStickFinger}});
    ev.push_back({{"at", at + 0.05},
                  {"move", {kStickX + x * kTravel, kStickY + y * kTravel}},
                  {"finger", kStickFinger}});
    ev.push_back({{"at", at + seconds}, {"up", true}, {"finger", kStickFinger}});
}

// Full throttle once the controls are shown, and a pull from 7 s: two seconds lift the
// airplane off the runway and level it at about 7 units, five at about 14, ten at about 26.
inline Json take_off(double pull = 2) {
    Json ev = Json::array({{{"at", 1.5}, {"slide", kThrottle}, {"to", 1.0}}});
    stick(ev, 7, 0, -1, pull);
    return ev;
}

// Level1: level at about 14, then a few degrees left into the massif's flank north-west of
// the runway; the crash comes at about 57.5 s.
inline Json into_the_hill() {
    Json ev = take_off(5);
    stick(ev, 16, -1, 0, 4.5);
    return ev;
}

// Level1 flown to its end: a climb to about 26, a right-hand circuit of two half turns back
// onto the runway's line, a descent onto it, then throttle closed and the hold control until
// the airplane stops in the landing zone (complete by about 127 s).
inline Json circuit_and_landing() {
    Json ev = take_off(10);
    stick(ev, 30, 1, 0, 21.45);
    stick(ev, 84, 1, 0, 21.45);
    stick(ev, 108, 0, 1, 9.5);
    ev.push_back({{"at", 121}, {"slide", kThrottle}, {"to", 0.0}});
    ev.push_back({{"at", 121.5}, {"hold", kHold}, {"for", 5}});
    return ev;
}

// Runs `events` on `scene` headless with mission_profile() until `seconds`, reporting
// `report`; the summary.
inline Json run_mission(const std::string& scene, const Json& events, double seconds,
                        const Json& report) {
    RunResult r = run_script({{"scene", scene},
                              {"profile", mission_profile()},
                              {"events", events},
                              {"until", {{"seconds", seconds}}},
                              {"report", report}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.summary();
}

// Readers of a summary: the mission manager's class-wide values, and whether a reported
// object is there and shown.
inline const Json& manager(const Json& s) {
    return s["flags"]["Game_Manager"];
}
inline bool shown(const Json& s, const std::string& path) {
    const Json& o = s["objects"][path];
    return o.is_object() && o["shown"].get<bool>();
}

}  // namespace td
