// The level panel through the real program, as a player presses it from a fresh profile.
#include <gtest/gtest.h>

#include "tests/support/Touchdown.h"

namespace td {
namespace {

const char* kSelect = "/Canvas/Store/Footer/SelectToLevel";

Json to_the_levels(Json more, double seconds) {
    Json events = {{{"at", 0.5}, {"tap", "/Canvas/MainMenu/Buttons/Play"}},
                   {{"at", 3}, {"tap", kSelect}}};
    for (auto& e : more)
        events.push_back(e);
    return {{"scene", "Menu"},
            {"clock", "2026-12-23T10:00:00"},
            {"culture", "en-US"},
            {"events", events},
            {"until", {{"seconds", seconds}}},
            {"report", {"/Canvas/Levels/Carousel", "/Canvas/Levels", kSelect}}};
}

TEST(MenuLevels, TheNextArrowGoesToPageTwo) {
    RunResult r = run_script(to_the_levels({{{"at", 5}, {"tap", "/Canvas/Levels/NextPage"}}}, 7));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Json o = r.summary()["objects"];
    EXPECT_EQ(o["/Canvas/Levels/Carousel"]["components"]["ScrollRectSnap"]["index"], 1);
}

TEST(MenuLevels, EscapeBackToTheHangarLeavesSelectMissionShownAndWorking) {
    // Escape, then a look at another airplane and back at the owned one, then SELECT MISSION.
    Json more = {{{"at", 5}, {"key", "Escape"}},
                 {{"at", 7}, {"tap", "/Canvas/Store/PlaneButtons/Plane1"}},
                 {{"at", 7.5}, {"tap", "/Canvas/Store/PlaneButtons/Plane0"}}};
    RunResult shown = run_script(to_the_levels(more, 8));
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    EXPECT_TRUE(shown.summary()["objects"][kSelect]["shown"]);
    more.push_back({{"at", 8}, {"tap", kSelect}});
    RunResult working = run_script(to_the_levels(more, 9));
    ASSERT_EQ(working.exit_code, 0) << working.err;
    EXPECT_TRUE(working.summary()["objects"]["/Canvas/Levels"]["shown"]);
}

}  // namespace
}  // namespace td
