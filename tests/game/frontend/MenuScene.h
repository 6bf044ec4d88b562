#pragma once
// The shipped menu scene, run as the program runs it, with nine empty mission scenes to load
// into. Controls are pressed by their paths, as a player's finger would press them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/audio/PlaySound.h"
#include "game/frontend/Menu_Manager.h"
#include "game/state/Choices.h"
#include "game/state/Profile.h"
#include "game/store/Store_Manager.h"
#include "platform/ads/Ads.h"
#include "platform/clock/Clock.h"
#include "platform/core/Links.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "tests/support/HeadlessGame.h"

namespace td::testing {

inline std::string slurp_menu() {
    return slurp(std::filesystem::path(TD_ASSETS_DIR) / "scenes" / "Menu.json");
}

inline std::string level_path(int n) {
    return "/Canvas/Levels/Carousel/Content/Page" + std::to_string((n - 1) / 3 + 1) + "/Level" +
           std::to_string(n);
}

struct MenuScene {
    HeadlessGame g;

    // `script` may give the clock, culture and profile entries the run starts with; `settings`
    // is merged over the shipped settings.
    explicit MenuScene(const nlohmann::json& script = nlohmann::json::object(),
                       const nlohmann::json& settings = nullptr) {
        nlohmann::json s = script;
        if (!s.contains("clock")) s["clock"] = "2026-12-23T10:00:00";
        if (!s.contains("culture")) s["culture"] = "en-US";
        if (!s.contains("events")) s["events"] = nlohmann::json::array();
        s["until"] = {{"seconds", 100000}};
        std::vector<std::pair<std::string, std::string>> scenes = {{"Menu", slurp_menu()}};
        for (int n = 1; n <= 9; ++n)
            scenes.push_back({"Level" + std::to_string(n), R"({"objects": []})"});
        GameSetup setup;
        setup.script = s;
        setup.settings = settings;
        const std::string err = g.load(scenes, setup);
        EXPECT_EQ(err, "");
        g.step();
    }

    Menu_Manager& menu() { return *g.find("/Main_Menu")->get_component<Menu_Manager>(); }
    Store_Manager& store() { return *g.find("/StoreManager")->get_component<Store_Manager>(); }
    Prefs& prefs() { return g.runtime().prefs(); }
    bool shown(const std::string& path) {
        Object* o = g.find(path);
        EXPECT_TRUE(o) << path;
        return o && o->shown();
    }
    std::string text(const std::string& path) {
        Object* o = g.find(path);
        Text* t = o ? o->get_component<Text>() : nullptr;
        EXPECT_TRUE(t) << path;
        return t ? t->text : "";
    }
    // A finger down and up at a control's centre, as a player taps it; false when the control
    // is hidden (nothing is pressed then).
    bool tap(const std::string& path) {
        Object* o = g.find(path);
        EXPECT_TRUE(o) << path;
        if (!o || !o->shown()) return false;
        const auto rect = UiSystem::rect_of(*o);
        EXPECT_TRUE(rect) << path;
        if (!rect) return false;
        g.session().input->press_finger(5, rect->center());
        g.step();
        g.session().input->release_finger(5);
        g.step();
        return true;
    }
    void back_key() {
        g.session().key("Escape", true);
        g.step();
        g.session().key("Escape", false);
        g.step();
    }
    void seconds(double s) { g.step(int(s * 60 + 0.5)); }
    // Closes every advert card on screen as a player does, once its close control shows.
    void close_adverts() {
        Ads* ads = g.runtime().module<Ads>();
        while (ads && ads->card()) {
            while (!ads->close_available())
                seconds(0.1);
            ads->close();
            g.step();
        }
    }
    size_t sounds(const std::string& name) {
        return size_t(std::count(PlaySound::played.begin(), PlaySound::played.end(), name));
    }
    // Taps the level button of level n on the level panel (its page need not be in view).
    void step_levels_to(int n) {
        Object* o = g.find(level_path(n));
        ASSERT_TRUE(o);
        o->get_component<Button>()->click();
        g.step();
    }
    std::string scene() { return g.runtime().scene_name; }
};

}  // namespace td::testing
