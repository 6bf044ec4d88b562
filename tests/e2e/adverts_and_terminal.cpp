// What a player sees of the adverts in a whole run, and what the terminal says at its end: no
// interstitial in the first minute, cards only at a break, the summary's list of them, adverts
// off on request, and one closing line for a person after the summary.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

// A headless Level1 run of the events, every advert filled, through the player's settings.
RunResult level1_run(const Json& events, double seconds, std::vector<std::string> more = {}) {
    TempDir config;
    config.write("touchdown/settings.json",
                 Json{{"advertising", {{"house_ads", {{"fill_rate", 1}}}}}}.dump());
    const fs::path script = config.write("script.json", Json{{"scene", "Level1"},
                                                             {"profile", {{"health_Index", 30000}}},
                                                             {"events", events},
                                                             {"until", {{"seconds", seconds}}}}
                                                            .dump());
    std::vector<std::string> env = environment_without({"XDG_CONFIG_HOME"});
    env.push_back("XDG_CONFIG_HOME=" + config.path.string());
    std::vector<std::string> args = {"--headless", "--script", script.string()};
    args.insert(args.end(), more.begin(), more.end());
    return touchdown(args, &env);
}

std::string last_line(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n')
        t.pop_back();
    return t.substr(t.find_last_of('\n') + 1);
}

// Two pauses: one in the first minute, whose interstitial the cap drops, and one after it,
// whose card comes over the pause dialog and, left alone, closes by itself.
const Json kTwoPauses = {{{"at", 20.0}, {"tap", "/HUD/GamePlay/Pause"}},
                         {{"at", 25.0}, {"tap", "/HUD/PauseDialog/Resume"}},
                         {{"at", 70.0}, {"tap", "/HUD/GamePlay/Pause"}}};

TEST(AdvertsAndTerminal, NoInterstitialInTheFirstMinuteAndTheSummaryListsTheCard) {
    const RunResult r = level1_run(kTwoPauses, 85);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json s = r.summary();
    ASSERT_EQ(s["ads"].size(), 1u) << s["ads"];
    const Json& card = s["ads"][0];
    EXPECT_EQ(card["kind"], "interstitial");
    EXPECT_GT(card["t"].get<double>(), 60.0);
    EXPECT_EQ(card["closed"], "timeout");
    // The run was no mission's end: the closing line says where it stopped.
    EXPECT_EQ(last_line(r.err), "Level1: no result after 85.0 s");
}

TEST(AdvertsAndTerminal, WithoutAdsNoCardShows) {
    const RunResult r = level1_run(kTwoPauses, 85, {"--no-ads"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.summary()["ads"], Json::array());
}

TEST(AdvertsAndTerminal, TheBotsMissionEndsWithOneLineAfterTheSummary) {
    const RunResult r = touchdown({"--headless", "--scene", "Level1", "--autopilot"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json s = r.summary();  // stdout is the summary alone
    const std::string line = last_line(r.err);
    EXPECT_TRUE(line.starts_with("Level1 complete in ")) << line;
    EXPECT_NE(line.find(" stars, +"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(" cash")) << line;
    // The mission's result, where its manager keeps one.
    if (s["flags"]["Game_Manager"]["instance"].contains("outcome")) {
        EXPECT_EQ(s["result"]["outcome"], "complete");
        EXPECT_EQ(s["result"]["reason"], "");
    } else {
        EXPECT_FALSE(s.contains("result"));
    }
}

}  // namespace
}  // namespace td
