/*
 * Keeps one manager registered in `instance` and runs its adverts through load and show. Creation
 * settles which manager is active and fills in missing ids; the start then requests an
 * interstitial and a rewarded video, using those ids. The interstitial and banner are owned and
 * replaced on each request, while the rewarded video is borrowed from Ads. A retired manager keeps
 * its methods callable, but they request and show nothing.
 */
#include "game/ads/AdsManager.h"

#include "platform/ads/Settings.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"

namespace td {

void AdsManager::describe(ClassBuilder<AdsManager>& c) {
    c.field("appID", &AdsManager::appID);
    c.field("bannerID", &AdsManager::bannerID);
    c.field("IntresitialID", &AdsManager::IntresitialID);
    c.field("RewarededADID", &AdsManager::RewarededADID);
    c.state("retired", &AdsManager::retired_);
    c.instance(&AdsManager::instance);
    c.op("RequestInterstialAD", &AdsManager::RequestInterstialAD);
    c.op("RequestRewardedAD", &AdsManager::RequestRewardedAD);
    c.op("showInterstialAD", &AdsManager::showInterstialAD);
    c.op("showRewarededAD", &AdsManager::showRewarededAD);
    c.op("RequestBanner", &AdsManager::RequestBanner);
    c.op("ShowBanner", &AdsManager::ShowBanner);
    c.op("HideBanner", &AdsManager::HideBanner);
}

void AdsManager::created() {
    if (instance && instance.get() != this) {
        // The platform has no removal of a single component: switched off for good, it does
        // what a removed one does, nothing.
        retired_ = true;
        // Disabling does not stop direct calls from other code, so the request and show methods
        // test retired_ or the advert pointer themselves.
        set_enabled(false);
        return;
    }
    instance = this;
    if (const Settings* s = runtime().service<Settings>()) {
        const AdvertisingSettings& ids = s->advertising;
        // A scene value wins: a bannerID set there stays, while an empty appID beside it takes
        // ids.app_id. Without a Settings service all four stay as the scene left them.
        if (appID.empty()) appID = ids.app_id;
        if (bannerID.empty()) bannerID = ids.banner_unit;
        if (IntresitialID.empty()) IntresitialID = ids.interstitial_unit;
        if (RewarededADID.empty()) RewarededADID = ids.rewarded_unit;
    }
}

void AdsManager::started() {
    if (retired_) return;
    RequestInterstialAD();
    // Must precede RequestRewardedAD, which returns at once while this pointer is null.
    if (Ads* ads = runtime().module<Ads>()) rewardedAD = &ads->shared_rewarded_video();
    RequestRewardedAD();
}

void AdsManager::RequestInterstialAD() {
    if (retired_) return;
    if (interstialview) interstialview->destroy();
    interstialview = std::make_unique<InterstitialAd>(runtime().module<Ads>(), IntresitialID);
    interstialview->load(AdRequest{});
}

void AdsManager::RequestRewardedAD() {
    if (retired_ || !rewardedAD) return;
    rewardedAD->load(AdRequest{}, RewarededADID);
}

void AdsManager::showInterstialAD() {
    if (!retired_ && interstialview && interstialview->is_loaded()) {
        interstialview->show();
        log().game("INTERSTIAL AD IS SHOWING");
    } else {
        // Also reached when the manager is retired or no interstitial was ever requested.
        log().game("INTERSTIAL AD IS NOT LOADED");
    }
}

void AdsManager::showRewarededAD() {
    if (!retired_ && rewardedAD && rewardedAD->is_loaded()) {
        rewardedAD->show();
        log().game("REWARDED AD IS SHOWING");
    } else {
        log().game("REWARDED AD IS NOT LOADED");
    }
}

void AdsManager::RequestBanner() {
    if (retired_) return;
    if (bannerview) bannerview->destroy();
    bannerview = std::make_unique<BannerView>(runtime().module<Ads>(), bannerID);
    bannerview->load(AdRequest{});
    // Shown without waiting for the load to finish, and without the log line that ShowBanner
    // writes.
    bannerview->show();
}

// Without a banner there is nothing to show or hide, and the line would claim otherwise.
void AdsManager::ShowBanner() {
    if (!bannerview) return;
    bannerview->show();
    log().game("BANNER HAS BEEN Shown");
}

void AdsManager::HideBanner() {
    // Stays null until RequestBanner has run, and for good in a retired manager.
    if (!bannerview) return;
    bannerview->hide();
    log().game("BANNER HAS BEEN HIDEN");
}

}  // namespace td
