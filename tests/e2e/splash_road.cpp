// The program started with no scene: the splash fills its ring, loads the menu once and goes;
// the splash's banner request answers in the menu.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

// A headless run of `seconds` with the house adverts filling at `fill_rate`, through the
// player's settings file in a folder of its own.
RunResult splash_run(double seconds, double fill_rate) {
    TempDir config;
    config.write("touchdown/settings.json",
                 Json{{"advertising", {{"house_ads", {{"fill_rate", fill_rate}}}}}}.dump());
    const fs::path script = config.write(
        "script.json",
        Json{{"until", {{"seconds", seconds}}}, {"report", {"AdsManager", "SplashManager"}}}
            .dump());
    std::vector<std::string> env = environment_without({"XDG_CONFIG_HOME"});
    env.push_back("XDG_CONFIG_HOME=" + config.path.string());
    return touchdown({"--headless", "--script", script.string()}, &env);
}

TEST(SplashRoad, BeginsAtTheSplashAndIsInTheMenuAfterEightSecondsWithOneLoad) {
    struct Case {
        double fill_rate;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {1, {}},
        {0, {"HandleFailedToReceiveAd event received with message: no fill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill_rate);
        RunResult r = splash_run(10, c.fill_rate);  // the banner answers 1.5 s after its request
        ASSERT_EQ(r.exit_code, 0) << r.err;
        Json s = r.summary();
        EXPECT_EQ(s["scene"]["name"], "Menu");
        ASSERT_EQ(s["loads"].size(), 2u) << s["loads"].dump();
        EXPECT_EQ(s["loads"][0]["scene"], "Splash");
        EXPECT_EQ(s["loads"][1]["scene"], "Menu");
        EXPECT_EQ(s["loads"][1]["frame"], 471);  // the first frame after 7.84 s
        EXPECT_EQ(s["log"], Json(c.log));
        // The menu's advert manager is the registered one; the splash's object is gone.
        EXPECT_TRUE(s["objects"].contains("/Systems/AdsManager")) << s["objects"].dump();
        for (auto& [path, o] : s["objects"].items())
            EXPECT_EQ(path.find("Splash"), std::string::npos) << path;
    }
}

TEST(SplashRoad, BeforeTheFillPassesTheSplashIsStillShowing) {
    RunResult r = splash_run(7.8, 1);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Json s = r.summary();
    EXPECT_EQ(s["scene"]["name"], "Splash");
    EXPECT_EQ(s["loads"].size(), 1u);
    const Json& splash = s["objects"]["/Splash"]["components"]["SplashManager"];
    EXPECT_NEAR(splash["tempLoadingTime"].get<double>(), 7.8 * 0.125, 0.01);
}

}  // namespace
}  // namespace td
