// The quick paths of Quat::normalized, Quat::euler, repeat, Vec3::normalized and the matrix
// products must give the very bits the plain formulas give: flight tests and replays compare exact
// figures. The plain formulas are written out here as the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "tests/support/PlainMath.h"

namespace td {
namespace {

// Compares bytes, which is stricter than ==: -0 and +0 differ, and so may two NaNs, which is why
// callers accept NaN against NaN separately. Use it only for types without padding, whose bytes
// have no defined value.
template <class T>
bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(ExactResults, NormalizedMatchesTheDivisionBitForBit) {
    std::vector<Quat> cases = {
        Quat::identity(),
        {-0.0f, 0.0f, -0.0f, 1.0f},
        {0.5f, 0.5f, 0.5f, 0.5f},  // powers of two: the narrow half step below
        {0.0f, 0.0f, 0.70710677f, 0.70710677f},
        {1e-30f, 0.0f, 0.0f, 1.0f},  // a component too small for the quick test
        {1.0f, 1.0f, 0.0f, 0.0f},    // far from unit length
        {0.0f, 0.0f, 0.0f, 0.0f},    // zero becomes identity
        {3e-7f, 0.0f, 0.0f, 1.0f},
        {std::numeric_limits<float>::infinity(), 0, 0, 1},
    };
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 rng(7);
    std::normal_distribution<float> gauss;
    std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
    for (int i = 0; i < 20000; ++i) {
        const Quat raw{gauss(rng), gauss(rng), gauss(rng), gauss(rng)};
        cases.push_back(raw);
        const Quat unit = plain_normalized(raw);
        cases.push_back(unit);
        // Moves x by a single float step, giving values right at the border between unit length as
        // it stands and in need of division.
        cases.push_back({std::nextafter(unit.x, 2.0f), unit.y, unit.z, unit.w});  // one step off
        cases.push_back(Quat::from_euler(angle(rng), angle(rng), angle(rng)));
    }
    for (const Quat& q : cases) {
        const Quat want = plain_normalized(q);
        const Quat got = q.normalized();
        // An infinite component leads to infinity divided by infinity, which is NaN, and NaN bits
        // are not compared.
        ASSERT_TRUE(same_bits(got, want) || (std::isnan(want.x) && std::isnan(got.x)))
            << q.x << " " << q.y << " " << q.z << " " << q.w;
        // Pose writes hand the object a normalised value that passes the quick test.
        if (q.unit_as_is()) {
            // The check goes one way: when unit_as_is says yes, dividing must change nothing, so
            // the division can be skipped. A no for a value that would stay the same is allowed.
            ASSERT_TRUE(same_bits(want, q)) << q.x << " " << q.y;
        }
    }
}

float plain_repeat(float t, float length) {
    // Written with a negation so that a NaN length is caught as well as zero and negative ones.
    if (!(length > 0.0f)) return 0.0f;
    // For t = -10 and length 360 the floor is -1, so r = -10 + 360 = 350.
    float r = t - std::floor(t / length) * length;
    // Rounding can leave the range at either end. For t = -1e-30 and length 360 the floor is -1
    // and the sum rounds to 360, the length itself. For t = -1e-45 the quotient underflows to -0,
    // so r stays a tiny negative number. Both become 0. NaN fails both comparisons and is
    // returned.
    if (r >= length || r < 0.0f) r = 0.0f;
    return r;
}

TEST(ExactResults, RepeatMatchesTheFloorFormulaBitForBit) {
    // The tiny length makes quotients overflow: 1e30 / 1e-40 is infinite as a float, r becomes
    // minus infinity, and the result is 0.
    const float lengths[] = {360.0f, 1.0f, 0.3f, 1e-40f, 7e6f};
    std::vector<float> ts = {0.0f,
                             -0.0f,
                             1e-45f,
                             -1e-45f,
                             -1e-30f,
                             1e30f,
                             359.99997f,
                             360.0f,
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> wide(-1000.0f, 1000.0f);
    for (int i = 0; i < 20000; ++i)
        ts.push_back(wide(rng));
    // The list keeps growing, so later lengths are also tried with the border values of the
    // earlier ones.
    for (float length : lengths) {
        ts.push_back(length);
        ts.push_back(std::nextafter(length, 0.0f));  // the last value in range
        ts.push_back(-std::nextafter(length, 0.0f));
        ts.push_back(-length);  // the last quotient whose floor is -1
        // One step below -length, where the floor becomes -2.
        ts.push_back(std::nextafter(-length, -2 * length));
        for (float t : ts) {
            const float want = plain_repeat(t, length), got = repeat(t, length);
            ASSERT_TRUE(same_bits(got, want) || (std::isnan(want) && std::isnan(got)))
                << t << " in " << length;
        }
    }
    // wrap_360 has to agree with the same formula for a length of 360, over all values gathered
    // above.
    for (float t : ts) {
        const float want = plain_repeat(t, 360.0f), got = wrap_360(t);
        ASSERT_TRUE(same_bits(got, want) || (std::isnan(want) && std::isnan(got))) << t;
    }
}

TEST(ExactResults, UnitVectorsComeBackFromNormalizedAsTheDivisionGivesThem) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Vec3> cases =
        {
            Vec3::right(),     Vec3::left(),          Vec3::up(),
            Vec3::down(),      Vec3::forward(),       Vec3::back(),
            {-0.0f, 1, -0.0f}, {0.6f, 0.8f, 0},       {1e-45f, 1, 0},  // a denormal beside a unit
            {0, 0, 0},         {1e-7f, 0, 0},         {2, 0, 0},
            {inf, 0, 0},       {std::nanf(""), 1, 0},
        };
    std::mt19937 rng(13);
    std::normal_distribution<float> gauss;
    for (int i = 0; i < 20000; ++i) {
        const Vec3 v{gauss(rng), gauss(rng), gauss(rng)};
        const float len = std::sqrt(v.sqr_length());
        cases.push_back(v);
        // Dividing by the rounded length often misses unit length by a float step, which is where
        // a shortcut for unit vectors has to decide correctly.
        cases.push_back(v / len);  // unit or a step off it
    }
    for (const Vec3& v : cases) {
        const float len = std::sqrt(v.sqr_length());
        // Vectors no longer than 1e-6 become zero, as {1e-7, 0, 0} does. A NaN length fails the
        // comparison and gives zero too, while an infinite one gives NaN in x.
        const Vec3 want = len > 1e-6f ? v / len : Vec3{};
        const Vec3 got = v.normalized();
        ASSERT_TRUE(same_bits(got, want) || (std::isnan(want.x) && std::isnan(got.x)))
            << v.x << " " << v.y << " " << v.z;
        // The reference for angle_axis starts from the normalized axis and turns by half the
        // angle: 37 degrees give 18.5, about 0.323 radians. Sine and cosine are taken in double
        // and narrowed to float once, since narrowing earlier could change the last bit. A zero
        // axis gives identity.
        const Quat q = Quat::angle_axis(37.0f, v), plain_q = [&] {
            if (want == Vec3{}) return Quat::identity();
            const double half = 37.0 * (3.14159265358979323846 / 180.0) * 0.5;
            const float s = float(std::sin(half));
            return Quat{want.x * s, want.y * s, want.z * s, float(std::cos(half))};
        }();
        ASSERT_TRUE(same_bits(q, plain_q) || (std::isnan(plain_q.x) && std::isnan(q.x)));
    }
}

// Quat::euler with std::atan2 throughout, as the reference for its no-turn shortcut.
Vec3 plain_euler(Quat q) {
    // Relies on normalized(), which has its own bit test above. The matrix entries are then worked
    // out in double.
    const Quat n = q.normalized();
    const double x = n.x, y = n.y, z = n.z, w = n.w;
    const double m00 = 1 - 2 * (y * y + z * z), m02 = 2 * (x * z + w * y);
    const double m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
    const double m12 = 2 * (y * z - w * x), m20 = 2 * (x * z - w * y);
    const double m22 = 1 - 2 * (x * x + y * y);
    // Rounding can push the sine slightly past 1, and asin would then return NaN.
    const double sx = std::clamp(-m12, -1.0, 1.0);
    const double ex = std::asin(sx);
    double ey, ez;
    // The limit is about 0.057 degrees short of straight up or down. Closer than that, heading and
    // roll turn about nearly the same axis and m02, m22, m10 and m11 all approach zero, so the
    // other branch gives the whole turn to heading and sets roll to 0.
    if (std::fabs(sx) < 0.9999995) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    const double k = 180.0 / 3.14159265358979323846;
    return {wrap_360(float(ex * k)), wrap_360(float(ey * k)), wrap_360(float(ez * k))};
}

TEST(ExactResults, EulerMatchesTheAtan2FormulasBitForBit) {
    // With a zero first argument and a negative second one, atan2 returns pi or -pi by the sign of
    // the zero, so the cases carry zeros of both signs.
    std::vector<Quat> cases = {Quat::identity(), {-0.0f, -0.0f, -0.0f, 1.0f}, {0, 0, 0, -1}};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> angle(-400.0f, 400.0f);
    for (int i = 0; i < 20000; ++i) {
        const float a = angle(rng), b = angle(rng), c = angle(rng);
        // Turns about one or two axes leave exact zeros for the shortcut; the sign of a zero
        // component comes in both ways.
        cases.push_back(Quat::from_euler(a, 0, 0));
        cases.push_back(Quat::from_euler(a, b, 0));
        cases.push_back(Quat::from_euler(a, 0, c));
        cases.push_back(Quat::from_euler(a, b, c));
        cases.push_back(Quat::angle_axis(a, {-1, 0, 0}) * Quat{-0.0f, 0.0f, -0.0f, 1.0f});
    }
    for (const Quat& q : cases)
        ASSERT_TRUE(same_bits(q.euler(), plain_euler(q))) << q.x << " " << q.y << " " << q.z;
}

TEST(ExactResults, ProductsMatchThePlainSumsBitForBit) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-5000.0f, 5000.0f);
    std::uniform_real_distribution<float> angle(-360.0f, 360.0f);
    std::uniform_real_distribution<float> size(-3.0f, 3.0f);
    // The compiler may evaluate the arguments of a call in any order, so the poses can differ
    // between compilers. That does no harm, as both sides of each comparison use the same
    // matrices.
    auto pose = [&] {
        return Mat4::trs({pos(rng), pos(rng), pos(rng)},
                         Quat::from_euler(angle(rng), angle(rng), angle(rng)),
                         {size(rng), size(rng), size(rng)});
    };
    // Zero rotations leave -0 products, whose sum from 0 must come out +0.
    const Mat4 flips = Mat4::scaling({-1.0f, -0.0f, 1.0f});
    const Mat4 camera = Mat4::perspective(60.0f, 1.5f, 0.3f, 1000.0f);
    for (int i = 0; i < 5000; ++i) {
        // The fixed matrices take turns with random poses. They meet when i is a multiple of 15,
        // so flips times camera is covered too.
        const Mat4 a = i % 3 == 0 ? flips : pose();
        const Mat4 b = i % 5 == 0 ? camera : pose();
        ASSERT_TRUE(same_bits(a * b, plain_product(a, b))) << i;

        const Vec3 p{pos(rng), pos(rng), i % 7 == 0 ? -0.0f : pos(rng)};
        const Mat4 pb = plain_product(a, Mat4::identity());  // a as a matrix of plain sums
        Vec4 want;
        const float in[4] = {p.x, p.y, p.z, 1.0f};
        float out[4];
        // Adds from column 0 to column 3. Float addition is not associative, so another grouping
        // could change the last bit.
        for (int row = 0; row < 4; ++row)
            out[row] = pb.at(row, 0) * in[0] + pb.at(row, 1) * in[1] + pb.at(row, 2) * in[2] +
                       pb.at(row, 3) * in[3];
        want = {out[0], out[1], out[2], out[3]};
        ASSERT_TRUE(same_bits(pb * Vec4{p.x, p.y, p.z, 1.0f}, want)) << i;
        // A w of 0 cannot be divided by and a w of 1 would change nothing, so both return xyz as
        // it is.
        const Vec3 point = want.w == 0.0f || want.w == 1.0f ? want.xyz() : want.xyz() / want.w;
        ASSERT_TRUE(same_bits(pb.transform_point(p), point)) << i;
    }
}

}  // namespace
}  // namespace td
