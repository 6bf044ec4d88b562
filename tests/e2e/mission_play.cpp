// Missions played as a player plays them, headless, by input only: the throttle slider, the
// joystick handle, the HUD's buttons and the back key. The route of Level1 is flown by a small
// pilot that writes the stick touches into an input script as it goes; the same script then
// runs in the real program, whose summary is what the test checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "platform/input/Input.h"
#include "tests/support/Flying.h"
#include "tests/support/HeadlessGame.h"

namespace td {
namespace {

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
        setup.script = {{"profile", mission_profile()}, {"events", start_events}};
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
    // Round and round `loop` until `done` holds or `until`.
    template <class Done>
    bool circle(const std::vector<Vec3>& loop, double until, Done done) {
        for (size_t i = 0; now() < until; i = (i + 1) % loop.size()) {
            const Vec3 wp = loop[i];
            const Vec3 from = plane().position();
            const Vec2 dir = Vec2{wp.x - from.x, wp.z - from.z}.normalized();
            while (now() < until) {
                if (done()) return true;
                const Vec3 p = plane().position();
                const Vec2 d{wp.x - p.x, wp.z - p.z};
                if (d.x * dir.x + d.y * dir.y < 0) break;
                steer(heading_to(p, wp), wp.y);
            }
        }
        return false;
    }
    // A back-key press in this frame and its release in the next, as the script's "key" does.
    void back_key() {
        events.push_back({{"at", now()}, {"key", "Escape"}});
        g.session().input->key_event("Escape", true);
        g.step();
        g.session().input->key_event("Escape", false);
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

    Json s = run_mission("Level1", pilot.events, end,
                         {kPlane, "/HUD/CompleteDialog/Stars/Star1",
                          "/HUD/CompleteDialog/Stars/Star2", "/HUD/CompleteDialog/Stars/Star3"});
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
    // Each marker is heard once from the sound manager (a one-shot at a point), beside the
    // marker's own clip on its source.
    int collected = 0;
    for (const Json& p : s["sounds"])
        if (p["clip"] == "sounds/collect.wav" && p.contains("point")) ++collected;
    EXPECT_EQ(collected, 4);
}

// Throttle open from the start and never landed: round the island's markers (high enough to be
// clear of every hill) until the fuel runs out.
TEST(MissionPlay, FlownAndNeverLandedTheOfferComesTheBackKeyDeclinesItAndTheTankRunsDry) {
    const Json start = Json::array({{{"at", 1.5}, {"slide", kThrottle}, {"to", 1.0}}});
    Pilot pilot(start);
    pilot.g.step(7 * 60);
    const std::vector<Vec3> loop = {{0, 30, 150}, {140, 35, 170}, {170, 35, -130}, {70, 35, -290}};
    auto offer = [&] { return pilot.g.find("/HUD/FuelOffer")->active_self(); };
    ASSERT_TRUE(pilot.circle(loop, 230, offer));
    const double offered = pilot.now();
    pilot.g.step(60);
    pilot.back_key();
    ASSERT_TRUE(pilot.circle(loop, 330, [] { return Game_Manager::instance->fuel_index < 0; }));
    const double empty = pilot.now();

    // Ten ticks: the offer, then three ticks after the 2 s countdown.
    const double step = Game_Manager::instance->fuel_decrease_rate;
    EXPECT_NEAR(offered, 10 * step, 0.5);
    EXPECT_NEAR(empty, 13 * step, 0.5);
    const Json report = {kPlane, "/HUD/FuelOffer", "/HUD/FuelCountdown", "/HUD/PauseDialog"};
    Json at_offer = run_mission("Level1", pilot.events, offered + 0.5, report);
    EXPECT_TRUE(shown(at_offer, "/HUD/FuelOffer"));
    EXPECT_EQ(manager(at_offer)["instance"]["fuel_index"], 2);
    EXPECT_TRUE(manager(at_offer)["end_fuel_once"]) << "the mission holds";

    Json declined = run_mission("Level1", pilot.events, offered + 1.5, report);
    EXPECT_FALSE(shown(declined, "/HUD/FuelOffer"));
    EXPECT_TRUE(shown(declined, "/HUD/FuelCountdown"));
    EXPECT_FALSE(manager(declined)["isPause"]) << "the back key declined, it did not pause";
    EXPECT_FALSE(shown(declined, "/HUD/PauseDialog"));

    Json resumed = run_mission("Level1", pilot.events, offered + 4, report);
    EXPECT_FALSE(shown(resumed, "/HUD/FuelCountdown"));
    EXPECT_FALSE(manager(resumed)["end_fuel_once"]);

    Json dry = run_mission("Level1", pilot.events, empty + 0.5, report);
    EXPECT_EQ(manager(dry)["instance"]["fuel_index"], -1);
    EXPECT_TRUE(dry["flags"]["HeliController"]["isGravity"]) << "pushed down";
    EXPECT_FALSE(manager(dry)["isComplete"]);
}

TEST(MissionPlay, Level3FailsByItsClock) {
    // Ninety seconds on the clock; the airplane never moves, so nothing else can fail it.
    const Json report = {"/HUD/GamePlay/Timer", "/HUD/GamePlay/TimeEnd", "/HUD/FailedDialog"};
    auto timer = [](const Json& s) {
        return component(s, "/HUD/GamePlay/Timer", "Text")["text"].get<std::string>();
    };
    Json early = run_mission("Level3", Json::array(), 30.2, report);
    EXPECT_EQ(timer(early), "Time : 60 Sec");
    EXPECT_FALSE(manager(early)["isFailed"]);

    Json running = run_mission("Level3", Json::array(), 89.9, report);
    EXPECT_FALSE(manager(running)["isFailed"]);
    EXPECT_FALSE(shown(running, "/HUD/GamePlay/TimeEnd"));

    Json over = run_mission("Level3", Json::array(), 91, report);
    EXPECT_TRUE(manager(over)["isFailed"]);
    EXPECT_TRUE(over["flags"]["plane_activator"]["is_missionTimeOver"]);
    // Its message is shown in the HUD, which the failed dialog then replaces.
    EXPECT_FALSE(shown(over, "/HUD/GamePlay"));
    EXPECT_TRUE(shown(over, "/HUD/FailedDialog"));
    EXPECT_FALSE(over["flags"]["collisionDetect"]["environment_collision"]);
}

TEST(MissionPlay, Level4sIntroEndsInTheBirdStrikeAndPlayStarts) {
    const Json report = {kPlane,          "/Airplanes/Plane0/SmokeTrail",
                         "/HUD/GamePlay", "/HUD/Joystick",
                         "segal_mov",     "triggerEnterRing"};
    Json intro = run_mission("Level4", Json::array(), 6, report);
    EXPECT_FALSE(shown(intro, "/HUD/GamePlay"));
    EXPECT_FALSE(shown(intro, "/Airplanes/Plane0/SmokeTrail"));
    EXPECT_TRUE(intro["objects"].contains("/SegullIntro/Seagull"));

    Json play = run_mission("Level4", Json::array(), 30, report);
    EXPECT_TRUE(shown(play, "/Airplanes/Plane0/SmokeTrail"));
    EXPECT_TRUE(shown(play, "/HUD/GamePlay"));
    EXPECT_TRUE(shown(play, "/HUD/Joystick"));
    EXPECT_FALSE(play["objects"].contains("/SegullIntro/Seagull")) << "the seagull is gone";
    EXPECT_FALSE(play["objects"].contains("/Airplanes/Plane0/BirdStrike"));
    EXPECT_FALSE(manager(play)["isFailed"]);
    // Full speed again after the strike: the last seconds count whole.
    Json later = run_mission("Level4", Json::array(), 31, report);
    EXPECT_NEAR(later["game_time"].get<double>() - play["game_time"].get<double>(), 1, 0.02);
}

TEST(MissionPlay, TheGearBoostAndCameraKeysReachTheChosenAirplane) {
    // Take off, and once the gear button is out (above height 4) press G.
    Json ev = Json::array({{{"at", 1.5}, {"slide", kThrottle}, {"to", 1.0}},
                           {{"at", 3}, {"key", "B"}},
                           {{"at", 4}, {"key", "C"}},
                           {{"at", 7}, {"down", {kStickX, kStickY}}, {"finger", 1}},
                           {{"at", 7.05}, {"move", {kStickX, kStickY - kTravel}}, {"finger", 1}},
                           {{"at", 10}, {"up", true}, {"finger", 1}},
                           {{"at", 14}, {"key", "G"}}});
    const Json report = {kPlane, "/HUD/GamePlay/BoostHolder/Boost/XX",
                         "/HUD/GamePlay/GearHolder/Gear/Unpressed"};
    auto heli = [](const Json& s) { return component(s, kPlane, "HeliController"); };
    Json before = run_mission("Level1", ev, 2.9, report);
    EXPECT_FALSE(heli(before)["isBoost"]);
    EXPECT_TRUE(heli(before)["isLandingGear"]);

    Json boosted = run_mission("Level1", ev, 5, report);
    EXPECT_TRUE(heli(boosted)["isBoost"]);
    EXPECT_TRUE(shown(boosted, "/HUD/GamePlay/BoostHolder/Boost/XX"));
    EXPECT_FALSE(manager(boosted)["isFailed"]) << "the camera key changes nothing it should not";

    // The trainer's gear is fixed: G reaches it and changes nothing (FixedGearTest has the
    // retractable airplanes' toggle).
    Json raised = run_mission("Level1", ev, 15, report);
    EXPECT_GT(raised["objects"][kPlane]["position"][1].get<double>(), 4);
    EXPECT_TRUE(heli(raised)["isLandingGear"]);
}

}  // namespace
}  // namespace td
