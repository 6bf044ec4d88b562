// The quick paths of Quat::normalized and the matrix products must give the very bits the plain
// formulas give: flight tests and replays compare exact figures. The plain formulas are written
// out here as the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"

namespace td {
namespace {

Quat plain_normalized(Quat q) {
    const double len =
        std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    if (len < 1e-12) return Quat::identity();
    return {float(q.x / len), float(q.y / len), float(q.z / len), float(q.w / len)};
}

Mat4 plain_product(const Mat4& a, const Mat4& b) {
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
    std::mt19937 rng(7);
    std::normal_distribution<float> gauss;
    std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
    for (int i = 0; i < 20000; ++i) {
        const Quat raw{gauss(rng), gauss(rng), gauss(rng), gauss(rng)};
        cases.push_back(raw);
        const Quat unit = plain_normalized(raw);
        cases.push_back(unit);
        cases.push_back({std::nextafter(unit.x, 2.0f), unit.y, unit.z, unit.w});  // one step off
        cases.push_back(Quat::from_euler(angle(rng), angle(rng), angle(rng)));
    }
    for (const Quat& q : cases) {
        const Quat want = plain_normalized(q);
        const Quat got = q.normalized();
        ASSERT_TRUE(same_bits(got, want) || (std::isnan(want.x) && std::isnan(got.x)))
            << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}

TEST(ExactResults, ProductsMatchThePlainSumsBitForBit) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-5000.0f, 5000.0f);
    std::uniform_real_distribution<float> angle(-360.0f, 360.0f);
    std::uniform_real_distribution<float> size(-3.0f, 3.0f);
    auto pose = [&] {
        return Mat4::trs({pos(rng), pos(rng), pos(rng)},
                         Quat::from_euler(angle(rng), angle(rng), angle(rng)),
                         {size(rng), size(rng), size(rng)});
    };
    // Zero rotations leave -0 products, whose sum from 0 must come out +0.
    const Mat4 flips = Mat4::scaling({-1.0f, -0.0f, 1.0f});
    const Mat4 camera = Mat4::perspective(60.0f, 1.5f, 0.3f, 1000.0f);
    for (int i = 0; i < 5000; ++i) {
        const Mat4 a = i % 3 == 0 ? flips : pose();
        const Mat4 b = i % 5 == 0 ? camera : pose();
        ASSERT_TRUE(same_bits(a * b, plain_product(a, b))) << i;

        const Vec3 p{pos(rng), pos(rng), i % 7 == 0 ? -0.0f : pos(rng)};
        const Mat4 pb = plain_product(a, Mat4::identity());  // a as a matrix of plain sums
        Vec4 want;
        const float in[4] = {p.x, p.y, p.z, 1.0f};
        float out[4];
        for (int row = 0; row < 4; ++row)
            out[row] = pb.at(row, 0) * in[0] + pb.at(row, 1) * in[1] + pb.at(row, 2) * in[2] +
                       pb.at(row, 3) * in[3];
        want = {out[0], out[1], out[2], out[3]};
        ASSERT_TRUE(same_bits(pb * Vec4{p.x, p.y, p.z, 1.0f}, want)) << i;
        const Vec3 point = want.w == 0.0f || want.w == 1.0f ? want.xyz() : want.xyz() / want.w;
        ASSERT_TRUE(same_bits(pb.transform_point(p), point)) << i;
    }
}

}  // namespace
}  // namespace td
