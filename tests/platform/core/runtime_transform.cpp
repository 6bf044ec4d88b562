// The transform side of objects: world poses through parents, re-parenting, Euler angles.
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace td {
namespace {

void expect_near(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

struct Family {
    testing::TestWorld w;
    Object& parent = w.make("Parent");
    Object& child = w.make(parent, "Child");
    Family() {
        parent.set_local_position({1, 2, 3});
        parent.set_local_euler({0, 90, 0});  // forward (+z) turns to +x
        parent.set_local_scale({2, 2, 2});
    }
};

TEST(Transform, WorldPoseGoesThroughARotatedScaledParent) {
    Family f;
    f.child.set_local_position({0, 0, 1});
    f.child.set_local_euler({0, 90, 0});
    expect_near(f.child.position(), {3, 2, 3}, "position");
    expect_near(f.child.euler(), {0, 180, 0}, "euler");
    expect_near(f.child.forward(), {0, 0, -1}, "forward");
    expect_near(f.child.lossy_scale(), {2, 2, 2}, "scale");

    f.child.set_position({1, 2, 7});
    expect_near(f.child.local_position(), {-2, 0, 0}, "local position from a world one");
    f.child.set_euler({0, 45, 0});
    expect_near(f.child.local_euler(), {0, 315, 0}, "local euler from a world one, in 0..360");
}

TEST(Transform, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    for (bool keep : {true, false}) {
        Family f;
        Object& loose = f.w.make("Loose");
        loose.set_local_position({5, 0, 5});
        loose.set_local_euler({10, 30, 0});
        loose.set_parent(&f.parent, keep);
        ASSERT_EQ(loose.parent(), &f.parent);
        if (keep) {
            expect_near(loose.position(), {5, 0, 5}, "kept position");
            expect_near(loose.euler(), {10, 30, 0}, "kept euler");
            expect_near(loose.lossy_scale(), {1, 1, 1}, "kept scale");
        } else {
            expect_near(loose.local_position(), {5, 0, 5}, "local position unchanged");
            expect_near(loose.position(), {11, 2, -7}, "moved with the parent");
        }
        loose.set_parent(nullptr, true);
        EXPECT_EQ(loose.parent(), nullptr);
        EXPECT_EQ(f.w.runtime.roots().back().get(), &loose) << "back at the scene root";
    }
}

TEST(Transform, SetParentRefusesCycles) {
    Family f;
    f.parent.set_parent(&f.child);
    EXPECT_EQ(f.child.parent(), &f.parent);
    EXPECT_EQ(f.parent.parent(), nullptr);
}

TEST(Transform, DetachingOutsideARuntimeLeavesTheObjectInPlace) {
    // Nothing could own it as a root: it must not free itself.
    Object parent("P");
    Object& child = parent.add_child(std::make_unique<Object>("C"));
    child.set_parent(nullptr);
    ASSERT_EQ(parent.child_count(), 1u);
    EXPECT_EQ(child.parent(), &parent);
}

TEST(Transform, EulerAnglesComeBackIn0To360) {
    Object o;
    o.set_euler({-10, -90, 370});
    expect_near(o.euler(), {350, 270, 10}, "wrapped");
}

TEST(Transform, VersionCountsLocalChanges) {
    Object o;
    uint64_t v = o.transform_version();
    o.translate({1, 0, 0});
    o.rotate({0, 10, 0});
    EXPECT_EQ(o.transform_version(), v + 2);
}

}  // namespace
}  // namespace td
