// Touches reaching widgets: buttons, pointer events, sliders, who is on top.
#include <gtest/gtest.h>

#include "tests/platform/ui/UiWorld.h"

namespace td::testing {
namespace {

TEST(Button, HiddenDoesNothingShownCallsItsOperationWithTheArgument) {
    UiWorld w;
    Object& panel = w.widget(*w.canvas, "Panel", {0, 0, 1280, 720});
    w.button(panel, "Play", {100, 100, 200, 80}, 7);

    panel.set_active(false);
    w.tap({150, 120});
    EXPECT_TRUE(w.handler->hits.empty());

    panel.set_active(true);
    w.tap({150, 120});
    EXPECT_EQ(w.handler->hits, std::vector<int>{7});

    w.tap({50, 50});  // beside it
    EXPECT_EQ(w.handler->hits.size(), 1u);
}

TEST(Button, ClicksOnlyOnReleaseOverItselfWhileInteractable) {
    UiWorld w;
    Button& b = w.button(*w.canvas, "B", {100, 100, 100, 100}, 1);
    w.input->press_finger(0, {150, 150});
    w.step();
    EXPECT_TRUE(w.handler->hits.empty());  // not on the press
    w.input->move_finger(0, {400, 150});
    w.step();
    w.input->release_finger(0);
    w.step();
    EXPECT_TRUE(w.handler->hits.empty());  // slid off before lifting

    b.interactable = false;
    w.tap({150, 150});
    EXPECT_TRUE(w.handler->hits.empty());

    b.interactable = true;
    // A press on the button's own image child reaches the button.
    w.widget(b.object(), "Face", {0, 0, 100, 100}).add_component<Image>();
    w.tap({150, 150});
    EXPECT_EQ(w.handler->hits, std::vector<int>{1});
}

TEST(Routing, TopmostWidgetWins) {
    UiWorld w;
    w.button(*w.canvas, "Under", {100, 100, 200, 200}, 1);
    w.button(*w.canvas, "Over", {150, 150, 200, 200}, 2);  // later sibling: on top
    w.tap({200, 200});
    EXPECT_EQ(w.handler->hits, std::vector<int>{2});
    w.tap({120, 120});  // only the lower one is here
    EXPECT_EQ(w.handler->hits, (std::vector<int>{2, 1}));

    // A canvas sorted above wins even though it comes first in the scene... it is made
    // later here, so give the first canvas the higher order instead.
    w.canvas->get_component<Canvas>()->sortOrder = 5;
    Object& other = w.make("Other");
    other.add_component<Canvas>();
    w.button(other, "Behind", {100, 100, 400, 400}, 3);
    w.tap({200, 200});
    EXPECT_EQ(w.handler->hits.back(), 2);

    // An image that takes touches covers the button; one that does not lets them through.
    Object& cover = w.widget(*w.canvas, "Cover", {0, 0, 1280, 720});
    auto& img = cover.add_component<Image>();
    w.handler->hits.clear();
    w.tap({200, 200});
    EXPECT_TRUE(w.handler->hits.empty());
    img.raycastTarget = false;
    w.tap({200, 200});
    EXPECT_EQ(w.handler->hits, std::vector<int>{2});
}

TEST(PointerEvents, DownOnPressUpOnRelease) {
    UiWorld w;
    Object& hold = w.widget(*w.canvas, "Hold", {0, 0, 100, 100});
    auto& pe = hold.add_component<PointerEvents>();
    pe.onPointerDown.push_back({w.logic, "Handler", "hit", Arg(1)});
    pe.onPointerUp.push_back({w.logic, "Handler", "hit", Arg(0)});
    w.input->press_finger(4, {50, 50});
    w.step();
    EXPECT_EQ(w.handler->hits, std::vector<int>{1});
    w.step(5);
    w.input->move_finger(4, {500, 500});  // the up comes wherever the finger lifts
    w.step();
    w.input->release_finger(4);
    w.step();
    EXPECT_EQ(w.handler->hits, (std::vector<int>{1, 0}));
}

TEST(Slider, FollowsTheFingerClampedAndReportsValues) {
    UiWorld w;
    Object& o = w.widget(*w.canvas, "Throttle", {100, 100, 200, 20});
    auto& s = o.add_component<Slider>();
    s.onValueChanged.push_back({{w.logic, "Handler", "moved", {}}});
    Object& fill = w.widget(o, "Fill", {0, 0, 0, 0});
    s.fillRect = fill.get_component<RectTransform>();

    w.input->press_finger(0, {150, 110});  // a quarter along
    w.step();
    EXPECT_FLOAT_EQ(s.value, 0.25f);
    EXPECT_FLOAT_EQ(fill.get_component<RectTransform>()->anchorMax.x, 0.25f);
    w.input->move_finger(0, {900, 300});  // far past the end, off the slider
    w.step();
    EXPECT_FLOAT_EQ(s.value, 1.0f);
    w.input->move_finger(0, {-50, 110});
    w.step();
    EXPECT_FLOAT_EQ(s.value, 0.0f);
    w.input->release_finger(0);
    w.step();
    w.input->press_finger(0, {1000, 110});  // a finger elsewhere does not move it
    w.step();
    EXPECT_FLOAT_EQ(s.value, 0.0f);
    EXPECT_EQ(w.handler->values, (std::vector<float>{0.25f, 1.0f, 0.0f}));

    s.maxValue = 10;
    s.wholeNumbers = true;
    s.set_value(12.0f);
    EXPECT_FLOAT_EQ(s.value, 10.0f);
    s.set_value(3.4f);
    EXPECT_FLOAT_EQ(s.value, 3.0f);
}

}  // namespace
}  // namespace td::testing
