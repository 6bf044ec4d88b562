// Clicks whose press and release reach the game together (a mouse click within a millisecond)
// on buttons that move while the HUD's clips play.
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/ui/UiWorld.h"

namespace td::testing {
namespace {

// Runs a change every frame, as an animation clip would.
struct EveryFrame : Behaviour {
    std::function<void()> change;
    void frame() override {
        if (change) change();
    }
    static void describe(ClassBuilder<EveryFrame>&) {}
};

struct MovingButton : UiWorld {
    RectTransform* rect = nullptr;
    explicit MovingButton(std::function<void(RectTransform&)> per_frame) {
        registry.add<EveryFrame>("EveryFrame");
        Button& b = button(*canvas, "Pause", {1180, 620, 80, 80}, 1);
        rect = b.object().get_component<RectTransform>();
        rect->pivot = {1, 1};  // grows and shrinks about its top-right corner
        rect->anchoredPosition = {1260, 700};
        auto& clip = logic->add_component<EveryFrame>();
        step();  // started, at rest
        clip.change = [this, per_frame] { per_frame(*rect); };
    }
};

const auto shrinks = [](RectTransform& r) { r.sizeDelta -= Vec2{4, 4}; };
const auto slides_away = [](RectTransform& r) { r.anchoredPosition.x += 30; };

TEST(QuickClick, ReachesTheButtonWhereItWasWhenClicked) {
    struct Case {
        const char* name;
        std::function<void(RectTransform&)> per_frame;
        Vec2 at;
    };
    const Case cases[] = {
        {"shrinking, near its edge", shrinks, {1182, 622}},
        {"sliding away", slides_away, {1190, 660}},
        {"standing still", [](RectTransform&) {}, {1220, 660}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovingButton w(c.per_frame);
        w.input->press_finger(0, c.at);
        w.input->release_finger(0);
        w.step(3);
        EXPECT_EQ(w.handler->hits, std::vector<int>{1});
    }
}

TEST(QuickClick, StillNeedsTheLiftOverTheButton) {
    // Slid off it before lifting, all within one frame.
    MovingButton still([](RectTransform&) {});
    still.input->press_finger(0, {1220, 660});
    still.input->move_finger(0, {900, 300});
    still.input->release_finger(0);
    still.step(3);
    EXPECT_TRUE(still.handler->hits.empty());

    // A slow press that the shrinking button leaves before the finger lifts.
    MovingButton shrinking(shrinks);
    shrinking.input->press_finger(0, {1182, 622});
    shrinking.step(5);
    shrinking.input->release_finger(0);
    shrinking.step(2);
    EXPECT_TRUE(shrinking.handler->hits.empty());
}

}  // namespace
}  // namespace td::testing
