/*
 * Checks how load_settings lays a user's JSON file over the default settings, and where
 * user_settings_path places that file. Each loading test has its own Log and TempDir, writes JSON
 * there and then reads the returned settings, the err text or the log. The outcomes fall in two
 * groups: wrong types, bad links and syntax errors make the load fail with a message, while an
 * unknown key or a bad render_scale is only logged and the load succeeds.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ads/Settings.h"
#include "platform/log/Log.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// The real asset file rather than a copy made for the test, so changing a value there means
// changing the numbers expected below.
const fs::path kDefaults = fs::path(TD_ASSETS_DIR) / "settings.json";

TEST(Settings, DefaultsLoadAndTheUserFileOverridesKeyByKey) {
    Log log;
    log.set_echo(false);
    TempDir t("td-settings");
    std::string err;
    // Nothing was written at absent.json: a user file that does not exist is no error and leaves
    // the defaults as they are.
    auto d = load_settings(kDefaults, t.path / "absent.json", log, &err);
    ASSERT_TRUE(d) << err;
    EXPECT_DOUBLE_EQ(d->advertising.house_ads.latency_seconds, 1.5);
    EXPECT_DOUBLE_EQ(d->advertising.house_ads.fill_rate, 0.8);
    EXPECT_DOUBLE_EQ(d->advertising.house_ads.close_after_seconds, 3);
    EXPECT_DOUBLE_EQ(d->advertising.house_ads.first_interstitial_after_seconds, 60);
    EXPECT_DOUBLE_EQ(d->advertising.house_ads.interstitial_every_seconds, 90);
    EXPECT_FALSE(d->advertising.interstitial_unit.empty());
    EXPECT_EQ(d->store_links.more_games.rfind("https://", 0), 0u);
    EXPECT_EQ(d->culture, "");

    auto user = t.write("user.json", R"({"advertising": {"house_ads": {"fill_rate": 0.25}},
                                         "culture": "de_DE", "colour": "blue"})");
    auto s = load_settings(kDefaults, user, log, &err);
    ASSERT_TRUE(s) << err;
    EXPECT_DOUBLE_EQ(s->advertising.house_ads.fill_rate, 0.25);
    EXPECT_DOUBLE_EQ(s->advertising.house_ads.latency_seconds, 1.5);  // kept from the defaults
    EXPECT_EQ(s->advertising.banner_unit, d->advertising.banner_unit);
    EXPECT_EQ(s->culture, "de_DE");
    EXPECT_TRUE(log.contains(user.string() + ": colour: unknown setting, ignored"));
}

TEST(Settings, BadValuesNameTheFileAndKey) {
    // message is a fragment to be found in err. Positions are line:column counted from 1: in the
    // culture case the text ends with the comma in column 20, so the error is at 21; 1e999 starts
    // in column 45 and is too large for a double.
    struct Case {
        const char* user;
        const char* message;
    } cases[] = {
        {R"({"audio_device": 3})", "audio_device: expected a text, got the number 3"},
        {R"({"store_links": {"developer": "http://touchdown.example/dev"}})",
         "store_links.developer: expected an https:// link"},
        {R"({"store_links": {"rate": "x", "more_games": "javascript:void"}})",
         "store_links.more_games: expected an https:// link"},
        {R"({"advertising": {"house_ads": {"fill_rate": 1.5}}})",
         "advertising.house_ads.fill_rate: expected a number from 0 to 1, got 1.5"},
        {R"({"advertising": {"house_ads": 2}})", "advertising.house_ads: expected an object"},
        {R"({"culture": "en_GB",)", "1:21: syntax error"},
        {R"({"advertising": {"house_ads": {"fill_rate": 1e999}}})", "1:45: number out of range"},
        {R"([1, 2])", "expected an object at the top"},
    };
    for (const auto& c : cases) {
        Log log;
        log.set_echo(false);
        TempDir t("td-settings");
        auto user = t.write("settings.json", c.user);
        std::string err;
        EXPECT_FALSE(load_settings(kDefaults, user, log, &err)) << c.user;
        EXPECT_NE(err.find(user.string() + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }

    // Defaults must hold every key.
    Log log;
    log.set_echo(false);
    TempDir t("td-settings");
    auto partial = t.write("defaults.json", R"({"culture": ""})");
    std::string err;
    // A key left out of the defaults stops the load, although the same gap in a user file is fine
    // because the defaults fill it.
    EXPECT_FALSE(load_settings(partial, "", log, &err));
    EXPECT_NE(err.find(partial.string() + ": advertising.app_id: missing"), std::string::npos)
        << err;
}

// A bad render scale must not keep the game from starting: it is warned about, with the file and
// the key, and the automatic scale is used.
TEST(Settings, RenderScaleIsAutoOrAFixedNumberAndABadOneFallsBackToAuto) {
    struct Case {
        const char* user;
        // nullopt stands for the automatic scale, whether the key is absent, says "auto" or is
        // bad. Both ends of the range are accepted: 0.25 and 1 come through as numbers, 0.1 and 2
        // do not.
        std::optional<double> scale;
        const char* warning;  // "" for none
    } cases[] = {
        {R"({})", std::nullopt, ""},
        {R"({"render_scale": 0.5})", 0.5, ""},
        {R"({"render_scale": 1})", 1.0, ""},
        {R"({"render_scale": 0.25})", 0.25, ""},
        {R"({"render_scale": "auto"})", std::nullopt, ""},
        {R"({"render_scale": 0.1})", std::nullopt,
         "render_scale: expected \"auto\" or a number from 0.25 to 1, got 0.1; the automatic "
         "scale is used"},
        {R"({"render_scale": 2})", std::nullopt, "render_scale: expected \"auto\" or a number"},
        {R"({"render_scale": "half"})", std::nullopt,
         "render_scale: expected \"auto\" or a number from 0.25 to 1, got \"half\"; the"},
        {R"({"render_scale": null})", std::nullopt, "render_scale: expected \"auto\" or a"},
    };
    for (const auto& c : cases) {
        Log log;
        log.set_echo(false);
        TempDir t("td-settings");
        auto user = t.write("settings.json", c.user);
        std::string err;
        auto s = load_settings(kDefaults, user, log, &err);
        ASSERT_TRUE(s) << c.user << ": " << err;
        EXPECT_EQ(s->render_scale, c.scale) << c.user;
        // An empty warning starts with the terminating zero and takes the else branch, where the
        // log, new for each case, must not mention the key at all.
        if (*c.warning)
            EXPECT_TRUE(log.contains(user.string() + ": " + c.warning)) << c.user;
        else
            EXPECT_FALSE(log.contains("render_scale")) << c.user;
    }
}

TEST(Settings, AUserFileThatIsADirectoryIsAnError) {
    Log log;
    log.set_echo(false);
    TempDir t("td-settings");
    // Only a missing user file is let pass; a directory in its place stops the load.
    fs::create_directories(t.path / "settings.json");
    std::string err;
    EXPECT_FALSE(load_settings(kDefaults, t.path / "settings.json", log, &err));
    EXPECT_EQ(err, (t.path / "settings.json").string() + ": is a directory, not a file");
}

TEST(Settings, UserFileLocation) {
    EXPECT_EQ(user_settings_path("/xdg", "/home/a"), fs::path("/xdg/touchdown/settings.json"));
    EXPECT_EQ(user_settings_path("", "/home/a"),
              fs::path("/home/a/.config/touchdown/settings.json"));
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
    EXPECT_EQ(user_settings_path("rel", "/home/a"),
              fs::path("/home/a/.config/touchdown/settings.json"));
    // With neither variable there is no place for the file, and the empty path says so.
    EXPECT_EQ(user_settings_path(nullptr, nullptr), fs::path());
}

}  // namespace
}  // namespace td
