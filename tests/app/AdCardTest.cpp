// The house-ads card in the window: it takes every press while it shows, closes by its close
// control once that appears, and by itself a while later.
#include <gtest/gtest.h>

#include "app/SceneDrawAds.h"
#include "platform/ads/Ads.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "tests/support/TestWorld.h"

namespace td::testing {
namespace {

constexpr int W = 1280, H = 720;

struct CardWorld {
    TestWorld w;
    Ads* ads = nullptr;
    std::unique_ptr<InterstitialAd> shown;

    CardWorld() {
        auto net = std::make_unique<ScriptedAdNetwork>();
        net->set_close_after_seconds(2);
        ads = &w.runtime.add_module(std::make_unique<Ads>(std::move(net)));
        shown = std::make_unique<InterstitialAd>(ads, "inter");
        shown->load(AdRequest{});
        w.step(2);
        shown->show();
        w.step();
    }
    Vec2 close_point() const {
        const Rect r = ad_close_rect(W, H);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

TEST(AdCard, TakesEveryPressAndClosesOnlyByItsCloseControlOnceShown) {
    CardWorld c;
    ASSERT_NE(c.ads->card(), nullptr);
    EXPECT_TRUE(ad_card_press(*c.ads, c.close_point(), W, H));  // too early: taken, still open
    EXPECT_TRUE(ad_card_press(*c.ads, {W / 2.0f, H / 2.0f}, W, H));
    c.w.step_seconds(2.1);
    EXPECT_TRUE(ad_card_press(*c.ads, {W / 2.0f, H / 2.0f}, W, H));
    EXPECT_NE(c.ads->card(), nullptr);
    EXPECT_TRUE(ad_card_press(*c.ads, c.close_point(), W, H));
    EXPECT_EQ(c.ads->card(), nullptr);
    EXPECT_FALSE(ad_card_press(*c.ads, c.close_point(), W, H));  // the game has its touches back
}

TEST(AdCard, ClosesByItselfAWhileAfterItsCloseControlAppears) {
    CardWorld c;
    c.w.step_seconds(2 + kAdCardAutoCloseSeconds - 0.5);
    ad_card_tick(*c.ads);
    EXPECT_NE(c.ads->card(), nullptr);
    c.w.step_seconds(1);
    ad_card_tick(*c.ads);
    EXPECT_EQ(c.ads->card(), nullptr);
}

}  // namespace
}  // namespace td::testing
