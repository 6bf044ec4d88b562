#include "game/ads/AdsManager.h"

namespace td {

void AdsManager::describe(ClassBuilder<AdsManager>& c) {
    c.field("appID", &AdsManager::appID);
    c.field("bannerID", &AdsManager::bannerID);
    c.field("IntresitialID", &AdsManager::IntresitialID);
    c.field("RewarededADID", &AdsManager::RewarededADID);
    c.instance(&AdsManager::instance);
    c.op("RequestInterstialAD", &AdsManager::RequestInterstialAD);
    c.op("RequestRewardedAD", &AdsManager::RequestRewardedAD);
    c.op("showInterstialAD", &AdsManager::showInterstialAD);
    c.op("showRewarededAD", &AdsManager::showRewarededAD);
    c.op("RequestBanner", &AdsManager::RequestBanner);
    c.op("ShowBanner", &AdsManager::ShowBanner);
    c.op("HideBanner", &AdsManager::HideBanner);
}

// The first manager registers; a second one removing itself comes with the advert step.
void AdsManager::created() {
    if (!instance) instance = this;
}

// The advert step fills these with the preloaded adverts.
void AdsManager::RequestInterstialAD() {}
void AdsManager::RequestRewardedAD() {}
void AdsManager::showInterstialAD() {}
void AdsManager::showRewarededAD() {}
void AdsManager::RequestBanner() {}
void AdsManager::ShowBanner() {}
void AdsManager::HideBanner() {}

}  // namespace td
