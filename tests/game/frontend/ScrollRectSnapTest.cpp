#include <algorithm>
// The level carousel on a three-page scroll view, loaded as a scene, with the sound manager
// counting the button sounds of its steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "game/audio/PlaySound.h"
#include "game/frontend/ScrollRectSnap.h"
#include "game/state/Choices.h"
#include "platform/ui/ScrollRect.h"
#include "tests/support/HeadlessGame.h"

namespace td::testing {
namespace {

// Content three viewports wide, starting at its left end (position 0); page 1 at the right.
const char* kCarousel = R"({"objects": [
  {"name": "SoundManager", "components": [{"class": "PlaySound"}]},
  {"name": "Canvas", "components": [{"class": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "Carousel", "components": [
       {"class": "RectTransform", "sizeDelta": [1280, 270]},
       {"class": "ScrollRect", "content": "Content", "horizontal": true, "vertical": false,
        "elasticity": 0.1, "inertia": true,
        "onDrag": [{"target": "/Canvas/Carousel", "class": "ScrollRectSnap", "op": "OnDrag"}],
        "onEndDrag": [{"target": "/Canvas/Carousel", "class": "ScrollRectSnap", "op": "DragEnd"}]},
       {"class": "ScrollRectSnap", "screens": 3, "scrollSpeed": 2,
        "items": ["Content/Page1", "Content/Page2", "Content/Page3"],
        "next_btn": "../Next", "previous_btn": "../Prev"}],
     "children": [
      {"name": "Content", "components": [
         {"class": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
          "anchoredPosition": [0, 0], "sizeDelta": [3840, 260]}],
       "children": [
        {"name": "Page1", "components": [{"class": "RectTransform", "anchorMin": [0, 0.5],
          "anchorMax": [0, 0.5], "anchoredPosition": [3200, 0], "sizeDelta": [1280, 260]}]},
        {"name": "Page2", "components": [{"class": "RectTransform", "anchorMin": [0, 0.5],
          "anchorMax": [0, 0.5], "anchoredPosition": [1920, 0], "sizeDelta": [1280, 260]}]},
        {"name": "Page3", "components": [{"class": "RectTransform", "anchorMin": [0, 0.5],
          "anchorMax": [0, 0.5], "anchoredPosition": [640, 0], "sizeDelta": [1280, 260]}]}]}]},
    {"name": "Next", "components": [{"class": "RectTransform"}]},
    {"name": "Prev", "components": [{"class": "RectTransform"}]}]}]})";

struct Carousel {
    HeadlessGame g;
    ScrollRectSnap* snap = nullptr;
    ScrollRect* view = nullptr;

    explicit Carousel(bool continuing = false, int level = 1, const GameSetup& setup = {}) {
        PlaySound::played.clear();
        Choices::isLevel_Continue = continuing;
        Choices::current_Level_unlocked = level;
        EXPECT_EQ(g.load_text(kCarousel, setup), "");
        Object* o = g.find("/Canvas/Carousel");
        snap = o->get_component<ScrollRectSnap>();
        view = o->get_component<ScrollRect>();
    }
    ~Carousel() {
        g.game().registry.reset_class_values();
        PlaySound::played.clear();
    }
    float position() const { return view->horizontal_normalized_position(); }
    // Button sounds only: the sound manager's source checks are recorded too.
    size_t sounds() const {
        return size_t(
            std::count(PlaySound::played.begin(), PlaySound::played.end(), "PlayButtonSound"));
    }
    // Eases until the view rests (or two seconds pass).
    void settle() { g.step(120); }
    bool shown(const char* name) { return g.find(std::string("/Canvas/") + name)->active_self(); }
};

TEST(ScrollRectSnap, StartUpStepsEndOnPageZeroAfterFourButtonSounds) {
    Carousel c;
    c.g.step();
    // Enabling: 1 (a wrap), 0.5; the start: 0, then 1 again (a wrap, at five times the speed).
    EXPECT_EQ(c.sounds(), 4u);
    EXPECT_FLOAT_EQ(c.snap->target(), 1);
    EXPECT_FALSE(c.view->inertia);
    EXPECT_NEAR(c.position(), 1, 1e-4);  // the wrap's factor 2 x 5 x 0.1 = 1: there at once
    c.settle();
    EXPECT_EQ(c.snap->index, 0);
    EXPECT_FALSE(c.shown("Next"));
    EXPECT_TRUE(c.shown("Prev"));
    EXPECT_NEAR(c.g.find("/Canvas/Carousel/Content/Page1")->local_scale().x, 1.2f, 1e-3);
    EXPECT_NEAR(c.g.find("/Canvas/Carousel/Content/Page2")->local_scale().x, 0.5f, 1e-3);

    c.snap->NextItem();  // page 0: nothing further that way
    EXPECT_EQ(c.sounds(), 4u);
    EXPECT_FLOAT_EQ(c.snap->target(), 1);
}

TEST(ScrollRectSnap, StepsEaseAFifthOfTheWayPerFrameAndStopAtTheLastPage) {
    Carousel c;
    c.settle();
    c.snap->PreviousItem();
    c.g.step();
    EXPECT_NEAR(c.position(), 0.9f, 1e-4);  // 1 + (0.5 - 1) x 2 x 0.1
    c.settle();
    EXPECT_EQ(c.snap->index, 1);
    EXPECT_TRUE(c.shown("Next"));
    c.snap->PreviousItem();
    c.settle();
    EXPECT_EQ(c.snap->index, 2);
    EXPECT_FALSE(c.shown("Prev"));
    const size_t before = c.sounds();
    c.snap->PreviousItem();
    EXPECT_EQ(c.sounds(), before);
    EXPECT_FLOAT_EQ(c.snap->target(), 0);
}

// A mission continued at level N opens on N's page; one step on from page 0 would wrap to the
// last page instead.
TEST(ScrollRectSnap, AContinuedMissionOpensOnThePageOfItsLevel) {
    const std::pair<int, float> cases[] = {{1, 1}, {3, 1}, {4, 0.5f}, {6, 0.5f}, {7, 0}, {9, 0}};
    for (auto [level, position] : cases) {
        SCOPED_TRACE(level);
        Carousel c(true, level);
        c.settle();
        EXPECT_NEAR(c.position(), position, 1e-4);
        EXPECT_EQ(c.snap->index, (level - 1) / 3);
    }
}

TEST(ScrollRectSnap, AReleaseStepsOnePageOrSettlesOnTheNearest) {
    struct Case {
        float release;
        float rests_at;
    };
    // From the middle page: a small move settles back, a bigger one steps towards 1; at 0.9 the
    // nearest page is page 0, where there is no next step, so the view stays where it was let go.
    const Case cases[] = {{0.51f, 0.5f}, {0.6f, 1}, {0.4f, 0}, {0.9f, 0.9f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.release);
        Carousel c;
        c.settle();
        c.snap->PreviousItem();
        c.settle();
        c.snap->OnDrag();
        EXPECT_NEAR(c.snap->index1, 0.5f, 1e-4);
        c.view->set_horizontal_normalized_position(k.release);
        c.snap->OnDrag();  // later movements of the same drag keep its start
        c.g.step();
        c.snap->DragEnd();
        c.settle();
        EXPECT_NEAR(c.position(), k.rests_at, 1e-4);
    }
}

TEST(ScrollRectSnap, ASwipeAcrossTheViewMovesOnePage) {
    GameSetup setup;
    setup.script = {{"events",
                     {{{"at", 2.5},
                       {"drag", "/Canvas/Carousel"},
                       {"from", {-200, 0}},
                       {"to", {100, 0}},
                       {"for", 0.3}}}}};
    Carousel c(false, 1, setup);
    c.settle();
    ASSERT_EQ(c.snap->index, 0);
    c.g.step(150);  // through the swipe to the right, towards position 0
    EXPECT_EQ(c.snap->index, 1);
    EXPECT_NEAR(c.position(), 0.5f, 1e-4);
}

TEST(ScrollRectSnap, ReenablingJumpsBackToTheStartUpTarget) {
    Carousel c;
    c.settle();
    c.snap->PreviousItem();
    c.settle();
    const size_t before = c.sounds();
    Object& o = c.snap->object();
    o.set_active(false);
    o.set_active(true);
    EXPECT_LE(c.sounds() - before, 2u);
    EXPECT_FLOAT_EQ(c.snap->target(), 1);
    EXPECT_NEAR(c.position(), 1, 1e-4);
}

// The menu's level panel as generated: opening it lands on page 0, or on a continued
// mission's page.
TEST(ScrollRectSnap, TheMenusLevelPanelOpensOnTheRightPage) {
    for (auto [continuing, level, page] : {std::tuple{false, 5, 0}, {true, 5, 1}, {true, 8, 2}}) {
        SCOPED_TRACE(level);
        PlaySound::played.clear();
        HeadlessGame g;
        // As a mission leaves them when it goes back to the menu.
        Choices::isLevel_Continue = continuing;
        Choices::current_Level_unlocked = level;
        ASSERT_EQ(g.load_file(std::filesystem::path(TD_ASSETS_DIR) / "scenes/Menu.json"), "");
        g.step();
        if (!continuing) g.find("/Canvas/Levels")->set_active(true);
        g.step(120);
        auto* snap = g.find("/Canvas/Levels/Carousel")->get_component<ScrollRectSnap>();
        EXPECT_EQ(snap->index, page);
        // ">" leads on to the later missions, "<" back towards the first page.
        EXPECT_EQ(g.find("/Canvas/Levels/NextPage")->active_self(), page < 2);
        EXPECT_EQ(g.find("/Canvas/Levels/PrevPage")->active_self(), page > 0);
        g.game().registry.reset_class_values();
    }
    PlaySound::played.clear();
}

}  // namespace
}  // namespace td::testing
