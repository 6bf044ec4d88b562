#pragma once
// The transform formulas as first written, plainly: the quick paths of Quat and Mat4 must give
// their very bits (tests/platform/math) and are measured against them (bench/transform_bench).
#include <cmath>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"

namespace td {

inline Quat plain_normalized(Quat q) {
    const double len =
        std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    if (len < 1e-12) return Quat::identity();
    return {float(q.x / len), float(q.y / len), float(q.z / len), float(q.w / len)};
}

inline Mat4 plain_product(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

inline Vec3 plain_transform_point(const Mat4& m, Vec3 p) {
    float out[4];
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    for (int row = 0; row < 4; ++row)
        out[row] = m.at(row, 0) * in[0] + m.at(row, 1) * in[1] + m.at(row, 2) * in[2] +
                   m.at(row, 3) * in[3];
    if (out[3] == 0.0f || out[3] == 1.0f) return {out[0], out[1], out[2]};
    return Vec3{out[0], out[1], out[2]} / out[3];
}

}  // namespace td
