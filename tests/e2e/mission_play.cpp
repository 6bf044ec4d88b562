// Missions played as a player plays them, headless, by input only: the throttle slider, the
// joystick handle, the HUD's buttons and the back key. The route of Level1 is flown by a small
// pilot that writes the stick touches into an input script as it goes; the same script then
// runs in the real program, whose summary is what the test checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "platform/input/Input.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

constexpr double kW = 1280, kH = 720;
// The joystick handle's centre at rest, and its travel (half its size) for a full stick.
constexpr double kStickX = 0.78 * kW + 0.075 * kW;
constexpr double kStickY = 0.11 * kH + 0.075 * kW;
constexpr double kTravel = 0.075 * kW;
constexpr int kStickFinger = 1;

const char* kPlane = "/Airplanes/Plane0";
const char* kThrottle = "/HUD/GamePlay/Throttle";
const char* kHold = "/HUD/GamePlay/Hold";

Json profile() {
    return {{"health_Index", 30000}, {"level_played", 0}, {"p_Cash", 100}};
}

// Runs `events` on `scene` in the real program until `seconds`, reporting `report`.
Json run(const std::string& scene, const Json& events, double seconds, const Json& report) {
    TempDir dir;
    const fs::path file = dir.path / "script.json";
    Json script = {{"scene", scene},
                   {"profile", profile()},
                   {"events", events},
                   {"until", {{"seconds", seconds}}},
                   {"report", report}};
    std::ofstream(file) << script.dump();
    RunResult r = touchdown({"--headless", "--script", file.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.summary();
}

const Json& manager(const Json& s) {
    return s["flags"]["Game_Manager"];
}
bool shown(const Json& s, const std::string& path) {
    const Json& o = s["objects"][path];
    return o.is_object() && o["shown"].get<bool>();
}
const Json& component(const Json& s, const std::string& path, const char* cls) {
    return s["objects"][path]["components"][cls];
}

// ---- the pilot ----------------------------------------------------------------------------

float wrap180(float a) {
    return std::remainder(a, 360.0f);
}
float heading_to(Vec3 from, Vec3 to) {
    return std::atan2(to.x - from.x, to.z - from.z) * 180.0f / float(M_PI);
}

// Flies Level1 in process by touches on the stick: through each marker, round onto the
// runway's line, down onto it, then holds until the airplane stops. Every touch it makes is
// written into `events` with the time of its frame, so the script replays the flight.
struct Pilot {
    testing::HeadlessGame g;
    Json events;
    bool finger_down = false;
    Vec2 stick;
    float last_h = 0;

    explicit Pilot(const Json& start_events) : events(start_events) {
        testing::GameSetup setup;
        setup.script = {{"profile", profile()}, {"events", start_events}};
        EXPECT_EQ(g.load_file(fs::path(TD_ASSETS_DIR) / "scenes/Level1.json", setup), "");
    }
    double now() { return double(g.session().frames()) / 60.0; }
    void touch(const char* kind, Vec2 at) {
        const Vec2 px{float(kStickX + at.x * kTravel), float(kStickY + at.y * kTravel)};
        if (std::string(kind) == "down")
            g.session().input->press_finger(kStickFinger, px);
        else
            g.session().input->move_finger(kStickFinger, px);
        events.push_back({{"at", now()}, {kind, {px.x, px.y}}, {"finger", kStickFinger}});
    }
    // Moves the finger only when the wanted deflection changed noticeably.
    void set_stick(Vec2 s) {
        s.x = std::clamp(s.x, -1.0f, 1.0f);
        s.y = std::clamp(s.y, -1.0f, 1.0f);
        if (!finger_down) {
            touch("down", {0, 0});
            finger_down = true;
            g.step();
        }
        if (std::abs(s.x - stick.x) + std::abs(s.y - stick.y) < 0.03f) return;
        stick = s;
        touch("move", s);
    }
    Object& plane() { return *g.find(kPlane); }
    HeliController& heli() { return *plane().get_component<HeliController>(); }

    // One frame toward `heading` at height `h`.
    void steer(float heading, float h) {
        const Vec3 p = plane().position();
        const float vy = (p.y - last_h) * 60;
        last_h = p.y;
        const float turn = wrap180(heading - heli().attitude().y);
        set_stick({turn / 25.0f, 0.12f * (p.y - h) + 0.4f * vy});
        g.step();
    }
    // Flies to `wp` (x, z, and its height); done once past it.
    bool fly_to(Vec3 wp, double until) {
        const Vec3 from = plane().position();
        const Vec2 dir = Vec2{wp.x - from.x, wp.z - from.z}.normalized();
        while (now() < until) {
            const Vec3 p = plane().position();
            const Vec2 d{wp.x - p.x, wp.z - p.z};
            if (d.x * dir.x + d.y * dir.y < 0) return true;
            steer(heading_to(p, wp), wp.y);
        }
        return false;
    }
    // Down the runway's line from the south onto its surface; the hold once it rolls.
    void land(double until) {
        bool holding = false;
        while (now() < until && !Game_Manager::isComplete) {
            const Vec3 p = plane().position();
            const float heading = std::clamp(-0.6f * p.x, -50.0f, 50.0f);
            const float h = std::clamp(2 + (-150 - p.z) * 0.08f, 1.0f, 24.0f);
            steer(heading, h);
            if (!holding && p.z > -140 && p.y < 2.5f) {
                holding = true;
                events.push_back({{"at", now()}, {"hold", kHold}, {"for", 30}});
                return;  // the script takes over: the replay is what counts
            }
        }
    }
};

TEST(MissionPlay, Level1FlownThroughItsMarkersAndLandedCompletesWithAStarPerMarker) {
    const Json start = Json::array({{{"at", 1.5}, {"slide", kThrottle}, {"to", 1.0}}});
    Pilot pilot(start);
    pilot.g.step(7 * 60);
    std::vector<Vec3> route;
    for (int i = 1; i <= 4; ++i)
        route.push_back(pilot.g.find("/Route/Marker" + std::to_string(i))->position());
    for (const Vec3& wp : route) {
        const bool ok = pilot.fly_to(wp, 200);
        const Vec3 q = pilot.plane().position();
        ASSERT_TRUE(ok) << "reached " << wp.x << ", " << wp.z << " from " << q.x << " " << q.y
                        << " " << q.z << " failed " << Game_Manager::isFailed << " offer "
                        << Game_Manager::end_fuel_once;
    }
    pilot.land(260);
    const double end = pilot.now() + 12;

    Json s = run("Level1", pilot.events, end,
                 {kPlane, "/HUD/CompleteDialog/Stars/Star1", "/HUD/CompleteDialog/Stars/Star2",
                  "/HUD/CompleteDialog/Stars/Star3"});
    EXPECT_TRUE(manager(s)["isComplete"]);
    EXPECT_FALSE(manager(s)["isFailed"]);
    EXPECT_EQ(manager(s)["sprite_obj_count"], 4);
    // Four markers: three stars, 15000 cash and 20000 life.
    EXPECT_TRUE(shown(s, "/HUD/CompleteDialog/Stars/Star1"));
    EXPECT_TRUE(shown(s, "/HUD/CompleteDialog/Stars/Star2"));
    EXPECT_TRUE(shown(s, "/HUD/CompleteDialog/Stars/Star3"));
    EXPECT_EQ(s["profile"]["p_Cash"], 100 + 15000);
    EXPECT_EQ(s["profile"]["health_Index"], 30000 + 20000);
    EXPECT_EQ(s["profile"]["level_Unlocked"], 2);
    // A direct route leaves fuel to spare.
    EXPECT_GE(manager(s)["instance"]["fuel_index"].get<int>(), 2);
}

}  // namespace
}  // namespace td
