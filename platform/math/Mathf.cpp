/*
 * Wraps angles, steps and smooths values towards a target, and compares and rounds floats. The
 * angle functions rest on repeat through delta_angle, which picks the short way round. Both
 * smooth_damp overloads share the spring terms from damping and keep their state in the caller's
 * velocity, so the same variable must be passed on each call.
 */
#include "platform/math/Mathf.h"

#include <climits>

namespace td {

float repeat(float t, float length) {
    // Written as a negation so that a NaN length also gives 0.
    if (!(length > 0.0f)) return 0.0f;
    // floor rounds down, so negative t wraps upwards: -30 with length 360 gives -30 + 360 = 330.
    float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (or a hair below 0) for tiny negative t.
    if (r >= length || r < 0.0f) r = 0.0f;
    return r;
}

float delta_angle(float a, float b) {
    float d = repeat(b - a, 360.0f);
    // Going from 10 to 350, repeat gives 340 and this makes it -20, the short way back.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerp_angle(float a, float b, float t) {
    return a + delta_angle(a, b) * clamp01(t);
}

float move_towards(float current, float target, float max_delta) {
    if (std::fabs(target - current) <= max_delta) return target;
    return current + sign(target - current) * max_delta;
}

float move_towards_angle(float current, float target, float max_delta) {
    const float d = delta_angle(current, target);
    if (-max_delta < d && d < max_delta) return target;
    // Aims at current + d, as target's own number may lie the long way round: from 350 to 10 with
    // max_delta 5, d is 20 and the result is 355.
    return move_towards(current, current + d, max_delta);
}

namespace {

// The spring behind smooth_damp: its stiffness, and exp(-omega * dt) by a cubic approximation.
struct Damping {
    float smooth_time, omega, decay;
};

Damping damping(float smooth_time, float dt) {
    // The lower bound keeps the division below finite for a zero or negative smooth_time.
    smooth_time = std::fmax(0.0001f, smooth_time);
    const float omega = 2.0f / smooth_time;
    const float x = omega * dt;
    return {smooth_time, omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}

}  // namespace

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed) {
    if (!(dt > 0.0f)) return current;
    const auto [clamped_time, omega, decay] = damping(smooth_time, dt);
    const float original_target = target;
    const float max_change = max_speed * clamped_time;
    const float change = clamp(current - target, -max_change, max_change);
    // Pulls a distant target in to max_change from current, which limits the speed; the real one
    // is kept for the overshoot test.
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // The approximation of exp() can step past the target on a long frame; stop there.
    if ((original_target - current > 0.0f) == (out > original_target)) {
        out = original_target;
        velocity = 0.0f;
    }
    return out;
}

Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed) {
    if (!(dt > 0.0f)) return current;
    const auto [clamped_time, omega, decay] = damping(smooth_time, dt);
    const Vec3 original_target = target;
    Vec3 change = current - target;
    const float max_change = max_speed * clamped_time;
    const float len = change.length();
    // Limits the length rather than each component, so the direction of travel is kept.
    if (len > max_change) change = change / len * max_change;
    target = current - change;
    const Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * decay;
    Vec3 out = target + (change + temp) * decay;
    // A positive dot product means out lies beyond the target along the line of approach.
    if (dot(original_target - current, out - original_target) > 0.0f) {
        out = original_target;
        velocity = Vec3{};
    }
    return out;
}

bool approx_equal(float a, float b, float eps) {
    // Equal infinities have to return here, because their difference is NaN.
    if (a == b) return true;
    const float scale = std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= eps * scale;
}

int round_half_even(float v) {
    if (std::isnan(v)) return 0;
    const double fl = std::floor(double(v));
    const double frac = double(v) - fl;  // exact: v is a float, fl a nearby whole number
    double r = fl;
    // A half moves up only from an odd floor: -2.5 has floor -3 and frac 0.5, so it becomes -2.
    if (frac > 0.5 || (frac == 0.5 && std::fmod(fl, 2.0) != 0.0)) r = fl + 1.0;
    // Saturates before the cast, since converting an out-of-range double to int is undefined.
    if (r >= double(INT_MAX)) return INT_MAX;
    if (r <= double(INT_MIN)) return INT_MIN;
    return int(r);
}

}  // namespace td
