/*
 * Plays the store, the life dialog, the timed life bonus and the return to the level panel through
 * a scripted menu scene. A test hands MenuScene profile values, a clock or settings as JSON, taps
 * objects by canvas path, lets scene time run, and compares what is shown with what the prefs
 * hold. Some state sits in static fields of Store_Manager, Choices and Menu_Manager, which are not
 * tied to one scene.
 */
#include <limits>

#include "tests/game/frontend/MenuScene.h"

namespace td::testing {
namespace {

const char* kAlert = "/Canvas/Store/AlertCash";
const char* kLife = "/Canvas/LifeDialog";

// The price is 20000, so 20000 cash is the smallest sum that buys and leaves 0, while 19999 is
// refused and stays whole.
TEST(StoreBuying, CashEqualToThePriceBuysAndOneBelowChangesNothing) {
    for (int cash : {20000, 19999}) {
        SCOPED_TRACE(cash);
        const bool buys = cash == 20000;
        MenuScene m(nlohmann::json{{"profile", {{"p_Cash", cash}}}});
        ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Play"));
        m.seconds(1.1);
        ASSERT_TRUE(m.tap("/Canvas/Store/PlaneButtons/Plane1"));
        EXPECT_EQ(m.text("/Canvas/Store/Footer/PriceContainer/Price"), "20000");
        EXPECT_FALSE(m.shown("/Canvas/Store/Footer/SelectToLevel"));
        ASSERT_TRUE(m.tap("/Canvas/Store/Footer/PriceContainer/Buy"));
        EXPECT_EQ(m.prefs().get_int(profile::kCash), buys ? 0 : 19999);
        // A refused purchase must leave no ownership key at all, not one that holds zero.
        EXPECT_EQ(m.prefs().has_key(profile::kPlane1), buys);
        if (buys) {
            EXPECT_EQ(m.prefs().get_int(profile::kPlane1), 1);
        }
        EXPECT_EQ(m.shown(kAlert), !buys);
        EXPECT_EQ(m.shown("/Canvas/Store/Footer/Owned"), buys);
        EXPECT_EQ(m.shown("/Canvas/Store/Footer/SelectToLevel"), buys);  // play mode
        // The wait is split around the advert because the alert stays up beneath a full-screen
        // card, as the next test shows. The second half runs with nothing over the store, so the
        // alert can go.
        m.seconds(0.6);
        m.close_adverts();  // Play's interstitial has come up over the store meanwhile
        m.seconds(0.6);
        EXPECT_FALSE(m.shown(kAlert));
        EXPECT_EQ(m.text("/Canvas/Store/Header/Cash/Value"), buys ? "0" : "19999");
        // Leaving by Back keeps a bought airplane and drops a browsed one.
        ASSERT_TRUE(m.tap("/Canvas/Store/Header/Back"));
        // plane_number follows the airplane on view while browsing, so Back has to return it to 0
        // after a refused purchase.
        EXPECT_EQ(Store_Manager::plane_number, buys ? 1 : 0);
        EXPECT_TRUE(m.shown(buys ? "/Stage/Turntable/Plane1" : "/Stage/Turntable/Plane0"));
    }
}

// One tap raises both the alert and a video over it. The alert must not run out while covered: it
// is still up after 2 seconds of video and goes within 0.6 seconds of the video's closing.
TEST(StoreBuying, TheNotEnoughCashAlertOutlastsTheVideoOfTheSameTap) {
    // 10000 cash, airplane 1 costs 20000; every advert fills, so the Buy tap's video shows.
    MenuScene m(nlohmann::json::object(), {{"advertising", {{"house_ads", {{"fill_rate", 1.0}}}}}});
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Play"));
    m.seconds(3);  // the advert manager's rewarded video has loaded
    ASSERT_TRUE(m.tap("/Canvas/Store/PlaneButtons/Plane1"));
    ASSERT_TRUE(m.tap("/Canvas/Store/Footer/PriceContainer/Buy"));
    Ads* ads = m.g.runtime().module<Ads>();
    ASSERT_TRUE(ads && ads->card()) << "the tap shows the rewarded video";
    m.seconds(2);
    EXPECT_TRUE(m.shown(kAlert));  // still up under the video
    m.close_adverts();
    EXPECT_TRUE(m.shown(kAlert));  // the player sees it once the video is gone
    m.seconds(0.6);
    EXPECT_FALSE(m.shown(kAlert));
    EXPECT_EQ(m.prefs().get_int(profile::kCash), 10000);
}

// The Store button opens browse mode. The walk goes from airplane 0 to 3 and back, and an arrow is
// hidden at its own end but present one step inside.
TEST(StoreBrowsing, ArrowsStopAtTheEnds) {
    MenuScene m;
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Store"));
    m.seconds(1.1);
    EXPECT_FALSE(m.shown("/Canvas/Store/Previous"));
    ASSERT_TRUE(m.tap("/Canvas/Store/Next"));
    ASSERT_TRUE(m.tap("/Canvas/Store/Next"));
    EXPECT_TRUE(m.shown("/Canvas/Store/Next"));
    ASSERT_TRUE(m.tap("/Canvas/Store/Next"));  // from airplane 2 to 3
    EXPECT_EQ(Store_Manager::plane_number, 3);
    EXPECT_FALSE(m.shown("/Canvas/Store/Next"));
    EXPECT_TRUE(m.shown("/Stage/Turntable/Plane3"));
    EXPECT_TRUE(m.shown("/Canvas/Store/Specs/Spec3"));
    EXPECT_FALSE(m.shown("/Canvas/Store/Specs/Spec0"));
    EXPECT_FALSE(m.shown("/Canvas/Store/Footer/SelectToLevel"));  // browse mode
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(m.tap("/Canvas/Store/Previous"));
    ASSERT_TRUE(m.tap("/Canvas/Store/Previous"));  // from 1 to 0
    EXPECT_EQ(Store_Manager::plane_number, 0);
    EXPECT_FALSE(m.shown("/Canvas/Store/Previous"));
}

// A number button picking an airplane in from an end brings back the arrow that end hid, at
// every screen shape.
TEST(StoreBrowsing, ANumberButtonBringsBackTheArrowsAnEndHid) {
    for (auto [w, h] : {std::pair{2400, 1080}, {1280, 720}, {1024, 768}}) {
        SCOPED_TRACE(w);
        MenuScene m;
        m.g.runtime().time().screen_width = w;
        m.g.runtime().time().screen_height = h;
        ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Store"));
        m.seconds(1.1);
        ASSERT_TRUE(m.tap("/Canvas/Store/PlaneButtons/Plane3"));
        m.g.step();
        EXPECT_FALSE(m.shown("/Canvas/Store/Next"));
        ASSERT_TRUE(m.tap("/Canvas/Store/PlaneButtons/Plane1"));
        m.g.step();
        EXPECT_TRUE(m.shown("/Canvas/Store/Next"));
        EXPECT_TRUE(m.shown("/Canvas/Store/Previous"));
        ASSERT_TRUE(m.tap("/Canvas/Store/Next"));
        EXPECT_EQ(Store_Manager::plane_number, 2);
        // The pass ends with the static plane_number at 2. Resetting the class values keeps that
        // out of the scene built for the next shape.
        m.g.game().registry.reset_class_values();
    }
}

// Life below 10000 is not enough to start with: 9999 opens the dialog and shows as 0, though the
// stored value is left alone. The next grant of 10000 builds on the 0, so 10000 is stored and not
// 19999.
TEST(StoreLife, LowLifeAtStartCountsAsZeroUntilTheNextGrant) {
    MenuScene m(nlohmann::json{{"profile", {{"health_Index", 9999}}}});
    EXPECT_TRUE(m.shown(kLife));
    EXPECT_EQ(m.text("/Canvas/MainMenu/CashBar/Life/Value"), "0");
    EXPECT_EQ(m.prefs().get_int(profile::kLife), 9999);
    ASSERT_TRUE(m.tap("/Canvas/LifeDialog/Panel/WatchVideo"));
    EXPECT_EQ(m.prefs().get_int(profile::kLife), 10000);
    EXPECT_FALSE(m.shown(kLife));
    EXPECT_EQ(m.text("/Canvas/Store/Header/Life/Value"), "10000");
}

// The other side of the same limit: 10000 opens no dialog and is kept, so a grant gives 10000 +
// 10000 = 20000.
TEST(StoreLife, ExactlyTenThousandAtStartIsEnough) {
    MenuScene m(nlohmann::json{{"profile", {{"health_Index", 10000}}}});
    EXPECT_FALSE(m.shown(kLife));
    EXPECT_EQ(m.text("/Canvas/MainMenu/CashBar/Life/Value"), "10000");
    ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Store"));
    m.seconds(1.1);
    m.close_adverts();
    ASSERT_TRUE(m.tap("/Canvas/Store/Header/LifeButton"));
    ASSERT_TRUE(m.tap("/Canvas/LifeDialog/Panel/WatchVideo"));
    EXPECT_EQ(m.prefs().get_int(profile::kLife), 20000);  // added to what was kept
}

// Life near the top of the range: a grant stops at the limit, never wraps below zero.
TEST(StoreLife, GrantsNearTheLimitSaturate) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        // 2147480647 is 3000 below the int limit, so a grant of 10000 would pass it by 7000.
        int life;
        const char* last_time;  // the bonus's reference, the clock at 10:00 AM
        bool watch_video;
    };
    // The first reference is two hours old and pays at start with no tap. The second equals the
    // clock, so no bonus is due and the video's grant alone meets the limit. The third starts at
    // the limit and takes both.
    const Case cases[] = {{"a two-hour bonus", 2147480647, "12/23/26, 8:00:00\u202fAM", false},
                          {"life for a video", 2147480647, "12/23/26, 10:00:00\u202fAM", true},
                          {"both at the limit", kMax, "12/23/26, 8:00:00\u202fAM", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuScene m(nlohmann::json{
            {"profile",
             {{"health_Index", c.life},
              {"lastTime", nlohmann::json::parse(std::string("\"") + c.last_time + "\"")}}}});
        if (c.watch_video) {
            ASSERT_TRUE(m.tap("/Canvas/MainMenu/Buttons/Store"));
            m.seconds(1.1);
            m.close_adverts();
            ASSERT_TRUE(m.tap("/Canvas/Store/Header/LifeButton"));
            ASSERT_TRUE(m.tap("/Canvas/LifeDialog/Panel/WatchVideo"));
        }
        EXPECT_EQ(m.prefs().get_int(profile::kLife), kMax);
        EXPECT_FALSE(m.shown(kLife));
        EXPECT_EQ(m.text("/Canvas/MainMenu/CashBar/Life/Value"), std::to_string(kMax));
    }
}

TEST(StoreCash, CoinsForAVideoCreditAtOnceAndFlush) {
    MenuScene m(nlohmann::json{{"profile", {{"health_Index", 0}}}});
    ASSERT_TRUE(m.tap("/Canvas/LifeDialog/Panel/Coins"));
    EXPECT_EQ(m.prefs().get_int(profile::kCash), 15000);
    EXPECT_FALSE(m.prefs().dirty());
    EXPECT_FALSE(Store_Manager::coin_reward);
    EXPECT_EQ(m.text("/Canvas/MainMenu/CashBar/Cash/Value"), "15000");

    // Near the limit the credit stops there.
    MenuScene rich(nlohmann::json{
        {"profile", {{"health_Index", 0}, {"p_Cash", std::numeric_limits<int>::max() - 10}}}});
    // There is room for 10 more coins, less than the 5000 credited above (10000 to 15000), so the
    // cash ends at the int limit instead of wrapping.
    ASSERT_TRUE(rich.tap("/Canvas/LifeDialog/Panel/Coins"));
    EXPECT_EQ(rich.prefs().get_int(profile::kCash), std::numeric_limits<int>::max());
}

// Starting life is 30000 and a period is worth 10000. 5:29 pays nothing but 5:30 already pays one
// period, so the threshold lies half a minute short of six. 17 minutes hold two whole periods and
// give 50000. Two hours hold twenty, yet add just 30000, so the grant does not grow with the whole
// absence.
TEST(StoreBonus, WholeSixMinutePeriodsGrantLife) {
    struct Case {
        int seconds;
        int life;
        bool moves;  // the reference time moves to the check
    };
    const Case cases[] = {{5 * 60 + 29, 30000, false},
                          {5 * 60 + 30, 40000, true},
                          {17 * 60, 50000, true},
                          {2 * 3600, 60000, true},
                          {-10 * 60, 40000, true}};  // the clock set back counts as one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const LocalDateTime ref{2026, 12, 23, 10, 0, 0};
        MenuScene m(nlohmann::json{{"profile", {{"lastTime", "12/23/26, 10:00:00\u202fAM"}}},
                                   {"clock", format_iso(add_seconds(ref, c.seconds))}});
        EXPECT_EQ(m.prefs().get_int(profile::kLife), c.life);
        // When nothing is paid the reference must stay put, or a player who checks early would
        // lose the minutes already gathered.
        EXPECT_EQ(m.prefs().get_string(profile::kLastTime) != "12/23/26, 10:00:00\u202fAM",
                  c.moves);
    }
    // While the menu stays open the bonus is looked at every minute.
    MenuScene m(nlohmann::json{{"profile", {{"lastTime", "12/23/26, 10:00:00\u202fAM"}}},
                               {"events", {{{"at", 1}, {"advance_clock", 400}}}}});
    // The event moves the clock 400 seconds ahead at second 1, more than one period, but the bonus
    // waits for the minute check: still 30000 after 59 seconds, 40000 after 60.1.
    EXPECT_EQ(m.prefs().get_int(profile::kLife), 30000);
    m.seconds(59);
    EXPECT_EQ(m.prefs().get_int(profile::kLife), 30000);
    m.seconds(1.1);
    EXPECT_EQ(m.prefs().get_int(profile::kLife), 40000);
    // The next check, a minute after the one that paid, pays nothing.
    m.seconds(60);
    EXPECT_EQ(m.prefs().get_int(profile::kLife), 40000);
}

// The stored text is not in the expected form, so the current time replaces it and nothing is
// paid, though read as a date it lies an hour back. The log must quote the rejected text.
TEST(StoreBonus, ATimeWrittenUnderAnotherCultureRestartsTheBonusFromNow) {
    MenuScene m(nlohmann::json{{"profile", {{"lastTime", "23.12.26, 09:00:00"}}}});
    EXPECT_EQ(m.prefs().get_string(profile::kLastTime), "12/23/26, 10:00:00\u202fAM");
    EXPECT_EQ(m.prefs().get_int(profile::kLife), 30000);
    bool logged = false;
    for (auto& l : m.g.runtime().log().lines())
        logged |= l.text.find("23.12.26, 09:00:00") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(StoreContinue, OpensTheLevelPanelAtTheNextMissionItNames) {
    for (int next : {3, 7}) {
        SCOPED_TRACE(next);
        // The flag and mission number must be set before MenuScene is built, because the menu
        // reads them as it starts and then clears the flag.
        Choices::isLevel_Continue = true;
        Choices::current_Level_unlocked = next;
        MenuScene m(nlohmann::json{{"profile", {{"level_Unlocked", 7}, {"level_played", 6}}}});
        EXPECT_FALSE(Choices::isLevel_Continue);
        EXPECT_FALSE(Menu_Manager::isPlay);
        EXPECT_TRUE(m.shown("/Canvas/Levels"));
        EXPECT_FALSE(m.shown("/Canvas/MainMenu"));
        EXPECT_EQ(m.menu().selected_level(), next == 3 ? 3 : 1);  // 7 sends no message
        EXPECT_EQ(m.text("/Canvas/Levels/Briefing/LevelNumberBox/LevelNumber"),
                  next == 3 ? "3" : "1");
    }
}

}  // namespace
}  // namespace td::testing
