// The advert manager and a manager's own advertising client, on a scripted network.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/ads/AdClient.h"
#include "game/ads/AdsManager.h"
#include "game/register.h"
#include "platform/ads/Ads.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "platform/ads/Settings.h"
#include "tests/support/TestWorld.h"

namespace td::testing {
namespace {

// Sets up a small world with the game's types registered, an advert module over a scripted
// network, and settings that name the advert units. Tests script the network's answers, make
// requests through a manager or a client of their own, and step the world so that the answers
// arrive. Results are read from the network's request list, the card or banner now showing, and
// the lines written to the game log. Class-wide values are reset before and after each world, so a
// manager registered in one test does not carry over into the next.
struct AdsWorld {
    TestWorld w;
    ScriptedAdNetwork* net = nullptr;
    Ads* ads = nullptr;
    Settings settings;

    AdsWorld() {
        register_game(w.registry);
        w.registry.reset_class_values();
        auto n = std::make_unique<ScriptedAdNetwork>();
        net = n.get();
        ads = &w.runtime.add_module(std::make_unique<Ads>(std::move(n)));
        settings.advertising = {.app_id = "app",
                                .banner_unit = "banner",
                                .interstitial_unit = "inter",
                                .rewarded_unit = "rewarded",
                                .house_ads = {}};
        w.runtime.set_service(&settings);
    }
    ~AdsWorld() { w.registry.reset_class_values(); }

    AdsManager& manager(const std::string& name = "AdsManager") {
        return w.make(name).add_component<AdsManager>();
    }
    std::vector<std::string> lines() const { return w.log.game_lines(); }
    size_t requests_for(const std::string& unit) const {
        return size_t(std::count_if(net->requests().begin(), net->requests().end(),
                                    [&](auto& r) { return r.second == unit; }));
    }
};

// The manager registers itself and takes its app id as soon as it is created. The requests go out
// in the first step, and both adverts are loaded by the end of the second.
TEST(AdsManager, PreloadsBothAdvertsAtSceneStartWithTheSettingsIds) {
    AdsWorld a;
    AdsManager& m = a.manager();
    EXPECT_EQ(AdsManager::instance.get(), &m);
    EXPECT_EQ(m.appID, "app");
    a.w.step();
    EXPECT_EQ(a.requests_for("inter"), 1u);
    EXPECT_EQ(a.requests_for("rewarded"), 1u);
    a.w.step();
    // Stops before the pointer is followed if no interstitial was requested.
    ASSERT_TRUE(m.interstitial());
    EXPECT_TRUE(m.interstitial()->is_loaded());
    EXPECT_TRUE(a.ads->shared_rewarded_video().is_loaded());
}

// A buy or a bonus with nothing loaded carries on: only the line says so.
TEST(AdsManager, ShowingWhatHasNotLoadedOnlyWritesTheNotLoadedLine) {
    AdsWorld a;
    a.net->never_loads("");
    AdsManager& m = a.manager();
    // Thirty steps are far more than the two that preloading takes in the test above, so the
    // adverts are missing because of the network and not for lack of time.
    a.w.step(30);
    m.showRewarededAD();
    m.showInterstialAD();
    EXPECT_EQ(a.lines(), (std::vector<std::string>{"REWARDED AD IS NOT LOADED",
                                                   "INTERSTIAL AD IS NOT LOADED"}));
    // Neither call may put up a card, as there is nothing to show.
    EXPECT_EQ(a.ads->card(), nullptr);
}

// The fuel bonus, then the mission's completion: the second finds nothing loaded.
TEST(AdsManager, EachPreloadedAdvertShowsOnceInItsScene) {
    AdsWorld a;
    AdsManager& m = a.manager();
    a.w.step(3);
    // Showing uses the advert up, so the second call of each pair finds nothing loaded.
    m.showRewarededAD();
    m.showRewarededAD();
    m.showInterstialAD();
    m.showInterstialAD();
    EXPECT_EQ(a.lines(), (std::vector<std::string>{
                             "REWARDED AD IS SHOWING", "REWARDED AD IS NOT LOADED",
                             "INTERSTIAL AD IS SHOWING", "INTERSTIAL AD IS NOT LOADED"}));
    ASSERT_NE(a.ads->card(), nullptr);
    // The interstitial was also reported as showing, but the rewarded video was first and its card
    // stays in front.
    EXPECT_EQ(a.ads->card()->format, AdFormat::RewardedVideo);
    EXPECT_EQ(a.requests_for("rewarded"), 1u);  // not requested again after showing
}

// The first manager created holds the class-wide instance. A later one retires and is disabled
// while the first is there, so the scene's adverts are requested once and not twice.
TEST(AdsManager, ASecondManagerRetiresAndLeavesTheFirstRegistered) {
    AdsWorld a;
    AdsManager& first = a.manager("First");
    AdsManager& second = a.manager("Second");
    EXPECT_EQ(AdsManager::instance.get(), &first);
    EXPECT_TRUE(second.retired());
    EXPECT_FALSE(second.is_enabled());
    a.w.step(3);
    EXPECT_EQ(a.requests_for("inter"), 1u);  // only the registered one preloads
    // A retired manager still answers calls, but it reports nothing loaded even though three steps
    // are enough for the registered manager's video to load.
    second.showRewarededAD();
    EXPECT_EQ(a.lines(), (std::vector<std::string>{"REWARDED AD IS NOT LOADED"}));

    // Once the registered one is gone, the next one created takes its place.
    a.w.runtime.remove(first.object());
    a.w.step();
    AdsManager& third = a.manager("Third");
    EXPECT_EQ(AdsManager::instance.get(), &third);
    EXPECT_FALSE(third.retired());
}

// A banner appears once its request is answered, with no call to show it. Showing and hiding are
// logged only when there is a banner to act on.
TEST(AdsManager, BannerShowsAtOnceAndLogsItsShowAndHide) {
    AdsWorld a;
    AdsManager& m = a.manager();
    m.ShowBanner();  // no banner yet: nothing to report
    m.HideBanner();
    EXPECT_TRUE(a.lines().empty());
    m.RequestBanner();
    a.w.step(2);
    EXPECT_EQ(a.ads->banner_unit(), "banner");
    m.HideBanner();
    EXPECT_FALSE(a.ads->showing_banner());
    m.ShowBanner();
    EXPECT_TRUE(a.ads->showing_banner());
    // Two lines for four steps of the story: the early calls and the banner's first appearance
    // wrote nothing.
    EXPECT_EQ(a.lines(),
              (std::vector<std::string>{"BANNER HAS BEEN HIDEN", "BANNER HAS BEEN Shown"}));
}

// The client shows an interstitial by itself once it loads, so replacing a request must also
// cancel the card it would have put up.
TEST(AdClient, ASecondInterstitialRequestDiscardsTheFirstBeforeItShows) {
    AdsWorld a;
    // Three steps to load: the first request would be ready at step 3, the second, made after step
    // 1, at step 4. The check after step 3 therefore sees no card, and the one after step 5 sees
    // the second's.
    a.net->loads_after("inter", 3);
    AdClient client;
    client.request_interstitial(a.w.runtime);
    a.w.step();
    client.request_interstitial(a.w.runtime);
    a.w.step(2);  // the first would have loaded now
    EXPECT_EQ(a.ads->card(), nullptr);
    a.w.step(2);
    ASSERT_NE(a.ads->card(), nullptr);
    EXPECT_EQ(a.ads->card()->unit, "inter");
    // Closing the only card must leave none; a card from the discarded request would come up here.
    EXPECT_TRUE(a.ads->close());
    EXPECT_EQ(a.ads->card(), nullptr);  // the discarded one queued no card of its own
}

TEST(AdClient, KeepsOnlyTheNewestBannerAndLogsAFailedOne) {
    AdsWorld a;
    AdClient client;
    client.request_banner(a.w.runtime);
    client.request_banner(a.w.runtime);
    a.w.step(2);
    // Both requests reach the network even though the first banner is replaced at once.
    EXPECT_EQ(a.requests_for("banner"), 2u);
    EXPECT_TRUE(client.banner()->visible());
    // From here on the network refuses banners. The new request gives up the visible banner before
    // its own answer comes, so a failure leaves no banner showing and one line in the log.
    a.net->fails("banner", "No fill");
    client.request_banner(a.w.runtime);
    a.w.step(2);
    EXPECT_FALSE(a.ads->showing_banner());
    EXPECT_EQ(
        a.lines(),
        (std::vector<std::string>{"HandleFailedToReceiveAd event received with message: No fill"}));
}

// A manager's own request for the shared video: shown when loaded, asked for again once it
// was used or failed, so that a later request finds one.
TEST(AdClient, ARewardedRequestAfterOneWasUsedOrFailedAsksForANewVideo) {
    AdsWorld a;
    AdClient client;
    EXPECT_FALSE(client.show_rewarded(a.w.runtime));  // none yet: asks for one
    EXPECT_EQ(a.requests_for("rewarded"), 1u);
    a.w.step(2);
    EXPECT_TRUE(client.show_rewarded(a.w.runtime));  // shown, and used up
    EXPECT_TRUE(a.ads->close());
    a.net->fails("rewarded", "No fill");
    EXPECT_FALSE(client.show_rewarded(a.w.runtime));
    EXPECT_EQ(a.requests_for("rewarded"), 2u);
    a.w.step(2);
    EXPECT_FALSE(client.show_rewarded(a.w.runtime));  // the failed one is asked for again
    EXPECT_EQ(a.requests_for("rewarded"), 3u);
}

}  // namespace
}  // namespace td::testing
