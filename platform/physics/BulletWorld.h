#pragma once
// The physics world's insides on Bullet: records that map our components to Bullet objects, and
// the world that owns them. Only the physics world's own files and tests include this (and
// Bullet).
//
// Layout in Bullet:
// - a body is a btRigidBody with a compound of its solid convex colliders (box, sphere, capsule);
// - its triggers and concave colliders (mesh, height field) are separate objects that follow
//   the body like kinematic ones, at their pose in it ("proxies");
// - a collider without a body is a static object ("scenery") that follows its object. Scenery is
//   looked at again only when something tells: its object (or a parent) moved, it was enabled or
//   disabled, or a body came or went above it; Bullet's own per-object passes skip it too (World
//   below). So a step costs what moves, not what exists.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/HeightField.h"

namespace td {

inline btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 td_vec(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline Quat td_quat(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

namespace detail {

struct Pose {
    Vec3 p;
    Quat q;
    bool operator==(const Pose&) const = default;
};

inline btTransform bt(const Pose& pose) {
    return btTransform(td::bt(pose.q), td::bt(pose.p));
}

// A pose in a frame, and back.
inline Pose relative(const Pose& frame, const Pose& p) {
    const Quat inv = frame.q.inverse();
    return {inv * (p.p - frame.p), inv * p.q};
}
inline Pose compose(const Pose& frame, const Pose& local) {
    return {frame.p + frame.q * local.p, frame.q * local.q};
}

inline Pose world_pose(const Object& o) {
    return {o.position(), o.rotation()};
}

inline bool live(const Component& c) {
    return c.is_enabled() && c.object().shown() && !c.object().removal_pending();
}

inline bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool finite(const Pose& p) {
    return finite(p.p) && std::isfinite(p.q.x) && std::isfinite(p.q.y) && std::isfinite(p.q.z) &&
           std::isfinite(p.q.w);
}

struct BodyRec;
struct ColliderRec;

// What a Bullet object stands for: a body (its compound), or one collider.
struct Owner {
    BodyRec* body = nullptr;
    ColliderRec* collider = nullptr;
};

enum class Mode { None, Static, Child, Proxy };

// What a collider's shape is built from: its kind, then its sizes (zeros after them). Fixed in
// size, as it is taken again for every moved collider each step.
using ShapeKey = std::array<float, 7>;

// A collider's own fields as of its last placing: game code writes them directly, so colliders
// on bodies compare them each step instead of being placed again.
struct Source {
    Vec3 center;
    Vec3 size;          // the kind's sizes: box size; radius, height (sphere, capsule); height
                        // scale, cell size (height field)
    int direction = 0;  // a capsule's
    const void* data = nullptr;
    bool trigger = false;
};

// One object between a collider and its body (or above a body), as of the last placing: a
// reparent or a write of its transform shows as a changed parent or version.
struct Link {
    const Object* o = nullptr;
    const Object* parent = nullptr;
    uint64_t version = 0;  // a collider's chain: the transform's version
    Vec3 scale;            // a body's chain: the local scale
};

// What the per-step check of a collider on a body reads, kept in one array in the order of
// Impl::on_bodies.
struct Watch {
    const Collider* c = nullptr;
    const Object* o = nullptr;  // c's object
    Source src;                 // c's fields as placed
    bool filled = false;        // taken since it was attached
    ColliderKind kind = ColliderKind::Box;
    ColliderRec* r = nullptr;
};

// A Rigidbody's fields as last given to Bullet, compared bit for bit.
struct Settings {
    uint32_t mass = 0, drag = 0, angular_drag = 0;  // the floats' bits
    bool gravity = false, kinematic = false;
    bool fp[3] = {}, fr[3] = {};
    bool continuous = false;

    static Settings of(const Rigidbody& rb) {
        Settings s;
        s.mass = std::bit_cast<uint32_t>(rb.mass);
        s.drag = std::bit_cast<uint32_t>(rb.drag);
        s.angular_drag = std::bit_cast<uint32_t>(rb.angularDrag);
        s.gravity = rb.useGravity;
        s.kinematic = rb.isKinematic;
        s.fp[0] = rb.freezePositionX, s.fp[1] = rb.freezePositionY, s.fp[2] = rb.freezePositionZ;
        s.fr[0] = rb.freezeRotationX, s.fr[1] = rb.freezeRotationY, s.fr[2] = rb.freezeRotationZ;
        s.continuous = rb.continuous;
        return s;
    }
    // Read in place, without building a copy: this runs for every body every step.
    bool same(const Rigidbody& rb) const {
        return mass == std::bit_cast<uint32_t>(rb.mass) &&
               drag == std::bit_cast<uint32_t>(rb.drag) &&
               angular_drag == std::bit_cast<uint32_t>(rb.angularDrag) &&
               gravity == rb.useGravity && kinematic == rb.isKinematic &&
               fp[0] == rb.freezePositionX && fp[1] == rb.freezePositionY &&
               fp[2] == rb.freezePositionZ && fr[0] == rb.freezeRotationX &&
               fr[1] == rb.freezeRotationY && fr[2] == rb.freezeRotationZ &&
               continuous == rb.continuous;
    }
};

struct ColliderRec {
    PhysicsWorld::Impl* world = nullptr;
    Collider* c = nullptr;
    ColliderKind kind = ColliderKind::Box;  // c's, which its class fixes
    uint64_t seq = 0;
    Mode mode = Mode::None;
    BodyRec* body = nullptr;
    // Children and proxies: pose in the body's frame, and what it depends on besides the
    // body's own motion (its fields as placed are in its Watch).
    std::vector<Link> chain;  // its object up to its body's object (not included)
    bool repose = false;      // local is to be found again
    Pose local;
    int child = -1;
    bool trigger = false;
    bool dirty = false;   // queued to be placed and posed again
    bool marked = false;  // taken from that queue, to be placed in this prepare()
    bool calm = false;    // settled when this prepare() began (set only when one was not)
    // A proxy: its body's move count when it was last posed from it (a finite pose), so that
    // it is not posed again from the same pose; UINT64_MAX when it was posed otherwise.
    uint64_t followed = UINT64_MAX;
    // Shape and what it was built from.
    ShapeKey key;
    const void* data = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<float> verts;
    std::vector<int> tris;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::shared_ptr<const HeightField> field;
    Vec3 field_mid;  // a height field's centre of bounds from its corner (Bullet centres on it)
    bool warned = false;
    // Static and proxy colliders: their own object and the pose last given to it.
    std::unique_ptr<btCollisionObject> obj;
    Owner owner;
    Pose pose;
};

struct BodyRec {
    PhysicsWorld::Impl* world = nullptr;
    Rigidbody* rb = nullptr;
    uint64_t seq = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    Owner owner;
    std::vector<ColliderRec*> children;  // creation order; index = compound child index
    bool rebuild = false;                // children or mass settings changed
    Pose written;                        // pose last written to (or read from) the object
    uint64_t moves = 0;                  // counts changes of written
    uint64_t seen = UINT64_MAX;          // the object's world_version() then: moved since?
    uint64_t scaled_at = UINT64_MAX;     // its world_version() when scales were last compared
    uint64_t version = 0;                // its world_version() in this prepare()
    bool reposing = false;               // a child is to have its pose in the body found again
    Settings applied;                    // the Rigidbody's fields apply_settings() last gave
    // Settings as applied to Bullet.
    bool kinematic = false;
    float mass = 0;
    bool fp[3] = {}, fr[3] = {};
    float drag = -1, angular_drag = -1;
    bool continuous = false;
    float min_half = 0;  // smallest half extent of the compound, for sweeps
    Vec3 pre_velocity;
    std::vector<Link> scales;  // its object up to the root: their scales size its colliders
    bool dynamic() const { return !kinematic; }
    bool all_position_frozen() const { return fp[0] && fp[1] && fp[2]; }
    bool all_rotation_frozen() const { return fr[0] && fr[1] && fr[2]; }
};

inline Owner* owner_of(const btCollisionObject* o) {
    return o ? static_cast<Owner*>(o->getUserPointer()) : nullptr;
}

// The collider of a contact or hit on an object; `index` is the compound child for bodies.
inline ColliderRec* collider_of(const Owner* o, int index) {
    if (!o) return nullptr;
    if (o->collider) return o->collider;
    if (!o->body) return nullptr;
    auto& ch = o->body->children;
    if (index >= 0 && size_t(index) < ch.size()) return ch[size_t(index)];
    return ch.size() == 1 ? ch[0] : nullptr;
}

// Which pairs Bullet considers at all.
bool pair_allowed(const Owner& a, const Owner& b);

struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet's dynamics world with our sweep of fast compound bodies. Bullet's per-object passes
// (bounds, kinematic state, islands) walk every collision object each step, sleeping scenery
// included; here they walk only the objects that can move ("movers": all but static ones), kept
// in Bullet's own array order so that bodies, islands and contacts come in the same order.
class World : public btDiscreteDynamicsWorld {
public:
    World(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
          btCollisionConfiguration* c);

    // Contacts Bullet predicts for swept convex bodies are no real contacts.
    bool is_predictive(const btPersistentManifold* m) const;
    // The non-static collision objects in the order of Bullet's array.
    const btAlignedObjectArray<btCollisionObject*>& movers() const { return movers_; }
    // Bounds of an object placed between steps. A kinematic one keeps them through the next
    // step's bounds pass: Bullet would find the same box again, which changes nothing.
    void refresh(btCollisionObject* o);

    void addCollisionObject(btCollisionObject* o, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* o) override;
    void addRigidBody(btRigidBody* b) override;
    void addRigidBody(btRigidBody* b, int group, int mask) override;
    void removeRigidBody(btRigidBody* b) override;
    void updateAabbs() override;

protected:
    void integrateTransforms(btScalar dt) override;
    void saveKinematicState(btScalar dt) override;

private:
    void list(btCollisionObject* o);
    void unlist(btCollisionObject* o, int was_at);
    btAlignedObjectArray<btCollisionObject*> movers_;
    btAlignedObjectArray<btCollisionObject*> fresh_;  // refreshed since the last bounds pass
};

struct PairKey {
    uint64_t a, b;  // creation numbers, a < b
    auto operator<=>(const PairKey&) const = default;
};

struct Pair {
    PairKey key;
    Ref<Collider> a, b;
    bool trigger = false;
};

// A contact point between two colliders as Bullet reported it, in the order it came.
struct Touch {
    PairKey key;
    uint32_t order = 0;
    ColliderRec* a = nullptr;  // lower creation number
    ColliderRec* b = nullptr;
    float dist = 1e30f;
    const btManifoldPoint* pt = nullptr;  // null for a pair measured again
    bool swap = false;                    // a is the point's second body
    Vec3 point;                           // of a pair's nearest point
    Vec3 normal_to_a;                     // from b towards a
};

}  // namespace detail

struct PhysicsWorld::Impl {
    using Pose = detail::Pose;
    using ColliderRec = detail::ColliderRec;
    using BodyRec = detail::BodyRec;
    using Mode = detail::Mode;

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::World world{&dispatcher, &broadphase, &solver, &config};
    detail::Filter filter;
    Runtime* rt = nullptr;
    bool scanned = false;
    uint64_t next_seq = 1;
    std::vector<std::unique_ptr<ColliderRec>> colliders;  // creation order
    std::vector<std::unique_ptr<BodyRec>> bodies;         // creation order
    std::vector<ColliderRec*> on_bodies;    // colliders placed with a body, looked at every step
    std::vector<detail::Watch> watched;     // what is looked at of each, in the same order
    std::vector<ColliderRec*> dirty;        // colliders to place and pose again
    std::vector<ColliderRec*> batch, work;  // prepare()'s lists, kept to keep their memory
    std::vector<size_t> unsettled;          // and the places in watched it found changed
    std::vector<ColliderRec*> proxies;      // the colliders on bodies with an object of their own
    std::vector<Object*> moved;             // take_moved()'s
    // The tracked colliders of each object: a moved object finds its own without casting every
    // component it has.
    std::unordered_map<const Object*, std::vector<ColliderRec*>> by_object;
    std::vector<detail::Pair> pairs;  // touching after the last step, by key
    // events()' lists, kept to keep their memory.
    std::vector<detail::Touch> touches;
    std::vector<detail::Pair> now;
    std::set<std::string> bad_poses;  // objects already reported

    explicit Impl(PhysicsWorld& o);
    ~Impl();

    void warn(ColliderRec& r, const std::string& what);
    // A pose Bullet cannot take (NaN or infinity) keeps the last good one.
    void bad_pose(const Object& o);

    // Tracking (PhysicsTracking.cpp).
    ColliderRec& track(Collider& c);
    BodyRec& track(Rigidbody& b);
    void scan();
    void removed(Component& c);
    void forget_pairs(const ColliderRec& r);
    void mark_dirty(ColliderRec& r);
    void mark_dirty(Object& o);          // the colliders on this object
    void mark_dirty_below(Object& top);  // the colliders on this object and its descendants
    void take_moved();
    void place(ColliderRec& r);
    void attach(ColliderRec& r, Mode mode, BodyRec* body);
    void detach(ColliderRec& r);
    void repose(ColliderRec& r);
    static bool settled(const detail::Watch& w);
    detail::Watch* watch_of(const ColliderRec& r);
    void remember(ColliderRec& r);
    void rewatch(Object& o);

    // Shapes (PhysicsShapes.cpp).
    static detail::ShapeKey shape_key(const Collider& c, Vec3 s);
    static const void* shape_data(const Collider& c);
    static bool concave(const Collider& c);
    bool build_shape(ColliderRec& r, Vec3 s);
    static Pose shape_pose(const ColliderRec& r);
    static detail::Source source_of(const Collider& c, ColliderKind kind);
    static bool fits(const detail::Source& s, const Collider& c, ColliderKind kind);

    // Bodies (PhysicsBodies.cpp).
    void remove_body(BodyRec& b);
    void create_body(BodyRec& b);
    static Vec3 masked(const BodyRec& b, Vec3 v);
    static Vec3 masked_rot(const BodyRec& b, Vec3 v);
    void apply_mass(BodyRec& b);
    void apply_settings(BodyRec& b);
    void rebuild(BodyRec& b);
    void update_children(BodyRec& b);
    void follow(BodyRec& b, uint64_t version);
    bool rescaled(BodyRec& b);

    // Stepping (PhysicsStep.cpp).
    void prepare();
    void step(float dt);
    void write_back();

    // Events (PhysicsEvents.cpp).
    void events();

    // Queries (PhysicsQueries.cpp).
    static bool accepts(const ColliderRec& r, uint32_t mask, bool triggers);
    float reach(Vec3 p);
};

// ---- read every step ----------------------------------------------------------------------

// Read every step for every collider on a body: the kind is the record's, not a virtual call.
inline bool PhysicsWorld::Impl::fits(const detail::Source& s, const Collider& c,
                                     ColliderKind kind) {
    if (c.isTrigger != s.trigger || !same_bits(c.center, s.center)) return false;
    switch (kind) {
        case ColliderKind::Box:
            return same_bits(static_cast<const BoxCollider&>(c).size, s.size);
        case ColliderKind::Sphere:
            return same_bits(static_cast<const SphereCollider&>(c).radius, s.size.x);
        case ColliderKind::Capsule: {
            auto& k = static_cast<const CapsuleCollider&>(c);
            return same_bits(k.radius, s.size.x) && same_bits(k.height, s.size.y) &&
                   k.direction == s.direction;
        }
        case ColliderKind::Mesh:
            return static_cast<const MeshCollider&>(c).mesh.get() == s.data;
        case ColliderKind::HeightField: {
            auto& h = static_cast<const HeightFieldCollider&>(c);
            return same_bits(h.heightScale, s.size.x) && same_bits(h.cellSize, s.size.y) &&
                   h.heightField.get() == s.data;
        }
    }
    return false;
}

// Whether a collider on a body is where it was placed in it: its fields are as they were and
// nothing between it and its body was moved or reparented.
inline bool PhysicsWorld::Impl::settled(const detail::Watch& w) {
    if (!w.filled || !fits(w.src, *w.c, w.kind)) return false;
    const Object* o = w.o;
    // Disabling and hiding mark it; a removal tells no hook until the object is freed.
    if (o->removal_pending()) return false;
    for (const detail::Link& l : w.r->chain) {
        if (o->parent() != l.parent || o->transform_version() != l.version) return false;
        o = l.parent;
    }
    return true;
}

}  // namespace td
