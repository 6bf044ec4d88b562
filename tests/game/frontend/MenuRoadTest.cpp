#include "tests/game/frontend/MenuScene.h"

#include "platform/ads/Settings.h"

namespace td::testing {
namespace {

// Paths from the root of the scene. Renaming or moving an object in the menu scene means changing
// its path here too.
const char* kMenu = "/Canvas/MainMenu";
const char* kStore = "/Canvas/Store";
const char* kLevels = "/Canvas/Levels";
const char* kQuit = "/Canvas/Quit";
const char* kMore = "/Canvas/MoreGames";
const char* kLife = "/Canvas/LifeDialog";
const char* kStart = "/Canvas/Levels/Briefing/Start";
const char* kStartDisabled = "/Canvas/Levels/Briefing/StartDisabled";
const char* kPriceLine = "/Canvas/Levels/Briefing/PriceLine";

TEST(MenuFirstRun, CreatesExactlyTheFirstRunProfile) {
    MenuScene m;
    auto entries = m.prefs().entries();
    // Copied into a map so that the order of the entries does not matter. Comparing whole maps
    // makes an unexpected extra key fail just as a missing one does.
    std::map<std::string, Prefs::Value> got(entries.begin(), entries.end());
    // The menu's turntable airplanes hold propeller spinners, which write "Failed" = 0.
    const std::map<std::string, Prefs::Value> want = {
        {"Failed", 0},
        {"AdStatus", std::string("true")},
        {"level_Unlocked", 1},
        {"level_played", 0},
        {"health_Index", 30000},
        {"p_Cash", 10000},
        {"lastTime", std::string("12/23/26, 10:00:00\u202fAM")}};
    // The saved time has a narrow no-break space before AM, so an ordinary space there would not
    // match. A literal can match at all only because the scene's clock starts at a fixed moment.
    EXPECT_EQ(got, want);
    EXPECT_EQ(m.text("/Canvas/Levels/Briefing/LevelNumberBox/LevelNumber"), "1");
    EXPECT_TRUE(m.shown(kMenu));
    EXPECT_FALSE(m.shown(kStore));
    EXPECT_TRUE(Menu_Manager::isPlay);
    EXPECT_EQ(m.text("/Canvas/MainMenu/CashBar/Cash/Value"), "10000");
    EXPECT_EQ(m.text("/Canvas/MainMenu/CashBar/Life/Value"), "30000");
}

TEST(MenuBackKey, ClosesTheShownPanelAndRestsTwoSeconds) {
    MenuScene m;
    // Main menu: the quit dialog opens one second later.
    m.back_key();
    EXPECT_FALSE(m.shown(kQuit));
    m.seconds(1);
    EXPECT_TRUE(m.shown(kQuit));
    EXPECT_FALSE(m.shown(kMenu));
    // Within the guard nothing happens; after it the dialog closes to the menu.
    m.back_key();
    m.seconds(1.2);
    EXPECT_TRUE(m.shown(kQuit));
    m.seconds(0.5);
    m.back_key();
    m.seconds(1.1);
    EXPECT_FALSE(m.shown(kQuit));
    EXPECT_TRUE(m.shown(kMenu));

    // The more-games panel is closed first, at once.
    m.seconds(2);
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/MoreGames"));
    EXPECT_TRUE(m.shown(kMore));
    m.back_key();
    EXPECT_FALSE(m.shown(kMore));
    EXPECT_TRUE(m.shown(kMenu));
    // ... and leaves the back key's toggle as it was: the next press opens the quit dialog.
    m.seconds(2.1);
    m.back_key();
    m.seconds(1.1);
    EXPECT_TRUE(m.shown(kQuit));
}

TEST(MenuBackKey, StoreToMenuKeepsBackgroundsAndLevelsGoBackToTheStore) {
    MenuScene m;
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Store"));
    m.seconds(1.1);
    ASSERT_TRUE(m.shown(kStore));
    EXPECT_TRUE(m.shown("/Canvas/StoreBackground"));
    EXPECT_FALSE(Menu_Manager::isPlay);
    m.seconds(2);
    m.back_key();
    m.seconds(1.1);
    EXPECT_TRUE(m.shown(kMenu));
    EXPECT_FALSE(m.shown(kStore));
    // The back key swaps no backgrounds; the Back button would.
    EXPECT_TRUE(m.shown("/Canvas/StoreBackground"));
    EXPECT_FALSE(m.shown("/Canvas/MenuBackground"));

    // Play also leads to the store first, but it sets isPlay, which the Store button leaves false.
    // The levels are then reached from the store's footer.
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Play"));
    m.seconds(1.1);
    ASSERT_TRUE(m.tap("/Canvas/Store/Footer/SelectToLevel"));
    ASSERT_TRUE(m.shown(kLevels));
    // Lets the rest after the earlier back key run out before the key is used again.
    m.seconds(2);
    m.back_key();
    m.seconds(1.1);
    EXPECT_TRUE(m.shown(kStore));
    EXPECT_FALSE(m.shown(kLevels));
    EXPECT_TRUE(Menu_Manager::isPlay);  // the back key leaves it

    // Unlike the back key, this button brings the menu background back and clears isPlay.
    ASSERT_TRUE(m.tap("/Canvas/Store/Header/Back"));
    m.seconds(1.1);
    EXPECT_TRUE(m.shown(kMenu));
    EXPECT_TRUE(m.shown("/Canvas/MenuBackground"));
    EXPECT_FALSE(Menu_Manager::isPlay);
}

TEST(MenuSwitches, EachFaceSavesItsStateAtOnce) {
    MenuScene m;
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Settings"));
    const std::string sound = "/Canvas/Settings/Panel/Sound/Toggle/";
    PlaySound::played.clear();
    // A face is named after the state it shows, so tapping SoundOn turns the sound off, saves 0
    // and gives way to SoundOff.
    ASSERT_TRUE(m.tap(sound + "SoundOn"));
    EXPECT_EQ(m.prefs().get_int(profile::kSfx), 0);
    EXPECT_FALSE(m.prefs().dirty());  // flushed at once
    EXPECT_FALSE(m.shown(sound + "SoundOn"));
    ASSERT_TRUE(m.tap(sound + "SoundOff"));
    EXPECT_EQ(m.prefs().get_int(profile::kSfx), 1);
    EXPECT_TRUE(m.shown(sound + "SoundOn"));

    ASSERT_TRUE(m.tap("/Canvas/Settings/Panel/Music/Toggle/MusicOn"));
    EXPECT_EQ(m.prefs().get_int(profile::kBackgroundSound), 0);
}

TEST(MenuSwitches, SavedStateShowsAtTheNextVisit) {
    MenuScene m(nlohmann::json::parse(R"({"profile": {"SFX": 0, "BackgroundSound": 1}})"));
    // The settings panel has not been opened here, so each face is asked for its own active flag
    // and not whether it is on screen.
    EXPECT_FALSE(m.g.find("/Canvas/Settings/Panel/Sound/Toggle/SoundOn")->active_self());
    EXPECT_TRUE(m.g.find("/Canvas/Settings/Panel/Sound/Toggle/SoundOff")->active_self());
    EXPECT_TRUE(m.g.find("/Canvas/Settings/Panel/Music/Toggle/MusicOn")->active_self());
}

TEST(MenuLinks, EachHandlerOpensOnlyItsConfiguredHttpsLink) {
    MenuScene m;
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/MoreGames"));
    // The order matters: requests are recorded as they come and are compared below with the four
    // settings in this same sequence.
    for (const char* b : {"AllGames", "MoreLink", "AirplaneGame", "SiblingGame"})
        ASSERT_TRUE(m.tap(std::string("/Canvas/MoreGames/Panel/") + b));
    const Links* links = m.g.runtime().service<Links>();
    ASSERT_TRUE(links);
    std::vector<std::string> urls;
    for (auto& r : links->requests()) {
        EXPECT_TRUE(r.accepted) << r.url;
        urls.push_back(r.url);
    }
    const StoreLinks& sl = m.g.game().settings.store_links;
    EXPECT_EQ(urls, (std::vector<std::string>{sl.more_games, sl.developer, sl.airplane_game,
                                              sl.sibling_game}));

    // A link that is not https, or not one of the settings, is refused and logged.
    Log log;
    log.set_echo(false);
    // The opener accepts whatever it is given, so a refusal below can come only from the check
    // against the list.
    Links only({"https://a.example/x"}, [](const std::string&) { return true; });
    // One of these begins with the allowed link and adds more text. It must fail too, so the whole
    // link has to match and not just its start.
    for (const char* bad : {"http://a.example/x", "https://a.example/x y", "https://b.example/",
                            "file:///etc/passwd", "https://a.example/x;rm"})
        EXPECT_FALSE(only.open(bad, log)) << bad;
    EXPECT_TRUE(only.open("https://a.example/x", log));
}

// ---- the level panel ----

TEST(LevelPanel, PriceLineAndStartControlFollowTheProfile) {
    struct Case {
        int unlocked, played, level;
        std::string price;
        bool start;
    };
    const Case cases[] = {
        {1, 0, 1, "Level Price : 10000", true},
        {1, 0, 3, "", false},
        {1, 0, 9, "", true},
        {7, 6, 7, "Level Price : 70000", true},
        {1, 8, 9, "Level Price : 110000", true},
        {1, 6, 9, "", true},
        {1, 1, 2, "Level Price : 10000", false},
        {6, 5, 6, "Level Price : 50000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " unlocked " +
                     std::to_string(c.unlocked) + " played " + std::to_string(c.played));
        MenuScene m(nlohmann::json{
            {"profile", {{"level_Unlocked", c.unlocked}, {"level_played", c.played}}}});
        Choices::isLevel_Continue = false;
        Choices::current_Level_unlocked = 1;
        m.store().select_level_dialogue();  // as the store's control would
        m.step_levels_to(c.level);
        EXPECT_EQ(m.text(kPriceLine), c.price);
        EXPECT_EQ(m.shown(kStart), c.start);
        EXPECT_EQ(m.shown(kStartDisabled), !c.start);
        EXPECT_EQ(m.text("/Canvas/Levels/Briefing/LevelNumberBox/LevelNumber"),
                  std::to_string(c.level));
    }
}

TEST(LevelPanel, MarksWithinTheGroupOnly) {
    MenuScene m;
    m.store().select_level_dialogue();
    m.step_levels_to(2);
    auto selected = [&](int n) { return m.shown(level_path(n) + "/Selected"); };
    auto unselected = [&](int n) { return m.shown(level_path(n) + "/Unselected"); };
    EXPECT_FALSE(selected(1));
    EXPECT_TRUE(selected(2));
    EXPECT_FALSE(selected(3));
    // Levels 1 to 3 form one group, and selecting one of them must turn the marks of the other two
    // off.
    EXPECT_TRUE(unselected(1) && !unselected(2) && unselected(3));
    // Level 4's group keeps the scene's look.
    EXPECT_FALSE(m.g.find(level_path(4) + "/Selected")->active_self());
    EXPECT_TRUE(m.g.find(level_path(4) + "/Unselected")->active_self());
}

TEST(LevelPanel, BriefingTypesAndRestartsOnAnotherSelection) {
    MenuScene m;
    m.store().select_level_dialogue();  // selects level 1 by message
    const Menu_Manager& mm = m.menu();
    // The list counts from 0, so level 4's briefing is entry 3.
    const std::string b1 = mm.all_objective_text[0], b4 = mm.all_objective_text[3];
    const std::string l1 = "/Canvas/Levels/Briefing/Missions/Mission1";
    const std::string l4 = "/Canvas/Levels/Briefing/Missions/Mission4";
    EXPECT_EQ(m.text(l1), b1.substr(0, 1));  // the first character at once
    m.seconds(1);
    const std::string part = m.text(l1);
    EXPECT_GT(part.size(), 5u);
    // Compared with a beginning of the same length, so the test does not depend on the exact
    // typing speed, only on more than 5 characters in the first second.
    EXPECT_EQ(part, b1.substr(0, part.size()));
    m.step_levels_to(4);
    // Changing the selection must stop the old briefing and empty it, or two texts would be typed
    // at once.
    EXPECT_EQ(m.text(l1), "");
    EXPECT_FALSE(m.g.find(l1)->get_component<Text>()->is_enabled());
    m.seconds(0.5);
    const std::string typed = m.text(l4);
    EXPECT_EQ(typed, b4.substr(0, typed.size()));
    // Ample time for the whole text, which must then be complete and not run past its end.
    m.seconds(60);
    EXPECT_EQ(m.text(l4), b4);
}

TEST(LevelStart, LifeCheckThenTheDelayedLoad) {
    struct Case {
        int played, life, level;
        bool loads;
    };
    // A level that shows a price needs at least that much life: level 7 costs 70000, so 69999 is
    // refused and 70000 is enough. Level 9 with nothing played has no price and loads even with a
    // life of 0.
    const Case cases[] = {{0, 30000, 1, true},
                          {6, 69999, 7, false},
                          {6, 70000, 7, true},
                          {0, 0, 9, true},
                          {0, 9999, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " life " + std::to_string(c.life));
        MenuScene m(nlohmann::json{
            {"profile",
             {{"level_Unlocked", 9}, {"level_played", c.played}, {"health_Index", c.life}}}});
        m.store().select_level_dialogue();
        m.step_levels_to(c.level);
        ASSERT_TRUE(m.tap(kStart));
        if (!c.loads) {
            EXPECT_TRUE(m.shown(kLife));
        }
        EXPECT_EQ(m.shown("/Canvas/LoadingLayer/Loading"), c.loads);
        // The load must come between 5.8 and 6.1 s after the tap. The second check also shows that
        // a refused start does not load later.
        m.seconds(5.8);
        EXPECT_EQ(m.scene(), "Menu");
        m.seconds(0.3);
        EXPECT_EQ(m.scene(), c.loads ? "Level" + std::to_string(c.level) : "Menu");
    }
}

// ---- the level panel as a player meets it ----

// From the main menu through the hangar to the level panel, any advert closed on the way.
void open_level_panel(MenuScene& m) {
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Play"));
    m.seconds(1.1);
    m.close_adverts();
    ASSERT_TRUE(m.tap("/Canvas/Store/Footer/SelectToLevel"));
    m.seconds(2.1);
    ASSERT_TRUE(m.shown(kLevels));
}

// Where level n's tile stands across the screen, in pixels from the left.
float tile_x(MenuScene& m, int n) {
    const auto r = UiSystem::rect_of(*m.g.find(level_path(n)));
    EXPECT_TRUE(r);
    return r ? r->center().x : -1;
}

TEST(LevelCarousel, ArrowsAndSwipesGoTheWayTheyPoint) {
    MenuScene m;
    open_level_panel(m);
    const float middle = float(m.g.runtime().time().screen_width) / 2;
    EXPECT_NEAR(tile_x(m, 2), middle, 2);
    EXPECT_FALSE(m.shown("/Canvas/Levels/PrevPage"));  // nothing before the first page
    // ">" brings the next missions in; they lie to the right of the first ones.
    ASSERT_TRUE(m.tap("/Canvas/Levels/NextPage"));
    m.seconds(1);
    EXPECT_NEAR(tile_x(m, 5), middle, 2);
    EXPECT_GT(tile_x(m, 5), tile_x(m, 2));
    ASSERT_TRUE(m.tap("/Canvas/Levels/PrevPage"));
    m.seconds(1);
    EXPECT_NEAR(tile_x(m, 2), middle, 2);
    // A finger swiping to the left pulls the next page in from the right.
    Input& in = *m.g.session().input;
    in.press_finger(3, {middle + 300, 500});
    m.g.step();
    for (int k = 1; k <= 10; ++k) {
        in.move_finger(3, {middle + 300 - 60.0f * float(k), 500});
        m.g.step();
    }
    in.release_finger(3);
    m.seconds(1);
    EXPECT_NEAR(tile_x(m, 5), middle, 2);
}

TEST(LevelCarousel, LockedMissionsLookLockedOnEveryPageAndTheHighlightFollowsTheChoice) {
    struct Case {
        int unlocked;
        std::vector<int> locked;
    };
    for (const Case& c : {Case{1, {2, 3, 4, 5, 6, 7}}, Case{4, {5, 6, 7}}, Case{7, {}}}) {
        SCOPED_TRACE(c.unlocked);
        MenuScene m(nlohmann::json{{"profile", {{"level_Unlocked", c.unlocked}}}});
        for (int n = 1; n <= 9; ++n)
            EXPECT_EQ(m.g.find(level_path(n) + "/Locked")->active_self(),
                      std::count(c.locked.begin(), c.locked.end(), n) > 0)
                << n;
    }
    MenuScene m;
    open_level_panel(m);
    ASSERT_TRUE(m.tap("/Canvas/Levels/NextPage"));
    m.seconds(1);
    ASSERT_TRUE(m.tap(level_path(4)));
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(m.shown(level_path(n) + "/Highlight"), n == 4) << n;
}

// However the level panel was opened and left, the hangar it goes back to leads on to it.
TEST(LevelPanelBack, TheHangarKeepsSelectMissionWorking) {
    for (bool continued : {false, true}) {
        for (bool key : {true, false}) {
            SCOPED_TRACE(std::string(continued ? "continued" : "from Play") +
                         (key ? ", back key" : ", Back button"));
            Choices::isLevel_Continue = continued;
            Choices::current_Level_unlocked = 2;
            MenuScene m(nlohmann::json{{"profile", {{"level_Unlocked", 2}, {"level_played", 1}}}});
            if (continued) {
                m.seconds(2.1);
            } else {
                open_level_panel(m);
            }
            ASSERT_TRUE(m.shown(kLevels));
            if (key) {
                m.back_key();
            } else {
                ASSERT_TRUE(m.tap("/Canvas/Levels/Header/Back"));
            }
            m.seconds(1.1);
            ASSERT_TRUE(m.shown(kStore));
            // The player looks at another airplane and comes back to the one owned.
            ASSERT_TRUE(m.tap("/Canvas/Store/PlaneButtons/Plane1"));
            EXPECT_FALSE(m.shown("/Canvas/Store/Footer/SelectToLevel"));  // not owned
            ASSERT_TRUE(m.tap("/Canvas/Store/PlaneButtons/Plane0"));
            ASSERT_TRUE(m.tap("/Canvas/Store/Footer/SelectToLevel"));
            EXPECT_TRUE(m.shown(kLevels));
            m.g.game().registry.reset_class_values();
        }
    }
}

// A player who knows the hangar taps airplane 3 where its button stands once the store is open,
// at any moment of the store's opening clip. The button may still be growing into place then
// (nothing is under the finger: nothing happens), but no other control may pass under the
// finger, and once the button has grown to full size the tap picks airplane 3.
TEST(StoreOpening, ATapDuringTheClipReachesTheAirplaneUnderTheFinger) {
    const std::string plane2 = "/Canvas/Store/PlaneButtons/Plane2";
    Vec2 rest;
    {
        MenuScene m;
        ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Play"));
        m.seconds(3);  // the store was shown at 1 s and its clip has ended
        const auto r = UiSystem::rect_of(*m.g.find(plane2));
        ASSERT_TRUE(r);
        rest = r->center();
        m.g.game().registry.reset_class_values();
    }
    const double full_size = 0.45;  // by then the buttons stand whole where they rest
    for (double at : {0.02, 0.1, 0.2, 0.3, 0.4, 0.45, 0.5, 0.6, 0.7, 0.79}) {
        SCOPED_TRACE(at);
        MenuScene m;
        ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Play"));
        m.seconds(1.0 + at);
        const auto r = UiSystem::rect_of(*m.g.find(plane2));
        ASSERT_TRUE(r);
        const bool under = r->contains(rest);
        if (at >= full_size) {
            EXPECT_TRUE(under) << "airplane 3's button is not where it rests";
        }
        Input& in = *m.g.session().input;
        in.press_finger(4, rest);
        m.g.step();
        in.release_finger(4);
        m.g.step();
        EXPECT_EQ(Store_Manager::plane_number, under || at >= full_size ? 2 : 0);
        m.seconds(1);
        EXPECT_TRUE(m.shown(kStore));
        EXPECT_FALSE(m.shown(kLevels));
        m.g.game().registry.reset_class_values();
    }
}

TEST(MenuLinks, ShareSaysItIsNotAvailableAndTheToastGoes) {
    MenuScene m;
    const std::string toast = "/Canvas/Toast";
    EXPECT_FALSE(m.shown(toast));
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Share"));
    EXPECT_TRUE(m.shown(toast));
    EXPECT_EQ(m.text(toast + "/Text"), "sharing is not available here");
    m.seconds(2.6);
    EXPECT_FALSE(m.shown(toast));
}

// Each MORE GAMES link says what became of it: the browser opened it, no browser could be
// started (the program's opener failed), or the link is not one the game may open.
TEST(MenuLinks, EachLinkSaysWhatBecameOfIt) {
    struct Case {
        const char* row;
        std::string StoreLinks::*link;
        bool allowed;  // the links service accepts this link
        bool browser;  // its opener starts a browser
        const char* toast;
    };
    const Case cases[] = {
        {"AllGames", &StoreLinks::more_games, true, true, "opened in your browser"},
        {"MoreLink", &StoreLinks::developer, true, false, "no browser found"},
        {"AirplaneGame", &StoreLinks::airplane_game, true, false, "no browser found"},
        {"SiblingGame", &StoreLinks::sibling_game, false, true, "link not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        MenuScene m;
        const StoreLinks& sl = m.g.runtime().service<Settings>()->store_links;
        std::vector<std::string> allowed;
        for (auto link : {&StoreLinks::more_games, &StoreLinks::developer,
                          &StoreLinks::airplane_game, &StoreLinks::sibling_game})
            if (c.allowed || link != c.link) allowed.push_back(sl.*link);
        // The program's opener, as a machine with or without a browser answers.
        std::vector<std::string> started;
        Links links(allowed, [&](const std::string& url) {
            started.push_back(url);
            return c.browser;
        });
        m.g.runtime().set_service<Links>(&links);

        ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/MoreGames"));
        ASSERT_TRUE(m.tap(std::string("/Canvas/MoreGames/Panel/") + c.row));
        EXPECT_TRUE(m.shown("/Canvas/Toast"));
        EXPECT_EQ(m.text("/Canvas/Toast/Text"), c.toast);
        // A refused link never reaches the browser.
        EXPECT_EQ(started,
                  c.allowed ? std::vector<std::string>{sl.*c.link} : std::vector<std::string>{});
        m.g.game().registry.reset_class_values();
    }
}

}  // namespace
}  // namespace td::testing
