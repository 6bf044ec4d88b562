// Body and collider tracking: records for the components the world knows, and where each
// collider sits in Bullet (nowhere, static, in a body's compound or as a proxy).
#include <algorithm>

#include "platform/log/Log.h"
#include "platform/physics/BulletWorld.h"

namespace td {

using detail::finite;
using detail::live;
using detail::Owner;
using BodyRec = detail::BodyRec;
using ColliderRec = detail::ColliderRec;
using Mode = detail::Mode;

// Keeps a record for each tracked collider and body, and moves collider records between not
// placed, static, child and proxy. Changes only mark a record dirty; prepare() later runs place(),
// which detaches and attaches it when its mode, body, trigger flag or shape differs, and repose()
// then updates poses. on_bodies and watched are parallel lists in creation order, so an index in
// one must mean the same collider in the other. Lists hold plain pointers to records, so a record
// has to leave them before it is freed.
void PhysicsWorld::Impl::warn(ColliderRec& r, const std::string& what) {
    // Without a runtime the flag stays unset, so the warning can still come later.
    if (r.warned || !rt) return;
    r.warned = true;
    rt->log().warning(r.c->class_name() + " on " + r.c->object().path() + ": " + what);
}

// Reports a path once; the set is touched only when there is a runtime to log to.
void PhysicsWorld::Impl::bad_pose(const Object& o) {
    if (rt && bad_poses.insert(o.path()).second)
        rt->log().error("physics: " + o.path() + " has a position or rotation that is not finite");
}

// Tracking a known collider again only marks it dirty, so repeated calls make no second record.
ColliderRec& PhysicsWorld::Impl::track(Collider& c) {
    if (c.rec_) {
        mark_dirty(*c.rec_);
        return *c.rec_;
    }
    auto r = std::make_unique<ColliderRec>();
    r->world = this;
    r->c = &c;
    r->kind = c.kind();
    // Colliders and bodies draw from one counter. The number gives the creation order that the
    // sorted lists follow, and it identifies colliders in pairs.
    r->seq = next_seq++;
    c.rec_ = r.get();
    c.object().set_watch_moves(true);
    by_object[&c.object()].push_back(r.get());
    colliders.push_back(std::move(r));
    mark_dirty(*colliders.back());
    // r was emptied by the move, so the record is reached through the list.
    return *colliders.back();
}

BodyRec& PhysicsWorld::Impl::track(Rigidbody& b) {
    if (b.rec_) return *b.rec_;
    auto r = std::make_unique<BodyRec>();
    r->world = this;
    r->rb = &b;
    r->seq = next_seq++;
    // An owner with a body but no collider stands for the body itself, which is how pair_allowed
    // tells it from a proxy.
    r->owner.body = r.get();
    b.rec_ = r.get();
    bodies.push_back(std::move(r));
    return *bodies.back();
}

void PhysicsWorld::Impl::scan() {
    scanned = true;
    for (Collider* c : rt->live_components_of<Collider>())
        if (live(*c)) track(*c);
    for (Rigidbody* b : rt->live_components_of<Rigidbody>())
        if (live(*b)) track(*b);
}

// The collider may be on either side of a pair, so both numbers are compared.
void PhysicsWorld::Impl::forget_pairs(const ColliderRec& r) {
    std::erase_if(pairs,
                  [&](const detail::Pair& p) { return p.key.a == r.seq || p.key.b == r.seq; });
}

void PhysicsWorld::Impl::removed(Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c); col && col->rec_) {
        ColliderRec* r = col->rec_;
        // Detaching comes first, while the record is still alive and listed; the record is freed
        // only after dirty and by_object have let go of it.
        detach(*r);
        col->rec_ = nullptr;
        std::erase(dirty, r);
        if (auto it = by_object.find(&col->object()); it != by_object.end()) {
            std::erase(it->second, r);
            if (it->second.empty()) by_object.erase(it);
        }
        std::erase_if(colliders, [&](auto& p) { return p.get() == r; });
        // Runs after the record is gone, so only the object's remaining colliders decide whether
        // its moves are still watched.
        rewatch(col->object());
    }
    if (auto* b = dynamic_cast<Rigidbody*>(&c); b && b->rec_) {
        BodyRec* r = b->rec_;
        remove_body(*r);
        b->rec_ = nullptr;
        std::erase_if(bodies, [&](auto& p) { return p.get() == r; });
    }
}

bool Collider::in_world() const {
    return rec_ && rec_->mode != Mode::None;
}

// ---- what to look at again ---------------------------------------------------------------

void PhysicsWorld::Impl::mark_dirty(ColliderRec& r) {
    // The flag keeps a record in the list once; prepare() resets it when it takes the list.
    if (r.dirty) return;
    r.dirty = true;
    dirty.push_back(&r);
}

void PhysicsWorld::Impl::mark_dirty(Object& o) {
    if (auto it = by_object.find(&o); it != by_object.end())
        for (ColliderRec* r : it->second)
            mark_dirty(*r);
}

// Goes through the whole subtree, top included, and does not stop at objects with bodies of their
// own.
void PhysicsWorld::Impl::mark_dirty_below(Object& top) {
    mark_dirty(top);
    for (size_t i = 0; i < top.child_count(); ++i)
        mark_dirty_below(*top.child(i));
}

void PhysicsWorld::Impl::take_moved() {
    rt->take_moved_objects(moved);
    for (Object* o : moved)
        mark_dirty(*o);
}

// Only objects with scenery (or a collider that failed to build) hear of their moves: a collider
// on a body goes with the body, and what lies between them is checked by settled().
void PhysicsWorld::Impl::rewatch(Object& o) {
    bool watch = false;
    if (auto it = by_object.find(&o); it != by_object.end())
        for (const ColliderRec* r : it->second)
            watch |= r->mode == Mode::Static || (r->mode == Mode::None && live(*r->c));
    o.set_watch_moves(watch);
}

// ---- placing colliders -------------------------------------------------------------------

void PhysicsWorld::Impl::detach(ColliderRec& r) {
    forget_pairs(r);
    // Bullet holds a plain pointer to the object, so it leaves the world before it is freed.
    if (r.obj) {
        world.removeCollisionObject(r.obj.get());
        r.obj.reset();
    }
    if (r.mode == Mode::Child && r.body) {
        std::erase(r.body->children, &r);
        // The compound is made again later, in prepare()'s pass over the bodies.
        r.body->rebuild = true;
    }
    if (r.body)
        if (auto it = std::find(on_bodies.begin(), on_bodies.end(), &r); it != on_bodies.end()) {
            // The position is worked out before on_bodies.erase, which would make the iterator
            // invalid.
            watched.erase(watched.begin() + (it - on_bodies.begin()));
            on_bodies.erase(it);
        }
    if (r.mode == Mode::Proxy) std::erase(proxies, &r);
    r.mode = Mode::None;
    r.body = nullptr;
    r.child = -1;
}

// Expects a detached record with a built shape. The body is null for static colliders.
void PhysicsWorld::Impl::attach(ColliderRec& r, Mode mode, BodyRec* body) {
    r.mode = mode;
    r.body = body;
    r.trigger = r.c->isTrigger;
    r.owner = Owner{body, &r};
    if (body) {
        // With numbers 3 and 7 listed, 5 goes in at index 1 of both lists.
        auto at = std::upper_bound(on_bodies.begin(), on_bodies.end(), &r,
                                   [](auto* a, auto* b) { return a->seq < b->seq; });
        detail::Watch w;
        w.c = r.c;
        w.o = &r.c->object();
        w.kind = r.kind;
        w.r = &r;
        watched.insert(watched.begin() + (at - on_bodies.begin()), w);
        on_bodies.insert(at, &r);
        if (mode == Mode::Proxy)
            proxies.insert(std::upper_bound(proxies.begin(), proxies.end(), &r,
                                            [](auto* a, auto* b) { return a->seq < b->seq; }),
                           &r);
    }
    if (mode == Mode::Child) {
        auto& ch = body->children;
        ch.insert(std::upper_bound(ch.begin(), ch.end(), &r,
                                   [](auto* a, auto* b) { return a->seq < b->seq; }),
                  &r);
        body->rebuild = true;
        // A child has no collision object of its own; its shape enters the body's compound at the
        // rebuild.
        return;
    }
    r.obj = std::make_unique<btCollisionObject>();
    r.obj->setCollisionShape(r.shape.get());
    // Bullet keeps this address. Records are allocated one by one, so it stays valid when the
    // colliders list grows.
    r.obj->setUserPointer(&r.owner);
    int flags = mode == Mode::Static ? btCollisionObject::CF_STATIC_OBJECT
                                     : btCollisionObject::CF_KINEMATIC_OBJECT;
    // Triggers still report overlaps but push nothing.
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.obj->setCollisionFlags(flags);
    // Scenery sleeps, so that Bullet leaves its bounds alone until we move it; what moves with
    // a body stays awake.
    r.obj->setActivationState(mode == Mode::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    r.obj->setFriction(0.6f);
    r.pose = shape_pose(r);
    if (!finite(r.pose)) {
        bad_pose(r.c->object());
        r.pose = Pose{};
    }
    r.obj->setWorldTransform(detail::bt(r.pose));
    r.obj->setInterpolationWorldTransform(detail::bt(r.pose));
    // Every group is let through here, because the world's own filter decides with pair_allowed.
    world.addCollisionObject(r.obj.get(), btBroadphaseProxy::AllFilter,
                             btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::place(ColliderRec& r) {
    Mode want = Mode::None;
    BodyRec* body = nullptr;
    if (live(*r.c)) {
        if (Rigidbody* rb = r.c->attached_body(); rb && live(*rb)) {
            // The body may not be tracked or built yet; it is needed now, before a collider can
            // join it.
            body = &track(*rb);
            if (!body->body) create_body(*body);
        }
        // Only solid convex shapes join the compound. Triggers and concave shapes on a body become
        // proxies with their own object.
        want = !body ? Mode::Static : (r.c->isTrigger || concave(*r.c)) ? Mode::Proxy : Mode::Child;
    }
    if (want == Mode::None) {
        if (r.mode != Mode::None) detach(r);
        return;
    }
    const Vec3 scale = r.c->object().lossy_scale();
    const detail::ShapeKey key = shape_key(*r.c, scale);
    const void* data = shape_data(*r.c);
    // A missing shape counts as changed, so a failed build is tried again even with the same key.
    const bool shape_changed = !r.shape || key != r.key || data != r.data;
    if (want == r.mode && body == r.body && r.c->isTrigger == r.trigger && !shape_changed) return;
    // Has to come before build_shape, which frees the shape that the collision object still points
    // to.
    detach(r);
    if (shape_changed) {
        r.key = key;
        r.data = data;
        // On failure the record stays unplaced, and prepare() calls rewatch so that a move of the
        // object brings it back.
        if (!build_shape(r, scale)) return;
    }
    if (want == Mode::Proxy && concave(*r.c) && !body->rb->isKinematic)
        warn(r,
             "a mesh or height field does not move with a dynamic body's contacts; it follows "
             "the object like a kinematic collider");
    attach(r, want, body);
}

// The pointer holds only until the next attach or detach, which may shift the list.
detail::Watch* PhysicsWorld::Impl::watch_of(const ColliderRec& r) {
    auto it = std::find(on_bodies.begin(), on_bodies.end(), &r);
    return it == on_bodies.end() ? nullptr : &watched[size_t(it - on_bodies.begin())];
}

// Scenery and proxies placed again take their object's pose; a proxy otherwise goes with its
// body at the pose it has in it (found again only when the body's pose changed).
void PhysicsWorld::Impl::repose(ColliderRec& r) {
    if (!r.obj) return;
    const bool follows = r.mode == Mode::Proxy && !r.repose;
    if (follows && r.followed == r.body->moves) return;
    const Pose p = follows ? detail::compose(r.body->written, r.local) : shape_pose(r);
    // This value matches no move count in practice, so after a pose that is not finite, or one
    // taken from the object, the next call does not stop at the check above.
    r.followed = UINT64_MAX;
    if (!finite(p)) {
        if (p != r.pose) bad_pose(r.c->object());
        return;
    }
    if (follows) r.followed = r.body->moves;
    if (!follows) {
        // Measured against the body's last written pose, the same one compose() starts from, so
        // following gives this pose back while the body stays put.
        if (r.mode == Mode::Proxy) r.local = detail::relative(r.body->written, p);
        r.repose = false;
    }
    if (p == r.pose) return;
    r.pose = p;
    r.obj->setWorldTransform(detail::bt(p));
    // Sleeping scenery is passed over by Bullet's own bounds update, so without this its box would
    // stay at the old place.
    world.refresh(r.obj.get());
}

}  // namespace td
