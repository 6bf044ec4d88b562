/*
 * Checks a seedable random generator: equal seeds repeat a sequence, seed 42 gives fixed values,
 * and results keep to their bounds. The sequence test compares whole runs collected by one helper,
 * while the others draw from a single generator directly.
 */
#include "platform/math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace td {
namespace {

// Mixes the three kinds of draw in one run, so the comparison also covers how each kind advances
// the shared state for the next.
std::vector<float> draw(Random& r) {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(r.value());
        out.push_back(r.range(-3.0f, 7.0f));
        out.push_back(float(r.range(0, 1000)));
    }
    return out;
}

TEST(Random, SameSeedSameSequence) {
    Random a(1234), b(1234), c(1235);
    const std::vector<float> first = draw(a);
    EXPECT_EQ(first, draw(b));
    EXPECT_NE(first, draw(c));
    a.seed(1234);
    EXPECT_EQ(first, draw(a));
}

TEST(Random, PinnedValuesForASeed) {
    // These hold on every platform; a change here changes every seeded game run.
    Random r(42);
    EXPECT_FLOAT_EQ(r.value(), 0.755155563f);
    EXPECT_FLOAT_EQ(r.value(), 0.63903141f);
    EXPECT_EQ(r.range(0, 100), 50);
}

TEST(Random, RangesStayInBounds) {
    Random r(7);
    bool seen[5] = {};
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);  // max is exclusive
        seen[v] = true;
        const float f = r.range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
        const float u = r.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        // The span, 2^32 - 1, does not fit in an int.
        const int wide = r.range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
    EXPECT_EQ(r.range(4, 4), 4);
    // With reversed bounds the int form returns its first argument.
    EXPECT_EQ(r.range(9, 2), 9);
    const float rev = r.range(5.0f, 1.0f);
    EXPECT_GE(rev, 1.0f);
    EXPECT_LE(rev, 5.0f);
}

}  // namespace
}  // namespace td
