// The road from the menu to a mission and back, as headless runs of the program from a fresh
// profile, pressing controls by their paths.
#include <gtest/gtest.h>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

// Every script starts in Menu with the same clock and culture, so runs are repeatable. Callers add
// keys to the returned object afterwards, such as "profile", "report" or a second entry in
// "until".
Json menu_script(Json events, double seconds) {
    return {{"scene", "Menu"},
            {"clock", "2026-12-23T10:00:00"},
            {"culture", "en-US"},
            {"events", std::move(events)},
            {"until", {{"seconds", seconds}}}};
}

TEST(FrontendRoad, PlayStoreLevelsStartLoadsLevelOneSixSecondsLater) {
    Json s = menu_script({{{"at", 0.5}, {"tap", "/Canvas/MainMenu/Buttons/Play"}},
                          {{"at", 3}, {"tap", "/Canvas/Store/Footer/SelectToLevel"}},
                          {{"at", 5}, {"tap", "/Canvas/Levels/Carousel/Content/Page1/Level1"}},
                          {{"at", 6}, {"tap", "/Canvas/Levels/Briefing/Start"}}},
                         30);
    s["until"]["scene"] = "Level1";
    RunResult r = run_script(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Json j = r.summary();
    // The starting scene counts as a load, so Menu is entry 0 and Level1 is entry 1. This has to
    // be an ASSERT because the lines below index entry 1.
    ASSERT_EQ(j["loads"].size(), 2u) << j["loads"].dump();
    EXPECT_EQ(j["loads"][1]["scene"], "Level1");
    // Pressed at 6 s (frame 360): the load comes 6 s later.
    EXPECT_NEAR(j["loads"][1]["frame"].get<double>(), 720, 3);
}

TEST(FrontendRoad, BuyingAirplaneOneWithEnoughCashAndOneShort) {
    // The two amounts sit on either side of the price: 20000 buys the plane and leaves 0, while
    // 19999 leaves the cash alone, writes no plane_1 key and shows the alert.
    for (int cash : {20000, 19999}) {
        Json s = menu_script({{{"at", 0.5}, {"tap", "/Canvas/MainMenu/Buttons/Store"}},
                              {{"at", 3}, {"tap", "/Canvas/Store/PlaneButtons/Plane1"}},
                              {{"at", 4}, {"tap", "/Canvas/Store/Footer/PriceContainer/Buy"}}},
                             4.2);
        s["profile"] = {{"p_Cash", cash}};
        s["report"] = {"/Canvas/Store/AlertCash"};
        RunResult r = run_script(s);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        Json j = r.summary();
        EXPECT_EQ(j["profile"]["p_Cash"], cash == 20000 ? 0 : 19999);
        EXPECT_EQ(j["profile"].contains("plane_1"), cash == 20000);
        EXPECT_EQ(j["objects"]["/Canvas/Store/AlertCash"]["shown"], cash != 20000);
    }
}

TEST(FrontendRoad, TheTimedBonusPaysWhileTheMenuIsOpen) {
    // The clock jumps 17 minutes ahead at 1 s, and the run then goes on for 61 s with the menu
    // open.
    Json s = menu_script({{{"at", 1}, {"advance_clock", 17 * 60}}}, 62);
    RunResult r = run_script(s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary()["profile"]["health_Index"], 50000);
}

}  // namespace
}  // namespace td
