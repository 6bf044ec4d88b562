// Scalar helpers used by game code: clamping, interpolation, angle arithmetic in degrees,
// smoothing and rounding.
#pragma once

#include <cmath>
#include <type_traits>

#include "platform/math/Vec.h"

namespace td {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// The type comes from v alone, so clamp(speed, 0, 1) works for a float speed.
template <typename T>
constexpr T clamp(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
    return v < lo ? lo : (hi < v ? hi : v);
}
constexpr float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}

// a + (b - a) * t with t clamped to 0..1.
constexpr float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
constexpr float lerp_unclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Where v lies between a and b, clamped to 0..1; 0 when a == b.
constexpr float inverse_lerp(float a, float b, float v) {
    return a == b ? 0.0f : clamp01((v - a) / (b - a));
}

// t wrapped into [0, length); 0 for a length that is not positive.
float repeat(float t, float length);
// Angle in [0, 360).
inline float wrap_360(float degrees) {
    return repeat(degrees, 360.0f);
}
// b - a wrapped into (-180, 180].
float delta_angle(float a, float b);
// a + delta_angle(a, b) * clamp01(t): the short way round, not wrapped afterwards.
float lerp_angle(float a, float b, float t);

// Moves at most max_delta towards target, never past it.
float move_towards(float current, float target, float max_delta);
// As move_towards, but the short way round the circle. Within reach it returns target itself;
// otherwise current plus or minus max_delta, not wrapped.
float move_towards_angle(float current, float target, float max_delta);

// Critically damped spring towards target (Game Programming Gems 4, 1.10). velocity is the
// caller's state between calls. Never overshoots target; dt <= 0 leaves everything unchanged.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = INFINITY);
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed = INFINITY);

// Equal within eps absolutely, or relative to the larger magnitude when that is above 1.
bool approx_equal(float a, float b, float eps = 1e-5f);
// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); saturates at the int range,
// NaN gives 0. Independent of the floating-point rounding mode.
int round_half_even(float v);
// 1 for v >= 0, -1 otherwise.
constexpr float sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

}  // namespace td
