// 4x4 float matrix, column-major as OpenGL takes it: m[col * 4 + row]. Points are column
// vectors, so a * b applies b first.
//
// Cameras: view space is the camera's own frame in our convention (x right, y up, looking
// along +z). perspective() and orthographic() map it to OpenGL clip space (NDC z from -1 at
// near to +1 at far). NDC is left-handed too, so no axis is flipped on the way and screen
// winding matches the winding seen from the camera in the world.
#pragma once

#include <optional>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace td {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 rotation(Quat r);
    static Mat4 scaling(Vec3 s);
    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    // fov_y is the full vertical field of view; aspect is width / height; 0 < near < far.
    static Mat4 perspective(float fov_y_degrees, float aspect, float near, float far);
    // View matrix of a camera at eye looking at target, its up as close to up as possible.
    static Mat4 look_at(Vec3 eye, Vec3 target, Vec3 up = Vec3::up());
    // View-space box to clip space; near and far are distances along +z.
    static Mat4 orthographic(float left, float right, float bottom, float top, float near,
                             float far);

    constexpr float at(int row, int col) const { return m[col * 4 + row]; }
    constexpr float& at(int row, int col) { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& b) const;
    Vec4 operator*(Vec4 v) const;
    // General inverse; a singular matrix gives identity (see try_inverse to tell).
    Mat4 inverse() const;
    std::optional<Mat4> try_inverse() const;
    Mat4 transposed() const;
    // With the divide by w (skipped when w is 0).
    Vec3 transform_point(Vec3 p) const {
        const Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
        if (r.w == 0.0f || r.w == 1.0f) return r.xyz();
        return r.xyz() / r.w;
    }
    // Upper 3x3 only: no translation.
    Vec3 transform_direction(Vec3 d) const;

    bool operator==(const Mat4&) const = default;
};

}  // namespace td
