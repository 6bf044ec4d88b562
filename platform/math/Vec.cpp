/*
 * Vector operations built on Euclidean length, plus interpolation; normalizing, distance, stepping
 * and angles all take their lengths from length().
 */
#include "platform/math/Vec.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {
// Below this length a direction is treated as no direction at all.
constexpr float kMinLength = 1e-6f;
}  // namespace

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

Vec2 Vec2::normalized() const {
    const float len = length();
    // A NaN length fails this test too and gives zero.
    return len > kMinLength ? *this / len : Vec2{};
}

float Vec3::length() const {
    return std::sqrt(sqr_length());
}

Vec3 Vec3::normalized() const {
    const float len = length();
    return len > kMinLength ? *this / len : Vec3{};
}

float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}

Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t) {
    // Rounding can miss b at t = 1: from 1e8 to 1 it gives 0.
    return a + (b - a) * t;
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return lerp_unclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
    const Vec3 to = target - current;
    const float dist = to.length();
    // Returning target itself makes arrival exact; the zero test prevents 0/0 when max_delta is
    // negative, which otherwise steps away from target.
    if (dist <= max_delta || dist == 0.0f) return target;
    return current + to / dist * max_delta;
}

float angle(Vec3 from, Vec3 to) {
    const double denom = double(from.length()) * double(to.length());
    if (denom < 1e-15) return 0.0f;
    // Rounding can push the ratio just past 1, where acos returns NaN.
    const double c = std::clamp(double(dot(from, to)) / denom, -1.0, 1.0);
    return float(std::acos(c) * 180.0 / 3.14159265358979323846);
}

}  // namespace td
