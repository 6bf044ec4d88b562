// The transform side of objects: world poses through parents, re-parenting, Euler angles.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/support/TestWorld.h"

namespace td {
namespace {

// The tolerance is absolute and angles are compared as plain numbers, so 359.9995 does not pass
// for 0; expected Euler values have to be written in the range the getters return.
void expect_near(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

struct Family {
    // Declared first because members are initialised in order of declaration: parent is made from
    // w, and child from both.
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
    // Scale, then turn, then offset: (0,0,1) doubles to (0,0,2), the quarter turn makes it
    // (2,0,0), and adding (1,2,3) gives (3,2,3). The two yaws add up to 180, which points forward
    // along -z.
    expect_near(f.child.position(), {3, 2, 3}, "position");
    expect_near(f.child.euler(), {0, 180, 0}, "euler");
    expect_near(f.child.forward(), {0, 0, -1}, "forward");
    expect_near(f.child.lossy_scale(), {2, 2, 2}, "scale");

    // The same path backwards: (1,2,7) less the parent's (1,2,3) is (0,0,4), turned back by 90
    // degrees it is (-4,0,0), and halving gives (-2,0,0).
    f.child.set_position({1, 2, 7});
    expect_near(f.child.local_position(), {-2, 0, 0}, "local position from a world one");
    // World yaw 45 less the parent's 90 is -45, read back as 315.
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
            // The parent's scale is 2, so a world scale of 1 can only hold if the local scale was
            // halved on the way in.
            expect_near(loose.lossy_scale(), {1, 1, 1}, "kept scale");
        } else {
            expect_near(loose.local_position(), {5, 0, 5}, "local position unchanged");
            // (5,0,5) doubles to (10,0,10), the yaw of 90 turns that to (10,0,-10), and adding
            // (1,2,3) gives (11,2,-7).
            expect_near(loose.position(), {11, 2, -7}, "moved with the parent");
        }
        loose.set_parent(nullptr, true);
        EXPECT_EQ(loose.parent(), nullptr);
        // The runtime takes ownership again when the object leaves its parent, and puts it after
        // the roots already there.
        EXPECT_EQ(f.w.runtime.roots().back().get(), &loose) << "back at the scene root";
    }
}

TEST(Transform, SetParentRefusesCycles) {
    Family f;
    // Accepting this would make the two objects each other's parent, and any walk up the chain
    // would never end. The call is expected to change nothing, so both links are checked
    // afterwards.
    f.parent.set_parent(&f.child);
    EXPECT_EQ(f.child.parent(), &f.parent);
    EXPECT_EQ(f.parent.parent(), nullptr);
}

TEST(Transform, DetachingOutsideARuntimeLeavesTheObjectInPlace) {
    // Nothing could own it as a root: it must not free itself.
    Object parent("P");
    Object& child = parent.add_child(std::make_unique<Object>("C"));
    child.set_parent(nullptr);
    // The parent holds the child through a unique_ptr, so the reference stays good only while the
    // child is still in its list.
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
    // One step per call, so two in all; the count is taken relative to v because the starting
    // value is not part of the rule.
    EXPECT_EQ(o.transform_version(), v + 2);
}

// A write of the value held is no move (nothing to re-pose or re-hear); any other bits are one,
// -0 over 0 included. A rotation counts as held once normalised.
TEST(Transform, AWriteOfTheValueHeldIsNoMove) {
    struct Case {
        const char* what;
        void (*write)(Object&);
        bool moves;
    };
    const Case cases[] = {
        {"same position",
         [](Object& o) {
             o.set_local_position({1, 2, 3});
         },
         false},
        {"-0 over 0",
         [](Object& o) {
             o.set_local_position({1, 2, -0.0f});
         },
         true},
        {"same rotation, not unit",
         [](Object& o) {
             // Doubling is exact in floating point and cancels out when the length is divided
             // away, so normalising gives the same bits as for q itself.
             const Quat q = Quat::from_euler({0, 30, 0});
             o.set_local_rotation({q.x * 2, q.y * 2, q.z * 2, q.w * 2});
         },
         false},
        {"same scale",
         [](Object& o) {
             o.set_local_scale({2, 2, 2});
         },
         false},
        {"same world position", [](Object& o) { o.set_position(o.position()); }, false},
        {"another scale",
         [](Object& o) {
             o.set_local_scale({2, 2, 2.5f});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object o;
        o.set_local_position({1, 2, 0});
        o.set_local_rotation(Quat::from_euler({0, 30, 0}));
        o.set_local_scale({2, 2, 2});
        o.set_local_position({1, 2, 3});
        // Read after the setup writes, so that only the write under test can change them. Both
        // counters are watched: the object has no parent, so its world version moves exactly when
        // its local one does.
        const uint64_t v = o.transform_version(), w = o.world_version();
        c.write(o);
        EXPECT_EQ(o.transform_version() != v, c.moves);
        EXPECT_EQ(o.world_version() != w, c.moves);
    }
}

// Each step holds the normalised value of what it asked for, whatever was asked before it, and
// moves the object only when that value changes.
TEST(Transform, ARotationIsHeldNormalisedAndMovesOnlyWhenItChanges) {
    const Quat a = Quat::from_euler({10, 30, 0});
    // Differs from a in its raw values but normalises to the same rotation, so asking for one
    // after the other must not count as a move.
    const Quat twice_a{a.x * 2, a.y * 2, a.z * 2, a.w * 2};
    const Quat b = Quat::from_euler({0, -45, 5});
    const struct Step {
        Quat ask;
        bool moves;
    } steps[] = {
        {twice_a, true},          {twice_a, false}, {a, false}, {b, true},
        {twice_a, true},          {b, true},        {b, false}, {Quat::identity(), true},
        {{0, 0, 0, 0}, false},  // zero normalises to identity
        {{-0.0f, 0, 0, 1}, true},
    };
    // One object serves all the steps, so what a step finds held is what the step before it left.
    // Reordering the table changes the expected moves.
    Object o;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const uint64_t v = o.transform_version();
        o.set_local_rotation(steps[i].ask);
        EXPECT_EQ(o.transform_version() != v, steps[i].moves);
        const Quat want = steps[i].ask.normalized(), held = o.local_rotation();
        // Compared by bits because == takes -0 and 0 as equal, which would hide the difference the
        // last step is about.
        EXPECT_TRUE(same_bits(held, want)) << held.x << " " << held.y << " " << held.w;
    }
}

// The world matrix as the chain of local poses gives it, worked out afresh.
Mat4 fresh_world(const Object& o) {
    // Multiplied from the root down, as (top * mid) * leaf. The tests compare with exact equality,
    // and float products grouped in another way can differ in the last bits.
    const Mat4 local = Mat4::trs(o.local_position(), o.local_rotation(), o.local_scale());
    return o.parent() ? fresh_world(*o.parent()) * local : local;
}

Quat fresh_rotation(const Object& o) {
    // Built from the rotations alone, since a world matrix also carries scale. The product is left
    // as it comes, without normalising.
    return o.parent() ? fresh_rotation(*o.parent()) * o.local_rotation() : o.local_rotation();
}

TEST(Transform, CachedPosesFollowEveryWayAnAncestorCanMove) {
    struct Case {
        const char* what;
        void (*change)(Object& top, Object& mid, Object& leaf, Object& elsewhere);
    };
    const Case cases[] = {
        {"top moves",
         [](Object& top, Object&, Object&, Object&) {
             top.set_local_position({4, 0, 1});
         }},
        {"middle turns",
         [](Object&, Object& mid, Object&, Object&) {
             mid.set_local_euler({0, 30, 5});
         }},
        {"middle scales",
         [](Object&, Object& mid, Object&, Object&) {
             mid.set_local_scale({1, 3, 1});
         }},
        {"leaf goes under another parent",
         [](Object&, Object&, Object& leaf, Object& elsewhere) {
             leaf.set_parent(&elsewhere, false);
         }},
        {"middle goes under another parent",
         [](Object&, Object& mid, Object&, Object& elsewhere) {
             mid.set_parent(&elsewhere, false);
         }},
        {"middle becomes a root",
         [](Object&, Object& mid, Object&, Object&) { mid.set_parent(nullptr, false); }},
        {"middle goes under another parent keeping its pose",
         [](Object&, Object& mid, Object&, Object& elsewhere) {
             // The leaf's world pose should stay about where it was, yet its version must still
             // grow, because the poses above it were rewritten.
             mid.set_parent(&elsewhere, true);
         }},
    };
    for (const Case& c : cases) {
        testing::TestWorld w;
        Object& top = w.make("Top");
        Object& mid = w.make(top, "Mid");
        Object& leaf = w.make(mid, "Leaf");
        Object& elsewhere = w.make("Elsewhere");
        top.set_local_euler({10, 20, 30});
        mid.set_local_position({0, 1, 2});
        leaf.set_local_position({3, 0, 0});
        elsewhere.set_local_position({-5, 5, 0});
        elsewhere.set_local_euler({0, 0, 45});
        // Fill every cache first, so the change has something to make stale.
        const Quat aim = Quat::from_euler({5, 60, 0});
        leaf.set_rotation(aim);
        (void)leaf.position(), (void)leaf.rotation(), (void)leaf.world_to_local();
        // Taken after set_rotation, which may itself move the leaf, so the growth checked below
        // comes from the change alone.
        const uint64_t before = leaf.world_version();
        c.change(top, mid, leaf, elsewhere);
        EXPECT_GT(leaf.world_version(), before) << c.what;
        EXPECT_EQ(leaf.local_to_world(), fresh_world(leaf)) << c.what;
        EXPECT_EQ(leaf.world_to_local(), fresh_world(leaf).inverse()) << c.what;
        EXPECT_EQ(leaf.rotation(), fresh_rotation(leaf)) << c.what;
        const Mat4 above = leaf.parent() ? fresh_world(*leaf.parent()) : Mat4{};
        EXPECT_EQ(leaf.position(), leaf.parent() ? above.transform_point(leaf.local_position())
                                                 : leaf.local_position())
            << c.what;
        // The same world rotation is asked for again, but the parent may have turned meanwhile.
        // The local rotation has to be worked out from the parent's present rotation; a stale one,
        // or skipping the call as a repeat, would leave the wrong value.
        leaf.set_rotation(aim);
        const Quat local = leaf.parent() ? fresh_rotation(*leaf.parent()).inverse() * aim : aim;
        EXPECT_EQ(leaf.local_rotation(), local.normalized()) << c.what;
    }
}

TEST(Transform, ASubtreeBuiltAsideTakesItsNewParentsPose) {
    testing::TestWorld w;
    Object& dock = w.make("Dock");
    dock.set_local_position({0, 0, 10});
    auto boat = std::make_unique<Object>("Boat");
    Object& mast = boat->add_child(std::make_unique<Object>("Mast"));
    mast.set_local_position({0, 2, 0});
    // This read also gives the mast a world pose to keep while the boat is still a root, so the
    // check after placing it would catch one that was not refreshed.
    expect_near(mast.position(), {0, 2, 0}, "before it is placed");
    // Only the owning pointer moves, not the objects, so mast still refers to the same object
    // under the dock. Its height of 2 and the dock's z of 10 then combine to (0,2,10).
    dock.add_child(std::move(boat));
    expect_near(mast.position(), {0, 2, 10}, "under the dock");
    EXPECT_EQ(mast.local_to_world(), fresh_world(mast));
}

}  // namespace
}  // namespace td
