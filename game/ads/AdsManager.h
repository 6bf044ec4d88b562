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
    // Configuration: an id left empty in the scene comes from the game's settings.
    std::string appID;
    std::string bannerID;
    std::string IntresitialID;
    std::string RewarededADID;

    // Class-wide values.
    static inline Ref<AdsManager> instance;

    static void describe(ClassBuilder<AdsManager>& c);
    void created() override;
    void started() override;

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
    std::unique_ptr<BannerView> bannerview;
    std::unique_ptr<InterstitialAd> interstialview;
    RewardedVideoAd* rewardedAD = nullptr;  // the client's shared one
    bool retired_ = false;
};

}  // namespace td
