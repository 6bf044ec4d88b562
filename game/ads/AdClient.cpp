/*
 * Requests adverts through the Ads module, with unit ids looked up in the Settings service at each
 * call. The interstitial and the banner are owned here and replaced by each new request, while the
 * rewarded video belongs to Ads and is only borrowed.
 */
#include "game/ads/AdClient.h"

#include "platform/ads/Settings.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"

namespace td {

namespace {
const AdvertisingSettings* advertising(Runtime& rt) {
    const Settings* s = rt.service<Settings>();
    return s ? &s->advertising : nullptr;
}
}  // namespace

void AdClient::request_interstitial(Runtime& rt) {
    const AdvertisingSettings* ids = advertising(rt);
    // destroy() must come first: the assignment below frees the old advert.
    if (interstitial_) interstitial_->destroy();
    interstitial_ =
        std::make_unique<InterstitialAd>(rt.module<Ads>(), ids ? ids->interstitial_unit : "");
    InterstitialAd* ad = interstitial_.get();
    // The callback lives inside the advert it shows, so it cannot outlive it.
    ad->on_loaded = [ad] { ad->show(); };
    ad->load(AdRequest{});
}

void AdClient::request_banner(Runtime& rt) {
    const AdvertisingSettings* ids = advertising(rt);
    if (banner_) banner_->destroy();
    banner_ = std::make_unique<BannerView>(rt.module<Ads>(), ids ? ids->banner_unit : "");
    // The callback captures the log alone, so it uses nothing of this client or its banner.
    Log* log = &rt.log();
    banner_->on_failed_to_load = [log](std::string message) {
        log->game("HandleFailedToReceiveAd event received with message: " + message);
    };
    banner_->load(AdRequest{});
}

bool AdClient::show_rewarded(Runtime& rt) {
    Ads* ads = rt.module<Ads>();
    // Without the module nothing is shown or requested, and the caller gets false.
    if (!ads) return false;
    RewardedVideoAd& video = ads->shared_rewarded_video();
    if (video.is_loaded()) {
        video.show();
        return true;
    }
    const AdvertisingSettings* ids = advertising(rt);
    video.load(AdRequest{}, ids ? ids->rewarded_unit : "");
    return false;
}

}  // namespace td
