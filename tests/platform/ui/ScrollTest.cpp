// Scroll views: drags, the elastic return and inertia.
#include <gtest/gtest.h>

#include "platform/math/Mathf.h"
#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UiWorld.h"

namespace td::testing {
namespace {

// A 400-wide view over 1200-wide content, horizontal only: anchoredPosition.x runs from 0 at the
// left end to -800 at the right. Drag steps count as pings and the end of a drag records a 9.
struct ScrollWorld : UiWorld {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    ScrollWorld() {
        Object& view = widget(*canvas, "Scroll", {100, 100, 400, 200});
        view.add_component<Image>();
        scroll = &view.add_component<ScrollRect>();
        scroll->vertical = false;
        content = widget(view, "Content", {0, 0, 1200, 200}).get_component<RectTransform>();
        scroll->content = content;
        scroll->onDrag.push_back({logic, "Handler", "ping", {}});
        scroll->onEndDrag.push_back({logic, "Handler", "hit", Arg(9)});
    }
    // Press, each move and release get a frame of their own, so the scroll view sees steady
    // motion; the last move lands exactly on `to`.
    void drag(Vec2 from, Vec2 to, int frames) {
        input->press_finger(0, from);
        step();
        for (int i = 1; i <= frames; ++i) {
            input->move_finger(0, from + (to - from) * (float(i) / float(frames)));
            step();
        }
        input->release_finger(0);
        step();
    }
};

TEST(ScrollRect, PastTheEdgeIsRubberBandedThenEasesBack) {
    ScrollWorld w;
    // Without inertia the return after release starts from rest, which the model below relies on.
    w.scroll->inertia = false;
    w.input->press_finger(0, {300, 200});
    w.step();
    w.input->move_finger(0, {400, 200});  // 100 px past the left end
    w.step();
    // The drag shows less than the finger moved: 400 * (1 - 1 / (100 * 0.55 / 400 + 1)).
    const float rubber = 400.0f * (1 - 1 / (100 * 0.55f / 400 + 1));
    EXPECT_NEAR(w.content->anchoredPosition.x, rubber, 1e-3f);
    // The press alone reports no drag; the one frame that moved does.
    EXPECT_EQ(w.handler->pings, 1);

    w.input->release_finger(0);
    // Critically damped towards the edge with smooth time = elasticity, from rest.
    float x = rubber, v = 0;
    for (int f = 0; f < 40; ++f) {
        w.step();
        x = smooth_damp(x, 0, v, 0.1f, 1.0f / 60.0f);
        // The model drops speeds under 1 unit per second to zero, and has to do so each frame to
        // stay in step with the scroll view.
        if (std::fabs(v) < 1) v = 0;
        // Each frame builds on the one before, so the first mismatch ends the test.
        ASSERT_NEAR(w.content->anchoredPosition.x, x, 1e-3f) << "frame " << f;
        ASSERT_GE(w.content->anchoredPosition.x, 0.0f);
    }
    EXPECT_LT(w.content->anchoredPosition.x, 0.5f);
    EXPECT_EQ(w.handler->hits, std::vector<int>{9});
}

TEST(ScrollRect, InertiaOffStopsOnReleaseOnKeepsGoing) {
    for (bool inertia : {false, true}) {
        ScrollWorld w;
        w.scroll->inertia = inertia;
        // Halfway along the 800 units of travel, so the drag to -500 stays clear of both ends and
        // no rubber band alters it.
        w.content->anchoredPosition.x = -400;
        EXPECT_NEAR(w.scroll->horizontal_normalized_position(), 0.5f, 1e-5f);
        // 100 px over 5 frames is 20 px a frame, or 1200 units per second when the finger lifts.
        w.drag({400, 200}, {300, 200}, 5);
        w.step(30);
        // The finger moved the content 100 units; with inertia it glides on after the release.
        if (inertia) {
            EXPECT_LT(w.content->anchoredPosition.x, -550.0f);
        } else {
            EXPECT_NEAR(w.content->anchoredPosition.x, -500.0f, 1e-3f);
            EXPECT_EQ(w.scroll->velocity().x, 0.0f);
        }
    }
}

TEST(ScrollRect, NormalisedPositionAndButtonsInsideDoNotClickOnADrag) {
    ScrollWorld w;
    w.scroll->set_horizontal_normalized_position(1.0f);
    EXPECT_NEAR(w.content->anchoredPosition.x, -800.0f, 1e-3f);
    w.scroll->set_horizontal_normalized_position(0.0f);
    EXPECT_NEAR(w.content->anchoredPosition.x, 0.0f, 1e-3f);

    w.button(w.content->object(), "Level1", {50, 50, 150, 100}, 1);
    // The button covers x 150 to 300 on screen and moves with the content, so it is still under
    // the finger at 120 on release; it is the drag that holds back the click.
    w.drag({200, 200}, {120, 200}, 4);                // starts on the button, swipes
    EXPECT_EQ(w.handler->hits, std::vector<int>{9});  // only the drag end, no click
    EXPECT_LT(w.content->anchoredPosition.x, -50.0f);

    // Puts the button back under (200, 200), then gives leftover motion a second to settle before
    // the tap.
    w.scroll->set_horizontal_normalized_position(0.0f);
    w.step(60);
    w.tap({200, 200});
    EXPECT_EQ(w.handler->hits.back(), 1);  // a tap still clicks
}

}  // namespace
}  // namespace td::testing
