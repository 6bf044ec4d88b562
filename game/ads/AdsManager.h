#pragma once
// The advert manager: preloads one interstitial and one rewarded video for its scene and shows
// them on request. The store and the mission manager call it through `instance` to show the
// rewarded video. The operations are empty until the advert step fills them.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class AdsManager : public Behaviour {
public:
    // Scene values: configuration that no operation passes on yet.
    std::string appID;
    std::string bannerID;
    std::string IntresitialID;
    std::string RewarededADID;

    // Class-wide values.
    static inline Ref<AdsManager> instance;

    static void describe(ClassBuilder<AdsManager>& c);
    void created() override;

    void RequestInterstialAD();
    void RequestRewardedAD();
    void showInterstialAD();
    void showRewarededAD();
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
};

}  // namespace td
