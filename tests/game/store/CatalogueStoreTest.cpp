// The level panel and the store on a catalogue of ten missions and five airplanes, in a small
// menu built in code: a tenth mission and a fifth airplane need nothing but their entries.
// The advertising network is scripted, so whether the store's video loads is the test's choice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/AdsManager.h"
#include "game/frontend/Menu_Manager.h"
#include "game/register.h"
#include "game/state/Catalogue.h"
#include "game/state/Choices.h"
#include "game/state/Profile.h"
#include "game/store/Store_Manager.h"
#include "platform/ads/Ads.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "platform/ui/Widgets.h"
#include "tests/support/TestWorld.h"

namespace td::testing {
namespace {

Catalogue ten_missions_five_airplanes() {
    Catalogue c;
    const int prices[] = {10000, 10000, 20000, 30000, 40000, 50000, 70000, 90000, 110000, 130000};
    for (int n = 1; n <= 10; ++n) {
        MissionEntry m;
        m.scene = "Level" + std::to_string(n);
        m.title = "Mission " + std::to_string(n);
        m.briefing = "Brief " + std::to_string(n);
        m.price = prices[n - 1];
        m.life_price = m.price;
        m.current_Level = n + 1;
        m.continues = n >= 2 && n <= 6;
        c.missions.push_back(m);
    }
    const int plane_prices[] = {0, 20000, 40000, 80000, 160000};
    for (int i = 0; i < 5; ++i) {
        AirplaneEntry a;
        a.name = "Plane" + std::to_string(i);
        a.price = plane_prices[i];
        c.airplanes.push_back(a);
    }
    return c;
}

// The menu's level panel and the store, each list as long as the catalogue asks.
struct CatalogueMenu {
    Catalogue catalogue = ten_missions_five_airplanes();
    Catalogue* kept = Catalogue::current;
    TestWorld w;
    ScriptedAdNetwork* net = nullptr;
    Ads* ads = nullptr;
    Menu_Manager* menu = nullptr;
    Store_Manager* store = nullptr;
    std::vector<std::string> scene_requests;

    Text& label(Object& parent, const std::string& name) {
        return w.make(parent, name).add_component<Text>();
    }

    explicit CatalogueMenu(int cash = 10000, int life = 30000, bool video_loads = true) {
        Catalogue::current = &catalogue;  // before the classes are registered
        register_game(w.registry);
        w.registry.reset_class_values();
        auto n = std::make_unique<ScriptedAdNetwork>();
        net = n.get();
        if (!video_loads) net->never_loads("");
        ads = &w.runtime.add_module(std::make_unique<Ads>(std::move(n)));
        w.runtime.scene_loader = [this](Runtime&, const SceneRequest& r) {
            scene_requests.push_back(r.name);
            return true;
        };
        w.prefs->set_int(profile::kCash, cash);
        w.prefs->set_int(profile::kLife, life);
        w.prefs->set_int(profile::kLevelUnlocked, 10);
        w.prefs->set_int(profile::kLevelPlayed, 9);

        w.make("AdsManager").add_component<AdsManager>();
        Object& main_menu = w.make("Main_Menu");
        Object& panel = w.make(main_menu, "Levels");
        Object& store_obj = w.make("Store");
        Menu_Manager& m = main_menu.add_component<Menu_Manager>();
        m.levelsDialogue = &panel;
        m.store_obj = &store_obj;
        m.loading = &w.make(main_menu, "Loading");
        m.ad_life_dialogue = &w.make(main_menu, "LifeDialog");
        m.start = &w.make(panel, "Start");
        m.start_disable = &w.make(panel, "StartDisabled");
        m.missions_Text = &label(panel, "PriceLine");
        m.level_Number_Text = &label(panel, "LevelNumber");
        m.letterPause = 0;
        for (int i = 1; i <= 10; ++i) {
            const std::string s = std::to_string(i);
            m.levels_buttons.push_back(&w.make(panel, "Selected" + s));
            m.levels_disable_buttons.push_back(&w.make(panel, "Unselected" + s));
            m.mission.push_back(&label(panel, "Mission" + s));
            m.all_objective_text.push_back(catalogue.mission(i)->briefing);
        }
        for (int i = 0; i < 3; ++i)
            m.plane_images.push_back(&w.make(panel, "Image" + std::to_string(i)));

        Object& store_manager = w.make("StoreManager");
        Store_Manager& s = store_manager.add_component<Store_Manager>();
        m.store_manager_ = &store_manager;
        s.store_dialogue = &store_obj;
        s.level = &panel;
        s.ad_life_dialogue = m.ad_life_dialogue;
        s.plane_Price = &label(store_obj, "Price");
        s.owned = &w.make(store_obj, "Owned");
        s.price_container = &w.make(store_obj, "PriceContainer");
        s.select_to_level = &w.make(store_obj, "SelectToLevel");
        s.alert_cash = &w.make(store_obj, "AlertCash");
        s.cash_not_enough = &label(store_obj, "AlertText");
        for (int i = 0; i < 5; ++i) {
            s.players.push_back(&w.make("Plane" + std::to_string(i)));
            s.plane_specifications.push_back(&w.make(store_obj, "Spec" + std::to_string(i)));
        }
        menu = &m;
        store = &s;
        w.step(3);  // both adverts preload
    }
    ~CatalogueMenu() {
        w.registry.reset_class_values();
        Catalogue::current = kept;
    }

    // What a bound control or a message does: the class's operation by its name.
    void press(Component& c, const std::string& op) { w.runtime.send_message(c.object(), op); }
    std::string text(const Ref<Text>& t) { return t ? t->text : "<none>"; }
    std::vector<std::string> advert_lines() {
        std::vector<std::string> out;
        for (const std::string& l : w.log.game_lines())
            if (l.find("REWARDED AD") != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST(CatalogueLevels, TheTenthMissionIsPricedBriefedAndStarted) {
    CatalogueMenu c(10000, 130000);
    c.store->select_level_dialogue();  // as the store's control leads to the level panel
    c.press(*c.menu, "level10_Button");
    EXPECT_EQ(c.menu->selected_level(), 10);
    EXPECT_EQ(c.text(c.menu->level_Number_Text), "10");
    EXPECT_EQ(c.text(c.menu->missions_Text), "Level Price : 130000");
    EXPECT_TRUE(c.menu->start->active_self());
    // Its group is the fourth: level 10 marked, level 9's look left as it was.
    EXPECT_TRUE(c.menu->levels_buttons[9]->active_self());
    EXPECT_FALSE(c.menu->levels_disable_buttons[9]->active_self());
    c.w.step_seconds(1);
    EXPECT_EQ(c.menu->mission[9]->text, "Brief 10");

    c.menu->load_level();
    EXPECT_TRUE(c.menu->loading->active_self());
    c.w.step_seconds(5.9);
    EXPECT_TRUE(c.scene_requests.empty());
    c.w.step_seconds(0.2);
    EXPECT_EQ(c.scene_requests, (std::vector<std::string>{"Level10"}));
}

TEST(CatalogueLevels, TheTenthMissionsPriceIsCheckedAgainstLife) {
    CatalogueMenu c(10000, 129999);
    c.press(*c.menu, "level10_Button");
    c.menu->load_level();
    EXPECT_TRUE(c.menu->ad_life_dialogue->active_self());
    c.w.step_seconds(7);
    EXPECT_TRUE(c.scene_requests.empty());
}

TEST(CatalogueStore, TheFifthAirplaneIsPricedBoughtAndSelected) {
    CatalogueMenu c(200000);
    c.press(*c.store, "plane4_click");
    EXPECT_EQ(Store_Manager::plane_number, 4);
    EXPECT_EQ(c.text(c.store->plane_Price), "160000");
    EXPECT_TRUE(c.store->players[4]->active_self());
    EXPECT_FALSE(c.store->players[0]->active_self());
    EXPECT_TRUE(c.store->plane_specifications[4]->active_self());
    EXPECT_TRUE(c.store->price_container->active_self());
    c.press(*c.store, "buy_plane");
    EXPECT_EQ(c.w.prefs->get_int(profile::kCash), 40000);
    EXPECT_EQ(c.w.prefs->get_int(profile::plane_key(4)), 1);
    EXPECT_TRUE(c.store->owned->active_self());
    EXPECT_FALSE(c.store->price_container->active_self());
    // Leaving the store keeps the bought airplane chosen for the missions.
    c.store->enable_plane_OnBack();
    EXPECT_EQ(Store_Manager::plane_number, 4);
    EXPECT_TRUE(c.store->players[4]->active_self());
}

// The store's Continue opens the next mission where the catalogue says it continues (2 to 6
// here, as in the shipped catalogue), and sends no level button's message otherwise.
TEST(CatalogueStore, ContinueSelectsOnlyTheMissionsThatContinue) {
    for (int next = 1; next <= 11; ++next) {
        SCOPED_TRACE(next);
        CatalogueMenu c;
        c.menu->level_Number_Text->text = "";
        Choices::isLevel_Continue = true;
        Choices::current_Level_unlocked = next;
        c.store->select_level_dialogue();
        const bool continues = next >= 2 && next <= 6;
        EXPECT_EQ(c.text(c.menu->level_Number_Text), continues ? std::to_string(next) : "");
        EXPECT_TRUE(c.store->level->active_self());
        Choices::isLevel_Continue = false;
        Choices::current_Level_unlocked = 1;
    }
}

// Each purchase asks the advert manager for its one preloaded video; a purchase that finds
// none asks for no other, and buys all the same.
TEST(CatalogueStore, APurchaseShowsTheAdvertManagersVideoOnce) {
    for (bool loads : {true, false}) {
        SCOPED_TRACE(loads);
        CatalogueMenu c(100000, 30000, loads);
        const size_t requests = c.net->requests().size();
        c.press(*c.store, "plane1_click");
        c.press(*c.store, "buy_plane");
        c.press(*c.store, "plane2_click");
        c.press(*c.store, "buy_plane");
        c.w.step(3);
        EXPECT_EQ(c.advert_lines(), (std::vector<std::string>{loads ? "REWARDED AD IS SHOWING"
                                                                    : "REWARDED AD IS NOT LOADED",
                                                              "REWARDED AD IS NOT LOADED"}));
        EXPECT_EQ(c.net->requests().size(), requests);
        EXPECT_EQ(c.ads->card() != nullptr, loads);
        EXPECT_EQ(c.w.prefs->get_int(profile::kCash), 100000 - 20000 - 40000);
    }
}

}  // namespace
}  // namespace td::testing
