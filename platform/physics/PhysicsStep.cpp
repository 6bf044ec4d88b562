// Stepping: the world's set-up, what happens before a step or a query (bodies and colliders
// put where their objects are now), Bullet's step with our sweep of fast bodies and its
// per-object passes over what can move, and dynamic bodies' poses written back to their objects.
#include <algorithm>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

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
using Mode = detail::Mode;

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

namespace {

// Bullet's island passes over the movers only. What they did to static objects (no island,
// companion -2, hit fraction 1) is set once when those are added.
class Islands : public btSimulationIslandManager {
public:
    explicit Islands(const World& w) : world_(w) {}

    void updateActivationState(btCollisionWorld* cw, btDispatcher* d) override {
        int index = 0;
        const auto& movers = world_.movers();
        for (int i = 0; i < movers.size(); ++i) {
            btCollisionObject* o = movers[i];
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(1);
        }
        initUnionFind(index);
        findUnions(d, cw);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        const auto& movers = world_.movers();
        for (int i = 0; i < movers.size(); ++i) {
            btCollisionObject* o = movers[i];
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }

private:
    const World& world_;
};

}  // namespace

World::World(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
             btCollisionConfiguration* c)
    : btDiscreteDynamicsWorld(d, b, s, c) {
    // Bullet made its own island manager and frees whatever this points to the same way.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = new (btAlignedAlloc(sizeof(Islands), 16)) Islands(*this);
    m_ownsIslandManager = true;
}

// A new object goes to the end of Bullet's array, so appending keeps the movers in its order.
void World::list(btCollisionObject* o) {
    if (o->getWorldArrayIndex() < 0) return;  // Bullet did not take it
    if (o->isStaticObject()) {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
        o->setHitFraction(1);
        return;
    }
    if (movers_.size() > 0 && movers_[movers_.size() - 1] == o) return;
    movers_.push_back(o);
}

// Bullet moved its last object into the removed one's place: so must the movers.
void World::unlist(btCollisionObject* o, int was_at) {
    fresh_.remove(o);
    if (const int i = movers_.findLinearSearch(o); i < movers_.size()) {
        for (int k = i; k + 1 < movers_.size(); ++k)
            movers_[k] = movers_[k + 1];
        movers_.pop_back();
    }
    if (was_at < 0 || was_at >= m_collisionObjects.size()) return;
    btCollisionObject* moved = m_collisionObjects[was_at];
    if (movers_.size() == 0 || movers_[movers_.size() - 1] != moved) return;
    // It was the last mover; it now sits at was_at.
    int k = movers_.size() - 1;
    while (k > 0 && movers_[k - 1]->getWorldArrayIndex() > was_at) {
        movers_[k] = movers_[k - 1];
        --k;
    }
    movers_[k] = moved;
}

void World::addCollisionObject(btCollisionObject* o, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    list(o);
}

void World::addRigidBody(btRigidBody* b) {
    btDiscreteDynamicsWorld::addRigidBody(b);
    list(b);
}

void World::addRigidBody(btRigidBody* b, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(b, group, mask);
    list(b);
}

void World::refresh(btCollisionObject* o) {
    updateSingleAabb(o);
    // Static objects are not movers; a dynamic body's bounds take in its predicted motion.
    if (!o->isStaticObject() && o->isKinematicObject() &&
        fresh_.findLinearSearch(o) == fresh_.size())
        fresh_.push_back(o);
}

void World::removeCollisionObject(btCollisionObject* o) {
    if (btRigidBody* b = btRigidBody::upcast(o)) {
        removeRigidBody(b);
        return;
    }
    const int at = o->getWorldArrayIndex();
    btDiscreteDynamicsWorld::removeCollisionObject(o);
    unlist(o, at);
}

void World::removeRigidBody(btRigidBody* b) {
    const int at = b->getWorldArrayIndex();
    btDiscreteDynamicsWorld::removeRigidBody(b);
    unlist(b, at);
}

// As Bullet's, over the movers: sleeping scenery is skipped there too.
void World::updateAabbs() {
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        fresh_.clear();
        return;
    }
    // Nothing moves a kinematic object between our placing and this pass, and the broadphase
    // keeps a box it already has where it is: the second look is skipped.
    for (int i = 0; i < movers_.size(); ++i) {
        btCollisionObject* o = movers_[i];
        if (!o->isActive()) continue;
        if (fresh_.size() > 0 && o->isKinematicObject() &&
            fresh_.findLinearSearch(o) < fresh_.size())
            continue;
        updateSingleAabb(o);
    }
    fresh_.clear();
}

void World::saveKinematicState(btScalar dt) {
    for (int i = 0; i < movers_.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(movers_[i]);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(dt);
    }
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
        // Hooks tell of enabling and showing; a removal only when the object is freed.
        const bool want = b->rb->live_ && !b->rb->object().removal_pending();
        if (!want && b->body) remove_body(*b);
        if (want && !b->body) create_body(*b);
        // Every scale or parent change above the body moves its world version on.
        if (!b->body) continue;
        const uint64_t v = b->version = b->rb->object().world_version();
        if (v == b->scaled_at) continue;
        b->scaled_at = v;
        if (rescaled(*b))
            for (ColliderRec* r : on_bodies)
                if (r->body == b.get()) mark_dirty(*r);
    }
    // Marked colliders are placed again, and colliders with a body whose fields or whose objects
    // up to the body changed; both in creation order, as Bullet gets them.
    auto by_seq = [](const ColliderRec* a, const ColliderRec* b) { return a->seq < b->seq; };
    auto take_dirty = [&] {
        batch.swap(dirty);
        dirty.clear();
        for (ColliderRec* r : batch) {
            r->dirty = false;
            r->marked = true;
        }
        std::sort(batch.begin(), batch.end(), by_seq);
    };
    take_dirty();
    // Mostly nothing is to be placed: the colliders on bodies are checked in one pass over
    // their watches, and only when one is not settled are they looked at one by one.
    unsettled.clear();
    for (size_t i = 0; i < watched.size(); ++i)
        if (!settled(watched[i])) unsettled.push_back(i);
    const bool calm = batch.empty() && unsettled.empty();
    if (!calm) {
        for (ColliderRec* r : on_bodies)
            r->calm = true;
        for (size_t i : unsettled)
            on_bodies[i]->calm = false;
        if (batch.empty()) {
            work.assign(on_bodies.begin(), on_bodies.end());
        } else {
            work.clear();
            std::merge(batch.begin(), batch.end(), on_bodies.begin(), on_bodies.end(),
                       std::back_inserter(work), by_seq);
            work.erase(std::unique(work.begin(), work.end()), work.end());
        }
        for (size_t done = 0;;) {
            for (; done < work.size(); ++done) {
                ColliderRec& r = *work[done];
                if (!r.marked && r.calm) continue;
                r.marked = false;
                const Mode was = r.mode;
                place(r);
                remember(r);
                if (r.mode != was || r.mode == Mode::None) rewatch(r.c->object());
            }
            if (dirty.empty()) break;
            // Placing made bodies, whose colliders come along now.
            take_dirty();
            work.insert(work.end(), batch.begin(), batch.end());
        }
        batch.clear();
    }
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.body) continue;
        const Rigidbody& rb = *b.rb;
        if (b.rebuild || b.kinematic != rb.isKinematic || b.mass != rb.mass) {
            rebuild(b);
        } else {
            // Applying the same settings again changes nothing in Bullet.
            if (!b.applied.same(rb)) apply_settings(b);
            if (b.reposing) update_children(b);
        }
        follow(b, b.version);
    }
    // Children have no object of their own: they are in their body's compound.
    if (calm) {
        for (ColliderRec* r : proxies)
            repose(*r);
    } else {
        for (ColliderRec* r : work)
            if (r->obj) repose(*r);
        work.clear();
    }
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
        ++b.moves;
        b.seen = o.world_version();
        if (b.all_rotation_frozen() || b.all_position_frozen()) t = detail::bt(b.written);
    }
}

// ---- module ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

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
