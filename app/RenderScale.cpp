#include "app/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

constexpr float kSmallest = 0.25f, kLargest = 1.0f;

}  // namespace

float megapixel_scale(int width, int height, double max_pixels) {
    const double pixels = double(std::max(width, 1)) * double(std::max(height, 1));
    if (pixels <= max_pixels) return kLargest;
    return std::clamp(float(std::sqrt(max_pixels / pixels)), kSmallest, kLargest);
}

RenderScale::RenderScale(std::optional<double> fixed, RenderScaleTuning t)
    : fixed_(fixed), tuning_(t) {
    if (fixed_) scale_ = std::clamp(float(*fixed_), kSmallest, kLargest);
}

float RenderScale::start(int width, int height) {
    if (fixed_) return scale_;
    ceiling_ = megapixel_scale(width, height, tuning_.max_world_pixels);
    changed(ceiling_);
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
    const float lowest = std::min(tuning_.lowest, ceiling_);
    over_ = smoothed_ms_ > tuning_.budget_ms ? over_ + 1 : 0;
    if (over_ >= tuning_.settle_frames && scale_ > lowest) {
        changed(std::max(lowest, scale_ - tuning_.step));
        return scale_;
    }
    // The world's pixels grow with the square of the scale; counting the whole frame as world
    // overestimates the cost, which only makes the step up more careful.
    const float up = std::min(ceiling_, scale_ + tuning_.step);
    const double expected = smoothed_ms_ * double(up / scale_) * double(up / scale_);
    under_ = up > scale_ && expected < tuning_.raise_below * tuning_.budget_ms ? under_ + 1 : 0;
    if (under_ >= tuning_.raise_frames) changed(up);
    return scale_;
}

}  // namespace td
