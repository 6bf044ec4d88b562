#include "platform/math/Quat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/math/Mathf.h"

namespace td {

namespace {

constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;
constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;

// The components of q, taken from the two halves it arrives in (see quat_detail::halves).
struct Parts {
    float x, y, z, w;
};
Parts parts_of(quat_detail::Halves h) {
    return {std::bit_cast<float>(uint32_t(h.lo)), std::bit_cast<float>(uint32_t(h.lo >> 32)),
            std::bit_cast<float>(uint32_t(h.hi)), std::bit_cast<float>(uint32_t(h.hi >> 32))};
}
Parts parts_of(Quat q) {
    return parts_of(quat_detail::halves(q));
}

// Rotation matrix rows of a unit quaternion, in double: asin near the poles needs it.
struct Basis {
    double m[3][3];
};

Basis basis_of(Quat q) {
    const Parts p = parts_of(q);
    const double x = p.x, y = p.y, z = p.z, w = p.w;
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

// atan2(y, x), taking the common case of no turn at all (y = +-0 with x > 0, where atan2 gives
// y itself) without the call.
double heading_atan2(double y, double x) {
    if (y == 0.0 && x > 0.0) return y;
    return std::atan2(y, x);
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

Vec3 quat_detail::euler(Quat q) {
    const Basis b = basis_of(quat_detail::normalized(q));
    const auto& m = b.m;
    // With R = Ry Rx Rz: m[1][2] = -sin x, m[0][2] = sin y cos x, m[2][2] = cos y cos x,
    // m[1][0] = cos x sin z, m[1][1] = cos x cos z.
    const double sx = std::clamp(-m[1][2], -1.0, 1.0);
    const double ex = std::asin(sx);
    double ey, ez;
    if (std::fabs(sx) < 0.9999995) {
        ey = heading_atan2(m[0][2], m[2][2]);
        ez = heading_atan2(m[1][0], m[1][1]);
    } else {
        // Heading and roll turn about the same axis here; give it all to the heading.
        ey = std::atan2(-m[2][0], m[0][0]);
        ez = 0.0;
    }
    return {wrap_deg(ex * kRadToDegD), wrap_deg(ey * kRadToDegD), wrap_deg(ez * kRadToDegD)};
}

namespace {

// True when float(v / len) is v itself for every len whose 1/len - 1 is within `e` (relative),
// division rounding included: v then sits less than half a float step from the quotient.
[[gnu::noinline]] bool survives_division(float v, double e) {
    if (v == 0.0f) return true;
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const uint32_t exponent = bits & 0x7f800000u;
    if (exponent < (26u << 23)) return false;  // too small for a normal half step: divide
    // Half a step below v: half as wide when v is a power of two.
    const uint32_t half_bits = exponent - (((bits & 0x7fffffu) == 0 ? 25u : 24u) << 23);
    float half;
    std::memcpy(&half, &half_bits, sizeof half);
    return std::fabs(double(v)) * e < double(half);
}

// Zero, or large enough for survives_division to weigh it (biased exponent 26 or more); told
// from the bits so that the four tests take no branches.
uint32_t lacks_half_step(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    constexpr uint32_t kSmallest = 26u << 23;  // 0x1p-101f
    return uint32_t((bits & 0x7fffffffu) - 1u < kSmallest - 1u);
}

bool survives_division(const Parts& q, double e) {
    return survives_division(q.x, e) && survives_division(q.y, e) && survives_division(q.z, e) &&
           survives_division(q.w, e);
}

// Most rotations come in unit length already, and dividing by a length this close to 1 gives
// each component back unchanged; tell that without the square root and divisions.
// |1/len - 1| <= |n - 1| / 2 (a little more for the rounding of sqrt and the quotient).
inline bool unit_as_is(const Parts& q, double n) {
    const double off = std::fabs(n - 1.0);
    const double e = off * 0.50001 + 0x1p-51;
    // Every half step of a normal float is at least 2^-25 of its value (powers of two have that
    // one): below it, each component survives when it is zero or normal enough to have one.
    // Nearly every rotation passes here, the ones within 2^-26 of unit length too.
    if (e < 0x1p-25 && (lacks_half_step(q.x) | lacks_half_step(q.y) | lacks_half_step(q.z) |
                        lacks_half_step(q.w)) == 0)
        return true;
    if (off < 0x1p-26) return true;      // within 2^-26 of each: below half a step of any
    if (!(off < 0x1p-20)) return false;  // NaN too
    return survives_division(q, e);
}

double norm_of(const Parts& q) {
    return double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
}

}  // namespace

bool quat_detail::unit_as_is(Quat q) {
    const Parts p = parts_of(q);
    return td::unit_as_is(p, norm_of(p));
}

Quat quat_detail::normalized(Quat q) {
    return normalized(halves(q));
}

Quat quat_detail::normalized(Halves h) {
    const Parts p = parts_of(h);
    const double n = norm_of(p);
    if (td::unit_as_is(p, n)) return {p.x, p.y, p.z, p.w};
    const double len = std::sqrt(n);
    if (len < 1e-12) return Quat::identity();
    return {float(p.x / len), float(p.y / len), float(p.z / len), float(p.w / len)};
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
