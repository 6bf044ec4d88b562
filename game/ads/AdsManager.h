#pragma once
// The advert manager: preloads one interstitial and one rewarded video for its scene and shows
// them on request. The store and the mission manager call it through `instance` to show the
// rewarded video; no reward waits for it. The first manager created registers; a second one
// created while the first still exists retires at once.
#include <memory>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class AdsManager : public Behaviour {
public:
    // Scene values: the advertising ids; one left empty comes from the game's settings.
    std::string appID;          // passed on by no operation
    std::string bannerID;       // the banner unit
    std::string IntresitialID;  // the interstitial unit
    std::string RewarededADID;  // the rewarded-video unit

    // Class-wide values.
    static inline Ref<AdsManager> instance;  // the registered manager

    static void describe(ClassBuilder<AdsManager>& c);
    void created() override;
    void started() override;

    // Operations: preloading at scene start, showing on request (each preloaded advert once).
    void RequestInterstialAD();
    void RequestRewardedAD();
    void showInterstialAD();
    void showRewarededAD();
    void RequestBanner();
    void ShowBanner();
    void HideBanner();

    const BannerView* banner() const { return bannerview.get(); }
    const InterstitialAd* interstitial() const { return interstialview.get(); }
    // A second manager that stepped aside for the registered one.
    bool retired() const { return retired_; }

private:
    // Run-time state.
    std::unique_ptr<BannerView> bannerview;
    std::unique_ptr<InterstitialAd> interstialview;
    RewardedVideoAd* rewardedAD = nullptr;  // the client's shared one
    bool retired_ = false;
};

}  // namespace td
