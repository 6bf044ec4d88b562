// Our Bullet world walks only the objects that can move in Bullet's per-object passes; a step
// must still come out bit for bit as in Bullet's own world, whatever was added and removed.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/BulletWorld.h"

namespace td {
namespace {

// One world with its parts, Bullet's own or ours, fed the same scene and the same changes.
template <class W>
struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    W world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape unit{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape slab{btVector3(20, 0.5f, 20)};
    std::vector<std::unique_ptr<btCollisionObject>> statics, proxies;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* pusher = nullptr;

    Scene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        add_static(slab, {0, -0.5f, 0});
        for (int i = 0; i < 60; ++i)
            add_static(unit, {float(i % 8) * 3 - 12, -5, float(i / 8) * 3 - 12});
        for (int i = 0; i < 8; ++i) {
            // Some bodies may fall asleep, some never do: both kinds of island.
            btRigidBody& b = add_body(1, {0.3f * float(i % 3), 0.6f + 1.1f * float(i), 0});
            if (i % 2) b.setActivationState(DISABLE_DEACTIVATION);
        }
        pusher = &add_body(0, {-4, 0.5f, 0});
        auto zone = std::make_unique<btCollisionObject>();
        zone->setCollisionShape(&unit);
        zone->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
        zone->setActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(zone.get(), btBroadphaseProxy::AllFilter,
                                 btBroadphaseProxy::AllFilter);
        proxies.push_back(std::move(zone));
    }

    ~Scene() {
        auto out = [&](btCollisionObject* o) {
            if (o->getWorldArrayIndex() >= 0) world.removeCollisionObject(o);
        };
        for (auto& b : bodies)
            out(b.get());
        for (auto& o : proxies)
            out(o.get());
        for (auto& o : statics)
            out(o.get());
    }

    void add_static(btCollisionShape& shape, btVector3 at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        o->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(o.get(), btBroadphaseProxy::AllFilter,
                                 btBroadphaseProxy::AllFilter);
        statics.push_back(std::move(o));
    }

    btRigidBody& add_body(float mass, btVector3 at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) unit.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &unit, inertia);
        auto b = std::make_unique<btRigidBody>(info);
        b->setWorldTransform(btTransform(btQuaternion(0.1f, 0.2f, 0, 1).normalized(), at));
        if (mass == 0) {
            b->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
        }
        world.addRigidBody(b.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        bodies.push_back(std::move(b));
        return *bodies.back();
    }

    void step(int i) {
        // The pusher sweeps into the pile and stays, the zone follows it.
        const btVector3 at(-4 + 0.05f * float(std::min(i, 80)), 0.5f, 0);
        pusher->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        proxies[0]->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // Both get their bounds now, as a query between steps needs them; ours then skips them
        // in the step's bounds pass.
        for (btCollisionObject* o : {static_cast<btCollisionObject*>(pusher), proxies[0].get()}) {
            if constexpr (std::is_same_v<W, detail::World>)
                world.refresh(o);
            else
                world.updateSingleAabb(o);
        }
        if (i == 30)  // scenery goes from the middle of the array: later objects move into place
            for (int k : {5, 3, 1})
                world.removeCollisionObject(statics[size_t(k)].get());
        if (i == 50) world.removeRigidBody(bodies[2].get());
        if (i == 60) {
            add_static(unit, {30, 0, 30});
            world.addRigidBody(bodies[2].get(), btBroadphaseProxy::AllFilter,
                               btBroadphaseProxy::AllFilter);
        }
        if (i == 70) world.removeCollisionObject(bodies[5].get());
        world.stepSimulation(0.02f, 0, 0.02f);
    }

    std::string poses() const {
        std::string out;
        char buf[128];
        for (auto& b : bodies) {
            const btTransform& t = b->getWorldTransform();
            const btVector3 p = t.getOrigin();
            const btQuaternion q = t.getRotation();
            std::snprintf(buf, sizeof buf, "%a %a %a %a %a %a %a %d\n", p.x(), p.y(), p.z(), q.x(),
                          q.y(), q.z(), q.w(), b->getActivationState());
            out += buf;
        }
        return out;
    }
};

// The non-static objects of Bullet's array, in its order.
std::vector<const btCollisionObject*> movers_in(const btCollisionWorld& w) {
    std::vector<const btCollisionObject*> out;
    const auto& all = w.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i)
        if (!all[i]->isStaticObject()) out.push_back(all[i]);
    return out;
}

TEST(BulletWorld, StepsAsBulletsOwnWorldWhateverComesAndGoes) {
    Scene<btDiscreteDynamicsWorld> theirs;
    Scene<detail::World> ours;
    for (int i = 0; i < 300; ++i) {
        theirs.step(i);
        ours.step(i);
        const auto& m = ours.world.movers();
        std::vector<const btCollisionObject*> listed(&m[0], &m[0] + m.size());
        ASSERT_EQ(listed, movers_in(ours.world)) << "step " << i;
        ASSERT_EQ(ours.poses(), theirs.poses()) << "step " << i;
    }
    // The pile was pushed about, and some of it slept.
    EXPECT_NE(ours.poses().find(" 2\n"), std::string::npos);
}

}  // namespace
}  // namespace td
