/*
 * Builds transform, view and projection matrices, and multiplies, inverts and applies them. The
 * builders start from the identity a default Mat4 holds and overwrite only the entries that
 * differ. rotation is trs with no move and unit scale, and look_at is built from rotation and
 * translation. inverse relies on the elimination in try_inverse.
 */
#include "platform/math/Mat4.h"

#include <cmath>
#include <utility>

namespace td {

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    return trs(Vec3{}, q, Vec3::one());
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    // Without this a quaternion whose length is not 1 would add its own scaling to the result.
    q = q.normalized();
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat4 r;
    // Each column is the rotated image of one axis times that axis's scale, which gives rotation *
    // scale without a matrix product.
    r.at(0, 0) = (1 - 2 * (y * y + z * z)) * s.x;
    r.at(1, 0) = 2 * (x * y + w * z) * s.x;
    r.at(2, 0) = 2 * (x * z - w * y) * s.x;
    r.at(0, 1) = 2 * (x * y - w * z) * s.y;
    r.at(1, 1) = (1 - 2 * (x * x + z * z)) * s.y;
    r.at(2, 1) = 2 * (y * z + w * x) * s.y;
    r.at(0, 2) = 2 * (x * z + w * y) * s.z;
    r.at(1, 2) = 2 * (y * z - w * x) * s.z;
    r.at(2, 2) = (1 - 2 * (x * x + y * y)) * s.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::perspective(float fov_y_degrees, float aspect, float near, float far) {
    // Dividing by 360 rather than 180 halves the angle as it becomes radians: 90 degrees gives
    // tan(45 degrees) = 1, so f = 1.
    const float f = 1.0f / std::tan(fov_y_degrees * 3.14159265358979f / 360.0f);
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // These two entries put depth at -1 and +1 after the divide by w. With near 1 and far 3 they
    // are 2 and -3: z = 1 gives -1 / 1 = -1, z = 3 gives 3 / 3 = 1.
    r.at(2, 2) = (far + near) / (far - near);
    r.at(2, 3) = -2.0f * far * near / (far - near);
    r.at(3, 2) = 1.0f;  // clip w = view z: the camera looks along +z
    // Clears the 1 left from the identity, which would make clip w equal z + 1.
    r.at(3, 3) = 0.0f;
    return r;
}

Mat4 Mat4::look_at(Vec3 eye, Vec3 target, Vec3 up) {
    const Quat q = Quat::look_rotation(target - eye, up);
    // Inverts the camera's placement: the eye moves to the origin first, then the camera's turn is
    // undone. Swapping the factors would turn the world about the wrong point.
    return rotation(q.inverse()) * translation(-eye);
}

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Mat4 r;
    r.at(0, 0) = 2.0f / (right - left);
    r.at(1, 1) = 2.0f / (top - bottom);
    r.at(2, 2) = 2.0f / (far - near);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(far + near) / (far - near);
    return r;
}

Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = at(row, 0) * v.x + at(row, 1) * v.y + at(row, 2) * v.z + at(row, 3) * v.w;
    return {out[0], out[1], out[2], out[3]};
}

std::optional<Mat4> Mat4::try_inverse() const {
    // Gauss-Jordan with partial pivoting, in double.
    double a[4][8];
    for (int row = 0; row < 4; ++row) {
        // The left half holds this matrix and the right half the identity. Row operations that
        // reduce the left to the identity turn the right into the inverse.
        for (int col = 0; col < 4; ++col) {
            a[row][col] = at(row, col);
            a[row][col + 4] = row == col ? 1.0 : 0.0;
        }
    }
    double largest = 0.0;
    for (int i = 0; i < 16; ++i)
        largest = std::fmax(largest, std::fabs(double(m[i])));
    if (largest == 0.0) return std::nullopt;
    // The threshold scales with the largest entry, so a matrix of uniformly small values is not
    // taken for a singular one.
    const double tiny = largest * 1e-12;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            // Taking the largest remaining entry as pivot keeps the division below from magnifying
            // rounding errors.
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        }
        if (std::fabs(a[pivot][col]) <= tiny) return std::nullopt;
        if (pivot != col) {
            for (int k = 0; k < 8; ++k)
                std::swap(a[pivot][k], a[col][k]);
        }
        const double inv = 1.0 / a[col][col];
        for (int k = 0; k < 8; ++k)
            a[col][k] *= inv;
        for (int row = 0; row < 4; ++row) {
            if (row == col) continue;
            // Copied before the loop, which overwrites a[row][col] when k reaches col.
            const double f = a[row][col];
            if (f == 0.0) continue;
            for (int k = 0; k < 8; ++k)
                a[row][k] -= f * a[col][k];
        }
    }
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            r.at(row, col) = float(a[row][col + 4]);
    }
    return r;
}

Mat4 Mat4::inverse() const {
    return try_inverse().value_or(Mat4{});
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            r.at(row, col) = at(col, row);
    }
    return r;
}

// Scale still applies, so a unit direction may come back with another length.
Vec3 Mat4::transform_direction(Vec3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

}  // namespace td
