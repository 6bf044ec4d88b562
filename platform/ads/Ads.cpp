/*
 * Carries an advert from a load request to the screen and back to the game's callbacks. Each
 * advert object shares one slot with the client: load() stores the network's answer there,
 * input_phase() turns it into Loaded or Failed once its delays have passed, show() queues a card
 * for a loaded slot, and close() removes the front card and calls back. The client refers to slots
 * weakly and advert objects refer to the client's core weakly, so either side may go first. Frame
 * number and time move only in input_phase(), so answers and close delays stand still without it.
 */
#include "platform/ads/Ads.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/log/Log.h"

namespace td {

const char* to_string(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::RewardedVideo:
            return "rewarded video";
    }
    return "advert";
}

namespace detail {

// Status runs Idle, Loading, then Loaded or Failed, and Used after show(); a new load() may
// restart it from any of these. `format` must match the owner's class, since close() casts by it.
struct AdSlot {
    enum class Status { Idle, Loading, Loaded, Failed, Used };
    AdFormat format = AdFormat::Banner;
    std::string unit;
    AdBase* owner = nullptr;  // cleared when the advert object goes away
    Status status = Status::Idle;
    int64_t requested_frame = 0;
    double requested_at = 0;
    AdAnswer answer;
    bool hidden = false;  // banners: hidden by the game
};

struct AdsCore {
    std::unique_ptr<AdNetwork> network;
    int64_t frame = 0;
    double now = 0;
    Log* log = nullptr;  // the runtime's, once a frame has run
    std::vector<std::weak_ptr<AdSlot>> slots;
    // At least the number of slots that may still answer a load: the frame looks at the slots
    // only while it is not 0 (counted again after each look, raised by each load).
    size_t waiting = 0;
    // Holds copies of the advert's data and a weak slot, so it can stay on screen after its advert
    // object is gone or loading again.
    struct Card {
        AdCard card;
        std::weak_ptr<AdSlot> slot;
    };
    std::deque<Card> cards;  // front is on screen

    // The close delay starts when a card reaches the front, not when it is queued. With a delay of
    // 5, a card that comes up at 107 can be closed from 112, however long it waited.
    void start_front() {
        if (cards.empty()) return;
        auto& c = cards.front().card;
        c.shown_at = now;
        c.closable_at = now + network->close_after_seconds(c.format);
    }
};

}  // namespace detail

using detail::AdSlot;
using Status = detail::AdSlot::Status;

// ---- advert objects ------------------------------------------------------------------------

AdBase::AdBase(Ads* ads, AdFormat format, std::string unit_id) : slot_(std::make_shared<AdSlot>()) {
    slot_->format = format;
    slot_->unit = std::move(unit_id);
    slot_->owner = this;
    if (ads) {
        core_ = ads->core_;
        // The frame no longer sweeps the slots while nothing loads: drop the gone ones here.
        std::erase_if(ads->core_->slots,
                      [](const std::weak_ptr<AdSlot>& w) { return w.expired(); });
        ads->core_->slots.push_back(slot_);
    }
}

AdBase::~AdBase() {
    // input_phase() and close() may hold the slot at this moment; the null owner tells them there
    // is nobody left to call.
    slot_->owner = nullptr;
}

AdFormat AdBase::format() const {
    return slot_->format;
}
const std::string& AdBase::unit_id() const {
    return slot_->unit;
}
void AdBase::set_unit(std::string unit_id) {
    slot_->unit = std::move(unit_id);
}

void AdBase::load(const AdRequest&) {
    auto core = core_.lock();
    if (!core) {
        slot_->status = Status::Failed;
        if (auto fn = on_failed_to_load) fn("no advertising client");
        return;
    }
    slot_->status = Status::Loading;
    // Counts loads, not slots: loading one object twice before a frame adds 2, and the recount in
    // input_phase() corrects that.
    ++core->waiting;
    slot_->requested_frame = core->frame;
    slot_->requested_at = core->now;
    slot_->answer = core->network->answer(slot_->format, slot_->unit);
}

bool AdBase::is_loaded() const {
    return slot_->status == Status::Loaded;
}

void AdBase::destroy() {
    slot_->status = Status::Idle;
    slot_->hidden = true;
}

BannerView::BannerView(Ads* ads, std::string unit_id)
    : AdBase(ads, AdFormat::Banner, std::move(unit_id)) {}
void BannerView::show() {
    slot_->hidden = false;
}
void BannerView::hide() {
    slot_->hidden = true;
}
bool BannerView::visible() const {
    return is_loaded() && !slot_->hidden;
}

static void show_full_screen(const std::shared_ptr<AdSlot>& slot,
                             const std::weak_ptr<detail::AdsCore>& weak) {
    auto core = weak.lock();
    if (!core || slot->status != Status::Loaded) return;
    slot->status = Status::Used;  // an advert shows once
    detail::AdsCore::Card c;
    c.card.format = slot->format;
    c.card.unit = slot->unit;
    c.card.headline = slot->answer.headline;
    c.slot = slot;
    core->cards.push_back(std::move(c));
    if (core->cards.size() == 1) core->start_front();
}

InterstitialAd::InterstitialAd(Ads* ads, std::string unit_id)
    : AdBase(ads, AdFormat::Interstitial, std::move(unit_id)) {}
void InterstitialAd::show() {
    show_full_screen(slot_, core_);
}

RewardedVideoAd::RewardedVideoAd(Ads* ads, std::string unit_id)
    : AdBase(ads, AdFormat::RewardedVideo, std::move(unit_id)) {}
void RewardedVideoAd::load(const AdRequest& request, std::string unit_id) {
    set_unit(std::move(unit_id));
    AdBase::load(request);
}
void RewardedVideoAd::show() {
    show_full_screen(slot_, core_);
}

// ---- the client ----------------------------------------------------------------------------

Ads::Ads(std::unique_ptr<AdNetwork> network) : core_(std::make_shared<detail::AdsCore>()) {
    core_->network = std::move(network);
    shared_rewarded_ = std::make_unique<RewardedVideoAd>(this);
}

Ads::~Ads() = default;

AdNetwork& Ads::network() {
    return *core_->network;
}

// The pointer reaches into the queue and dies when close() removes the card; cards added behind it
// do not disturb it.
const AdCard* Ads::card() const {
    return core_->cards.empty() ? nullptr : &core_->cards.front().card;
}

bool Ads::close_available() const {
    const AdCard* c = card();
    return c && core_->now >= c->closable_at;
}

bool Ads::close() {
    if (!close_available()) return false;
    // The queue moves on before the callbacks run, so a show() inside one lines up behind the next
    // card.
    auto entry = std::move(core_->cards.front());
    core_->cards.pop_front();
    core_->start_front();
    auto slot = entry.slot.lock();
    if (!slot || !slot->owner) return true;
    // Copies: a callback may drop the advert object that holds it.
    try {
        if (slot->format == AdFormat::RewardedVideo) {
            auto* owner = static_cast<RewardedVideoAd*>(slot->owner);
            auto rewarded = owner->on_rewarded;
            auto closed = owner->on_closed;
            if (rewarded) rewarded();
            // on_rewarded may have destroyed the advert object, which clears the owner; the local
            // `slot` keeps the slot itself alive.
            if (closed && slot->owner) closed();
        } else if (slot->format == AdFormat::Interstitial) {
            if (auto closed = static_cast<InterstitialAd*>(slot->owner)->on_closed) closed();
        }
    } catch (const std::exception& e) {
        if (core_->log)
            core_->log->error(std::string("advert close of '") + entry.card.unit +
                              "': " + e.what());
    }
    return true;
}

bool Ads::showing_banner() const {
    return !banner_unit().empty();
}

std::string Ads::banner_unit() const {
    // A banner with an empty unit id is reported as "(banner)", because showing_banner() reads an
    // empty result as no banner.
    for (auto& w : core_->slots)
        if (auto s = w.lock();
            s && s->format == AdFormat::Banner && s->status == Status::Loaded && !s->hidden)
            return s->unit.empty() ? std::string("(banner)") : s->unit;
    return "";
}

double Ads::now() const {
    return core_->now;
}

void Ads::input_phase(Runtime& rt) {
    auto& core = *core_;
    core.frame += 1;
    core.now = rt.time().real_time;
    core.log = &rt.log();
    if (core.waiting == 0) return;  // no advert is loading: nothing can answer

    // Callbacks may create advert objects, which changes core.slots, or destroy them, so the loop
    // runs over its own strong references.
    std::vector<std::shared_ptr<AdSlot>> live;
    live.reserve(core.slots.size());
    std::erase_if(core.slots, [](const std::weak_ptr<AdSlot>& w) { return w.expired(); });
    for (auto& w : core.slots)
        if (auto s = w.lock()) live.push_back(std::move(s));

    // Loads during the answers below count on top of the slots still waiting after them.
    core.waiting = 0;
    auto waits = [](const AdSlot& s) {
        return s.status == Status::Loading && s.owner &&
               s.answer.outcome != AdAnswer::Outcome::Never;
    };
    for (auto& s : live) {
        if (!waits(*s)) continue;
        const AdAnswer& a = s->answer;
        // The minimum of 1 also keeps a load() made inside a callback out of this same sweep: its
        // frame difference is 0.
        if (core.frame - s->requested_frame < std::max(1, a.after_frames)) continue;
        if (core.now - s->requested_at < a.after_seconds) continue;
        try {
            if (a.outcome == AdAnswer::Outcome::Loads) {
                // Set before the callback, so that on_loaded can call show() straight away.
                s->status = Status::Loaded;
                s->hidden = false;
                if (auto fn = s->owner->on_loaded) fn();
            } else {
                s->status = Status::Failed;
                // `a` refers into the slot, and the callback may call load(), which overwrites it.
                std::string message = a.message;
                if (auto fn = s->owner->on_failed_to_load) fn(message);
            }
        } catch (const std::exception& e) {
            rt.log().error(std::string("advert event of ") + to_string(s->format) + " '" + s->unit +
                           "': " + e.what());
        }
    }
    // Slots created during the callbacks are not in `live`; the increment in load() alone makes
    // the next frame look at them.
    for (auto& s : live)
        if (waits(*s)) ++core.waiting;
}

}  // namespace td
