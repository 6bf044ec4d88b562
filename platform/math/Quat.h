// Unit quaternion rotations. Euler angles are degrees applied roll z first, then pitch x,
// then heading y (R = Ry * Rx * Rz) with the standard rotation matrices, so positive pitch
// turns forward (0,0,1) towards -y and positive heading turns it towards +x.
#pragma once

#include "platform/math/Vec.h"

namespace td {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    static Quat from_euler(Vec3 degrees);
    static Quat from_euler(float x, float y, float z) { return from_euler(Vec3{x, y, z}); }
    // Rotation by degrees about axis (need not be unit); identity for a zero axis.
    static Quat angle_axis(float degrees, Vec3 axis);
    // Shortest rotation taking direction from to direction to; identity if either is zero.
    static Quat from_to(Vec3 from, Vec3 to);
    // Rotation whose forward (0,0,1) is forward and whose up is as close to up as possible.
    // A zero forward gives identity; an up parallel to forward falls back to from_to.
    static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());

    // Euler angles in degrees, each in [0, 360); x comes back in [0, 90] or [270, 360).
    // At gimbal lock (x = +-90) the roll is reported as 0 and folded into the heading.
    Vec3 euler() const;
    constexpr Quat inverse() const {
        const float n = x * x + y * y + z * z + w * w;
        if (n <= 0.0f) return identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    // Unit length; a zero quaternion becomes identity.
    Quat normalized() const;

    // a * b applies b first, then a.
    constexpr Quat operator*(Quat b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Rotates v.
    constexpr Vec3 operator*(Vec3 v) const {
        const Vec3 u{x, y, z};
        const Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    constexpr bool operator==(const Quat&) const = default;
};

// The same value to the bit, component by component: whether a write changes anything.
inline bool same_bits(Quat a, Quat b) {
    return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z) && same_bits(a.w, b.w);
}

constexpr float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Spherical interpolation the short way, t clamped to 0..1; the result is unit length.
Quat slerp(Quat a, Quat b, float t);
// Angle in degrees (0..180) of the rotation taking a to b.
float angle_between(Quat a, Quat b);
// Rotates from towards to by at most max_degrees (negative counts as 0), never past it.
Quat rotate_towards(Quat from, Quat to, float max_degrees);

}  // namespace td
