// Patrol, float and follow props: waypoint patrols, the bob, the horizontal follower, and the
// touch turntable in a small scene with a camera and a collider.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "game/ambience/FloatScript.h"
#include "game/ambience/SmoothFollow2D.h"
#include "game/ambience/WayPoint.h"
#include "platform/math/Mathf.h"
#include "platform/render/SceneComponents.h"
#include "tests/game/ambience/PropWorld.h"
#include "tests/support/HeadlessGame.h"

namespace td::testing {
namespace {

int count_lines(const Log& log, const std::string& text) {
    return int(std::count(log.game_lines().begin(), log.game_lines().end(), text));
}

TEST(WayPoint, WithoutWaypointsSaysSoOnceAndStaysPut) {
    PropWorld p;
    Object& boat = p.make("Tug", {3, 0, 4});
    auto& w = p.add<WayPoint>(boat);
    p.step(120);
    EXPECT_EQ(count_lines(p.w.log, "No waypoints on Tug"), 1);
    EXPECT_FALSE(w.is_enabled());
    EXPECT_EQ(boat.position(), (Vec3{3, 0, 4}));
}

// Two waypoints 20 units apart on the x axis; the boat starts at the first, facing the second.
struct Patrol {
    PropWorld p;
    Object& boat = p.make("Boat", {0, 0, 0});
    Object& a = p.make("A", {0, 0, 0});
    Object& b = p.make("B", {20, 0, 0});
    WayPoint& w;
    explicit Patrol(bool loop)
        : w(p.add<WayPoint>(boat, [&](WayPoint& x) {
              x.waypoints = {&b, &a};
              x.loop = loop;
              x.damping = 2;
              x.speed = 1;
              x.waypointRadius = 1;
          })) {
        boat.look_at({20, 0, 0});
    }
    // Steps until the patrol's target changes or `seconds` pass; true when it changed.
    bool until_target_changes(float seconds) {
        const int before = w.targetwaypoint;
        for (int i = 0; i < int(seconds * 60); ++i) {
            p.step();
            if (w.targetwaypoint != before || !w.is_enabled()) return true;
        }
        return false;
    }
};

TEST(WayPoint, PatrolsInOrderFacingItsHeading) {
    Patrol t(false);
    t.p.step(60);
    EXPECT_GT(t.boat.position().x, 1);
    EXPECT_GT(dot(t.boat.forward(), Vec3::right()), 0.99f);
    // The heading is the offset itself: the boat slows as it closes in.
    const float early = t.boat.position().x;
    t.p.step(60);
    const float later = t.boat.position().x - early;
    ASSERT_TRUE(t.until_target_changes(20));
    EXPECT_EQ(t.w.targetwaypoint, 1);
    EXPECT_LT(distance(t.boat.position(), t.b.position()), 1.01f);
    EXPECT_LT(later, early * 1.5f);
}

TEST(WayPoint, StopsAfterTheLastUnlessItLoops) {
    for (bool loop : {false, true}) {
        Patrol t(loop);
        ASSERT_TRUE(t.until_target_changes(20));  // reached B
        ASSERT_TRUE(t.until_target_changes(40));  // reached A, the last
        EXPECT_EQ(t.w.targetwaypoint, 0);
        EXPECT_EQ(t.w.is_enabled(), loop) << loop;
        const Vec3 at_end = t.boat.position();
        t.p.step(120);
        if (loop)
            EXPECT_GT(t.boat.position().x, at_end.x + 1);  // heading for B again
        else
            EXPECT_EQ(t.boat.position(), at_end);
    }
}

TEST(FloatScript, BobsHeightAndPitchAroundWhereItFloats) {
    PropWorld p;
    Object& buoy = p.make("Buoy", {5, 1, 7});
    auto& f = p.add<FloatScript>(buoy);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 600; ++i) {
        p.step();
        lo = std::min(lo, buoy.position().y);
        hi = std::max(hi, buoy.position().y);
    }
    EXPECT_GE(f.randomInterval, f.frequMin);
    EXPECT_LE(f.randomInterval, f.frequMax);
    // Steps of height × cos at 60 frames a second add up to at most 0.84 / frequency each way.
    EXPECT_GT(hi - lo, 0.2f);
    EXPECT_LT(hi - lo, 2 * 0.014f * 60 / f.randomInterval + 0.05f);
    EXPECT_FLOAT_EQ(buoy.position().x, 5);
    EXPECT_FLOAT_EQ(buoy.position().z, 7);
}

// Each frame adds 2 x cos(game time x frequency) degrees to the pitch; heading and roll stay. At
// 2.2 the pitch swings about 55 degrees either way, inside the range where the angles read back
// are the angles written.
TEST(FloatScript, NodsByTheSumOfItsPitchStepsKeepingHeadingAndRoll) {
    PropWorld p;
    Object& buoy = p.make("Buoy", {0, 0, 0});
    buoy.set_euler({0, 40, 0});
    p.add<FloatScript>(buoy, [](FloatScript& f) { f.frequMin = f.frequMax = 2.2f; });
    double pitch = 0, lo = 0, hi = 0;
    for (int i = 0; i < 300; ++i) {
        p.step();
        pitch += 2 * std::cos(p.w.runtime.time().game_time * 2.2);
        lo = std::min(lo, pitch);
        hi = std::max(hi, pitch);
        ASSERT_NEAR(delta_angle(0, buoy.euler().x), pitch, 0.05) << "frame " << i;
        ASSERT_NEAR(delta_angle(40, buoy.euler().y), 0, 0.01) << "frame " << i;
        ASSERT_NEAR(delta_angle(0, buoy.euler().z), 0, 0.01) << "frame " << i;
    }
    EXPECT_GT(hi - lo, 90) << "a full swing, both ways";
}

TEST(SmoothFollow2D, FollowsOnTheGroundPlaneAndHidesItsMeshUpToTheLimit) {
    struct Case {
        float target_x;
        bool shown;
    };
    for (const Case c : {Case{799, false}, Case{800, false}, Case{800.5f, true}}) {
        PropWorld p;
        Object& centre = p.make("Centre");
        Object& target = p.make("Target", {c.target_x, 0, 0});
        Object& follower = p.make("Follower", {0, -2, 10});
        auto& mesh = follower.add_component<MeshRenderer>();
        p.add<SmoothFollow2D>(follower, [&](SmoothFollow2D& s) {
            s.target = &target;
            s.centerObject = &centre;
        });
        p.step(70);  // past the first check at 1 s
        EXPECT_EQ(mesh.is_enabled(), c.shown) << c.target_x;
        EXPECT_FLOAT_EQ(follower.position().y, -2);
        EXPECT_GT(follower.position().x, c.target_x * 0.5f);
        EXPECT_LT(follower.position().z, 5);
    }
}

// A camera at z = -10 looking along +z at a 2-unit box on the turntable, which `rig` spins.
constexpr const char* kTurntable = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"class": "Camera", "fieldOfView": 60}]},
  {"name": "Turntable", "components": [{"class": "rig", "targetItem": ".", "rotationRate": 0.5}],
   "children": [{"name": "Item", "components": [{"class": "BoxCollider", "size": [2, 2, 2]}]}]}
]})";

struct TurntableGame {
    HeadlessGame g;
    Input* input = nullptr;
    TurntableGame() {
        EXPECT_EQ(g.load_text(kTurntable), "");
        input = g.runtime().module<Input>();
        g.step();
    }
    float yaw() { return g.find("/Turntable")->euler().y; }
    // A finger down at `at`, moved 10 pixels right for `frames` frames; the yaw then.
    float drag(Vec2 at, int frames = 12) {
        input->press_finger(0, at);
        g.step();
        for (int i = 0; i < frames; ++i) {
            at.x += 10;
            input->move_finger(0, at);
            g.step();
        }
        input->release_finger(0);
        g.step();
        return delta_angle(0, yaw());
    }
};

TEST(rig, OneFingerOnTheItemSpinsIt) {
    TurntableGame t;
    const float turned = t.drag({640, 360});
    // 0.5 degrees a pixel for each physics step that saw the finger move.
    EXPECT_GT(turned, 4.9f);
    EXPECT_NEAR(std::fmod(turned, 5.0f), 0, 1e-3f);
}

TEST(rig, IgnoresMissesAndTwoFingers) {
    TurntableGame miss;
    EXPECT_EQ(miss.drag({40, 40}), 0);

    // The first finger drags on the item while a second one rests elsewhere.
    TurntableGame two;
    Vec2 at{640, 360};
    two.input->press_finger(0, at);
    two.input->press_finger(1, {900, 500});
    two.g.step();
    for (int i = 0; i < 12; ++i) {
        at.x += 10;
        two.input->move_finger(0, at);
        two.g.step();
    }
    EXPECT_EQ(two.yaw(), 0);
}

}  // namespace
}  // namespace td::testing
