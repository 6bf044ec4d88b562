#include "platform/math/Quat.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace td {

namespace {

constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;
constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;

// Rotation matrix rows of a unit quaternion, in double: asin near the poles needs it.
struct Basis {
    double m[3][3];
};

Basis basis_of(Quat q) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    Basis b{};
    b.m[0][0] = 1 - 2 * (y * y + z * z);
    b.m[0][1] = 2 * (x * y - w * z);
    b.m[0][2] = 2 * (x * z + w * y);
    b.m[1][0] = 2 * (x * y + w * z);
    b.m[1][1] = 1 - 2 * (x * x + z * z);
    b.m[1][2] = 2 * (y * z - w * x);
    b.m[2][0] = 2 * (x * z - w * y);
    b.m[2][1] = 2 * (y * z + w * x);
    b.m[2][2] = 1 - 2 * (x * x + y * y);
    return b;
}

// Quaternion of the rotation whose columns are the images of x, y and z (Shepperd's method).
Quat from_columns(Vec3 cx, Vec3 cy, Vec3 cz) {
    const double m00 = cx.x, m10 = cx.y, m20 = cx.z;
    const double m01 = cy.x, m11 = cy.y, m21 = cy.z;
    const double m02 = cz.x, m12 = cz.y, m22 = cz.z;
    const double trace = m00 + m11 + m22;
    double x, y, z, w;
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        w = 0.25 * s;
        x = (m21 - m12) / s;
        y = (m02 - m20) / s;
        z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
        w = (m21 - m12) / s;
        x = 0.25 * s;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = 0.25 * s;
        z = (m12 + m21) / s;
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = 0.25 * s;
    }
    return Quat{float(x), float(y), float(z), float(w)}.normalized();
}

float wrap_deg(double degrees) {
    return wrap_360(float(degrees));
}

}  // namespace

Quat Quat::angle_axis(float degrees, Vec3 axis) {
    const Vec3 n = axis.normalized();
    if (n == Vec3{}) return identity();
    const double half = double(degrees) * kDegToRadD * 0.5;
    const float s = float(std::sin(half));
    return {n.x * s, n.y * s, n.z * s, float(std::cos(half))};
}

Quat Quat::from_euler(Vec3 d) {
    return angle_axis(d.y, Vec3::up()) * angle_axis(d.x, Vec3::right()) *
           angle_axis(d.z, Vec3::forward());
}

Vec3 Quat::euler() const {
    const Basis b = basis_of(normalized());
    const auto& m = b.m;
    // With R = Ry Rx Rz: m[1][2] = -sin x, m[0][2] = sin y cos x, m[2][2] = cos y cos x,
    // m[1][0] = cos x sin z, m[1][1] = cos x cos z.
    const double sx = std::clamp(-m[1][2], -1.0, 1.0);
    const double ex = std::asin(sx);
    double ey, ez;
    if (std::fabs(sx) < 0.9999995) {
        ey = std::atan2(m[0][2], m[2][2]);
        ez = std::atan2(m[1][0], m[1][1]);
    } else {
        // Heading and roll turn about the same axis here; give it all to the heading.
        ey = std::atan2(-m[2][0], m[0][0]);
        ez = 0.0;
    }
    return {wrap_deg(ex * kRadToDegD), wrap_deg(ey * kRadToDegD), wrap_deg(ez * kRadToDegD)};
}

Quat Quat::normalized() const {
    const double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (len < 1e-12) return identity();
    return {float(x / len), float(y / len), float(z / len), float(w / len)};
}

Quat Quat::from_to(Vec3 from, Vec3 to) {
    const Vec3 a = from.normalized();
    const Vec3 b = to.normalized();
    if (a == Vec3{} || b == Vec3{}) return identity();
    const float d = dot(a, b);
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis perpendicular to a.
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.sqr_length() < 1e-6f) axis = cross(Vec3::up(), a);
        return angle_axis(180.0f, axis);
    }
    const Vec3 c = cross(a, b);
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f == Vec3{}) return identity();
    const Vec3 r = cross(up, f).normalized();
    if (r == Vec3{}) return from_to(Vec3::forward(), f);
    const Vec3 u = cross(f, r);
    return from_columns(r, u, f);
}

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    double d = dot(a, b);
    // q and -q are the same rotation; go the short way.
    if (d < 0) {
        b = Quat{-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    double wa, wb;
    if (d > 0.9995) {
        wa = 1.0 - t;
        wb = t;
    } else {
        const double theta = std::acos(d);
        const double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quat{float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
                float(wa * a.w + wb * b.w)}
        .normalized();
}

float angle_between(Quat a, Quat b) {
    // atan2 of the relative rotation keeps small angles exact, where acos(dot) would not.
    const Quat r = a.normalized().inverse() * b.normalized();
    const double s = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
    return float(2.0 * std::atan2(s, std::fabs(double(r.w))) * kRadToDegD);
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
    const float angle = angle_between(from, to);
    if (angle <= 0.0f) return to.normalized();
    return slerp(from, to, std::max(0.0f, max_degrees) / angle);
}

}  // namespace td
