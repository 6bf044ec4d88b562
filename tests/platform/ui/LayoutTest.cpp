// Rectangles, canvas scaling and what the renderer is given to draw.
#include <gtest/gtest.h>

#include "tests/platform/ui/UiWorld.h"

namespace td::testing {
namespace {

// The rows fit a reference size of 1280x720, with match 0 using the width ratio and 1 the height
// ratio. Halfway the ratios are multiplied, not averaged: 1280x1440 has ratios 1 and 2, giving the
// square root of 2 and not 1.5.
TEST(Canvas, ScaleFollowsWidthHeightOrBoth) {
    struct Case {
        int w, h;
        float match, expected;
    } cases[] = {
        {1280, 720, 0.5f, 1.0f},
        {2560, 1440, 0.5f, 2.0f},
        {640, 360, 0.0f, 0.5f},
        {1280, 1440, 0.0f, 1.0f},
        {1280, 1440, 1.0f, 2.0f},
        {1280, 1440, 0.5f, std::sqrt(2.0f)},
        {2560, 720, 0.5f, std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        Canvas k;
        k.matchWidthOrHeight = c.match;
        EXPECT_NEAR(k.scale_factor(c.w, c.h), c.expected, 1e-5f)
            << c.w << "x" << c.h << " " << c.match;
    }
}

// Positions are in pixels from the lower left of a 1280x720 screen. The size is the span of the
// anchors plus sizeDelta: stretched, 1280 - 20 = 1260. The pivot lands on the anchor point plus
// anchoredPosition: for the top strip 720 - 5 = 715, and with pivot y = 1 the rectangle starts at
// 715 - 40 = 675.
TEST(RectTransform, AnchorsPivotPositionAndSize) {
    struct Case {
        const char* name;
        Vec2 amin, amax, pivot, pos, size;
        Rect expected;
    } cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 100},
         {590, 310, 100, 100}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {10, 10, 1260, 700}},
        {"lower right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 30}, {1220, 10, 50, 30}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 40}, {0, 675, 1280, 40}},
        {"pivot moves the rect",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 1},
         {0, 0},
         {100, 50},
         {640, 310, 100, 50}},
    };
    for (const auto& c : cases) {
        // A new world for each row, so one widget's settings cannot reach the next.
        UiWorld w;
        Object& o = w.make(*w.canvas, "W");
        auto& rt = o.add_component<RectTransform>();
        rt.anchorMin = c.amin;
        rt.anchorMax = c.amax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.pos;
        rt.sizeDelta = c.size;
        EXPECT_EQ(rt.screen_rect(), c.expected) << c.name;
    }
}

TEST(RectTransform, ChildrenFollowParentScaleAndCanvasScale) {
    UiWorld w;
    w.runtime.time().screen_width = 2560;
    w.runtime.time().screen_height = 1440;  // canvas scale 2
    Object& panel = w.widget(*w.canvas, "Panel", {100, 50, 200, 100});
    panel.set_local_scale({0.5f, 0.5f, 1});  // scales about its pivot (lower left here)
    Object& child = w.widget(panel, "Child", {20, 10, 40, 40});
    // The canvas scale doubles the position to (200, 100). The size is doubled and then halved by
    // the panel's own scale, so it stays 200 by 100.
    EXPECT_EQ(panel.get_component<RectTransform>()->screen_rect(), (Rect{200, 100, 200, 100}));
    // The child takes both factors, 2 * 0.5 = 1: its offset (20, 10) is added unchanged to the
    // panel's corner, and its size stays 40 by 40.
    EXPECT_EQ(child.get_component<RectTransform>()->screen_rect(), (Rect{220, 110, 40, 40}));
    EXPECT_EQ(UiSystem::rect_of(child), child.get_component<RectTransform>()->screen_rect());
    // An object without a RectTransform has no rectangle at all, which callers must tell apart
    // from an empty one.
    EXPECT_FALSE(UiSystem::rect_of(*w.logic).has_value());
}

TEST(DrawList, CanvasOrderThenHierarchyAndScaledText) {
    UiWorld w;
    w.runtime.time().screen_width = 2560;
    w.runtime.time().screen_height = 1440;
    // Made before the widgets of the first canvas, so creation order alone would draw it too
    // early; sortOrder has to move it to the end.
    Object& top = w.make("TopCanvas");  // later in the scene but sorted above
    top.add_component<Canvas>().sortOrder = 1;
    w.widget(top, "TopImage", {0, 0, 10, 10}).add_component<Image>();
    Object& back = w.widget(*w.canvas, "Back", {0, 0, 100, 100});
    back.add_component<Image>().set_fill_amount(3.0f);
    Object& label = w.widget(back, "Label", {10, 10, 50, 20});
    auto& t = label.add_component<Text>();
    t.text = "CASH: 10";
    t.fontSize = 20;
    t.alignment = TextAnchor::MiddleCenter;
    label.set_local_euler({0, 0, 30});
    // An inactive object must add nothing, which the count of four below confirms.
    Object& hidden = w.widget(*w.canvas, "Hidden", {0, 0, 5, 5});
    hidden.add_component<Image>();
    hidden.set_active(false);
    // Belongs to no canvas and is made last, yet it is expected first in the list, beneath the
    // canvases. Its rectangle is in screen pixels and is not doubled by the canvas scale.
    auto& si = w.make("Stick").add_component<ScreenImage>();
    si.pixelInset = {1000, 80, 190, 190};

    auto list = w.ui->draw_list(w.runtime);
    // Stops the test here when the count is wrong, because the checks below index the list
    // directly.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind, UiDrawItem::Kind::ScreenImage);
    EXPECT_EQ(list[0].rect, si.pixelInset);
    EXPECT_EQ(list[1].source, back.get_component<Image>());
    EXPECT_FLOAT_EQ(list[1].fill_amount, 1.0f);  // kept in range
    EXPECT_EQ(list[2].kind, UiDrawItem::Kind::Text);
    // Offset 10 and size 50 by 20 are doubled by the canvas scale, as is the font size from 20 to
    // 40. The rectangle is the unturned one; the 30 degrees travel separately in rotation.
    EXPECT_EQ(list[2].rect, (Rect{20, 20, 100, 40}));
    EXPECT_FLOAT_EQ(list[2].font_size, 40.0f);
    EXPECT_EQ(list[2].halign, TextHAlign::Center);
    EXPECT_EQ(list[2].valign, TextVAlign::Middle);
    EXPECT_NEAR(list[2].rotation, 30.0f, 1e-3f);
    EXPECT_EQ(list[3].source, top.child(0)->get_component<Image>());
}

TEST(Texture, LoadsByResourceNameAndField) {
    UiWorld w;
    std::string err;
    // A resource name has neither folder nor extension: handle is found as textures/handle.png,
    // and path holds the full asset path.
    auto t = w.assets.resource<Texture>("handle", &err);
    ASSERT_TRUE(t) << err;
    EXPECT_EQ(t->path, "textures/handle.png");
    EXPECT_GT(t->width, 0);
    // Four bytes per pixel with no padding between rows. The width is cast first so that the
    // product is worked out in size_t and not in int.
    EXPECT_EQ(t->rgba.size(), size_t(t->width) * t->height * 4);
    EXPECT_FALSE(w.assets.get<Texture>("textures/none.png", &err));
    EXPECT_NE(err.find("textures/none.png"), std::string::npos);
}

}  // namespace
}  // namespace td::testing
