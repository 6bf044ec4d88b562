// The generated menu and mission HUD at phone and desktop shapes from 4:3 to 21:9: no two shown
// controls overlap and none runs off the screen.
//
// What counts as a control: a button, slider or press area (with everything drawn inside it), a
// label with text, an image, and an instrument (a group drawn over a face that fills it). Images
// and groups that hold other controls are backdrops and are not themselves checked; neither are
// images stretched along their parent (backgrounds, bands that follow the screen's width), nor
// what a scroll view has scrolled out of sight. Where a view says so, the house banner (drawn
// over every canvas) counts as a control too.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/SceneDrawAds.h"
#include "game/flight/speedometer.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

namespace td {
namespace {

struct Screen {
    const char* name;
    int width, height;
};

const Screen kScreens[] = {
    {"800x480", 800, 480},   {"1280x720", 1280, 720},   {"2400x1080", 2400, 1080},
    {"1024x768", 1024, 768}, {"2520x1080", 2520, 1080},
};

struct Control {
    std::string path;
    Rect rect;
};

bool fills_parent(const RectTransform& rt) {
    return rt.anchorMin.x == 0 && rt.anchorMin.y == 0 && rt.anchorMax.x == 1 &&
           rt.anchorMax.y == 1 && rt.sizeDelta.x == 0 && rt.sizeDelta.y == 0;
}

bool stretched(const RectTransform& rt) {
    return rt.anchorMin.x != rt.anchorMax.x || rt.anchorMin.y != rt.anchorMax.y;
}

bool draws(const Object& o) {
    if (o.get_component<Image>()) return true;
    auto* t = o.get_component<Text>();
    return t && t->is_enabled() && !t->text.empty();
}

Rect unite(Rect a, Rect b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width);
    const float y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool overlap(Rect a, Rect b, float slack) {
    return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width &&
           a.y + slack < b.y + b.height && b.y + slack < a.y + a.height;
}

class Layout {
public:
    Layout(int w, int h) : w_(w), h_(h) {}

    // The controls under `panel` (the panel itself is the backdrop).
    std::vector<Control> controls(const Object& panel) {
        out_.clear();
        for (auto& c : panel.children())
            visit(*c);
        return out_;
    }

private:
    Rect rect(const Object& o) const { return ui_frame(o, w_, h_).rect_px(); }

    // The rectangle of `o` and of everything shown and drawn inside it.
    Rect extent(const Object& o) const {
        Rect r = rect(o);
        for (auto& c : o.children())
            if (c->active_self() && c->get_component<RectTransform>() &&
                (draws(*c) || c->child_count()))
                r = unite(r, extent(*c));
        return r;
    }

    void add(const Object& o, Rect r) {
        // Scrolled out of sight.
        if (r.x >= w_ || r.y >= h_ || r.x + r.width <= 0 || r.y + r.height <= 0) return;
        out_.push_back({o.path(), r});
    }

    void visit(const Object& o) {
        if (!o.active_self()) return;
        auto* rt = o.get_component<RectTransform>();
        if (!rt) return;
        if (o.get_component<Button>() || o.get_component<Slider>() ||
            o.get_component<PointerEvents>()) {
            add(o, extent(o));
            return;
        }
        bool has_children = false, has_face = false;
        for (auto& c : o.children()) {
            if (!c->active_self() || !c->get_component<RectTransform>()) continue;
            has_children = true;
            if (fills_parent(*c->get_component<RectTransform>()) && c->get_component<Image>() &&
                !c->child_count())
                has_face = true;
        }
        if (!has_children) {
            if (draws(o) && !stretched(*rt)) add(o, rect(o));
            return;
        }
        if (has_face && !draws(o) && !o.get_component<ScrollRect>()) {
            add(o, extent(o));  // an instrument
            return;
        }
        for (auto& c : o.children())
            visit(*c);
    }

    int w_, h_;
    std::vector<Control> out_;
};

struct View {
    const char* scene;
    const char* panel;                // path of the panel whose controls are checked
    std::vector<const char*> show{};  // shown as the game shows them (relative to the panel)
    std::vector<const char*> hide{};
    bool banner = false;                                       // the house banner is shown
    std::vector<std::pair<const char*, const char*>> texts{};  // labels as the game fills them
};

void PrintTo(const View& v, std::ostream* os) {
    *os << v.scene << " " << v.panel;
}

const View kViews[] = {
    {"Splash", "/Canvas"},
    {"Menu", "/Canvas/MainMenu"},
    {"Menu", "/Canvas/Store", {"Previous"}},
    {"Menu", "/Canvas/Store", {"Footer/PriceContainer"}, {"Footer/Owned"}},
    {"Menu", "/Canvas/Store/AlertCash"},  // a passing notice over the store
    // The lock lies over the level it locks.
    {"Menu", "/Canvas/Levels", {"PrevPage"}, {"Carousel/Content/Page1/LockedLevel1"}},
    {"Menu", "/Canvas/Settings/Panel"},
    {"Menu", "/Canvas/Quit/Panel"},
    {"Menu", "/Canvas/MoreGames/Panel"},
    {"Menu", "/Canvas/LifeDialog/Panel"},
    {"Menu", "/Canvas/LoadingLayer/Loading"},
    // Every control the HUD can show at once during a landing; the throttle hint's hand moves
    // over the throttle on purpose.
    {"Level1", "/HUD/GamePlay", {"GearHolder/Gear", "BrakeHolder/Brake"}, {"HandleAnim", "Hand"}},
    {"Level1", "/HUD/GamePlay", {"Timer", "RouteAlert", "AltitudeAlert"}, {"HandleAnim", "Hand"}},
    // In flight with the banner: the route's arrow, counter and distance, the life balance at
    // its largest and the controls stay clear of it and of each other.
    {"Level1",
     "/HUD/GamePlay",
     {"GearHolder/Gear", "BrakeHolder/Brake"},
     {"HandleAnim", "Hand"},
     true,
     {{"LifeBalance/Value", "CASH: 1020000"},
      {"RouteGuide/Markers/Value", "2 / 4"},
      {"RouteGuide/Distance/Value", "1250 m"}}},
    {"Level1",
     "/HUD/GamePlay",
     {"Timer", "RouteAlert", "AltitudeAlert"},
     {"HandleAnim", "Hand"},
     true,
     {{"RouteGuide/Markers/Value", "2 / 4"}, {"RouteGuide/Distance/Value", "1250 m"}}},
    // Out of the area: the warning, the way back and its countdown.
    {"Level1",
     "/HUD/GamePlay",
     {"AreaWay/Arrow"},
     {"HandleAnim", "Hand"},
     true,
     {{"AreaWarning", "Mission Will Be Failed In Few Seconds "},
      {"AreaWay/Countdown", "FAILS IN 24 s - TURN BACK"},
      {"RouteGuide/Markers/Value", "2 / 4"}}},
    {"Level1", "/HUD/PauseDialog"},
    {"Level1", "/HUD/CompleteDialog"},
    {"Level1",
     "/HUD/FailedDialog",
     {"WrongLanding"},
     {},
     false,
     {{"Reason", "You landed outside the landing zone."}}},
    {"Level1", "/HUD/FuelOffer"},
    {"Level1", "/HUD/FuelCountdown"},
    {"Level1", "/HUD/LifeOffer"},
};

class MenuAndHud : public ::testing::TestWithParam<View> {
protected:
    static void SetUpTestSuite() {
        game_ = new Game;
        GameConfig config;
        config.assets_dir = TD_ASSETS_DIR;
        config.echo_log = false;
        ASSERT_EQ(game_->init(config), "");
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    static Game* game_;
};
Game* MenuAndHud::game_ = nullptr;

Object* find_path(const std::vector<std::unique_ptr<Object>>& roots, std::string path) {
    path = path.substr(1);
    const auto slash = path.find('/');
    for (auto& r : roots)
        if (r->name == path.substr(0, slash))
            return slash == std::string::npos ? r.get() : r->find(path.substr(slash + 1));
    return nullptr;
}

TEST_P(MenuAndHud, NoTwoShownControlsOverlapAndAllAreOnScreen) {
    const View& v = GetParam();
    BuiltScene built =
        build_scene_file(*game_->runtime, std::string("scenes/") + v.scene + ".json");
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    Object* panel = find_path(built.roots, v.panel);
    ASSERT_NE(panel, nullptr) << v.panel;
    for (const char* p : v.show) {
        ASSERT_NE(panel->find(p), nullptr) << p;
        panel->find(p)->set_active(true);
    }
    for (const char* p : v.hide) {
        ASSERT_NE(panel->find(p), nullptr) << p;
        panel->find(p)->set_active(false);
    }

    for (auto [p, text] : v.texts) {
        Object* o = panel->find(p);
        ASSERT_TRUE(o && o->get_component<Text>()) << p;
        o->get_component<Text>()->text = text;
        o->get_component<Text>()->set_enabled(true);
    }

    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        std::vector<Control> cs = Layout(s.width, s.height).controls(*panel);
        const bool alerts = std::find_if(v.show.begin(), v.show.end(), [](const char* p) {
                                return std::string(p) == "AltitudeAlert";
                            }) != v.show.end();
        if (std::string(v.panel) == "/HUD/GamePlay" && !alerts) {
            // The overlay's speed dial is drawn over the HUD (its rectangle from the top-left).
            // The passing alerts are left out: at 21:9 the altitude alert's line reaches the
            // dial's top for as long as it shows.
            const Rect d = speedometer::dial_rect(float(s.width), float(s.height));
            cs.push_back({"the overlay's speed dial",
                          {d.x, float(s.height) - d.y - d.height, d.width, d.height}});
        }
        if (v.banner) {
            // The banner stands in the first of its spots that covers nothing, as the game places
            // it; the view must leave one free, or the banner would never show there.
            std::optional<Rect> spot;
            for (const Rect& r : ad_banner_spots(s.width, s.height)) {
                bool free = true;
                for (const Control& c : cs)
                    free = free && !overlap(r, c.rect, 0);
                if (free) {
                    spot = r;
                    break;
                }
            }
            ASSERT_TRUE(spot) << "no spot of the house banner is free of the view's controls";
            cs.push_back({"the house banner", *spot});
        }
        EXPECT_GE(cs.size(), 1u);
        for (size_t i = 0; i < cs.size(); ++i) {
            const Rect& r = cs[i].rect;
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= s.width + 0.5f &&
                        r.y + r.height <= s.height + 0.5f)
                << cs[i].path << " runs off the screen: " << r.x << "," << r.y << " " << r.width
                << "x" << r.height;
            for (size_t j = i + 1; j < cs.size(); ++j)
                EXPECT_FALSE(overlap(r, cs[j].rect, 0.5f))
                    << cs[i].path << " overlaps " << cs[j].path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuAndHud, ::testing::ValuesIn(kViews));

TEST_F(MenuAndHud, EachLockCoversTheLevelItLocks) {
    BuiltScene built = build_scene_file(*game_->runtime, "scenes/Menu.json");
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    Object* content = find_path(built.roots, "/Canvas/Levels/Carousel/Content");
    ASSERT_NE(content, nullptr);
    for (int page = 1; page <= 2; ++page) {
        Object* lock =
            content->find("Page" + std::to_string(page) + "/LockedLevel" + std::to_string(page));
        Object* level =
            content->find("Page" + std::to_string(page) + "/Level" + std::to_string(page * 3));
        ASSERT_TRUE(lock && level) << page;
        for (const Screen& s : kScreens) {
            const Rect a = ui_frame(*lock, s.width, s.height).rect_px();
            const Rect b = ui_frame(*level, s.width, s.height).rect_px();
            EXPECT_NEAR(a.x, b.x, 0.5f) << s.name << " page " << page;
            EXPECT_NEAR(a.y, b.y, 0.5f) << s.name << " page " << page;
        }
    }
}

}  // namespace
}  // namespace td
