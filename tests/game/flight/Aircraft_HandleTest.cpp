/*
 * Drives one on-screen joystick with simulated fingers and checks where its handle image sits,
 * which finger it has latched, how many taps it counts and what it outputs. StickWorld builds a
 * world holding the input module and a joystick object, and its finger helpers each change one
 * finger and then run a frame, so expectations read the result of that frame. The output and the
 * joystick list are class-wide, so they outlive a world and are reset before a new joystick is
 * built. Tests that need a second object, such as a base image or another joystick, add it to a
 * world themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Mathf.h"
#include "tests/game/flight/FlightWorld.h"

namespace td::testing {
namespace {

// A joystick on a 1280 x 720 screen: the handle rests at x 998.4, y 79.2 with a side of 192
// pixels, so its centre is at (1094.4, 175.2) and it travels 96 pixels each way.
constexpr Vec2 kCenter{1094.4f, 175.2f};
// Half the handle's 192 pixel side. A finger this far from kCenter reads as full output, so 48
// pixels read as 0.5.
constexpr float kTravel = 96;

struct StickWorld {
    TestWorld w;
    Input* input = nullptr;
    Aircraft_Handle* stick = nullptr;
    ScreenImage* image = nullptr;

    // `tune` runs before the object joins the runtime, so the joystick has its settings by its
    // first frame. It is a plain function pointer, so only lambdas without captures can be passed;
    // null keeps the defaults.
    explicit StickWorld(void (*tune)(Aircraft_Handle&) = nullptr) {
        register_everything(w.registry);
        // Static values left by an earlier test would otherwise leak into this one.
        w.registry.reset_class_values();
        input = &w.runtime.add_module(std::make_unique<Input>());
        auto o = std::make_unique<Object>("Joystick");
        image = &o->add_component<ScreenImage>();
        stick = &o->add_component<Aircraft_Handle>();
        if (tune) tune(*stick);
        w.runtime.add_root(std::move(o));
        // The first frame lays the handle out; tests read its rest rectangle and press on it right
        // after construction.
        w.step();
    }
    // A finger at raw stick output (x, y): the handle's centre follows the finger.
    static Vec2 at(float x, float y) { return kCenter + Vec2{x, y} * kTravel; }
    // Costs one frame, as do move and up, which matters to the tests that time taps.
    void down(int finger, Vec2 p) {
        input->press_finger(finger, p);
        w.step();
    }
    void move(int finger, Vec2 p) {
        input->move_finger(finger, p);
        w.step();
    }
    void up(int finger) {
        input->release_finger(finger);
        w.step();
    }
    Vec2 pos() const { return Aircraft_Handle::position; }
};

TEST(Aircraft_Handle, LaysOutInTheLowerRightAndRestsWithoutTouches) {
    StickWorld s;
    const Rect rest{0.78f * 1280, 0.11f * 720, 0.15f * 1280, 0.15f * 1280};
    EXPECT_EQ(s.image->pixelInset, rest);
    EXPECT_EQ(s.stick->boundary().min, (Vec2{rest.x - kTravel, rest.y - kTravel}));
    EXPECT_EQ(s.stick->boundary().max, (Vec2{rest.x + kTravel, rest.y + kTravel}));
    // A stale output is planted in the shared value to show that frames without a finger write
    // zero over it.
    Aircraft_Handle::position = {0.3f, 0.3f};
    s.w.step(3);
    EXPECT_EQ(s.pos(), (Vec2{0, 0}));
    EXPECT_FALSE(s.stick->IsFingerDown());
    EXPECT_EQ(s.image->pixelInset, rest);
}

TEST(Aircraft_Handle, DraggingBeyondTheEdgeStopsAtFullTravel) {
    StickWorld s;
    s.down(1, kCenter);
    EXPECT_EQ(s.stick->latched_finger(), 1);
    s.move(1, {kCenter.x + 0.5f * kTravel, kCenter.y});
    EXPECT_NEAR(s.pos().x, 0.5f, 1e-4);
    // The axes are limited separately: x is far past the right edge and stops at 1, while y, 24
    // pixels up, still reads 0.25.
    s.move(1, {3000, kCenter.y + 0.25f * kTravel});
    EXPECT_NEAR(s.pos().x, 1, 1e-5);
    EXPECT_NEAR(s.pos().y, 0.25f, 1e-4);
    EXPECT_FLOAT_EQ(s.image->pixelInset.x, s.stick->boundary().max.x);
    s.move(1, {0, -900});
    EXPECT_NEAR(s.pos().x, -1, 1e-5);
    EXPECT_NEAR(s.pos().y, -1, 1e-5);
    EXPECT_EQ(s.image->pixelInset.width, 0.15f * 1280) << "the size stays";
    s.up(1);
    EXPECT_EQ(s.pos(), (Vec2{0, 0}));
    EXPECT_EQ(s.image->pixelInset, s.stick->rest_rect());
}

// The base stands still over the handle's whole range while the knob follows the finger (the
// desktop's left mouse button is finger 0), and it is drawn only while the handle is.
TEST(Aircraft_Handle, DraggingMovesTheKnobAndLeavesTheBaseOverItsWholeTravel) {
    TestWorld w;
    register_everything(w.registry);
    w.registry.reset_class_values();
    Input& input = w.runtime.add_module(std::make_unique<Input>());
    auto b = std::make_unique<Object>("JoystickBase");
    ScreenImage& base = b->add_component<ScreenImage>();
    // Starts disabled, so finding it enabled after the first frame shows that the joystick
    // switched it on.
    base.set_enabled(false);
    w.runtime.add_root(std::move(b));
    auto o = std::make_unique<Object>("Joystick");
    Object& joystick = *o;
    ScreenImage& knob = o->add_component<ScreenImage>();
    Aircraft_Handle& stick = o->add_component<Aircraft_Handle>();
    stick.base = &base;
    w.runtime.add_root(std::move(o));
    w.step();

    const Rect rest = stick.rest_rect();
    // The handle's rectangle grown by the travel on each side: 192 + 2 × 96 = 384 pixels wide,
    // starting at x 902.4.
    const Rect range{rest.x - kTravel, rest.y - kTravel, rest.width + 2 * kTravel,
                     rest.height + 2 * kTravel};
    auto near = [](const Rect& a, const Rect& b) {
        return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f &&
               std::abs(a.width - b.width) < 1e-3f && std::abs(a.height - b.height) < 1e-3f;
    };
    EXPECT_TRUE(base.is_enabled());
    EXPECT_TRUE(near(base.pixelInset, range));

    const Vec2 path[] = {kCenter, kCenter + Vec2{40, 0}, kCenter + Vec2{-300, 250},
                         kCenter + Vec2{10, -20}};
    // The press has to land on the handle to latch it; the later points of the path may then leave
    // it.
    input.press_finger(0, path[0]);
    w.step();
    for (const Vec2& p : path) {
        input.move_finger(0, p);
        w.step();
        const Vec2 knob_centre{knob.pixelInset.x + knob.pixelInset.width / 2,
                               knob.pixelInset.y + knob.pixelInset.height / 2};
        // The third point, 300 left and 250 up, is limited on both axes and puts the knob's centre
        // at (998.4, 271.2).
        const Vec2 want{clamp(p.x, kCenter.x - kTravel, kCenter.x + kTravel),
                        clamp(p.y, kCenter.y - kTravel, kCenter.y + kTravel)};
        EXPECT_NEAR(knob_centre.x, want.x, 1e-3) << "the knob follows the finger";
        EXPECT_NEAR(knob_centre.y, want.y, 1e-3);
        EXPECT_TRUE(near(base.pixelInset, range)) << "the base stays put";
        const Rect& k = knob.pixelInset;
        EXPECT_TRUE(k.x >= range.x - 1e-3f && k.y >= range.y - 1e-3f &&
                    k.x + k.width <= range.x + range.width + 1e-3f &&
                    k.y + k.height <= range.y + range.height + 1e-3f)
            << "inside its base";
    }
    EXPECT_NE(Aircraft_Handle::position, (Vec2{0, 0}));

    // Hidden behind a dialog, then shown again: the base goes and comes with the knob.
    joystick.set_active(false);
    // The base follows the knob's visibility only once a frame has run.
    w.step();
    EXPECT_FALSE(base.is_enabled());
    joystick.set_active(true);
    w.step();
    EXPECT_TRUE(base.is_enabled());
    EXPECT_TRUE(near(base.pixelInset, range));
}

TEST(Aircraft_Handle, DeadZoneNormalisationAndRounding) {
    struct Case {
        Vec2 dead;
        bool round_h;
        float raw;
        float x;
    };
    // With normalising, the output is (|raw| - dead) / (1 - dead) with the sign kept: 0.6 gives
    // 0.4 / 0.8 = 0.5. Rounding comes after this shaping, so raw 0.61 becomes 0.5125, passes the
    // 0.5 threshold and gives 1.
    const Case cases[] = {
        {{0.2f, 0.2f}, false, 0.19f, 0}, {{0.2f, 0.2f}, false, 0.6f, 0.5f},
        {{0.2f, 0.2f}, false, -1, -1},   {{0.2f, 0.2f}, false, -0.2f, 0},
        {{0, 0}, true, 0.49f, 0},        {{0, 0}, true, 0.51f, 1},
        {{0, 0}, true, -0.51f, -1},      {{0, 0}, true, -0.49f, 0},
        {{0.2f, 0.2f}, true, 0.61f, 1},  // shaped 0.5125
    };
    for (const Case& c : cases) {
        // Static, so that the lambda can read it without a capture and still convert to the
        // function pointer StickWorld takes.
        static Case current;
        current = c;
        StickWorld s([](Aircraft_Handle& j) {
            j.deadZone = current.dead;
            j.normalize = true;
            j.roundHorizontal = current.round_h;
        });
        s.down(1, kCenter);
        s.move(1, StickWorld::at(c.raw, 0.6f));
        EXPECT_NEAR(s.pos().x, c.x, 1e-4) << "raw " << c.raw << " round " << c.round_h;
        // y is shaped by its own dead zone and is never rounded here.
        const float y = c.dead.y == 0 ? 0.6f : (0.6f - c.dead.y) / (1 - c.dead.y);
        EXPECT_NEAR(s.pos().y, y, 1e-4);
    }
}

TEST(Aircraft_Handle, DeadZoneWithoutNormaliseOnlyCutsTheMiddle) {
    StickWorld s([](Aircraft_Handle& j) { j.deadZone = {0.3f, 0}; });
    s.down(1, kCenter);
    s.move(1, StickWorld::at(0.29f, 0.1f));
    EXPECT_EQ(s.pos().x, 0);
    EXPECT_NEAR(s.pos().y, 0.1f, 1e-4);
    // Past the dead zone the raw value comes through unscaled; normalising would give 0.1 / 0.7,
    // about 0.14.
    s.move(1, StickWorld::at(0.4f, 0.1f));
    EXPECT_NEAR(s.pos().x, 0.4f, 1e-4);
}

TEST(Aircraft_Handle, TapsWithinTheWindowCount) {
    StickWorld s;
    // 60 pixels apart, so the platform's own tap counting (30 pixels) does not join them.
    s.down(1, kCenter - Vec2{30, 0});
    EXPECT_EQ(s.stick->tapCount, 1);
    s.up(1);
    s.down(2, kCenter + Vec2{30, 0});  // 2 frames after the first touch began
    EXPECT_EQ(s.stick->tapCount, 2);
    s.up(2);
    s.w.step_seconds(0.5);
    EXPECT_EQ(s.stick->tapCount, 0) << "the window has closed";
    s.down(3, kCenter);
    EXPECT_EQ(s.stick->tapCount, 1);
}

TEST(Aircraft_Handle, PlatformTapCountIsTakenWhenHigher) {
    StickWorld s;
    s.down(1, kCenter);
    s.up(1);
    s.w.step_seconds(0.15);  // our window (0.1 s) is over, the platform's (0.3 s) is not
    s.down(2, kCenter);
    // The joystick's own count would have started again at 1, so the 2 comes from the platform,
    // which joins the two presses at the same spot.
    EXPECT_EQ(s.stick->tapCount, 2);
}

TEST(Aircraft_Handle, SecondFingerTakesTheLatchAndLiftingItResets) {
    StickWorld s;
    s.down(1, kCenter);
    s.move(1, kCenter - Vec2{150, 0});  // the handle goes to the left end of its travel
    EXPECT_NEAR(s.pos().x, -1, 1e-5);

    // The handle now spans x 902.4 to 1094.4, so this point at 1084.4 is just inside its right
    // end, 140 pixels from finger 1.
    const Vec2 second = kCenter - Vec2{10, 0};  // still on the handle, far from finger 1
    s.down(2, second);
    EXPECT_EQ(s.stick->latched_finger(), 2);
    EXPECT_NEAR(s.pos().x, -10 / kTravel, 1e-4);
    s.move(1, kCenter - Vec2{200, 0});
    EXPECT_NEAR(s.pos().x, -10 / kTravel, 1e-4) << "the first finger no longer steers";

    s.up(2);  // finger 1 stays on the screen, off the handle
    EXPECT_FALSE(s.stick->IsFingerDown());
    EXPECT_EQ(s.pos(), (Vec2{0, 0}));
    EXPECT_EQ(s.image->pixelInset, s.stick->rest_rect());
    // Finger 1 is at x 874.4, left of the resting handle's edge at 998.4, so moving there cannot
    // latch it again.
    s.move(1, kCenter - Vec2{220, 0});
    EXPECT_EQ(s.pos(), (Vec2{0, 0}));
}

TEST(Aircraft_Handle, TouchOffTheHandleIsIgnored) {
    StickWorld s;
    s.down(1, {100, 600});
    s.move(1, {120, 620});
    EXPECT_FALSE(s.stick->IsFingerDown());
    EXPECT_EQ(s.pos(), (Vec2{0, 0}));
}

TEST(Aircraft_Handle, CancelledTouchResets) {
    StickWorld s;
    s.down(1, kCenter);
    s.move(1, StickWorld::at(0.7f, 0));
    s.input->cancel_finger(1);
    s.w.step();
    EXPECT_FALSE(s.stick->IsFingerDown());
    EXPECT_EQ(s.pos(), (Vec2{0, 0}));
}

TEST(Aircraft_Handle, TouchPadLatchesAndFadesButNeverSteers) {
    StickWorld s([](Aircraft_Handle& j) {
        j.touchPad = true;
        j.touchZone = {0, 0, 400, 400};
    });
    ASSERT_FALSE(s.w.log.game_lines().empty());
    // Searching backwards from position 0 can match only at the start, so this tests that the line
    // begins with the prefix.
    EXPECT_EQ(s.w.log.game_lines().back().rfind("  rect = ", 0), 0u);
    // Inside the touch zone but nowhere near the handle's usual place: in this mode the zone
    // decides what latches.
    s.down(1, {200, 200});
    EXPECT_EQ(s.stick->latched_finger(), 1);
    // The image's alpha shows the latch: 0.15 while a finger holds the pad, 0.025 once it is let
    // go.
    EXPECT_FLOAT_EQ(s.image->color.a, 0.15f);
    s.move(1, {390, 10});
    EXPECT_EQ(s.pos(), (Vec2{0, 0}));
    s.up(1);
    EXPECT_FLOAT_EQ(s.image->color.a, 0.025f);
}

TEST(Aircraft_Handle, LatchedFingerOfAnotherJoystickIsReleased) {
    StickWorld s;
    auto o = std::make_unique<Object>("Joystick2");
    o->add_component<ScreenImage>();
    auto& other = o->add_component<Aircraft_Handle>();
    s.w.runtime.add_root(std::move(o));
    // The second joystick joins after the first has already run a frame.
    s.w.step();
    s.down(5, kCenter);  // both handles rest at the same place; the later one keeps it
    EXPECT_EQ(other.latched_finger(), 5);
    EXPECT_FALSE(s.stick->IsFingerDown());
    EXPECT_EQ(Aircraft_Handle::joysticks.size(), 1u) << "gathered at the first joystick's frame";
}

TEST(Aircraft_Handle, RoundPositionTable) {
    // No world is needed: the rounding depends only on its argument and the threshold. The
    // comparison is strict, so exactly 0.5 or -0.5 still gives 0.
    Aircraft_Handle j;
    j.roundThreshold = 0.5f;
    const float in[] = {0.5f, 0.51f, -0.5f, -0.51f, 0, 1, -1};
    const float out[] = {0, 1, 0, -1, 0, 1, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(j.RoundPosition(in[i]), out[i]) << in[i];
}

TEST(Aircraft_Handle, SceneCheckRefusesADeadZoneOfOneOrMore) {
    StickWorld s;
    const ClassInfo* info = s.w.registry.find<Aircraft_Handle>();
    // Runs the class's checks on the live joystick and joins their messages, so an empty string
    // means that they all passed.
    auto problems = [&] {
        std::string all;
        for (auto& check : info->checks)
            all += check(*s.stick);
        return all;
    };
    EXPECT_EQ(problems(), "");
    // Only y breaks the limit here, and only x in the next case, so each component is shown to be
    // checked. A dead zone of 1 would make the normalising divisor, 1 - dead, zero.
    s.stick->deadZone = {0.99f, 1};
    EXPECT_EQ(problems(), "deadZone: each component must be below 1");
    s.stick->deadZone = {1.5f, 0};
    EXPECT_EQ(problems(), "deadZone: each component must be below 1");
}

}  // namespace
}  // namespace td::testing
