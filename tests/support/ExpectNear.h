#pragma once
// Component-wise comparison of vectors, each axis reported on its own when it is off.
#include <gtest/gtest.h>

#include "platform/math/Vec.h"

namespace td::testing {

inline void expect_near(Vec3 got, Vec3 want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace td::testing
