#include "game/state/PoseWrites.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace td {
namespace {

// Two objects under twin parents: one written through Object's plain setters, one through the
// memos behaviours use. They must end up with the same bits.
struct Twins : testing::TestWorld {
    Object& parent_a = make("A");
    Object& parent_b = make("B");
    Object& a = make(parent_a, "Child");
    Object& b = make(parent_b, "Child");

    void place_parents(Vec3 p, Vec3 euler, Vec3 scale) {
        for (Object* o : {&parent_a, &parent_b}) {
            o->set_position(p);
            o->set_euler(euler);
            o->set_local_scale(scale);
        }
    }
    void expect_same() const {
        EXPECT_TRUE(same_bits(a.local_position(), b.local_position()));
        EXPECT_TRUE(same_bits(a.local_rotation(), b.local_rotation()));
    }
};

struct Write {
    const char* what;
    std::function<void(Object&)> with_setter;
    std::function<void(Object&)> with_write;
};

TEST(PoseWrites, MemosStoreWhatTheSettersStoreAndSettledWritesAreNoMoves) {
    static EulerRotation euler_memo, local_euler_memo;
    static LookRotation look_memo;
    const Write writes[] = {
        {"position",
         [](Object& o) {
             o.set_position({1.1f, -2.3f, 7.7f});
         },
         [](Object& o) {
             o.set_position({1.1f, -2.3f, 7.7f});
         }},
        {"local position",
         [](Object& o) {
             o.set_local_position({0.1f, 2, 3});
         },
         [](Object& o) {
             o.set_local_position({0.1f, 2, 3});
         }},
        {"rotation",
         [](Object& o) {
             o.set_rotation(Quat::from_euler({10, 20, 30}));
         },
         [](Object& o) {
             o.set_rotation(Quat::from_euler({10, 20, 30}));
         }},
        {"euler",
         [](Object& o) {
             o.set_euler({5, 250, -3});
         },
         [](Object& o) {
             o.set_rotation(euler_memo({5, 250, -3}));
         }},
        {"local euler",
         [](Object& o) {
             o.set_local_euler({-7, 33, 1});
         },
         [](Object& o) {
             o.set_local_rotation(local_euler_memo({-7, 33, 1}));
         }},
        {"translate",
         [](Object& o) {
             o.translate({0, 0, 0.37f}, Space::Self);
         },
         [](Object& o) {
             o.translate({0, 0, 0.37f});
         }},
        {"look at",
         [](Object& o) {
             o.look_at({40, 3, -9});
         },
         [](Object& o) {
             write_look_at(o, o.position(), {40, 3, -9}, look_memo);
         }},
    };
    struct Parent {
        const char* what;
        Vec3 p, euler, scale;
    };
    const Parent parents[] = {
        {"at the origin", {}, {}, {1, 1, 1}},
        {"moved", {0, 2, 100}, {}, {1, 1, 1}},
        {"turned and scaled", {-30, 4, 8}, {15, 120, -40}, {2, 0.5f, 3}},
    };
    for (const Parent& par : parents)
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(par.what) + ", " + w.what);
            Twins t;
            t.place_parents(par.p, par.euler, par.scale);
            t.a.set_local_euler({3, 4, 5});
            t.b.set_local_euler({3, 4, 5});
            for (int i = 0; i < 3; ++i) {  // round trips that move by rounding move both
                w.with_setter(t.a);
                w.with_write(t.b);
                t.expect_same();
            }
            // The same write on a settled object leaves it untouched.
            if (std::string(w.what) == "translate") continue;  // moves every time
            const uint64_t v = t.b.transform_version();
            w.with_write(t.b);
            EXPECT_EQ(t.b.transform_version(), v);
        }
}

// A parent that moved changes what the same world pose is locally: the write still happens.
TEST(PoseWrites, AParentsMoveIsSeen) {
    Twins t;
    EulerRotation memo;
    t.b.set_position({5, 5, 5});
    t.b.set_rotation(memo({0, 45, 0}));
    t.parent_b.set_position({1, 0, 0});
    t.parent_b.set_euler({0, 30, 0});
    t.b.set_position({5, 5, 5});
    t.b.set_rotation(memo({0, 45, 0}));
    EXPECT_NEAR(distance(t.b.position(), {5, 5, 5}), 0, 1e-5f);
    EXPECT_NEAR(angle_between(t.b.rotation(), Quat::from_euler({0, 45, 0})), 0, 1e-3f);
}

TEST(PoseWrites, MemosFollowTheirInputs) {
    EulerRotation e;
    AxisRotation a;
    LookRotation l;
    EulerAngles angles;
    EXPECT_EQ(e({0, 90, 0}), Quat::from_euler({0, 90, 0}));
    EXPECT_EQ(e({0, 91, 0}), Quat::from_euler({0, 91, 0}));
    EXPECT_EQ(a(30, Vec3::up()), Quat::angle_axis(30, Vec3::up()));
    EXPECT_EQ(a(30, Vec3::right()), Quat::angle_axis(30, Vec3::right()));
    EXPECT_EQ(l({1, 0, 0}, Vec3::up()), Quat::look_rotation({1, 0, 0}));
    EXPECT_EQ(l({0, 0, -1}, Vec3::up()), Quat::look_rotation({0, 0, -1}));
    const Quat q1 = Quat::from_euler({10, 20, 0}), q2 = Quat::from_euler({10, 21, 0});
    EXPECT_EQ(angles(q1), q1.euler());
    EXPECT_EQ(angles(q2), q2.euler());

    // Each axis's kept turn follows its own angle, the others kept or not.
    EulerRotationByAxis by_axis;
    const Vec3 angle_steps[] = {{0, 0, 0},   {5, 0, 0},       {6, 0, 0},     {6, 30, 0},
                                {6, 30, -2}, {-0.0f, 30, -2}, {7, -0.0f, 0}, {7, 0, 0}};
    for (const Vec3& d : angle_steps)
        EXPECT_TRUE(same_bits(by_axis(d), Quat::from_euler(d))) << d.x << " " << d.y << " " << d.z;
}

// A kept reading of a position follows the object's own moves, its parent's, and another object.
TEST(PoseWrites, PositionReadingSeesEveryMove) {
    Twins t;
    PositionReading read;
    t.a.set_local_position({1, 0, 0});
    EXPECT_EQ(read(t.a), (Vec3{1, 0, 0}));
    t.parent_a.set_position({0, 10, 0});
    EXPECT_EQ(read(t.a), (Vec3{1, 10, 0}));
    t.a.set_local_position({2, 0, 0});
    EXPECT_EQ(read(t.a), (Vec3{2, 10, 0}));
    t.b.set_local_position({-4, 0, 0});
    EXPECT_EQ(read(t.b), (Vec3{-4, 0, 0}));
}

// The kept readings and the writes left out see what moves an object after they settled: its
// own write by other code, its parent's move, a change of parent, and another object. Far out,
// a small step is lost to rounding: it settles, until the object is moved nearer.
TEST(PoseWrites, SettledReadingsAndWritesSeeEveryChange) {
    struct Change {
        const char* what;
        std::function<void(Twins&)> apply;
    };
    const Change changes[] = {
        {"own write",
         [](Twins& t) {
             t.b.set_local_position({3, -1, 2});
         }},
        {"own turn",
         [](Twins& t) {
             t.b.set_local_euler({0, 70, 0});
         }},
        {"parent moved",
         [](Twins& t) {
             t.parent_b.set_position({0, 4, -3990});
         }},
        {"parent turned",
         [](Twins& t) {
             t.parent_b.set_euler({0, 0, 25});
         }},
        {"new parent",
         [](Twins& t) {
             t.parent_a.set_position({0, 0, -4000});
             t.b.set_parent(&t.parent_a, false);
         }},
    };
    const Vec3 far{0, 0, 4000}, small_step{0, 0, 1e-4f};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Twins t;
        ForwardReading forward;
        PositionWrite place;
        TranslateWrite step;
        t.b.set_position(far);
        for (int i = 0; i < 3; ++i)
            step(t.b, small_step, Space::World);
        ASSERT_EQ(t.b.position(), far) << "lost to rounding";
        EXPECT_TRUE(same_bits(forward(t.b), t.b.forward()));
        c.apply(t);
        EXPECT_TRUE(same_bits(forward(t.b), t.b.forward()));

        // The writes happen, and give what the plain calls give.
        Object& plain = t.make(*t.b.parent(), "Plain");
        plain.set_local_position(t.b.local_position());
        plain.set_local_rotation(t.b.local_rotation());
        step(t.b, small_step, Space::World);
        plain.translate(small_step, Space::World);
        EXPECT_TRUE(same_bits(t.b.local_position(), plain.local_position()));
        place(t.b, far);
        place(t.b, far);
        plain.set_position(far);
        EXPECT_TRUE(same_bits(t.b.local_position(), plain.local_position()));
    }

    // A step that moves is taken every time; the same place on another object is not skipped.
    Twins t;
    TranslateWrite step;
    for (int i = 1; i <= 3; ++i) {
        step(t.a, {0, 0, 1}, Space::World);
        EXPECT_EQ(t.a.position().z, float(i));
    }
    PositionWrite place;
    place(t.a, {5, 0, 0});
    place(t.b, {5, 0, 0});
    EXPECT_EQ(t.b.position(), (Vec3{5, 0, 0}));
}

}  // namespace
}  // namespace td
