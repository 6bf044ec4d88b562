// Markers, the route's reveals, the blinking arrows, the self-removing effect, and the bird
// strike with its seagull, in small scenes read by the real loader and run with physics. The
// "Player" bodies are moved into the markers as a flight would carry the airplane.
#include <gtest/gtest.h>

#include <string>

#include "game/ambience/segal_mov.h"
#include "game/audio/MyAudioSettings.h"
#include "game/audio/PlaySound.h"
#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/destroy_this.h"
#include "game/state/Choices.h"
#include "game/store/Store_Manager.h"
#include "platform/physics/Collider.h"
#include "platform/render/SceneComponents.h"
#include "tests/support/HeadlessGame.h"

namespace td::testing {
namespace {

std::string marker(const std::string& name, int number, double x, bool active = true) {
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "position": [)" + std::to_string(x) + R"(, 0, 0], "components": [
        {"class": "BoxCollider", "size": [10, 10, 10], "isTrigger": true},
        {"class": "SpriteRenderer", "color": [1, 0.8, 0.2, 0.35]},
        {"class": "AudioSource"},
        {"class": "destroy_this", "this_number": )" +
           std::to_string(number) + R"(, "clip": "sounds/collect.wav"},
        {"class": "animateArrow", "Arrow1": "Arrow1", "Arrow2": "Arrow2"}],
      "children": [{"name": "Arrow1", "components": [{"class": "MeshRenderer"}]},
                   {"name": "Arrow2", "components": [{"class": "MeshRenderer"}]}]})";
}

std::string player(const std::string& name, double x) {
    return R"({"name": ")" + name + R"(", "tag": "Player", "position": [)" + std::to_string(x) +
           R"(, 500, 0], "components": [{"class": "Rigidbody", "useGravity": false},
        {"class": "BoxCollider", "size": [1, 1, 1]}]})";
}

// A route of four markers 100 apart (entries 2 and 3 hidden unless `third_shown`), a lone marker
// outside the route, two "Player" bodies far above, and an effect that removes itself.
std::string route_scene(bool third_shown = false) {
    return R"({"objects": [
      {"name": "Sounds", "components": [{"class": "PlaySound"}]},
      {"name": "Route", "components": [{"class": "Follow_Checkpoints",
          "checkpoints": ["M0", "M1", "M2", "M3"]}], "children": [)" +
           marker("M0", 0, 0) + "," + marker("M1", 1, 100) + "," +
           marker("M2", 2, 200, third_shown) + "," + marker("M3", 3, 300, false) + R"(]},
      )" + marker("Lone", 7, 600) +
           "," + player("P1", 0) + "," + player("P2", 3) + R"(,
      {"name": "Effect", "components": [{"class": "destroyThis"}]}]})";
}

struct RouteGame {
    HeadlessGame g;
    explicit RouteGame(bool third_shown = false) {
        PlaySound::played.clear();
        Game_Manager::sprite_obj_count = 0;
        destroy_this::CheckPoint_counter = 0;
        EXPECT_EQ(g.load_text(route_scene(third_shown)), "");
        g.step();
    }
    Object* find(const std::string& name) {
        return g.find(name.starts_with("M") ? "/Route/" + name : "/" + name);
    }
    void fly_into(const std::string& marker_name, const std::string& who = "P1") {
        Object* m = find(marker_name);
        find(who)->set_position(m->position());
    }
    bool shown(const std::string& name) {
        Object* o = find(name);
        return o && o->active_self();
    }
};

TEST(Markers, CollectingTheFirstOnesRevealsEntryTwoThenThree) {
    struct Case {
        bool third_shown;
        const char* first;  // what the first collection reveals
    };
    for (const Case c : {Case{false, "M2"}, Case{true, "M3"}}) {
        SCOPED_TRACE(c.third_shown ? "entry 2 already shown" : "entries 2 and 3 hidden");
        RouteGame r(c.third_shown);
        r.fly_into("M0");
        r.g.step();
        EXPECT_TRUE(r.shown(c.first));
        EXPECT_EQ(r.shown("M3"), c.third_shown);
        EXPECT_EQ(Game_Manager::sprite_obj_count, 1);
    }
    // Markers 0 and 1 in turn: entry 2, then entry 3.
    RouteGame r;
    r.fly_into("M0");
    r.g.step();
    r.fly_into("M1");
    r.g.step();
    EXPECT_TRUE(r.shown("M2"));
    EXPECT_TRUE(r.shown("M3"));
    EXPECT_EQ(Game_Manager::sprite_obj_count, 2);
}

// Out of order, 0 then 2 then 1: marker 0 reveals entry 2, entry 2 reveals entry 3, and the
// late marker 1 finds both shown and reveals nothing more; every one is counted.
TEST(Markers, CollectedOutOfOrderTheyRevealTheRightEntries) {
    RouteGame r;
    r.fly_into("M0");
    r.g.step();
    EXPECT_TRUE(r.shown("M2"));
    EXPECT_FALSE(r.shown("M3"));
    r.fly_into("M2");
    r.g.step();
    EXPECT_TRUE(r.shown("M3"));
    r.fly_into("M1");
    r.g.step();
    EXPECT_TRUE(r.shown("M3"));
    EXPECT_EQ(Game_Manager::sprite_obj_count, 3);
}

TEST(Markers, ARevealedMarkerStartsAndSetsTheCounterBackToZero) {
    RouteGame r;
    r.fly_into("M0");
    r.g.step();
    // Counted to 1 in the physics step; M2, shown by it, starts before the next frame.
    EXPECT_EQ(destroy_this::CheckPoint_counter, 0);
    r.fly_into("Lone");
    r.g.step();
    EXPECT_EQ(destroy_this::CheckPoint_counter, 1) << "a marker that reveals nothing";
}

TEST(Markers, TwoPlayerEntriesInOneStepCountTwiceButCollectOnce) {
    RouteGame r;
    r.fly_into("Lone", "P1");
    r.fly_into("Lone", "P2");
    r.g.step();
    EXPECT_EQ(destroy_this::CheckPoint_counter, 2);
    EXPECT_EQ(Game_Manager::sprite_obj_count, 1);
    EXPECT_EQ(PlaySound::played, std::vector<std::string>{"PlayCollectSound"});
}

TEST(Markers, ACollectedMarkerTurnsWhiteStopsSensingAndGoesASecondLater) {
    RouteGame r;
    Object* m = r.find("Lone");
    r.fly_into("Lone");
    r.g.step();
    EXPECT_EQ(m->get_component<SpriteRenderer>()->color, Color::white());
    EXPECT_FALSE(m->get_component<BoxCollider>()->is_enabled());
    r.g.step(55);
    EXPECT_NE(r.find("Lone"), nullptr);
    r.g.step(10);
    EXPECT_EQ(r.find("Lone"), nullptr);
    EXPECT_EQ(Game_Manager::sprite_obj_count, 1);
}

TEST(Markers, TheMarkersOwnClipPlaysAtTheSoundEffectsSwitch) {
    for (int effects : {1, 0}) {
        MyAudioSettings::soundEffects = effects;
        RouteGame r;
        r.fly_into("Lone");
        r.g.step();
        MyAudioSettings::soundEffects = 1;
        int plays = 0;
        const nlohmann::json summary = r.g.summary();
        for (const auto& p : summary["sounds"])
            if (p["clip"] == "sounds/collect.wav" && p["source"] == "/Lone") {
                ++plays;
                EXPECT_EQ(p["volume"], float(effects));
            }
        EXPECT_EQ(plays, 1) << "effects " << effects;
    }
}

TEST(Markers, OtherCollidersAreIgnored) {
    RouteGame r;
    r.find("P1")->tag = "Untagged";
    r.fly_into("Lone");
    r.g.step(3);
    EXPECT_EQ(destroy_this::CheckPoint_counter, 0);
    EXPECT_EQ(Game_Manager::sprite_obj_count, 0);
    EXPECT_TRUE(r.find("Lone")->get_component<BoxCollider>()->is_enabled());
}

TEST(Arrows, TakeTurnsEverySevenTenthsWithTheSecondFirst) {
    RouteGame r;
    auto on = [&](const char* arrow) {
        return r.find("Lone")->find(arrow)->get_component<MeshRenderer>()->is_enabled();
    };
    r.g.step(42);  // 0.7 s after the start
    EXPECT_FALSE(on("Arrow1"));
    EXPECT_TRUE(on("Arrow2"));
    r.g.step(42);
    EXPECT_TRUE(on("Arrow1"));
    EXPECT_FALSE(on("Arrow2"));
}

TEST(Effects, AnEffectHolderRemovesItselfSixSecondsAfterItStarts) {
    RouteGame r;
    r.g.step(6 * 60 - 5);
    EXPECT_NE(r.find("Effect"), nullptr);
    r.g.step(10);
    EXPECT_EQ(r.find("Effect"), nullptr);
}

// ---- the bird strike ----

// The airplane's nose trigger at the origin with the chosen airplane's target; the seagull of
// the intro 20 units ahead. The gameplay camera, the controls and the smoke start off.
const char* kStrikeScene = R"({"objects": [
  {"name": "Plane", "children": [
    {"name": "BirdStrike", "components": [
      {"class": "Rigidbody", "useGravity": false, "isKinematic": true},
      {"class": "BoxCollider", "size": [8, 5, 8], "isTrigger": true},
      {"class": "triggerEnterRing", "activate_SmokeTrail": "../SmokeTrail", "segull_obj": "/Intro",
       "main_camera": "/FollowCamera", "game_play": "/GamePlay", "joystick": "/Joystick"}]},
    {"name": "SmokeTrail", "active": false},
    {"name": "BirdTarget"}]},
  {"name": "Intro", "children": [
    {"name": "Seagull", "tag": "segull", "position": [0, 0, 20], "components": [
      {"class": "Rigidbody", "useGravity": false, "isKinematic": true},
      {"class": "SphereCollider", "isTrigger": true, "radius": 1.5},
      {"class": "segal_mov", "target_obj": ["/Plane/BirdTarget"]}]}]},
  {"name": "FollowCamera", "components": [{"class": "Camera", "enabled": false}]},
  {"name": "GamePlay", "active": false},
  {"name": "Joystick", "active": false}]})";

struct StrikeGame {
    HeadlessGame g;
    explicit StrikeGame(int life, int plane = 0) {
        Choices::plane_number = plane;
        HeliController::isPlane_hitted = false;
        GameSetup setup;
        setup.script = {{"profile", {{"health_Index", life}}}, {"events", nlohmann::json::array()}};
        EXPECT_EQ(g.load_text(kStrikeScene, setup), "");
        g.runtime().time().time_scale = 0.5f;  // the intro's slow motion
        g.step();                              // the seagull starts with this choice
        Choices::plane_number = 0;
    }
    Object* gull() { return g.find("/Intro/Seagull"); }
};

TEST(BirdStrike, TheSeagullFliesIntoTheNoseAndPlayStartsAfterTheStrike) {
    StrikeGame s(100);
    s.g.step(60);
    // 5 units a second of game time: 2.5 in a second of real time at half speed.
    EXPECT_NEAR(s.gull()->position().z, 20 - 2.5, 0.1);
    int frames = 0;
    while (s.gull() && frames++ < 600)
        s.g.step();
    ASSERT_EQ(s.gull(), nullptr) << "the seagull is gone at the strike";
    EXPECT_TRUE(HeliController::isPlane_hitted);
    EXPECT_TRUE(s.g.find("/Plane/SmokeTrail")->active_self());
    Object* intro = s.g.find("/Intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->parent(), nullptr);

    // 0.5 s of game time later (1 s of real time): full speed, controls shown.
    s.g.step(59);
    EXPECT_FALSE(s.g.find("/GamePlay")->active_self());
    s.g.step(2);
    EXPECT_EQ(s.g.runtime().time().time_scale, 1.0f);
    EXPECT_TRUE(s.g.find("/GamePlay")->active_self());
    EXPECT_TRUE(s.g.find("/Joystick")->active_self());
    EXPECT_FALSE(s.g.find("/FollowCamera")->get_component<Camera>()->is_enabled());
    // 0.3 s after that the camera takes over and the intro and the trigger are gone.
    s.g.step(20);
    EXPECT_TRUE(s.g.find("/FollowCamera")->get_component<Camera>()->is_enabled());
    EXPECT_EQ(s.g.find("/Intro"), nullptr);
    EXPECT_EQ(s.g.find("/Plane/BirdStrike"), nullptr);
}

TEST(BirdStrike, TheSeagullStaysStillWithoutLifeOrWithoutATargetForTheChosenAirplane) {
    struct Case {
        const char* name;
        int life, plane;
    };
    for (const Case c : {Case{"life 0", 0, 0}, Case{"airplane 3 has no target", 100, 3}}) {
        StrikeGame s(c.life, c.plane);
        s.g.step(600);
        ASSERT_NE(s.gull(), nullptr) << c.name;
        EXPECT_EQ(s.gull()->position(), (Vec3{0, 0, 20})) << c.name;
        EXPECT_FALSE(s.gull()->get_component<segal_mov>()->mov) << c.name;
        EXPECT_FALSE(HeliController::isPlane_hitted) << c.name;
    }
}

}  // namespace
}  // namespace td::testing
