/*
 * Feeds finger, key, mouse and wheel events into an Input by hand and checks what it reports frame
 * by frame. Events are gathered between calls of advance(), which takes the running time in
 * seconds and opens the next frame, so the checks come after it. A press and release of the same
 * finger or key in one batch are spread over two frames, so that neither is lost. Each test case
 * starts from a fresh Input, as held fingers and earlier taps carry over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/input/Input.h"

namespace td {
namespace {

TEST(Input, TouchPhasesFollowTheFinger) {
    Input in;
    in.press_finger(3, {100, 50});
    in.advance(0.0);
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[0].position, (Vec2{100, 50}));

    in.advance(0.016);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);

    // Two moves in one frame merge: the delta runs from the last frame's position, (120 - 100, 45
    // - 50), while the start position stays put.
    in.move_finger(3, {110, 40});
    in.move_finger(3, {120, 45});
    in.advance(0.033);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches()[0].delta, (Vec2{20, -5}));
    EXPECT_EQ(in.touches()[0].start_position, (Vec2{100, 50}));

    in.release_finger(3);
    in.advance(0.05);
    // A lifted finger stays listed for one frame as Ended, so its release can be seen, and is gone
    // after the next advance.
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    in.advance(0.066);
    EXPECT_EQ(in.touch_count(), 0);
}

TEST(Input, PressAndReleaseInOneBatchSpanTwoFrames) {
    Input in;
    in.press_finger(0, {10, 10});
    in.press_finger(1, {500, 10});
    in.release_finger(0);
    in.key_event("Escape", true);
    in.key_event("Escape", false);
    in.advance(0);
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[1].finger_id, 1);  // order of going down
    // Key names match whatever their case: the event said "Escape".
    EXPECT_TRUE(in.key_down("escape"));
    EXPECT_FALSE(in.key_up("Escape"));

    in.advance(0.016);
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Ended);
    EXPECT_EQ(in.touch(1)->phase, TouchPhase::Stationary);
    EXPECT_FALSE(in.key_down("Escape"));
    EXPECT_TRUE(in.key_up("Escape"));
    EXPECT_FALSE(in.key("Escape"));
}

// Where a finger that is down this frame lifts, when its lift already waits for the next one.
TEST(Input, QueuedReleaseTellsWhereAQuickTapLifts) {
    struct Case {
        const char* name;
        std::function<void(Input&)> feed;  // after finger 0 went down at (10, 10)
        std::optional<Vec2> lifts_at;
    };
    const std::vector<Case> cases = {
        {"still down", [](Input&) {}, std::nullopt},
        {"lifted", [](Input& in) { in.release_finger(0); }, Vec2{10, 10}},
        {"slid, then lifted",
         [](Input& in) {
             // Only the last point before the lift counts, so the result is (60, 20) and not (40,
             // 10).
             in.move_finger(0, {40, 10});
             in.move_finger(0, {60, 20});
             in.release_finger(0);
         },
         Vec2{60, 20}},
        {"cancelled", [](Input& in) { in.cancel_finger(0); }, std::nullopt},
        {"another finger lifted", [](Input& in) { in.release_finger(1); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input in;
        // Finger 1 goes down a frame earlier, so its release in the last case must not be taken
        // for finger 0's.
        in.press_finger(1, {500, 10});
        in.advance(0);
        in.press_finger(0, {10, 10});
        c.feed(in);
        in.advance(0.016);
        ASSERT_EQ(in.touch(0)->phase, TouchPhase::Began);
        EXPECT_EQ(in.queued_release(0), c.lifts_at);
        in.advance(0.033);  // the lift has landed: nothing waits any more
        EXPECT_EQ(in.queued_release(0), std::nullopt);
    }
}

TEST(Input, TapCountWithinTimeAndDistance) {
    struct Case {
        double gap;
        float distance;
        // Each failing row breaks one limit alone: 0.35 s is too late at no distance, 31 is too
        // far at 0.1 s. The gap runs from the frame of the release to that of the next press, and
        // another finger may make the second tap.
        int expected;
    } cases[] = {{0.1, 0, 2}, {0.3, 29, 2}, {0.35, 0, 1}, {0.1, 31, 1}};
    for (const auto& c : cases) {
        Input in;
        in.press_finger(0, {100, 100});
        in.advance(0.0);
        in.release_finger(0);
        in.advance(0.05);
        in.press_finger(1, {100 + c.distance, 100});
        in.advance(0.05 + c.gap);
        EXPECT_EQ(in.touch(1)->tap_count, c.expected)
            << "gap " << c.gap << " distance " << c.distance;
    }
    // A third quick tap counts on.
    Input in;
    for (int i = 0; i < 3; ++i) {
        in.press_finger(0, {100, 100});
        in.advance(i * 0.2);
        // The last press is not released, so the touch is still there to read. Presses land at 0,
        // 0.2 and 0.4, each 0.1 after a release.
        if (i < 2) {
            in.release_finger(0);
            in.advance(i * 0.2 + 0.1);
        }
    }
    EXPECT_EQ(in.touch(0)->tap_count, 3);
}

TEST(Input, KeysAxesWheelMouseAndAcceleration) {
    Input in;
    in.key_event("Right", true);
    in.wheel(0.5f);
    in.wheel(0.25f);
    in.mouse_button(0, true, {30, 40});
    in.set_acceleration({0.1f, -0.9f, 0});
    in.advance(0);
    EXPECT_TRUE(in.key("right"));
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.0f);
    // Wheel steps within a frame add up, 0.5 + 0.25, and the sum lasts for that frame only.
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 0.75f);
    EXPECT_TRUE(in.mouse_button_down(0));
    EXPECT_TRUE(in.mouse_button_held(0));
    EXPECT_EQ(in.mouse_position(), (Vec2{30, 40}));
    EXPECT_EQ(in.acceleration(), (Vec3{0.1f, -0.9f, 0}));

    in.key_event("Right", false);
    in.set_axis("Vertical", -0.4f);
    in.mouse_button(0, false, {31, 40});
    in.advance(0.016);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), -0.4f);
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FALSE(in.mouse_button_down(0));
    EXPECT_TRUE(in.mouse_button_up(0));
    // An unknown axis name reads as zero.
    EXPECT_FLOAT_EQ(in.axis("NoSuchAxis"), 0.0f);
}

}  // namespace
}  // namespace td
