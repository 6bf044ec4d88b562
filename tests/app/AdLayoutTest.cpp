// The house adverts never lie over the game's own controls: the card's close control clears
// every HUD control, and the banner clears every control and text of the menus and the HUD,
// at the screen shapes the game supports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/SceneDrawAds.h"
#include "app/Session.h"
#include "platform/core/Runtime.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

struct Shape {
    int width, height;
} const kShapes[] = {{1024, 768}, {1280, 720}, {1680, 720}, {2400, 1080}};

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// What a player must be able to see and press: shown controls and texts that say something.
std::vector<std::pair<std::string, Rect>> controls_and_texts(const Runtime& rt, bool texts) {
    std::vector<std::pair<std::string, Rect>> out;
    for (const Component* c : rt.live_components()) {
        if (!c || !c->active() || !c->object().shown()) continue;
        bool counts = dynamic_cast<const Button*>(c) || dynamic_cast<const Slider*>(c) ||
                      dynamic_cast<const PointerEvents*>(c) || dynamic_cast<const ScreenImage*>(c);
        if (auto* t = dynamic_cast<const Text*>(c)) counts = texts && !t->text.empty();
        if (!counts) continue;
        if (auto r = UiSystem::rect_of(c->object())) out.emplace_back(c->object().path(), *r);
    }
    return out;
}

// A session on `scene` at a shape, stepped `seconds` with the script's taps.
struct ScreenRun {
    TempDir dir{"td-adlayout"};
    Session session;
    ScreenRun(const std::string& scene, Shape shape, const nlohmann::json& events, double seconds) {
        Options opt;
        opt.scene = scene;
        opt.script = dir.write("s.json", nlohmann::json{{"profile", {{"health_Index", 30000}}},
                                                        {"events", events}}
                                             .dump())
                         .string();
        SessionSetup setup;
        setup.width = shape.width;
        setup.height = shape.height;
        setup.echo_log = false;
        const std::string e = session.open(opt, setup);
        EXPECT_EQ(e, "");
        if (!e.empty()) return;
        for (int i = 0; i < int(seconds * 60); ++i)
            session.step(1.0f / 60.0f, double(session.frames()) / 60.0);
    }
};

TEST(AdLayout, TheCardsCloseControlClearsEveryHudControl) {
    for (const Shape& shape : kShapes) {
        ScreenRun run("Level1", shape, nlohmann::json::array(), 12);
        const Rect close = ad_close_rect(shape.width, shape.height);
        const auto hud = controls_and_texts(run.session.runtime(), false);
        EXPECT_GT(hud.size(), 3u);
        for (auto& [path, r] : hud)
            EXPECT_FALSE(overlap(close, r)) << path << " lies under the close control at "
                                            << shape.width << "x" << shape.height;
    }
}

TEST(AdLayout, TheBannerCoversNoControlOrTitleOfTheMenusAndTheHud) {
    const nlohmann::json tap_play = {{"at", 0.5}, {"tap", "/Canvas/MainMenu/Buttons/Play"}};
    const nlohmann::json to_levels = {{"at", 3.0}, {"tap", "/Canvas/Store/Footer/SelectToLevel"}};
    struct Screen {
        const char* name;
        const char* scene;
        nlohmann::json events;
        double seconds;
    } const screens[] = {
        {"main menu", "Menu", nlohmann::json::array(), 2},
        {"store", "Menu", {tap_play}, 3},
        {"level panel", "Menu", {tap_play, to_levels}, 6},
        {"flight", "Level1", nlohmann::json::array(), 12},
    };
    for (const Shape& shape : kShapes)
        for (const Screen& s : screens) {
            ScreenRun run(s.scene, shape, s.events, s.seconds);
            const Runtime& rt = run.session.runtime();
            const std::optional<Rect> banner = ad_banner_place(rt, shape.width, shape.height);
            if (!banner) continue;  // no room: the banner waits unseen
            for (auto& [path, r] : controls_and_texts(rt, true))
                EXPECT_FALSE(overlap(*banner, r))
                    << s.name << ": " << path << " lies under the "
                    << "banner at " << shape.width << "x" << shape.height;
        }
}

}  // namespace
}  // namespace td
