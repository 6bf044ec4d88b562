#include "app/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

constexpr float kSmallest = 0.25f, kLargest = 1.0f;

}  // namespace

RenderScale::RenderScale(std::optional<double> fixed, RenderScaleTuning t)
    : fixed_(fixed), tuning_(t) {
    if (fixed_) scale_ = std::clamp(float(*fixed_), kSmallest, kLargest);
}

float RenderScale::start() {
    if (fixed_) return scale_;
    changed(kLargest);
    stepped_from_.reset();
    rechecked_from_.reset();
    rechecked_ = false;
    floor_ = tuning_.lowest;
    return scale_;
}

void RenderScale::changed(float to) {
    scale_ = to;
    measured_ = false;
    settling_ = tuning_.settle_frames;
    over_ = under_ = 0;
}

float RenderScale::frame(double work_ms) {
    if (fixed_ || held_ || !(work_ms >= 0)) return scale_;
    // A load's hitch counts as a few slow frames, not as a second of them.
    const double ms = std::min(work_ms, 3 * tuning_.budget_ms);
    smoothed_ms_ = measured_ ? smoothed_ms_ + (ms - smoothed_ms_) * tuning_.smoothing : ms;
    measured_ = true;
    if (settling_ > 0) {
        --settling_;
        return scale_;
    }
    if (stepped_from_) {
        const auto [from, before_ms] = *stepped_from_;
        stepped_from_.reset();
        if (smoothed_ms_ > before_ms * tuning_.gain) {
            // The scaled pass may want a deeper cut to pay for itself: the lowest is tried once,
            // then the scale goes back and stays.
            if (scale_ > floor_) {
                stepped_from_ = {from, before_ms};
                changed(floor_);
            } else {
                floor_ = from;
                changed(from);
            }
            return scale_;
        }
    }
    if (rechecked_from_) {
        const auto [from, before_ms] = *rechecked_from_;
        rechecked_from_.reset();
        if (smoothed_ms_ > before_ms / tuning_.gain)
            changed(from);  // the scaled world still pays
        else
            floor_ = kLargest;
        return scale_;
    }
    over_ = smoothed_ms_ > tuning_.budget_ms ? over_ + 1 : 0;
    // Stuck slow at the floor: the scene may have changed under it (a panel opened over a cheap
    // world, the runway left behind), so once a scene the other end is judged again.
    if (over_ >= tuning_.recheck_frames && scale_ <= floor_ && !rechecked_) {
        rechecked_ = true;
        if (scale_ < kLargest) {
            rechecked_from_ = {scale_, smoothed_ms_};
            changed(kLargest);
        } else {
            floor_ = tuning_.lowest;
            stepped_from_ = {scale_, smoothed_ms_};
            changed(floor_);
        }
        return scale_;
    }
    if (over_ >= tuning_.settle_frames && scale_ > floor_) {
        const float fit = scale_ * float(std::sqrt(tuning_.aim * tuning_.budget_ms / smoothed_ms_));
        // Only the step away from the full resolution adds the scaled pass: it is judged.
        if (scale_ == kLargest) stepped_from_ = {scale_, smoothed_ms_};
        changed(std::max(floor_, std::min(scale_ - tuning_.step, fit)));
        return scale_;
    }
    // Counting the whole frame as world overestimates the cost of a step up, which only makes
    // it more careful.
    const float up = std::min(kLargest, scale_ + tuning_.step);
    const double expected = smoothed_ms_ * double(up / scale_) * double(up / scale_);
    under_ = up > scale_ && expected < tuning_.raise_below * tuning_.budget_ms ? under_ + 1 : 0;
    if (under_ >= tuning_.raise_frames) changed(up);
    return scale_;
}

}  // namespace td
