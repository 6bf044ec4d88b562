#include "platform/math/Random.h"

#include <algorithm>

namespace td {

float Random::value() {
    // 24 bits fit a float mantissa exactly; dividing by 2^24 - 1 reaches 1.0 itself.
    const uint64_t bits = engine_() >> 40;
    return float(bits) / float((1u << 24) - 1u);
}

float Random::range(float min, float max) {
    const float v = min + (max - min) * value();
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    // Reject the few lowest draws so that what is left is a whole number of spans.
    const uint64_t reject_below = (~uint64_t(0) % span + 1) % span;
    uint64_t r = engine_();
    while (r < reject_below)
        r = engine_();
    return int(int64_t(min) + int64_t(r % span));
}

}  // namespace td
