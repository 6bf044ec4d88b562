/*
 * Turns load requests into events on later frames and queues full-screen adverts as cards, one on
 * screen at a time. Each advert object shares an AdSlot with the client's core, which refers to it
 * weakly, so the object can go away at any moment. load() stores the network's answer in the slot;
 * input_phase(), run once a frame, sets the clock, releases held interstitials and then acts on
 * the answers that are due. Showing spends a loaded slot and queues a card, and Ads::close()
 * removes the front card and calls the callbacks of the object behind it.
 */
#include "platform/ads/Ads.h"

#include <algorithm>
#include <deque>
#include <optional>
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

const char* to_string(AdClosedBy c) {
    switch (c) {
        case AdClosedBy::StillOpen:
            return "open";
        case AdClosedBy::CloseControl:
            return "close_button";
        case AdClosedBy::BackKey:
            return "back_key";
        case AdClosedBy::Timeout:
            return "timeout";
    }
    return "open";
}

namespace detail {

// The advert object holds the lasting strong reference. A frame or a close in progress may hold
// another, so a slot can briefly outlive its object; that is why `owner` has to be checked before
// each callback.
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

// Owned by Ads and referred to weakly by the advert objects: one that outlives the client finds no
// core, so its load fails at once and its show does nothing.
struct AdsCore {
    std::unique_ptr<AdNetwork> network;
    int64_t frame = 0;
    double now = 0;
    Log* log = nullptr;  // the runtime's, once a frame has run
    std::vector<std::weak_ptr<AdSlot>> slots;
    // At least the number of slots that may still answer a load: the frame looks at the slots
    // only while it is not 0 (counted again after each look, raised by each load).
    size_t waiting = 0;
    // Holds copies of the unit and headline, so the card can still be drawn and closed after its
    // advert object has gone.
    struct Card {
        AdCard card;
        std::weak_ptr<AdSlot> slot;
        size_t record = 0;  // its entry in `shown` once on screen
    };
    std::deque<Card> cards;  // front is on screen
    std::vector<AdShown> shown;
    double game_time = 0;

    bool off = false;
    std::function<bool()> at_break;
    std::vector<std::weak_ptr<AdSlot>> held;  // interstitials shown outside a break
    std::optional<double> last_interstitial;  // real time one was last let through

    bool at_a_break() const { return !at_break || at_break(); }

    // The frequency cap: no interstitial early in the run, nor two within the interval.
    bool cap_allows() const {
        // With first_after 60 and every 120, a show at 50 s is refused, one at 70 s passes, one at
        // 150 s is refused (only 80 s later) and one at 190 s passes.
        const AdPacing p = network->interstitial_pacing();
        if (now < p.first_after) return false;
        return !last_interstitial || now - *last_interstitial >= p.every;
    }

    // Runs when a card reaches the front, either queued on an empty screen or moved up by a close.
    // The close delay counts from here, so time spent waiting in the queue does not shorten it.
    // The index in `record` stays valid because `shown` only grows.
    void start_front() {
        if (cards.empty()) return;
        auto& front = cards.front();
        auto& c = front.card;
        c.shown_at = now;
        c.closable_at = now + network->close_after_seconds(c.format);
        front.record = shown.size();
        shown.push_back({c.format, c.unit, game_time, AdClosedBy::StillOpen});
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

// Without this, a frame or a close that still holds the slot would call back into a destroyed
// object.
AdBase::~AdBase() {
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
    slot_->requested_frame = core->frame;
    slot_->requested_at = core->now;
    // The slot stays Loading with an answer that never comes, and `waiting` is not raised. Turning
    // adverts on again does not revive this request; a new load is needed.
    if (core->off) {
        slot_->answer = AdAnswer{};
        slot_->answer.outcome = AdAnswer::Outcome::Never;
        return;
    }
    // Loading the same slot twice before a frame counts 2 for one slot. That is harmless, as the
    // count only has to be high enough, and input_phase() counts afresh.
    ++core->waiting;
    slot_->answer = core->network->answer(slot_->format, slot_->unit);
}

bool AdBase::is_loaded() const {
    return slot_->status == Status::Loaded;
}

// An Idle slot no longer counts as waiting for an answer, so a pending one is ignored. The object
// itself can load again.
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

// Common to both full-screen kinds; an advert that is not loaded is ignored. The break is tested
// before the cap, so an interstitial held through play neither uses up the interval nor is dropped
// by it while it waits.
static void show_full_screen(const std::shared_ptr<AdSlot>& slot,
                             const std::weak_ptr<detail::AdsCore>& weak) {
    auto core = weak.lock();
    if (!core || slot->status != Status::Loaded) return;
    if (slot->format == AdFormat::Interstitial) {
        if (!core->at_a_break()) {
            // Repeated shows during play keep a single entry for the slot.
            if (std::none_of(core->held.begin(), core->held.end(),
                             [&](const std::weak_ptr<AdSlot>& h) { return h.lock() == slot; }))
                core->held.push_back(slot);
            return;
        }
        if (!core->cap_allows()) {
            slot->status = Status::Used;  // dropped: a capped advert is not kept for later
            return;
        }
        // Stamped when let through, even if the card still has to wait behind another one.
        core->last_interstitial = core->now;
    }
    slot->status = Status::Used;  // an advert shows once
    detail::AdsCore::Card c;
    c.card.format = slot->format;
    c.card.unit = slot->unit;
    c.card.headline = slot->answer.headline;
    c.slot = slot;
    core->cards.push_back(std::move(c));
    // With more than one card the front is already on screen, and close() starts this one when its
    // turn comes.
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
    // The unit must be set first, because the network is asked by unit within load().
    set_unit(std::move(unit_id));
    AdBase::load(request);
}
void RewardedVideoAd::show() {
    show_full_screen(slot_, core_);
}

// ---- the client ----------------------------------------------------------------------------

Ads::Ads(std::unique_ptr<AdNetwork> network) : core_(std::make_shared<detail::AdsCore>()) {
    core_->network = std::move(network);
    // Needs core_ in place, since the advert object's constructor registers its slot there.
    shared_rewarded_ = std::make_unique<RewardedVideoAd>(this);
}

Ads::~Ads() = default;

AdNetwork& Ads::network() {
    return *core_->network;
}

// The pointer survives further cards being queued, as a deque's push_back keeps references valid,
// but not the close of this card.
const AdCard* Ads::card() const {
    return core_->cards.empty() ? nullptr : &core_->cards.front().card;
}

bool Ads::close_available() const {
    const AdCard* c = card();
    return c && core_->now >= c->closable_at;
}

// The queue is brought up to date, with the next card started, before any callback runs, so a
// callback may show another advert. If the advert object has gone the card still closes, without a
// reward.
bool Ads::close(AdClosedBy how) {
    if (!close_available()) return false;
    auto entry = std::move(core_->cards.front());
    core_->cards.pop_front();
    core_->shown[entry.record].closed = how;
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
            // The reward callback may have destroyed the advert object, so the owner is checked
            // again.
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

const std::vector<AdShown>& Ads::shown() const {
    return core_->shown;
}

// Affects later loads only: adverts already loaded or pending still arrive and show.
void Ads::set_off(bool off) {
    core_->off = off;
}

bool Ads::off() const {
    return core_->off;
}

void Ads::set_break_test(std::function<bool()> at_break) {
    core_->at_break = std::move(at_break);
}

bool Ads::showing_banner() const {
    return !banner_unit().empty();
}

std::string Ads::banner_unit() const {
    // The first visible banner in slot order wins. An empty unit is given a placeholder name
    // because "" means no banner, which showing_banner() relies on.
    for (auto& w : core_->slots)
        if (auto s = w.lock();
            s && s->format == AdFormat::Banner && s->status == Status::Loaded && !s->hidden)
            return s->unit.empty() ? std::string("(banner)") : s->unit;
    return "";
}

// At a break, the interstitials held through play are shown (the cap still applies), unless
// their advert object has gone or moved on to another advert.
void Ads::release_held() {
    auto& core = *core_;
    if (core.held.empty() || !core.at_a_break()) return;
    // Taken out first, because showing may put a slot back into `held`. If two are held and the
    // interval is above 0, the first to pass the cap makes the second be dropped, as no time lies
    // between them.
    auto held = std::move(core.held);
    core.held.clear();
    for (auto& w : held)
        if (auto s = w.lock(); s && s->owner && s->status == Status::Loaded)
            show_full_screen(s, core_);
}

double Ads::now() const {
    return core_->now;
}

void Ads::input_phase(Runtime& rt) {
    auto& core = *core_;
    core.frame += 1;
    core.now = rt.time().real_time;
    core.game_time = rt.time().game_time;
    core.log = &rt.log();
    release_held();
    if (core.waiting == 0) return;  // no advert is loading: nothing can answer

    // Strong references in a separate list: callbacks may create or destroy adverts, which changes
    // core.slots and would upset a loop over it.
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
        // Checked again for each slot, since an earlier callback may have destroyed or reloaded
        // this advert.
        if (!waits(*s)) continue;
        const AdAnswer& a = s->answer;
        // Both delays must have passed. A request made in frame 10 with after_frames 0 or 1 is
        // delivered in frame 11 at the earliest.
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
                // Copied because the callback may load again, which overwrites the answer that `a`
                // refers to.
                std::string message = a.message;
                if (auto fn = s->owner->on_failed_to_load) fn(message);
            }
        } catch (const std::exception& e) {
            // An exception from one advert's callback is logged, and the remaining slots still get
            // their answers.
            rt.log().error(std::string("advert event of ") + to_string(s->format) + " '" + s->unit +
                           "': " + e.what());
        }
    }
    for (auto& s : live)
        if (waits(*s)) ++core.waiting;
}

}  // namespace td
