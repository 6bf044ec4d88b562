// The one line a headless run ends with, for each way a run ends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Summary.h"

namespace td {
namespace {

using Json = nlohmann::json;

// Each row pairs a run summary and a RunEnd with the exact text closing_line must return. The rows
// show which source a time comes from: the completed mission has 180.0 in its summary but prints
// RunEnd's 171.0, while the mission without an end time (nullopt) falls back to the summary's
// 30.0. The failure's 95.25 prints as 95.2, because one decimal is kept and the tie goes to the
// even digit.
TEST(ClosingLine, SaysHowTheRunEnded) {
    // Only the campaign row uses these totals; its line prints them as 125000 cash and 210000
    // life.
    const Json profile = {{"p_Cash", 125000}, {"health_Index", 210000}};
    const Json level1 = {{"name", "Level1"}, {"index", 2}};
    struct Case {
        const char* what;
        Json summary;
        RunEnd end;
        const char* line;
    } const cases[] = {
        {"a completed mission",
         {{"scene", level1},
          {"seconds", 180.0},
          {"flags",
           {{"Game_Manager", {{"isComplete", true}, {"instance", {{"current_score", 15000}}}}}}}},
         {true, 171.0, 3, 9, 0.2},
         "Level1 complete in 171.0 s: 3 stars, +15000 cash"},
        {"a failure with its reason",
         {{"scene", level1},
          {"result", {{"outcome", "failed"}, {"reason", "terrain"}}},
          {"flags", {{"Game_Manager", {{"isFailed", true}, {"instance", Json::object()}}}}}},
         {true, 95.25, 0, 9, 0.2},
         "Level1 failed in 95.2 s: terrain"},
        {"a mission still in flight",
         {{"scene", level1}, {"seconds", 30.0}},
         {true, std::nullopt, 0, 9, 0.1},
         "Level1: no result after 30.0 s"},
        {"the menu", {{"scene", {{"name", "Menu"}}}, {"seconds", 12.5}}, {}, "Menu after 12.5 s"},
        {"the campaign",
         {{"scene", {{"name", "Menu"}}},
          {"profile", profile},
          {"autopilot", {{"mode", "campaign"}, {"missions_completed", 9}}}},
         {false, std::nullopt, 0, 9, 1.1},
         "campaign: 9/9 missions, 125000 cash, 210000 life, 1.1 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(closing_line(c.summary, c.end), c.line) << c.what;
}

}  // namespace
}  // namespace td
