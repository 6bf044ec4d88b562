// Queries: ray casts and sphere overlaps against the world as game code left it.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/physics/BulletWorld.h"

namespace td {

using detail::collider_of;
using detail::finite;
using detail::Owner;
using detail::owner_of;
using ColliderRec = detail::ColliderRec;

// The ray and overlap callbacks share this test, so both kinds of query agree on which colliders
// count.
bool PhysicsWorld::Impl::accepts(const ColliderRec& r, uint32_t mask, bool triggers) {
    if (r.trigger && !triggers) return false;
    // The layer is read now: game code may change it at any time.
    const int layer = std::clamp(r.c->object().layer, 0, 31);
    // The clamp above keeps the shift within 32 bits, as a wider one is undefined. Layer 3 passes
    // mask 0b1000; layer 40 is tested as bit 31.
    return (mask >> uint32_t(layer)) & 1u;
}

// Distance from p to the farthest corner of the broadphase bounds: a ray that long reaches past
// them whichever way it points. It is 0 for an empty world.
float PhysicsWorld::Impl::reach(Vec3 p) {
    if (world.getNumCollisionObjects() == 0) return 0;
    // The broadphase keeps the bounds of everything.
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    float best = 0;
    for (int k = 0; k < 8; ++k) {
        // Bits 0, 1 and 2 of k pick the high or low side in x, y and z: k = 5 gives hi.x, lo.y,
        // hi.z.
        const Vec3 c{float(k & 1 ? hi.x() : lo.x()), float(k & 2 ? hi.y() : lo.y()),
                     float(k & 4 ? hi.z() : lo.z())};
        best = std::max(best, distance(p, c));
    }
    return best;
}

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
    uint32_t mask;
    bool triggers;
    ColliderRec* hit = nullptr;
    btVector3 normal;

    RayCallback(uint32_t m, bool t) : mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Owner* o = owner_of(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!o) return false;
        if (o->collider) return PhysicsWorld::Impl::accepts(*o->collider, mask, triggers);
        // A body's compound may hold children on different layers, so it passes here whenever it
        // has children; addSingleResult filters the child that was hit.
        return o->body && !o->body->children.empty();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        const Owner* o = owner_of(r.m_collisionObject);
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // For a collider with its own object the index may be a triangle of its mesh, so -1 is
        // passed; for a body's compound it tells the child.
        ColliderRec* c = collider_of(o, o && o->collider ? -1 : index);
        // Returning the fraction unchanged keeps a rejected collider from hiding what lies behind
        // it.
        if (!c || !PhysicsWorld::Impl::accepts(*c, mask, triggers)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // Lowering the fraction shortens the ray for the objects Bullet has still to test.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normal_in_world
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    uint32_t mask;
    bool triggers;
    // One collider can give many contact points; the set keeps it once.
    std::set<ColliderRec*> found;

    OverlapCallback(const btCollisionObject* p, uint32_t m, bool t)
        : probe(p), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Layers and triggers are not looked at here but per contact, when the collider is known.
        return owner_of(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // Bullet also reports points that are near but apart; a distance of exactly 0 counts as
        // touching.
        if (cp.getDistance() > 0) return 0;
        const bool first_is_probe = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = first_is_probe ? w1 : w0;
        const Owner* o = owner_of(other->getCollisionObject());
        ColliderRec* c = collider_of(o, first_is_probe ? index1 : index0);
        if (c && PhysicsWorld::Impl::accepts(*c, mask, triggers)) found.insert(c);
        return 0;
    }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                uint32_t layer_mask, bool hit_triggers) {
    const Vec3 dir = direction.normalized();
    // Written as a negation so that a NaN max_distance is refused too, while infinity goes on.
    if (dir.sqr_length() == 0 || !finite(origin) || !(max_distance > 0)) return std::nullopt;
    // This must come before reach() and the ray test, which both read what it puts in place.
    impl_->prepare();
    float length = max_distance;
    // Bullet needs an end point, so an infinite ray ends one unit past the farthest corner.
    if (!std::isfinite(length)) length = impl_->reach(origin) + 1.0f;
    if (!(length > 0)) return std::nullopt;
    const Vec3 to = origin + dir * length;
    RayCallback cb(layer_mask, hit_triggers);
    impl_->world.rayTest(bt(origin), bt(to), cb);
    if (!cb.hit) return std::nullopt;
    RaycastHit h;
    h.collider = cb.hit->c;
    h.object = &cb.hit->c->object();
    // The fraction is of the cast length, not of max_distance: 0.25 of a 40 unit ray is 10.
    h.distance = float(cb.m_closestHitFraction) * length;
    h.point = origin + dir * h.distance;
    h.normal = td_vec(cb.normal).normalized();
    return h;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 center, float radius, uint32_t layer_mask,
                                                    bool hit_triggers) {
    if (!finite(center) || !(radius >= 0) || !std::isfinite(radius)) return {};
    impl_->prepare();
    // A radius of 0 is allowed and acts as a tiny sphere, close to a point test.
    btSphereShape shape(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapCallback cb(&probe, layer_mask, hit_triggers);
    impl_->world.contactTest(&probe, cb);
    std::vector<ColliderRec*> recs(cb.found.begin(), cb.found.end());
    // The set is ordered by address, which can differ between runs; sorting by seq gives a
    // repeatable order.
    std::sort(recs.begin(), recs.end(), [](auto* a, auto* b) { return a->seq < b->seq; });
    std::vector<Collider*> out;
    for (auto* r : recs)
        out.push_back(r->c);
    return out;
}

}  // namespace td
