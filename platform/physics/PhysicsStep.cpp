// Stepping: the world's set-up, what happens before a step or a query (bodies and colliders
// put where their objects are now), Bullet's step with our sweep of fast bodies, and dynamic
// bodies' poses written back to their objects.
#include <algorithm>

#include "platform/physics/BulletWorld.h"

namespace td {

using detail::finite;
using detail::live;
using detail::Owner;
using detail::owner_of;
using detail::Pose;
using detail::world_pose;
using BodyRec = detail::BodyRec;
using ColliderRec = detail::ColliderRec;

namespace detail {

bool pair_allowed(const Owner& a, const Owner& b) {
    if (!a.body && !b.body) return false;
    if (a.body && a.body == b.body) return false;
    const bool ta = a.collider && a.collider->trigger, tb = b.collider && b.collider->trigger;
    if (ta || tb) return true;
    const bool da = !a.collider && a.body && a.body->dynamic();
    const bool db = !b.collider && b.body && b.body->dynamic();
    return da || db;
}

bool Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Owner* a = owner_of(static_cast<btCollisionObject*>(p0->m_clientObject));
    const Owner* b = owner_of(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    return pair_allowed(*a, *b);
}

bool World::is_predictive(const btPersistentManifold* m) const {
    for (int i = 0; i < m_predictiveManifolds.size(); ++i)
        if (m_predictiveManifolds[i] == m) return true;
    return false;
}

namespace {

// Sweeps a body's sphere along its motion of one step; what it hits first ends the motion.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const btRigidBody* me;
    btVector3 motion;
    SweepCallback(const btRigidBody* b, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), me(b), motion(to - from) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == me || !other->hasContactResponse()) return false;
        const Owner* a = owner_of(me);
        const Owner* b = owner_of(other);
        return a && b && pair_allowed(*a, *b);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normal_in_world) override {
        if (r.m_hitCollisionObject == me || !r.m_hitCollisionObject->hasContactResponse()) return 1;
        const btVector3 n =
            normal_in_world
                ? r.m_hitNormalLocal
                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(motion) >= 0) return 1;  // moving away from it, or sliding along
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }
};

}  // namespace

// Bullet sweeps only convex bodies and ours are compounds, so fast bodies are swept here: a
// sphere inside the body is cast along the step's motion and the motion stops at a hit.
void World::integrateTransforms(btScalar dt) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->setHitFraction(1);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        btTransform predicted;
        body->predictIntegratedTransform(dt, predicted);
        const btVector3 from = body->getWorldTransform().getOrigin();
        const btScalar motion2 = (predicted.getOrigin() - from).length2();
        const btScalar threshold2 = body->getCcdSquareMotionThreshold();
        if (threshold2 > 0 && motion2 > threshold2 && body->getCcdSweptSphereRadius() > 0) {
            btSphereShape sphere(body->getCcdSweptSphereRadius());
            SweepCallback cb(body, from, predicted.getOrigin());
            const btTransform a(btQuaternion::getIdentity(), from);
            const btTransform b(btQuaternion::getIdentity(), predicted.getOrigin());
            convexSweepTest(&sphere, a, b, cb, getDispatchInfo().m_allowedCcdPenetration);
            if (cb.hasHit() && cb.m_closestHitFraction < 1) {
                body->setHitFraction(cb.m_closestHitFraction);
                body->predictIntegratedTransform(dt * cb.m_closestHitFraction, predicted);
                body->setHitFraction(0);
            }
        }
        body->proceedToTransform(predicted);
    }
}

}  // namespace detail

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    world.setGravity(td::bt(o.gravity_));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.getSolverInfo().m_numIterations = 10;
    // Bullet refreshes the bounds of awake objects only; scenery sleeps and is refreshed by us
    // when it moves.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& c : colliders) {
        detach(*c);
        c->c->rec_ = nullptr;
    }
    dirty.clear();
    for (auto& b : bodies) {
        remove_body(*b);
        b->rb->rec_ = nullptr;
    }
    colliders.clear();
    bodies.clear();
}

// ---- before a step or a query ------------------------------------------------------------

void PhysicsWorld::Impl::prepare() {
    if (!rt) return;
    if (!scanned) scan();
    take_moved();
    for (auto& b : bodies) {
        const bool want = live(*b->rb);
        if (!want && b->body) remove_body(*b);
        if (want && !b->body) create_body(*b);
    }
    // Colliders with a body are looked at every step (game code may change their fields);
    // scenery only when it was marked. Both in creation order, as Bullet gets them.
    std::vector<ColliderRec*> work;
    auto by_seq = [](const ColliderRec* a, const ColliderRec* b) { return a->seq < b->seq; };
    auto take_dirty = [&] {
        std::vector<ColliderRec*> batch = std::move(dirty);
        dirty.clear();
        for (ColliderRec* r : batch)
            r->dirty = false;
        std::sort(batch.begin(), batch.end(), by_seq);
        return batch;
    };
    {
        std::vector<ColliderRec*> batch = take_dirty();
        std::merge(batch.begin(), batch.end(), on_bodies.begin(), on_bodies.end(),
                   std::back_inserter(work), by_seq);
        work.erase(std::unique(work.begin(), work.end()), work.end());
    }
    for (size_t done = 0;;) {
        for (; done < work.size(); ++done)
            place(*work[done]);
        if (dirty.empty()) break;
        // Placing made bodies, whose colliders come along now.
        for (ColliderRec* r : take_dirty())
            work.push_back(r);
    }
    for (auto& b : bodies) {
        if (!b->body) continue;
        if (b->rebuild || b->kinematic != b->rb->isKinematic || b->mass != b->rb->mass) {
            rebuild(*b);
        } else {
            apply_settings(*b);
            update_children(*b);
        }
        follow(*b);
    }
    for (ColliderRec* r : work)
        repose(*r);
}

// ---- the step ----------------------------------------------------------------------------

void PhysicsWorld::Impl::step(float dt) {
    prepare();
    for (auto& b : bodies)
        if (b->body) b->pre_velocity = td_vec(b->body->getLinearVelocity());
    world.stepSimulation(dt, 0, dt);
    write_back();
    events();
}

void PhysicsWorld::Impl::write_back() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.body || b.kinematic) continue;
        btTransform& t = b.body->getWorldTransform();
        Pose p{td_vec(t.getOrigin()), td_quat(t.getRotation())};
        // Fully frozen axes keep the exact values they had (Bullet's rotation round trip
        // would otherwise drift by rounding).
        if (b.all_position_frozen()) p.p = b.written.p;
        if (b.all_rotation_frozen()) p.q = b.written.q;
        if (p.q == b.written.q && p.p == b.written.p) {
            t = detail::bt(b.written);
            continue;
        }
        Object& o = b.rb->object();
        if (p.p != b.written.p) o.set_position(p.p);
        if (p.q != b.written.q) o.set_rotation(p.q);
        b.written = world_pose(o);
        if (b.all_rotation_frozen() || b.all_position_frozen()) t = detail::bt(b.written);
    }
}

// ---- module ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step_bullet_only(float dt) {
    impl_->world.stepSimulation(dt, 0, dt);
}

void PhysicsWorld::physics_phase(Runtime& rt, float dt) {
    impl_->rt = &rt;
    impl_->step(dt > 0 ? dt : kStep);
}

void PhysicsWorld::scene_loaded(Runtime& rt) {
    impl_->rt = &rt;
}

void PhysicsWorld::component_removed(Component& c) {
    impl_->removed(c);
}

void PhysicsWorld::track(Collider& c) {
    impl_->rt = c.object().runtime();
    impl_->track(c);
}

void PhysicsWorld::changed(Collider& c) {
    if (c.rec_) impl_->mark_dirty(*c.rec_);
}

void PhysicsWorld::track(Rigidbody& b) {
    impl_->rt = b.object().runtime();
    impl_->track(b);
}

PhysicsWorld* physics_of(Runtime& rt) {
    return rt.module<PhysicsWorld>();
}

PhysicsWorld& install_physics(Runtime& rt) {
    add_physics_loaders(rt.assets());
    if (PhysicsWorld* w = physics_of(rt)) return *w;
    return rt.add_module(std::make_unique<PhysicsWorld>());
}

}  // namespace td
