/*
 * Checks how advert objects, the Ads module and a network work together. An advert's load() goes
 * through Ads to the network, whose answer comes back as a callback while the runtime steps;
 * show() puts a loaded advert up as a card, and close() takes it down once its delay has passed. A
 * scripted network is told beforehand how to answer, while the house network draws its answers
 * from a seed. Tests must therefore load, step, and then show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Ads owns the network, so the raw pointer is taken before the move empties n, and it stays good
// while Ads keeps the network. Tests script answers through net and read results through ads.
struct AdsWorld : testing::TestWorld {
    ScriptedAdNetwork* net = nullptr;
    Ads* ads = nullptr;
    AdsWorld() {
        auto n = std::make_unique<ScriptedAdNetwork>();
        net = n.get();
        ads = &runtime.add_module(std::make_unique<Ads>(std::move(n)));
    }
};

TEST(Ads, ScriptedLoadsAfterFramesFailsOrNeverAnswers) {
    AdsWorld w;
    w.net->loads_after("inter", 3);
    w.net->fails("banner", "No fill from network");
    w.net->never_loads("rewarded");

    InterstitialAd inter(w.ads, "inter");
    BannerView banner(w.ads, "banner");
    RewardedVideoAd rewarded(w.ads, "rewarded");
    int64_t loaded_at = -1;
    std::vector<std::string> failures;
    inter.on_loaded = [&] { loaded_at = w.runtime.time().frame; };
    banner.on_failed_to_load = [&](std::string m) { failures.push_back("banner: " + m); };
    rewarded.on_loaded = [&] { failures.push_back("rewarded loaded"); };
    rewarded.on_failed_to_load = [&](std::string m) { failures.push_back("rewarded: " + m); };

    // The request is made at frame 2 and answered three frames on, hence the 5 expected below; at
    // frame 4 it must still be unloaded.
    w.step(2);  // requests made after frame 2
    inter.load(AdRequest{});
    banner.load(AdRequest{});
    rewarded.load(AdRequest{});
    EXPECT_FALSE(inter.is_loaded());  // never answered from inside load()
    w.step(2);
    EXPECT_FALSE(inter.is_loaded());
    w.step();
    EXPECT_TRUE(inter.is_loaded());
    EXPECT_EQ(loaded_at, 5);
    w.step(100);
    EXPECT_FALSE(rewarded.is_loaded());
    EXPECT_FALSE(banner.is_loaded());
    // The exact list also proves the rewarded advert silent, since either of its callbacks would
    // have added an entry.
    EXPECT_EQ(failures, (std::vector<std::string>{"banner: No fill from network"}));
    EXPECT_FALSE(w.ads->showing_banner());
}

// Loads asked for from inside an answer (a retry, a new advert) are answered in turn, after
// frames in which nothing was loading.
TEST(Ads, LoadsMadeFromAnAnswerAreAnsweredToo) {
    AdsWorld w;
    w.net->fails("banner", "No fill");
    w.net->loads_after("inter", 2);
    BannerView banner(w.ads, "banner");
    std::unique_ptr<InterstitialAd> inter;
    int failures = 0;
    int64_t loaded_at = -1;
    banner.on_failed_to_load = [&](std::string) {
        // Without this return every failure would ask for the banner again and replace inter.
        if (++failures > 1) return;
        banner.load(AdRequest{});  // once more
        inter = std::make_unique<InterstitialAd>(w.ads, "inter");
        inter->on_loaded = [&] { loaded_at = w.runtime.time().frame; };
        inter->load(AdRequest{});
    };
    w.step(5);  // nothing loading
    banner.load(AdRequest{});
    w.step();
    EXPECT_EQ(failures, 1);
    w.step();
    EXPECT_EQ(failures, 2) << "the retry is answered";
    w.step(10);
    // Five idle frames, the first answer in frame 6, then two frames of loading give 8.
    EXPECT_EQ(loaded_at, 8) << "the advert made in the answer loads two frames later";
    EXPECT_TRUE(inter->is_loaded());
}

TEST(Ads, FullScreenCardsShowOnceAndCloseAfterTheirDelay) {
    AdsWorld w;
    w.net->set_close_after_seconds(2);
    RewardedVideoAd& video = w.ads->shared_rewarded_video();
    std::vector<std::string> events;
    video.on_rewarded = [&] { events.push_back("rewarded"); };
    video.on_closed = [&] { events.push_back("closed"); };
    video.load(AdRequest{}, "rewarded-unit");
    video.show();  // not loaded yet: nothing
    EXPECT_EQ(w.ads->card(), nullptr);
    w.step();
    ASSERT_TRUE(video.is_loaded());
    video.show();
    ASSERT_NE(w.ads->card(), nullptr);
    EXPECT_EQ(w.ads->card()->format, AdFormat::RewardedVideo);
    EXPECT_EQ(w.ads->card()->unit, "rewarded-unit");
    EXPECT_FALSE(video.is_loaded());  // each advert shows once
    video.show();                     // a second show finds nothing loaded

    w.step_seconds(1.5);
    EXPECT_FALSE(w.ads->close_available());
    EXPECT_FALSE(w.ads->close());
    // 1.5 + 0.6 = 2.1 seconds, just past the 2-second delay. The single pair of events below shows
    // that the second show() added nothing, and that the reward is reported ahead of the closing.
    w.step_seconds(0.6);
    EXPECT_TRUE(w.ads->close());
    EXPECT_EQ(w.ads->card(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded", "closed"}));
}

TEST(Ads, DiscardedAdvertsAreSafe) {
    // The menu's interstitial request: the previous advert is dropped, possibly from inside its
    // own callback, and only the newest one shows.
    AdsWorld w;
    std::unique_ptr<InterstitialAd> ad;
    int shown = 0;
    // Assigning the new advert destroys the one before it, whose pending answer must then reach
    // nobody: two requests lead to one card.
    auto request = [&] {
        ad = std::make_unique<InterstitialAd>(w.ads, "inter");
        ad->on_loaded = [&] {
            ad->show();
            ++shown;
        };
        ad->load(AdRequest{});
    };
    request();
    request();  // the first is discarded before it loads
    w.step();
    EXPECT_EQ(shown, 1);
    ASSERT_NE(w.ads->card(), nullptr);

    // The reset destroys the advert and the callback that is running, so close() must not use
    // either once the callback returns.
    ad->on_closed = [&] { ad.reset(); };  // the owner drops it when it closes
    EXPECT_TRUE(w.ads->close());
    EXPECT_EQ(ad, nullptr);

    BannerView banner(w.ads, "banner");
    banner.on_loaded = [&] { ad.reset(); };
    banner.load(AdRequest{});
    w.step();
    EXPECT_TRUE(w.ads->showing_banner());
    EXPECT_EQ(w.ads->banner_unit(), "banner");
    banner.hide();
    EXPECT_FALSE(w.ads->showing_banner());
    banner.show();
    banner.destroy();
    EXPECT_FALSE(w.ads->showing_banner());

    InterstitialAd orphan(nullptr, "inter");  // no client: fails at once, never crashes
    std::string why;
    orphan.on_failed_to_load = [&](std::string m) { why = m; };
    orphan.load(AdRequest{});
    // With no client there is no frame to wait for, so the failure comes from inside load(),
    // unlike a network's answer.
    EXPECT_EQ(why, "no advertising client");
}

TEST(Ads, HouseAdsFillRateIsSeededAndLatencyHolds) {
    HouseAdsSettings s;
    s.fill_rate = 0.8;
    // Asks the network directly, without Ads, for 1000 answers and records which ones fill. The
    // same seed must repeat the same sequence. At a rate of 0.8 about 800 fill, and the bounds of
    // 750 and 850 leave room for chance.
    auto fills = [&](uint64_t seed) {
        HouseAdNetwork net(s, seed);
        std::vector<bool> out;
        for (int i = 0; i < 1000; ++i)
            out.push_back(net.answer(AdFormat::Interstitial, "u").outcome ==
                          AdAnswer::Outcome::Loads);
        return out;
    };
    auto a = fills(42);
    EXPECT_EQ(a, fills(42));
    EXPECT_NE(a, fills(43));
    int filled = int(std::count(a.begin(), a.end(), true));
    EXPECT_GT(filled, 750);
    EXPECT_LT(filled, 850);

    s.fill_rate = 0;
    HouseAdNetwork empty(s, 1);
    AdAnswer none = empty.answer(AdFormat::Banner, "u");
    EXPECT_EQ(none.outcome, AdAnswer::Outcome::Fails);
    EXPECT_EQ(none.message, "no fill");

    testing::TestWorld w;
    s.fill_rate = 1;
    s.latency_seconds = 1.5;
    s.close_after_seconds = 3;
    s.first_interstitial_after_seconds = 0;  // the cap has tests of its own
    Ads& ads = w.runtime.add_module(std::make_unique<Ads>(std::make_unique<HouseAdNetwork>(s, 7)));
    InterstitialAd ad(&ads, "inter");
    ad.load(AdRequest{});
    w.step_seconds(1.4);
    EXPECT_FALSE(ad.is_loaded());
    w.step_seconds(0.2);
    ASSERT_TRUE(ad.is_loaded());
    ad.show();
    ASSERT_NE(ads.card(), nullptr);
    EXPECT_FALSE(ads.card()->headline.empty());
    EXPECT_NEAR(ads.card()->closable_at - ads.card()->shown_at, 3.0, 1e-9);
}

// ---- interstitials as a real network paces them ----

struct PacedWorld : AdsWorld {
    std::unique_ptr<InterstitialAd> ad;
    // The first number is the seconds at the start without interstitials, the second the least gap
    // between two that show.
    PacedWorld() { net->set_interstitial_pacing({60, 90}); }
    // An interstitial asked for now, shown when it loads (as the game's own client does);
    // true when it reached the screen.
    bool request() {
        ad = std::make_unique<InterstitialAd>(ads, "inter");
        // The callback holds its own advert's pointer, not the ad member, so it still means the
        // right advert after ad is moved or replaced.
        ad->on_loaded = [a = ad.get()] { a->show(); };
        ad->load(AdRequest{});
        // The count is taken before stepping because the loop below closes the card again, and
        // card() could then no longer tell whether one appeared.
        const size_t before = ads->shown().size();
        step(2);
        while (ads->close()) {
        }
        return ads->shown().size() > before;
    }
};

TEST(Ads, InterstitialsKeepTheFrequencyCap) {
    PacedWorld w;
    struct Step {
        double at;  // seconds into the run
        bool shows;
    } steps[] = {
        {1, false},                     // the first minute is free of them
        {59.5, false},                  // still within it
        {61, true},     {100, false},   // 39 s after the last one
        {150.5, false}, {151.5, true},  // 90 s after the last
        {300, true},
    };
    for (const auto& s : steps) {
        // Steps up to the absolute time s.at, because request() uses frames of its own; the table
        // must therefore run forward. The gap counts from the last advert shown: the refused tries
        // at 100 and 150.5 do not restart it, so 151.5, 90.5 seconds after 61, shows.
        w.step_seconds(s.at - w.runtime.time().real_time);
        EXPECT_EQ(w.request(), s.shows) << "at " << s.at << " s";
        if (!s.shows) {
            EXPECT_FALSE(w.ad->is_loaded()) << "a capped advert is used up";
        }
    }
    // Rewarded videos are the player's choice: no cap.
    RewardedVideoAd video(w.ads, "video");
    video.load(AdRequest{});
    w.step(2);
    video.show();
    EXPECT_NE(w.ads->card(), nullptr);
}

TEST(Ads, AnInterstitialShownDuringPlayWaitsForTheBreak) {
    PacedWorld w;
    w.net->set_interstitial_pacing({});
    bool playing = true;
    w.ads->set_break_test([&] { return !playing; });
    // The advert loads and asks to be shown, but the break test says no, so Ads holds it and
    // request() gives false.
    EXPECT_FALSE(w.request());
    w.step_seconds(5);
    EXPECT_EQ(w.ads->card(), nullptr) << "nothing covers the flight";
    EXPECT_TRUE(w.ad->is_loaded());
    playing = false;
    w.step();
    ASSERT_NE(w.ads->card(), nullptr) << "it shows at the break";
    EXPECT_NEAR(w.ads->shown().back().game_time, w.runtime.time().game_time, 0.02);

    // One held through play and replaced by a newer request is forgotten; the newer one shows.
    w.ads->close();
    playing = true;
    EXPECT_FALSE(w.request());
    // Moving the older advert out keeps it alive, so it is destroy() that withdraws the held show.
    // Without the move, the assignment in request() would delete it first.
    auto older = std::move(w.ad);
    older->destroy();
    EXPECT_FALSE(w.request());
    older.reset();
    playing = false;
    w.step();
    EXPECT_EQ(w.ads->shown().size(), 2u);
    w.ads->close();
    w.step(2);
    EXPECT_EQ(w.ads->card(), nullptr);

    // One whose advert object went with its scene never shows.
    playing = true;
    EXPECT_FALSE(w.request());
    w.ad.reset();
    playing = false;
    w.step(2);
    EXPECT_EQ(w.ads->shown().size(), 2u);
}

TEST(Ads, TheShownListSaysHowEachCardClosed) {
    AdsWorld w;
    w.net->set_close_after_seconds(1);
    InterstitialAd a(w.ads, "a"), b(w.ads, "b"), c(w.ads, "c");
    for (auto* ad : {&a, &b, &c})
        ad->load(AdRequest{});
    w.step(2);
    // All three ask in the same frame: a goes up and the others wait their turn. The close delay
    // counts from when a card comes up, so b needs its own 1.1 seconds, and c, left up, is
    // reported as open.
    for (auto* ad : {&a, &b, &c})
        ad->show();
    ASSERT_EQ(w.ads->shown().size(), 1u) << "only the front card is on screen";
    EXPECT_FALSE(w.ads->close()) << "its close control is not there yet";
    w.step_seconds(1.1);
    EXPECT_TRUE(w.ads->close(AdClosedBy::BackKey));
    w.step_seconds(1.1);
    EXPECT_TRUE(w.ads->close(AdClosedBy::Timeout));
    const auto& shown = w.ads->shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].unit, "a");
    EXPECT_STREQ(to_string(shown[0].closed), "back_key");
    EXPECT_STREQ(to_string(shown[1].closed), "timeout");
    EXPECT_STREQ(to_string(shown[2].closed), "open");
    EXPECT_LT(shown[0].game_time, shown[1].game_time);
}

TEST(Ads, WithAdvertsOffNothingLoadsOrShows) {
    AdsWorld w;
    // Turning adverts off stops requests before the network, whose list stays empty. Neither
    // loaded nor failed is reported, so a caller must not depend on getting an answer.
    w.ads->set_off(true);
    InterstitialAd inter(w.ads, "inter");
    BannerView banner(w.ads, "banner");
    std::vector<std::string> events;
    inter.on_loaded = [&] { events.push_back("loaded"); };
    banner.on_failed_to_load = [&](std::string m) { events.push_back("failed: " + m); };
    inter.load(AdRequest{});
    banner.load(AdRequest{});
    w.ads->shared_rewarded_video().load(AdRequest{}, "video");
    w.step(200);
    inter.show();
    w.ads->shared_rewarded_video().show();
    EXPECT_TRUE(events.empty()) << "no answer, as from a network that never fills";
    EXPECT_FALSE(w.ads->showing_banner());
    EXPECT_EQ(w.ads->card(), nullptr);
    EXPECT_TRUE(w.net->requests().empty());
}

}  // namespace
}  // namespace td
