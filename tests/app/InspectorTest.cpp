// The developer inspector's content and drawing, and opening links.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Inspector.h"
#include "app/Links.h"
#include "platform/ads/Settings.h"
#include "platform/render/SceneDrawer.h"
#include "tests/support/DrawingWorld.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/Pixels.h"
#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Builds small worlds and checks the inspector twice, as text lines from Inspector::describe and
// as pixels of a drawn frame, then checks which links may be opened. Gauge exists so that the tree
// test has a component and a class-wide value to list. The link tests each use their own Log with
// echo off and count its lines, so a refusal must leave exactly one. The last test changes PATH,
// which the whole process shares, and must put it back.
class Gauge : public Behaviour {
public:
    float needle = 0.5f;
    static inline int readings = 3;
    static void describe(ClassBuilder<Gauge>& c) {
        c.field("needle", &Gauge::needle);
        c.class_value("readings", &Gauge::readings, 3);
    }
};

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(Inspector, ListsTheTreeClassValuesAndProfile) {
    testing::TestWorld w;
    w.registry.add<Gauge>("Gauge");
    Object& panel = w.make("Panel");
    Object& dial = w.make(panel, "Dial");
    dial.add_component<Gauge>().set_enabled(false);
    w.make(panel, "Spare").set_active(false);
    w.prefs->set_int("p_Cash", 10000);
    w.prefs->set_string("lastTime", "12/23/26");
    w.step();
    InspectorFrame f;
    f.frame_ms = 16.7f;
    const auto lines = Inspector::describe(w.runtime, f);
    EXPECT_TRUE(contains(lines, "frame 16.7 ms"));
    EXPECT_TRUE(contains(lines, "Gauge.readings = 3"));
    EXPECT_TRUE(contains(lines, "p_Cash = 10000"));
    EXPECT_TRUE(contains(lines, "lastTime = \"12/23/26\""));
    // contains matches inside a line, so the four leading spaces demand at least that indent: a
    // child printed at the left edge would not match. The mark for a disabled component follows
    // the component, the one for an inactive object follows the object.
    EXPECT_TRUE(contains(lines, "    Dial  Gauge (off)"));
    EXPECT_TRUE(contains(lines, "    Spare  (hidden)"));
}

TEST(Inspector, DrawsItsWindowOverTheFrame) {
    if (!testing::has_display()) GTEST_SKIP() << "no display; run under xvfb-run";
    std::string error;
    auto window = testing::open_hidden_window(640, 480, error);
    if (!window) GTEST_SKIP() << error;
    auto renderer =
        testing::offscreen_renderer(error, std::string(TD_ASSETS_DIR) + "/fonts/DejaVuSans.ttf");
    ASSERT_TRUE(renderer) << error;
    testing::DrawingWorld w(TD_ASSETS_DIR, 640, 480);
    w.make("Thing");
    w.step();
    SceneDrawer drawer(*renderer);
    Inspector inspector;
    // The result is kept, not asserted: both outcomes are valid and decide below whether the text
    // commands must be empty.
    const bool imgui = inspector.init(error);
    inspector.toggle();
    std::vector<UiCommand> extra;
    inspector.text_commands(w.runtime, {}, 640, 480, extra);
    EXPECT_EQ(extra.empty(), imgui);  // text only without ImGui
    drawer.draw(w.runtime, 640, 480, extra);
    inspector.draw(w.runtime, {}, 640, 480, 1.0f / 60);
    // Read after both draws, so either form of the inspector is in the picture, and before
    // end_frame closes the frame.
    const Bitmap img = renderer->read_pixels();
    renderer->end_frame();
    testing::keep_shot(img, "inspector");
    // A frame without a camera is black; the inspector's text is bright.
    int lit = 0;
    // A pixel counts when its three channels sum to more than 300: (100, 100, 100) does not, (101,
    // 100, 100) does.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            lit += img.at(x, y)[0] + img.at(x, y)[1] + img.at(x, y)[2] > 300;
    EXPECT_GT(lit, 200);
    for (auto& l : w.log.lines())
        ADD_FAILURE() << l.text;
}

TEST(Links, OnlyPlainHttpsLinksAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.com/app?id=1&x=2", true},
        {"http://example.com", false},
        {"file:///etc/passwd", false},
        {"https://a.com/$(rm -rf ~)", false},
        {"https://a.com/`id`", false},
        {"https://a.com/x y", false},
        {"https://", false},
        {"-https://a.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_openable_link(c.url), c.ok) << c.url;
    Log log;
    log.set_echo(false);
    EXPECT_FALSE(open_link("javascript:alert(1)", log));
    ASSERT_EQ(log.lines().size(), 1u);
}

TEST(Links, StoreLinksMustBeOnesFromTheSettings) {
    StoreLinks links;
    links.developer = "https://example.com/dev";
    Log log;
    log.set_echo(false);
    // This link has the plain https form, so its refusal comes from not being among the
    // StoreLinks.
    EXPECT_FALSE(open_store_link(links, "https://example.com/other", log));
    EXPECT_FALSE(open_store_link(links, "", log));  // an unset link is not a match
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(Links, AMissingBrowserIsLoggedNotFatal) {
    const char* old = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("PATH", "/nonexistent", 1);
    Log log;
    log.set_echo(false);
    const bool opened = open_link("https://example.com", log);
    // Restored before the checks, because a failing ASSERT leaves the test at once and later tests
    // would inherit the broken PATH.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(opened);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("xdg-open"), std::string::npos) << log.lines()[0].text;
}

}  // namespace
}  // namespace td
