// A resting contact that jitters by less than the keep distance is one contact: its collision
// is reported once, so whatever a hit starts (a crash) is not started twice.
#include <string>

#include <gtest/gtest.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/register.h"
#include "tests/support/TestWorld.h"

namespace td {
namespace {

struct HitCounter : Component {
    int hits = 0;
    void collision_enter(Collision&) override { ++hits; }
};

// A unit crate without gravity above a ground whose top is at 0, moved by hand each step
// between `low` and `high` (its bottom's height above the ground).
int hits_while_jittering(float low, float high, int steps) {
    testing::TestWorld w;
    register_physics(w.registry);
    w.runtime.add_module(std::make_unique<PhysicsWorld>());
    Object& ground = w.make("Ground");
    ground.set_position({0, -0.5f, 0});
    ground.add_component<BoxCollider>().size = {10, 1, 10};
    Object& crate = w.make("Crate");
    crate.set_position({0, 0.5f + low, 0});
    crate.add_component<BoxCollider>().size = {1, 1, 1};
    crate.add_component<Rigidbody>().useGravity = false;
    auto& counter = crate.add_component<HitCounter>();
    for (int i = 0; i < steps; ++i) {
        crate.set_position({0, 0.5f + (i % 2 ? high : low), 0});
        w.step(1, PhysicsWorld::kStep);
    }
    return counter.hits;
}

TEST(ContactHysteresis, JitterInsideTheKeepDistanceIsOneContact) {
    struct Case {
        float low, high;
        int hits;  // over 20 steps: 10 at each height
    };
    const Case cases[] = {
        {0, 0, 1},            // resting still
        {0, 0.005f, 1},       // jitter well inside the keep distance
        {0, 0.009f, 1},       // just inside
        {0.002f, 0.002f, 0},  // hovering: not closer than the begin distance
        {0, 0.05f, 10},       // it really leaves each time: every return is a new contact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("between " + std::to_string(c.low) + " and " + std::to_string(c.high));
        EXPECT_EQ(hits_while_jittering(c.low, c.high, 20), c.hits);
    }
}

}  // namespace
}  // namespace td
