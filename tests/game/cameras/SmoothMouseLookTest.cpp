// The sweeping menu camera: its drift and turn-back inside the window, steering by drags in the
// touch band, the finger rules, the pause, and the accelerometer calibration beside it.
#include <algorithm>

#include <gtest/gtest.h>

#include "game/cameras/AccelerometerCalibrator.h"
#include "game/cameras/SmoothMouseLook.h"
#include "tests/game/cameras/CameraWorld.h"

namespace td::testing {
namespace {

// The camera starts at x 295, the middle of the window, facing a target 20 units ahead.
struct Sweep : CameraWorld {
    SmoothMouseLook& look;
    Sweep()
        : CameraWorld({295, 4, 0}, {295, 0, 20}),
          look(add<SmoothMouseLook>([&](SmoothMouseLook& s) { s.Look_At = &target; })) {}
    float x() const { return camera.position().x; }
};

// The band starts at 0.22 of the screen height (158 px) and runs past the top.
constexpr Vec2 kInBand{640, 400};
constexpr Vec2 kBelowBand{640, 100};

TEST(SmoothMouseLook, DriftsAndTurnsBackAtTheWindowEdges) {
    Sweep s;
    s.step(60);
    // 0.1 × 1.5 × 15 = 2.25 units a second, subtracted from the start.
    EXPECT_NEAR(s.x(), 295 - 2.25f, 0.05f);
    EXPECT_GT(dot(s.camera.forward(), (s.target.position() - s.camera.position()).normalized()),
              0.999f);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 60 * 30; ++i) {
        s.step();
        lo = std::min(lo, s.x());
        hi = std::max(hi, s.x());
    }
    EXPECT_GT(lo, 282);
    EXPECT_LT(lo, 283);
    EXPECT_LT(hi, 308);
    EXPECT_GT(hi, 307);
}

TEST(SmoothMouseLook, NothingMovesOrIsTrackedWhilePaused) {
    Sweep s;
    s.step(10);
    const Vec3 at = s.camera.position();
    s.w.runtime.time().time_scale = 0;
    s.input->press_finger(3, kInBand);
    s.step(20);
    EXPECT_EQ(s.camera.position(), at);
    EXPECT_FALSE(s.look.isTouch);
    EXPECT_EQ(s.look.touchFingerId, -1);
}

TEST(SmoothMouseLook, ADragSteersAndParksAtTheEdge) {
    Sweep s;
    Vec2 at = kInBand;
    s.input->press_finger(0, at);
    s.step();
    EXPECT_TRUE(s.look.isTouch);
    // Drag right: the offset grows, so the camera goes left, faster than the drift.
    for (int i = 0; i < 30; ++i) {
        at.x += 4;
        s.input->move_finger(0, at);
        s.step();
    }
    EXPECT_FLOAT_EQ(s.look.scroleFactor, 0.1f);
    EXPECT_LT(s.x(), 295 - 2.25f * 0.5f - 1);
    // Held still: it keeps going that way at 3 units a second until the edge, then parks.
    s.step(60 * 8);
    EXPECT_EQ(s.look.scroleFactor, 0);
    const float parked = s.x();
    EXPECT_GT(parked, 282);
    EXPECT_LT(parked, 284);
    s.step(60);
    EXPECT_EQ(s.x(), parked);

    // A step of zero pixels counts as a drag to the right; a drag left turns the sweep round.
    s.input->move_finger(0, at);
    s.step();
    EXPECT_FLOAT_EQ(s.look.scroleFactor, 0.1f);
    at.x -= 5;
    s.input->move_finger(0, at);
    s.step();
    EXPECT_FLOAT_EQ(s.look.scroleFactor, -0.1f);
    s.step(30);
    EXPECT_GT(s.x(), parked + 1);
}

TEST(SmoothMouseLook, TracksOneFingerFromInsideTheBand) {
    Sweep s;
    // A finger that begins below the band is ignored.
    s.input->press_finger(5, kBelowBand);
    s.step();
    EXPECT_FALSE(s.look.isTouch);
    s.input->release_finger(5);
    s.step();

    s.input->press_finger(0, kInBand);
    s.step();
    EXPECT_EQ(s.look.touchFingerId, 0);
    // A second finger in the band sets isTouch again but is not tracked; lifting it frees nothing.
    s.input->press_finger(1, {300, 500});
    s.step();
    EXPECT_EQ(s.look.touchFingerId, 0);
    s.input->release_finger(1);
    s.step(2);
    EXPECT_TRUE(s.look.isTouch);
    EXPECT_EQ(s.look.touchFingerId, 0);

    // The tracked finger is let go wherever it lifts.
    s.input->move_finger(0, kBelowBand);
    s.step();
    s.input->release_finger(0);
    s.step();
    EXPECT_FALSE(s.look.isTouch);
    EXPECT_EQ(s.look.touchFingerId, -1);
}

TEST(AccelerometerCalibrator, ReadsRelativeToThePostureAtStart) {
    CameraWorld c({0, 0, 0}, {0, 0, 1});
    c.input->set_acceleration({0.2f, -0.5f, -0.8f});
    c.step();
    auto& cal = c.add<AccelerometerCalibrator>([](AccelerometerCalibrator&) {});
    c.step();
    EXPECT_EQ(AccelerometerCalibrator::CalliberatedInput, (Vec3{0, 0, 0}));
    c.input->set_acceleration({0.2f, -0.4f, -0.8f});
    c.step();
    EXPECT_NEAR(AccelerometerCalibrator::CalliberatedInput.y, 0.1f, 1e-6f);
    cal.Calliberate();
    c.step();
    EXPECT_EQ(AccelerometerCalibrator::CalliberatedInput, (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace td::testing
