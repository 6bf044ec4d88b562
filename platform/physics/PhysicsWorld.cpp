// The physics world on Bullet. Bullet stays inside this file: records below map our components
// to Bullet objects, and the components reach Bullet only through them.
//
// Layout in Bullet:
// - a body is a btRigidBody with a compound of its solid convex colliders (box, sphere, capsule);
// - its triggers and concave colliders (mesh, height field) are separate objects that follow
//   their objects like kinematic ones ("proxies");
// - a collider without a body is a static object that follows its object.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Object.h"
#include "platform/log/Log.h"
#include "platform/physics/HeightField.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"

namespace td {

namespace {

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
// The casts narrow the values when Bullet is built with double precision scalars.
Vec3 td_vec(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
Quat td_quat(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

// Comparison is exact on purpose: it shows whether an object has changed since its pose was last
// handed over. NaN equals nothing, so a bad pose counts as changed and reaches the finite()
// checks.
struct Pose {
    Vec3 p;
    Quat q;
    bool operator==(const Pose&) const = default;
};

btTransform bt(const Pose& pose) {
    return btTransform(bt(pose.q), bt(pose.p));
}

// Scale has no place in a pose; it goes into the shapes through shape_key() and build_shape().
Pose world_pose(const Object& o) {
    return {o.position(), o.rotation()};
}

// An object waiting for removal already counts as gone, so its colliders and bodies leave Bullet
// at the next prepare() rather than when it is destroyed.
bool live(const Component& c) {
    return c.is_enabled() && c.object().shown() && !c.object().removal_pending();
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite(const Pose& p) {
    return finite(p.p) && std::isfinite(p.q.x) && std::isfinite(p.q.y) && std::isfinite(p.q.z) &&
           std::isfinite(p.q.w);
}

// Sizes ignore mirroring: a scale of -2 gives the same extents as 2, and Bullet's extents must not
// be negative.
Vec3 abs3(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Contact distances: a pair starts touching when closer than kBegin and keeps touching while
// closer than kKeep, so resting contacts that jitter do not start over.
constexpr float kBegin = 0.001f;
// A pair 0.005 apart goes on touching if it touched at the last step, but does not begin to touch.
constexpr float kKeep = 0.01f;

}  // namespace

namespace detail {

struct BodyRec;
struct ColliderRec;

// What a Bullet object stands for: a body (its compound), or one collider.
struct Owner {
    // A body alone means its compound, a collider alone means scenery, and both together mean a
    // proxy. Test the collider first, because a proxy has a body too.
    BodyRec* body = nullptr;
    ColliderRec* collider = nullptr;
};

// None also covers a live collider whose shape failed to build. Static and Proxy have a Bullet
// object of their own; Child is just a shape inside the compound of its body.
enum class Mode { None, Static, Child, Proxy };

// Owned by Impl::colliders. Its address must not change, because the component, the body's child
// list and Bullet's user pointer refer to it, and it must be detached before it is destroyed.
struct ColliderRec {
    PhysicsWorld::Impl* world = nullptr;
    Collider* c = nullptr;
    // Taken from one counter shared with the bodies. It orders children and query results and
    // identifies a collider in the pair map.
    uint64_t seq = 0;
    Mode mode = Mode::None;
    // Set for Child and Proxy, null for None and Static.
    BodyRec* body = nullptr;
    // The index in the compound, written by rebuild(); -1 while the collider is not in one.
    int child = -1;
    // The value of isTrigger when last attached. place() compares it with the component to notice
    // a change.
    bool trigger = false;
    // Refreshed by prepare() and kept within 0 to 31, because accepts() shifts a 32-bit mask by
    // it.
    int layer = 0;
    // Shape and what it was built from.
    std::vector<float> key;
    // An address that is only compared: another mesh or height field means a new shape.
    const void* data = nullptr;
    // Bullet's objects and compounds hold a plain pointer to this shape, so it must stay until
    // they have let go of it.
    std::unique_ptr<btCollisionShape> shape;
    // The Bullet mesh below reads these two arrays in place, so they must not grow or be cleared
    // while it is in use.
    std::vector<float> verts;
    std::vector<int> tris;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    // Keeps the heights alive, since Bullet's height field shape reads them without copying.
    std::shared_ptr<const HeightField> field;
    bool warned = false;
    // Static and proxy colliders: their own object and the pose last given to it.
    std::unique_ptr<btCollisionObject> obj;
    // Bullet's user pointer is the address of this member, not a copy of it.
    Owner owner;
    Pose pose;
    // Children: transform in the body's frame.
    Pose local;
};

// The body counterpart of ColliderRec. It lives as long as the component is tracked, while the
// Bullet body inside comes and goes as the component is enabled and disabled.
struct BodyRec {
    PhysicsWorld::Impl* world = nullptr;
    Rigidbody* rb = nullptr;
    uint64_t seq = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    Owner owner;
    // The indices agree with the compound just after rebuild(); an attach() or detach() can shift
    // them until the next one.
    std::vector<ColliderRec*> children;  // creation order; index = compound child index
    bool rebuild = false;                // children or mass settings changed
    // follow() compares the object with this to tell a move made by game code from one made by the
    // simulation.
    Pose written;                        // pose last written to (or read from) the object
    // Settings as applied to Bullet.
    bool kinematic = false;
    float mass = 0;
    bool fp[3] = {}, fr[3] = {};
    // A drag is normally not negative, so -1 makes the first apply_settings() set the damping.
    float drag = -1, angular_drag = -1;
    bool continuous = false;
    // Zero without solid children, which also turns the sweep off.
    float min_half = 0;  // smallest half extent of the compound, for sweeps
    // The velocity before the step. Collisions report this one, because the solver has already
    // changed the current velocity when events are made.
    Vec3 pre_velocity;
    bool dynamic() const { return !kinematic; }
    bool all_position_frozen() const { return fp[0] && fp[1] && fp[2]; }
    bool all_rotation_frozen() const { return fr[0] && fr[1] && fr[2]; }
};

}  // namespace detail

using detail::BodyRec;
using detail::ColliderRec;
using detail::Mode;
using detail::Owner;

namespace {

// The pointer is set for what attach() and create_body() add. The probe of overlap_sphere() has
// none and gives null.
Owner* owner_of(const btCollisionObject* o) {
    return o ? static_cast<Owner*>(o->getUserPointer()) : nullptr;
}

// The collider of a contact or hit on an object; `index` is the compound child for bodies.
ColliderRec* collider_of(const Owner* o, int index) {
    // A null result means the contact cannot be put down to one collider, and callers drop it.
    if (!o) return nullptr;
    if (o->collider) return o->collider;
    if (!o->body) return nullptr;
    auto& ch = o->body->children;
    if (index >= 0 && size_t(index) < ch.size()) return ch[size_t(index)];
    // Without a usable index a single child is still certain, but among several there is no
    // telling.
    return ch.size() == 1 ? ch[0] : nullptr;
}

// Which pairs Bullet considers at all.
bool pair_allowed(const Owner& a, const Owner& b) {
    // Two pieces of scenery are not paired, even when one of them is a trigger, so a trigger
    // without a body notices nothing but colliders that belong to a body.
    if (!a.body && !b.body) return false;
    // A body does not meet its own proxies, which usually overlap its compound.
    if (a.body && a.body == b.body) return false;
    const bool ta = a.collider && a.collider->trigger, tb = b.collider && b.collider->trigger;
    // For a trigger the other side need not be dynamic: a trigger on a kinematic body still meets
    // a static box.
    if (ta || tb) return true;
    // Only a compound counts as dynamic. A mesh proxy on a dynamic body moves like a kinematic
    // object, so against a static box both values are false and the pair is refused.
    const bool da = !a.collider && a.body && a.body->dynamic();
    const bool db = !b.collider && b.body && b.body->dynamic();
    return da || db;
}

// Takes the place of Bullet's group and mask test, which is why objects are added with AllFilter.
// Bullet asks when two bounds begin to overlap and then remembers the pair, so a change of trigger
// or kinematic state has to go through removing and adding the object again, as place() and
// rebuild() do.
struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Owner* a = owner_of(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Owner* b = owner_of(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        return pair_allowed(*a, *b);
    }
};

// Sweeps a body's sphere along its motion of one step; what it hits first ends the motion.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const btRigidBody* me;
    btVector3 motion;
    SweepCallback(const btRigidBody* b, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), me(b), motion(to - from) {}

    // The sweep follows the same pair rules as ordinary contacts. Triggers have no contact
    // response and so do not stop a body.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == me || !other->hasContactResponse()) return false;
        const Owner* a = owner_of(me);
        const Owner* b = owner_of(other);
        return a && b && pair_allowed(*a, *b);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normal_in_world) override {
        // Returning 1 without calling the base class records nothing, so the sweep carries on as
        // if this hit had not happened.
        if (r.m_hitCollisionObject == me || !r.m_hitCollisionObject->hasContactResponse()) return 1;
        const btVector3 n =
            normal_in_world
                ? r.m_hitNormalLocal
                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A ball rolling on a floor has motion (1, 0, 0) against the normal (0, 1, 0). The product
        // is 0, so the floor under it does not stop it; a wall with normal (-1, 0, 0) gives -1 and
        // does.
        if (n.dot(motion) >= 0) return 1;  // moving away from it, or sliding along
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }
};

class World : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Contacts Bullet predicts for swept convex bodies are no real contacts.
    bool is_predictive(const btPersistentManifold* m) const {
        // The dispatcher lists predicted contacts among the real ones, so events() asks this about
        // each manifold that has contacts.
        for (int i = 0; i < m_predictiveManifolds.size(); ++i)
            if (m_predictiveManifolds[i] == m) return true;
        return false;
    }

protected:
    // Bullet sweeps only convex bodies and ours are compounds, so fast bodies are swept here:
    // a sphere inside the body is cast along the step's motion and the motion stops at a hit.
    void integrateTransforms(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            // Last step's fraction must not carry over into this one.
            body->setHitFraction(1);
            if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
            btTransform predicted;
            body->predictIntegratedTransform(dt, predicted);
            const btVector3 from = body->getWorldTransform().getOrigin();
            // Both sides of the comparison are squared lengths, which saves the root.
            const btScalar motion2 = (predicted.getOrigin() - from).length2();
            const btScalar threshold2 = body->getCcdSquareMotionThreshold();
            // A threshold of 0 means no sweep; apply_settings() sets it for kinematic bodies and
            // for bodies without solid colliders.
            if (threshold2 > 0 && motion2 > threshold2 && body->getCcdSweptSphereRadius() > 0) {
                btSphereShape sphere(body->getCcdSweptSphereRadius());
                SweepCallback cb(body, from, predicted.getOrigin());
                // A sphere looks the same however it is turned, so the sweep leaves out the body's
                // rotation.
                const btTransform a(btQuaternion::getIdentity(), from);
                const btTransform b(btQuaternion::getIdentity(), predicted.getOrigin());
                convexSweepTest(&sphere, a, b, cb, getDispatchInfo().m_allowedCcdPenetration);
                if (cb.hasHit() && cb.m_closestHitFraction < 1) {
                    body->setHitFraction(cb.m_closestHitFraction);
                    // A hit at fraction 0.25 in a step of 0.02 moves the body for 0.005 only, and
                    // its turning is cut short with it. The velocity is left as it is, so the
                    // contact found at the next step can deal with it.
                    body->predictIntegratedTransform(dt * cb.m_closestHitFraction, predicted);
                    body->setHitFraction(0);
                }
            }
            body->proceedToTransform(predicted);
        }
    }
};

// Bullet's damping keeps (1 - d)^dt of the velocity per step; ours keeps 1 / (1 + drag × dt).
float bullet_damping(float drag, float dt) {
    // Written this way round so that NaN gives no damping either, just like zero and negative
    // drag.
    if (!(drag > 0)) return 0.0f;
    // With drag 1 and dt 0.02 a step keeps 1 / 1.02 = 0.980 of the velocity. Over the 50 steps of
    // a second that is about 0.37, so Bullet is given 0.63.
    const float keep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

// Ordered by a, then b. The maps below are walked in this order, so events come out by creation
// number and not in the order of Bullet's manifolds.
struct PairKey {
    uint64_t a, b;  // creation numbers, a < b
    auto operator<=>(const PairKey&) const = default;
};

// The closest contact between two colliders, however many points and manifolds Bullet has for
// them.
struct Touch {
    ColliderRec* a = nullptr;  // lower creation number
    ColliderRec* b = nullptr;
    // Larger than a real distance, so the first contact found replaces it.
    float dist = 1e30f;
    Vec3 point;
    Vec3 normal_to_a;  // from b towards a
};

// Holds Refs rather than plain pointers, because a component can go away between two steps;
// events() checks both for null before using them.
struct Pair {
    Ref<Collider> a, b;
    bool trigger = false;
};

// The first three are for triggers. Collide is for solid pairs and is sent when they begin to
// touch.
enum class EventKind { Enter, Stay, Exit, Collide };

// One collider's view of an event. An event has two, with self and other exchanged and the
// collision data turned round.
struct Side {
    Ref<Collider> self, other;
    Ref<Object> body_object;  // the object of self's body when it differs from self's object
    Collision collision;
};

struct Event {
    EventKind kind;
    Side sides[2];
};

}  // namespace

// Holds the whole state behind PhysicsWorld. prepare() carries changes from the components into
// Bullet and runs before both steps and queries; after a step, write_back() carries poses the
// other way and events() tells the components what touched.
struct PhysicsWorld::Impl {
    PhysicsWorld& owner;
    // These parts are declared before the world because it is built from their addresses and has
    // to be destroyed before them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    Runtime* rt = nullptr;
    bool scanned = false;
    // Numbers are not given out twice, so a key in the pair map cannot come to mean a different
    // collider.
    uint64_t next_seq = 1;
    std::vector<std::unique_ptr<ColliderRec>> colliders;  // creation order
    std::vector<std::unique_ptr<BodyRec>> bodies;         // creation order
    // Compared with the contacts of the next step to tell entering, staying and leaving apart.
    std::map<PairKey, Pair> pairs;                        // touching after the last step

    explicit Impl(PhysicsWorld& o) : owner(o) {
        // Bodies are flagged to ignore this value and get their gravity from apply_settings().
        world.setGravity(bt(o.gravity_));
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.getSolverInfo().m_numIterations = 10;
    }

    ~Impl() {
        // The world is still alive here, which detach() needs. Colliders go before bodies, since
        // detaching a child edits the child list of its body.
        for (auto& c : colliders) {
            detach(*c);
            // Components can outlive this world. With a null record they report that they are not
            // in it, instead of reading freed memory.
            c->c->rec_ = nullptr;
        }
        for (auto& b : bodies) {
            remove_body(*b);
            b->rb->rec_ = nullptr;
        }
        colliders.clear();
        bodies.clear();
    }

    void warn(ColliderRec& r, const std::string& what) {
        // prepare() tries a failed shape again before each step and query, so without this flag
        // the same message would fill the log.
        if (r.warned || !rt) return;
        r.warned = true;
        rt->log().warning(r.c->class_name() + " on " + r.c->object().path() + ": " + what);
    }

    // A pose Bullet cannot take (NaN or infinity) keeps the last good one.
    std::set<std::string> bad_poses;
    void bad_pose(const Object& o) {
        // insert() reports whether the path is new, which limits this to one error per path.
        if (rt && bad_poses.insert(o.path()).second)
            rt->log().error("physics: " + o.path() +
                            " has a position or rotation that is not finite");
    }

    // ---- tracking ----------------------------------------------------------------------

    ColliderRec& track(Collider& c) {
        // The second call for a component returns the first record, so scan() and
        // PhysicsWorld::track() can both meet it.
        if (c.rec_) return *c.rec_;
        auto r = std::make_unique<ColliderRec>();
        r->world = this;
        // A borrowed pointer: removed() must be called before the component is destroyed.
        r->c = &c;
        r->seq = next_seq++;
        c.rec_ = r.get();
        colliders.push_back(std::move(r));
        return *colliders.back();
    }

    BodyRec& track(Rigidbody& b) {
        if (b.rec_) return *b.rec_;
        auto r = std::make_unique<BodyRec>();
        r->world = this;
        r->rb = &b;
        r->seq = next_seq++;
        // The collider side stays null, which marks contacts with this owner as contacts with the
        // compound.
        r->owner.body = r.get();
        b.rec_ = r.get();
        bodies.push_back(std::move(r));
        return *bodies.back();
    }

    void scan() {
        // Runs once, at the first prepare() with a runtime. Components that are not live now, or
        // come later, enter through PhysicsWorld::track().
        scanned = true;
        for (Component* c : rt->live_components()) {
            if (!c || !live(*c)) continue;
            // Tracking only makes the record. Nothing is added to Bullet until prepare() has gone
            // through the bodies and colliders.
            if (auto* col = dynamic_cast<Collider*>(c)) track(*col);
            if (auto* b = dynamic_cast<Rigidbody*>(c)) track(*b);
        }
    }

    void forget_pairs(const ColliderRec& r) {
        // erase() hands back the next iterator, as the erased one can no longer be advanced.
        for (auto it = pairs.begin(); it != pairs.end();)
            it = (it->first.a == r.seq || it->first.b == r.seq) ? pairs.erase(it) : std::next(it);
    }

    void removed(Component& c) {
        if (auto* col = dynamic_cast<Collider*>(&c); col && col->rec_) {
            ColliderRec* r = col->rec_;
            // Takes the collider out of Bullet, its body and the pairs while the record is still
            // there; the erase below then frees its shape.
            detach(*r);
            col->rec_ = nullptr;
            std::erase_if(colliders, [&](auto& p) { return p.get() == r; });
        }
        if (auto* b = dynamic_cast<Rigidbody*>(&c); b && b->rec_) {
            BodyRec* r = b->rec_;
            // Colliders of this body are left with mode None. Those still live are placed again at
            // the next prepare().
            remove_body(*r);
            b->rec_ = nullptr;
            std::erase_if(bodies, [&](auto& p) { return p.get() == r; });
        }
    }

    // ---- shapes ------------------------------------------------------------------------

    // What the shape depends on besides its data; a change rebuilds it.
    static std::vector<float> shape_key(const Collider& c, Vec3 s) {
        // The first number of each key is different for each kind, so equal sizes of two kinds
        // cannot be confused. The centre is left out, since moving it changes the pose and not the
        // shape.
        s = abs3(s);
        switch (c.kind()) {
            case ColliderKind::Box: {
                // Size (1, 2, 3) at scale (-2, 1, 1) gives the key 0, 2, 2, 3.
                const Vec3 size = scale(static_cast<const BoxCollider&>(c).size, s);
                return {0, size.x, size.y, size.z};
            }
            // A sphere cannot be stretched, so the largest axis counts: radius 0.5 at scale (1, 3,
            // 2) becomes 1.5.
            case ColliderKind::Sphere:
                return {1,
                        static_cast<const SphereCollider&>(c).radius * std::max({s.x, s.y, s.z})};
            case ColliderKind::Capsule: {
                auto& k = static_cast<const CapsuleCollider&>(c);
                return {2, k.radius, k.height, float(k.direction), s.x, s.y, s.z};
            }
            case ColliderKind::Mesh:
                return {3, s.x, s.y, s.z};
            // The object's scale is not part of this key, in line with build_shape() and
            // shape_pose(), which do not apply it to height fields.
            case ColliderKind::HeightField: {
                auto& h = static_cast<const HeightFieldCollider&>(c);
                return {4, h.heightScale, h.cellSize};
            }
        }
        return {};
    }

    // Kinds without shared data give null, which compares equal from one call to the next.
    static const void* shape_data(const Collider& c) {
        if (c.kind() == ColliderKind::Mesh) return static_cast<const MeshCollider&>(c).mesh.get();
        if (c.kind() == ColliderKind::HeightField)
            return static_cast<const HeightFieldCollider&>(c).heightField.get();
        return nullptr;
    }

    // These kinds stay out of the compound, so they add nothing to a body's inertia or to its
    // swept sphere.
    static bool concave(const Collider& c) {
        return c.kind() == ColliderKind::Mesh || c.kind() == ColliderKind::HeightField;
    }

    // Builds r.shape for the collider at scale s; false (with a warning) when it cannot be.
    bool build_shape(ColliderRec& r, Vec3 s) {
        // The old parts go in this order because the shape refers to the mesh, and the mesh to the
        // two arrays. The collider must be detached before the call. When false is returned the
        // shape is empty, and place() tries again next time.
        r.shape.reset();
        r.mesh.reset();
        r.verts.clear();
        r.tris.clear();
        r.field.reset();
        s = abs3(s);
        const Collider& c = *r.c;
        if (!finite(s)) {
            warn(r, "the object's scale is not finite");
            return false;
        }
        switch (c.kind()) {
            case ColliderKind::Box: {
                Vec3 h = scale(static_cast<const BoxCollider&>(c).size, s) * 0.5f;
                if (!finite(h)) {
                    warn(r, "size is not finite");
                    return false;
                }
                // A flat box, with a size of 0 on one axis, still gets a half extent of 0.001
                // there.
                h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
                auto box = std::make_unique<btBoxShape>(bt(h));
                // Bullet's usual margin of 0.04 would swallow a small box. A smallest half extent
                // of 0.05 gives 0.01, and from 0.2 upwards the margin is 0.04.
                box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
                r.shape = std::move(box);
                return true;
            }
            case ColliderKind::Sphere: {
                const float rad =
                    static_cast<const SphereCollider&>(c).radius * std::max({s.x, s.y, s.z});
                if (!std::isfinite(rad)) {
                    warn(r, "radius is not finite");
                    return false;
                }
                // Zero and negative radii end up as a tiny sphere instead of a failure.
                r.shape = std::make_unique<btSphereShape>(std::max(rad, 1e-3f));
                return true;
            }
            case ColliderKind::Capsule: {
                auto& k = static_cast<const CapsuleCollider&>(c);
                // The direction is used as an index into the scale below, so it is forced into 0
                // to 2.
                const int dir = std::clamp(k.direction, 0, 2);
                const float along = s[dir];
                // The two axes across the capsule share the larger scale, because its cross
                // section has to stay round.
                const float across = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
                const float rad = std::max(k.radius * across, 1e-3f);
                // Bullet wants the length between the centres of the two caps. Height 2 with
                // radius 0.5 gives 1; a height of no more than twice the radius gives 0, which is
                // a sphere.
                const float cyl = std::max(k.height * along - 2.0f * rad, 0.0f);
                if (!std::isfinite(rad) || !std::isfinite(cyl)) {
                    warn(r, "radius or height is not finite");
                    return false;
                }
                if (dir == 0)
                    r.shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
                else if (dir == 2)
                    r.shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
                else
                    r.shape = std::make_unique<btCapsuleShape>(rad, cyl);
                return true;
            }
            case ColliderKind::Mesh: {
                auto& m = static_cast<const MeshCollider&>(c);
                if (!m.mesh || m.mesh->indices.size() < 3) {
                    warn(r, "no triangles");
                    return false;
                }
                // validate() returns a text that is empty for a good mesh. It has to pass before
                // the indices are handed to Bullet.
                if (std::string e = m.mesh->validate(); !e.empty()) {
                    warn(r, "mesh " + e);
                    return false;
                }
                // The scale is worked into a copy of the points, so colliders of different scale
                // can share one mesh. This is also why the scale is in the key.
                for (Vec3 p : m.mesh->positions) {
                    const Vec3 q = scale(p, s);
                    r.verts.insert(r.verts.end(), {q.x, q.y, q.z});
                }
                // Leftover indices that make no whole triangle are dropped: 11 indices give 9,
                // which is three triangles.
                const size_t n = m.mesh->indices.size() / 3 * 3;
                for (size_t i = 0; i < n; ++i)
                    r.tris.push_back(int(m.mesh->indices[i]));
                // Both arrays are complete by now. Adding to them after this line could move them
                // away from under Bullet.
                r.mesh = std::make_unique<btTriangleIndexVertexArray>(
                    int(n / 3), r.tris.data(), int(3 * sizeof(int)), int(r.verts.size() / 3),
                    r.verts.data(), int(3 * sizeof(float)));
                r.shape = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
                return true;
            }
            case ColliderKind::HeightField: {
                auto& h = static_cast<const HeightFieldCollider&>(c);
                // Kept in the record and not in a local variable, because the shape goes on
                // reading its heights.
                r.field = h.field();
                if (!r.field) {
                    warn(r, h.heightField ? "height field " + h.heightField->validate() +
                                                " (or a bad heightScale or cellSize)"
                                          : "no height field");
                    return false;
                }
                const HeightField& f = *r.field;
                // The last two arguments make y the upward axis and leave the diagonals of the
                // grid cells unflipped.
                auto shape = std::make_unique<btHeightfieldTerrainShape>(
                    f.cols, f.rows, f.heights.data(), f.min_height(), f.max_height(), 1, false);
                // Bullet's grid has a spacing of 1, so the cell size goes in as a scale on x and
                // z.
                shape->setLocalScaling(btVector3(f.cell, 1, f.cell));
                shape->buildAccelerator();
                r.shape = std::move(shape);
                return true;
            }
        }
        return false;
    }

    // World pose of the collider's shape.
    static Pose shape_pose(const ColliderRec& r) {
        const Object& o = r.c->object();
        const Quat q = o.rotation();
        // A field 100 wide and 60 long with heights from 0 to 20 has its middle at (50, 10, 30).
        // Adding that puts the corner of the grid, not its centre, at the object's position plus
        // the collider's centre.
        if (r.c->kind() == ColliderKind::HeightField && r.field) {
            const HeightField& f = *r.field;
            // Bullet centres the field on its bounds.
            const Vec3 mid{f.width() * 0.5f, (f.min_height() + f.max_height()) * 0.5f,
                           f.length() * 0.5f};
            return {o.position() + q * (r.c->center + mid), q};
        }
        // The full matrix is used, so the object's scale moves the centre too: a centre at x = 1
        // on an object of scale 2 ends up 2 away.
        return {o.local_to_world().transform_point(r.c->center), q};
    }

    // ---- placing colliders ----------------------------------------------------------------

    void detach(ColliderRec& r) {
        // The pairs go as well, so a collider that is attached again, for instance after its shape
        // changed, starts its contacts over.
        forget_pairs(r);
        if (r.obj) {
            // The world keeps a plain pointer, so the object is taken out before it is freed.
            world.removeCollisionObject(r.obj.get());
            r.obj.reset();
        }
        if (r.mode == Mode::Child && r.body) {
            // The compound still has its old children until rebuild() runs later in prepare().
            std::erase(r.body->children, &r);
            r.body->rebuild = true;
        }
        r.mode = Mode::None;
        r.body = nullptr;
        r.child = -1;
    }

    void attach(ColliderRec& r, Mode mode, BodyRec* body) {
        // Expects a detached record with a finished shape, and for Child or Proxy a body that
        // exists in Bullet.
        r.mode = mode;
        r.body = body;
        r.trigger = r.c->isTrigger;
        r.owner = Owner{body, &r};
        if (mode == Mode::Child) {
            auto& ch = body->children;
            // Inserting by creation number makes the child order independent of the order in which
            // colliders were enabled.
            ch.insert(std::upper_bound(ch.begin(), ch.end(), &r,
                                       [](auto* a, auto* b) { return a->seq < b->seq; }),
                      &r);
            body->rebuild = true;
            return;
        }
        r.obj = std::make_unique<btCollisionObject>();
        r.obj->setCollisionShape(r.shape.get());
        r.obj->setUserPointer(&r.owner);
        int flags = mode == Mode::Static ? btCollisionObject::CF_STATIC_OBJECT
                                         : btCollisionObject::CF_KINEMATIC_OBJECT;
        // Bullet still finds contacts for such an object, which events() needs, but does not push
        // anything apart.
        if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        r.obj->setCollisionFlags(flags);
        r.obj->setActivationState(DISABLE_DEACTIVATION);
        r.obj->setFriction(0.6f);
        r.pose = shape_pose(r);
        if (!finite(r.pose)) {
            bad_pose(r.c->object());
            // Starts at the origin until the object has a usable pose; prepare() compares the
            // poses again and moves it then.
            r.pose = Pose{};
        }
        // The pose must be set before the object is added, because its first bounds are taken from
        // it.
        r.obj->setWorldTransform(bt(r.pose));
        r.obj->setInterpolationWorldTransform(bt(r.pose));
        // The wide masks leave the choice of pairs to Filter.
        world.addCollisionObject(r.obj.get(), btBroadphaseProxy::AllFilter,
                                 btBroadphaseProxy::AllFilter);
    }

    // ---- bodies --------------------------------------------------------------------------

    void remove_body(BodyRec& b) {
        // Goes through the full collider list and not b.children, because detach() erases from
        // that list, and because proxies are not in it.
        for (auto& c : colliders)
            if (c->body == &b) detach(*c);
        if (b.body) {
            world.removeRigidBody(b.body.get());
            b.body.reset();
        }
        // The Bullet body points to the compound, so the compound is freed after it.
        b.compound.reset();
        b.children.clear();
        // A body that comes back starts at rest.
        b.rb->pending_velocity_ = b.rb->pending_angular_ = b.rb->pending_force_ = Vec3{};
    }

    void create_body(BodyRec& b) {
        Rigidbody& rb = *b.rb;
        // The compound starts empty. The rebuild flag set below has it filled once the colliders
        // have been placed.
        b.compound = std::make_unique<btCompoundShape>();
        // The mass of 1 is a placeholder until apply_mass(). There is no motion state, because
        // poses are passed through the world transform by follow() and write_back().
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound.get());
        info.m_friction = 0.6f;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b.owner);
        // Without this flag addRigidBody() would replace the body's own gravity with that of the
        // world.
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The body does not fall asleep, so new velocities and forces take effect without waking
        // it.
        b.body->setActivationState(DISABLE_DEACTIVATION);
        b.written = world_pose(rb.object());
        if (!finite(b.written)) {
            bad_pose(rb.object());
            b.written = Pose{};
        }
        b.body->setWorldTransform(bt(b.written));
        // Bullet takes the speed of a kinematic body from the difference between these two
        // transforms. Making them equal keeps the first step from seeing a jump from the origin.
        b.body->setInterpolationWorldTransform(bt(b.written));
        b.kinematic = rb.isKinematic;
        b.mass = rb.mass;
        b.rebuild = true;
        // A new Bullet body has Bullet's defaults, whatever an earlier one had.
        std::fill(std::begin(b.fp), std::end(b.fp), false);
        std::fill(std::begin(b.fr), std::end(b.fr), false);
        b.drag = b.angular_drag = -1;
        // Mass comes before the settings, because Bullet turns the gravity given to it into a
        // force with the current mass.
        apply_mass(b);
        apply_settings(b);
        world.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter,
                           btBroadphaseProxy::AllFilter);
        // What was asked for while there was no Bullet body is handed over now. The freeze flags
        // were filled in by apply_settings() above, so masking already works. A kinematic body
        // drops these values.
        if (!b.kinematic) {
            b.body->setLinearVelocity(bt(masked(b, rb.pending_velocity_)));
            b.body->setAngularVelocity(bt(masked_rot(b, rb.pending_angular_)));
            b.body->applyCentralForce(bt(rb.pending_force_));
        }
        // Cleared so that leaving the world and coming back does not apply them a second time.
        rb.pending_velocity_ = rb.pending_angular_ = rb.pending_force_ = Vec3{};
    }

    static Vec3 masked(const BodyRec& b, Vec3 v) {
        // Freezing works on the world's axes, not on those of the body.
        return {b.fp[0] ? 0 : v.x, b.fp[1] ? 0 : v.y, b.fp[2] ? 0 : v.z};
    }
    static Vec3 masked_rot(const BodyRec& b, Vec3 v) {
        return {b.fr[0] ? 0 : v.x, b.fr[1] ? 0 : v.y, b.fr[2] ? 0 : v.z};
    }

    // Mass, inertia and kinematic flag (the body must be out of the world).
    void apply_mass(BodyRec& b) {
        btRigidBody& body = *b.body;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) {
            // Bullet expects a kinematic body to have mass 0, and its velocity comes from its
            // moves from here on.
            body.setMassProps(0, btVector3(0, 0, 0));
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            // A mass of 0 would make the body static for Bullet, so zero and negative values
            // become a very small one.
            const float m = std::max(b.mass, 1e-4f);
            btVector3 inertia(0, 0, 0);
            // Without solid colliders there is no shape to take the inertia from. A ball has 2/5 ×
            // m × r², which for radius 0.5 is 0.1 × m.
            if (b.compound->getNumChildShapes() > 0)
                b.compound->calculateLocalInertia(m, inertia);
            else
                inertia = btVector3(0.1f * m, 0.1f * m, 0.1f * m);  // a ball of radius 0.5
            body.setMassProps(m, inertia);
        }
        body.setCollisionFlags(flags);
        // Brings the inertia in world space in line with the new local values and the present
        // rotation.
        body.updateInertiaTensor();
    }

    // Gravity, freezes, damping and sweeps (safe while in the world).
    void apply_settings(BodyRec& b) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        // Set each time, so a change of useGravity or of the world's gravity takes effect at the
        // next prepare().
        body.setGravity(rb.useGravity ? bt(owner.gravity_) : btVector3(0, 0, 0));  // per mass
        const bool fp[3] = {rb.freezePositionX, rb.freezePositionY, rb.freezePositionZ};
        const bool fr[3] = {rb.freezeRotationX, rb.freezeRotationY, rb.freezeRotationZ};
        // Skipped when nothing changed, since this branch rewrites the velocities.
        if (!std::equal(fp, fp + 3, b.fp) || !std::equal(fr, fr + 3, b.fr)) {
            std::copy(fp, fp + 3, b.fp);
            std::copy(fr, fr + 3, b.fr);
            // A factor of 0 keeps forces and contacts from moving the body along that axis.
            body.setLinearFactor(btVector3(fp[0] ? 0 : 1, fp[1] ? 0 : 1, fp[2] ? 0 : 1));
            body.setAngularFactor(btVector3(fr[0] ? 0 : 1, fr[1] ? 0 : 1, fr[2] ? 0 : 1));
            // A frozen axis stops now, not just stops changing.
            body.setLinearVelocity(bt(masked(b, td_vec(body.getLinearVelocity()))));
            body.setAngularVelocity(bt(masked_rot(b, td_vec(body.getAngularVelocity()))));
        }
        // Converting the drag takes a power, so it is done only after a change.
        if (b.drag != rb.drag || b.angular_drag != rb.angularDrag) {
            b.drag = rb.drag;
            b.angular_drag = rb.angularDrag;
            body.setDamping(bullet_damping(rb.drag, PhysicsWorld::kStep),
                            bullet_damping(rb.angularDrag, PhysicsWorld::kStep));
        }
        b.continuous = rb.continuous;
        // For a box 0.2 thick min_half is 0.1: the sweep begins at a motion of 0.05 and uses a
        // sphere of radius 0.09, which fits inside. With continuous set, nearly any motion is
        // swept.
        if (b.min_half > 0 && !b.kinematic) {
            // Sweep when a step moves the body further than a quarter of its thinnest extent.
            body.setCcdMotionThreshold(b.continuous ? 1e-4f : b.min_half * 0.5f);
            body.setCcdSweptSphereRadius(b.min_half * 0.9f);
        } else {
            // Bullet body objects are kept across a switch to kinematic, so an earlier threshold
            // has to be taken back.
            body.setCcdMotionThreshold(0);
        }
    }

    static Pose relative(const Pose& frame, const Pose& p) {
        // The inverse rotation brings the offset into the frame's axes. With an unrotated frame at
        // (10, 0, 0), a pose at (12, 1, 0) becomes (2, 1, 0).
        const Quat inv = frame.q.inverse();
        return {inv * (p.p - frame.p), inv * p.q};
    }

    // Rebuilds the compound of a body whose children or mass settings changed.
    void rebuild(BodyRec& b) {
        b.rebuild = false;
        // The object's own pose is used and not b.written, so both sides of the relative pose come
        // from the same moment.
        const Pose frame = world_pose(b.rb->object());
        auto compound = std::make_unique<btCompoundShape>();
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderRec& c = *b.children[i];
            // The loop adds children in list order, which makes the list index and the compound
            // index the same. collider_of() depends on that.
            c.child = int(i);
            c.local = relative(frame, shape_pose(c));
            compound->addChildShape(bt(c.local), c.shape.get());
        }
        // The extents are measured in the body's own frame, so they do not change as it turns. A
        // compound of size 4 by 1 by 2 gives 0.5.
        b.min_half = 0;
        if (compound->getNumChildShapes() > 0) {
            btVector3 lo, hi;
            compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * 0.5f;
            b.min_half = std::max(0.0f, float(std::min({half.x(), half.y(), half.z()})));
        }
        // Bullet sorts bodies into static and moving ones and pairs them up when they are added,
        // so mass and kinematic changes are made outside the world.
        world.removeRigidBody(b.body.get());
        // The body gets the new compound before the assignment below frees the old one.
        b.body->setCollisionShape(compound.get());
        b.compound = std::move(compound);
        b.kinematic = b.rb->isKinematic;
        b.mass = b.rb->mass;
        apply_mass(b);
        // Runs after the mass and min_half are known, as gravity and the sweep limits are worked
        // out from them.
        apply_settings(b);
        world.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter,
                           btBroadphaseProxy::AllFilter);
    }

    // ---- before a step or a query --------------------------------------------------------

    void prepare() {
        if (!rt) return;
        if (!scanned) scan();
        // Bodies are settled first, so that place() finds which of them exist. Removing one also
        // frees its colliders to become scenery in the loop that follows.
        for (auto& b : bodies) {
            const bool want = live(*b->rb);
            if (!want && b->body) remove_body(*b);
            if (want && !b->body) create_body(*b);
        }
        // place() can add a record to bodies but not to colliders, so this loop's vector does not
        // change under it.
        for (auto& rp : colliders)
            place(*rp);
        for (auto& b : bodies) {
            if (!b->body) continue;
            // The costly path is for new or lost children and changed mass settings. Otherwise it
            // is enough to refresh the settings and shift children that moved.
            if (b->rebuild || b->kinematic != b->rb->isKinematic || b->mass != b->rb->mass) {
                rebuild(*b);
            } else {
                apply_settings(*b);
                update_children(*b);
            }
            follow(*b);
        }
        for (auto& rp : colliders) {
            ColliderRec& r = *rp;
            // A layer of 40 is treated as 31 and a negative one as 0.
            r.layer = std::clamp(r.c->object().layer, 0, 31);
            // Children have no object of their own; they were dealt with through their body above.
            if (!r.obj) continue;
            const Pose p = shape_pose(r);
            if (p == r.pose) continue;
            // The object stays at its last good pose, and the check is repeated at the next
            // prepare().
            if (!finite(p)) {
                bad_pose(r.c->object());
                continue;
            }
            r.pose = p;
            r.obj->setWorldTransform(bt(p));
            // A query does no step, so the bounds are brought up to date here; otherwise it would
            // look for the collider at its old place.
            world.updateSingleAabb(r.obj.get());
        }
    }

    // Puts a collider where it belongs now: nowhere, static, in a body's compound or a proxy.
    void place(ColliderRec& r) {
        Mode want = Mode::None;
        BodyRec* body = nullptr;
        if (live(*r.c)) {
            // With the body disabled or hidden, the collider is treated as if it had none and
            // becomes static.
            if (Rigidbody* rb = r.c->attached_body(); rb && live(*rb)) {
                body = &track(*rb);
                // The body may have been tracked just now, after the loop over bodies in
                // prepare(), so it is created here when needed.
                if (!body->body) create_body(*body);
            }
            want = !body                               ? Mode::Static
                   : (r.c->isTrigger || concave(*r.c)) ? Mode::Proxy
                                                       : Mode::Child;
        }
        if (want == Mode::None) {
            if (r.mode != Mode::None) detach(r);
            return;
        }
        const std::vector<float> key = shape_key(*r.c, r.c->object().lossy_scale());
        const void* data = shape_data(*r.c);
        // A missing shape counts as changed, which is also how a failed build gets its next try
        // once the component has been corrected.
        const bool shape_changed = !r.shape || key != r.key || data != r.data;
        if (want == r.mode && body == r.body && r.c->isTrigger == r.trigger && !shape_changed)
            return;
        // Must come before build_shape(), which frees the shape that an attached object still
        // uses.
        detach(r);
        if (shape_changed) {
            // Stored before the build, so the record describes the attempt even if it fails.
            r.key = key;
            r.data = data;
            if (!build_shape(r, r.c->object().lossy_scale())) return;
        }
        if (want == Mode::Proxy && concave(*r.c) && !body->rb->isKinematic)
            warn(r,
                 "a mesh or height field does not move with a dynamic body's contacts; it "
                 "follows the object like a kinematic collider");
        attach(r, want, body);
    }

    // Children that moved inside their body.
    void update_children(BodyRec& b) {
        const Pose frame = world_pose(b.rb->object());
        bool moved = false;
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderRec& c = *b.children[i];
            const Pose local = relative(frame, shape_pose(c));
            // Positions within 1e-5 with almost the same rotation are treated as unmoved. The
            // absolute value is needed because q and -q are the same rotation.
            if (local == c.local) continue;
            // The body's own motion changes the relative pose by rounding only.
            if (distance(local.p, c.local.p) < 1e-5f &&
                std::fabs(dot(local.q, c.local.q)) > 1 - 1e-7f)
                continue;
            // The stored pose is left alone when a change is skipped, so slow creeping adds up: at
            // 4e-6 per step the third step reaches 1.2e-5 and is taken over.
            c.local = local;
            // The false puts off the new bounds of the compound, which are then worked out once
            // after the loop.
            b.compound->updateChildTransform(int(i), bt(local), false);
            moved = true;
        }
        if (moved) {
            // The compound's own bounds come first, because those in the world are derived from
            // them.
            b.compound->recalculateLocalAabb();
            world.updateSingleAabb(b.body.get());
        }
    }

    // Kinematic bodies follow their object; dynamic ones are teleported when game code moved it.
    void follow(BodyRec& b) {
        const Pose now = world_pose(b.rb->object());
        // After a step the object holds just what write_back() recorded, so simulated motion does
        // not pass for a teleport.
        if (now == b.written) return;
        if (!finite(now)) {
            bad_pose(b.rb->object());
            return;
        }
        b.written = now;
        if (b.kinematic) {
            // The interpolation transform keeps the old pose, and the difference between the two
            // is what the speed is taken from.
            b.body->setWorldTransform(bt(now));  // Bullet derives its velocity from the move
        } else {
            b.body->setWorldTransform(bt(now));
            // Both are set, so Bullet does not see the jump as motion. The body keeps its
            // velocity.
            b.body->setInterpolationWorldTransform(bt(now));
        }
        world.updateSingleAabb(b.body.get());
    }

    // ---- the step ------------------------------------------------------------------------

    void step(float dt) {
        prepare();
        // Read after prepare(), so that bodies created there and velocities changed there are
        // included.
        for (auto& b : bodies)
            if (b->body) b->pre_velocity = td_vec(b->body->getLinearVelocity());
        // With no substeps allowed Bullet makes a single step of length dt and saves no time for
        // later.
        world.stepSimulation(dt, 0, dt);
        // Poses are written before the events, so callbacks see the objects where the step left
        // them.
        write_back();
        events();
    }

    void write_back() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            // Kinematic bodies get their pose from the object, so nothing is copied back.
            if (!b.body || b.kinematic) continue;
            btTransform& t = b.body->getWorldTransform();
            Pose p{td_vec(t.getOrigin()), td_quat(t.getRotation())};
            // Fully frozen axes keep the exact values they had (Bullet's rotation round trip
            // would otherwise drift by rounding).
            if (b.all_position_frozen()) p.p = b.written.p;
            // Position and rotation are handled separately: a body with just its rotation frozen
            // still takes its new position from Bullet.
            if (b.all_rotation_frozen()) p.q = b.written.q;
            // A body at rest does not touch its object, so nothing that depends on the object's
            // transform is disturbed.
            if (p.q == b.written.q && p.p == b.written.p) {
                t = bt(b.written);
                continue;
            }
            Object& o = b.rb->object();
            if (p.p != b.written.p) o.set_position(p.p);
            if (p.q != b.written.q) o.set_rotation(p.q);
            // Read back instead of keeping p, because converting through a parent can round.
            // follow() compares exactly and would take the difference for a move.
            b.written = world_pose(o);
            // Gives Bullet the exact frozen values again, so its rounding cannot build up over
            // many steps.
            if (b.all_rotation_frozen() || b.all_position_frozen()) t = bt(b.written);
        }
    }

    void events() {
        std::map<PairKey, Touch> touching;
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            // A manifold can exist without contacts while the bounds overlap but the shapes are
            // apart.
            if (m->getNumContacts() == 0 || world.is_predictive(m)) continue;
            const Owner* o0 = owner_of(m->getBody0());
            const Owner* o1 = owner_of(m->getBody1());
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                // For a compound the index names the child that was hit; for an object with a
                // single collider it is not used.
                ColliderRec* c0 = collider_of(o0, pt.m_index0);
                ColliderRec* c1 = collider_of(o1, pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                // Bullet may list the two in either order. Sorting by creation number gives a pair
                // one key, whichever way round it comes.
                const bool swap = c1->seq < c0->seq;
                ColliderRec* a = swap ? c1 : c0;
                ColliderRec* b = swap ? c0 : c1;
                Touch& t = touching[PairKey{a->seq, b->seq}];
                const float d = float(pt.getDistance());
                // The distance is negative for overlapping shapes, so the smallest value is the
                // deepest contact, and that one supplies the point and the normal.
                if (d >= t.dist) continue;
                t.a = a;
                t.b = b;
                t.dist = d;
                t.point =
                    (td_vec(pt.getPositionWorldOnA()) + td_vec(pt.getPositionWorldOnB())) * 0.5f;
                // normalWorldOnB points from body 1 towards body 0.
                const Vec3 n01 = td_vec(pt.m_normalWorldOnB);
                // After a swap a belongs to body 1, so the direction has to be reversed to point
                // towards it.
                t.normal_to_a = swap ? -n01 : n01;
            }
        }

        std::map<PairKey, Pair> now;
        std::vector<Event> out;
        auto side = [](ColliderRec& self, ColliderRec& other) {
            Side s;
            s.self = self.c;
            s.other = other.c;
            // Left empty when the collider sits on the body's own object, or deliver() would tell
            // the same components twice.
            if (self.body && &self.body->rb->object() != &self.c->object())
                s.body_object = &self.body->rb->object();
            return s;
        };
        auto velocity = [](const ColliderRec& r) {
            // Scenery has no body and counts as standing still.
            return r.body && r.body->body ? r.body->pre_velocity : Vec3{};
        };
        for (auto& [key, t] : touching) {
            const bool trigger = t.a->trigger || t.b->trigger;
            auto old = pairs.find(key);
            // A pair that changed between solid and trigger counts as new, since the two kinds
            // send different events.
            const bool was = old != pairs.end() && old->second.trigger == trigger;
            // A pair skipped here does not get into now, so from the next step on it counts as
            // apart.
            if (t.dist >= (was ? kKeep : kBegin)) continue;
            now[key] = Pair{t.a->c, t.b->c, trigger};
            // A trigger pair that is new gives Enter and Stay in the same step, and just Stay
            // afterwards. A solid pair gives one Collide and is then silent until it has been
            // apart.
            Event e{trigger ? EventKind::Enter : EventKind::Collide,
                    {side(*t.a, *t.b), side(*t.b, *t.a)}};
            if (!trigger) {
                if (was) continue;
                Collision& ca = e.sides[0].collision;
                ca.other = t.b->c;
                ca.object = &t.b->c->object();
                ca.point = t.point;
                ca.normal = t.normal_to_a.normalized();
                // If a falls at (0, -5, 0) onto scenery, its side gets (0, -5, 0) and the other
                // side (0, 5, 0).
                ca.relative_velocity = velocity(*t.a) - velocity(*t.b);
                Collision& cb = e.sides[1].collision;
                cb.other = t.a->c;
                cb.object = &t.a->c->object();
                cb.point = t.point;
                cb.normal = -ca.normal;
                cb.relative_velocity = -ca.relative_velocity;
                out.push_back(e);
                continue;
            }
            // The event is copied into the list, so changing its kind afterwards does not affect
            // the copy.
            if (!was) out.push_back(e);
            e.kind = EventKind::Stay;
            out.push_back(e);
        }
        // Exits, for pairs whose colliders are both still in the world.
        for (auto& [key, p] : pairs) {
            // Solid pairs have no event for coming apart.
            if (now.count(key) || !p.trigger) continue;
            Collider* a = p.a.get();
            Collider* b = p.b.get();
            // A pair whose component has gone, or is no longer tracked, ends without an event.
            if (!a || !b || !a->rec_ || !b->rec_) continue;
            if (a->rec_->mode == Mode::None || b->rec_->mode == Mode::None) continue;
            // The trigger flag is looked at again, because both colliders may have become solid in
            // the meantime.
            if (!(a->rec_->trigger || b->rec_->trigger)) continue;
            Event e{EventKind::Exit, {side(*a->rec_, *b->rec_), side(*b->rec_, *a->rec_)}};
            // Keep the pair order among the others.
            auto at = std::find_if(out.begin(), out.end(), [&, &key = key](const Event& x) {
                const Collider* xa = x.sides[0].self.get();
                const Collider* xb = x.sides[1].self.get();
                // An event whose colliders cannot be looked up is passed over, and the search goes
                // on to the next.
                if (!xa || !xb || !xa->rec_ || !xb->rec_) return false;
                return PairKey{xa->rec_->seq, xb->rec_->seq} > key;
            });
            // With events for pairs (1, 2) and (4, 6) in the list, an exit for (3, 5) goes between
            // them. Without a later pair it goes to the end.
            out.insert(at, e);
        }
        // Replaced before the callbacks run. If one of them removes a collider, forget_pairs()
        // then works on the new pairs and not on a list about to be thrown away.
        pairs = std::move(now);
        for (Event& e : out)
            deliver(e);
    }

    void deliver(Event& e) {
        for (int i = 0; i < 2; ++i) {
            Side& s = e.sides[i];
            Collider* self = s.self.get();
            Collider* other = s.other.get();
            // An earlier callback may have removed either collider, in which case the rest of the
            // event is dropped, including the second side.
            if (!self || !other) return;
            // The receivers are collected before the first call, so a callback that adds or
            // removes components does not upset the loop over them. A Ref also shows when one has
            // gone since.
            std::vector<Ref<Component>> receivers;
            auto gather = [&](Object& o) {
                if (!o.shown()) return;
                for (auto& c : o.components())
                    if (c->is_enabled()) receivers.emplace_back(c.get());
            };
            gather(self->object());
            if (Object* bo = s.body_object.get()) gather(*bo);
            for (auto& ref : receivers) {
                Component* c = ref.get();
                // Looked up again for each receiver, because the one before may have removed the
                // other collider.
                Collider* oth = s.other.get();
                if (!c || !oth) continue;
                switch (e.kind) {
                    case EventKind::Enter:
                        rt->guarded(*c, "trigger_enter", [&] { c->trigger_enter(*oth); });
                        break;
                    case EventKind::Stay:
                        rt->guarded(*c, "trigger_stay", [&] { c->trigger_stay(*oth); });
                        break;
                    case EventKind::Exit:
                        rt->guarded(*c, "trigger_exit", [&] { c->trigger_exit(*oth); });
                        break;
                    case EventKind::Collide: {
                        // The receivers do not share one object, so a change made by one is not
                        // seen by the next.
                        Collision copy = s.collision;
                        rt->guarded(*c, "collision_enter", [&] { c->collision_enter(copy); });
                        break;
                    }
                }
            }
        }
    }

    // ---- queries -------------------------------------------------------------------------

    static bool accepts(const ColliderRec& r, uint32_t mask, bool triggers) {
        // Triggers are refused unless asked for, whatever the mask says. A collider on layer 3
        // then needs bit 3: mask 8 accepts it and mask 7 does not.
        if (r.trigger && !triggers) return false;
        return (mask >> uint32_t(r.layer)) & 1u;
    }

    // Distance from p to the far corner of everything in the world (0 when empty).
    float reach(Vec3 p) {
        // Gives an endless ray a finite length, which Bullet needs. A ray that long ends beyond
        // the bounds of whatever is in the world.
        float best = 0;
        auto& objs = world.getCollisionObjectArray();
        for (int i = 0; i < objs.size(); ++i) {
            btVector3 lo, hi;
            objs[i]->getCollisionShape()->getAabb(objs[i]->getWorldTransform(), lo, hi);
            // The three bits of k choose the low or high side of each axis; k = 5 gives high x,
            // low y and high z.
            for (int k = 0; k < 8; ++k) {
                const Vec3 c{float(k & 1 ? hi.x() : lo.x()), float(k & 2 ? hi.y() : lo.y()),
                             float(k & 4 ? hi.z() : lo.z())};
                best = std::max(best, distance(p, c));
            }
        }
        return best;
    }
};

// ---- module ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
// Defined here because destroying the unique_ptr needs the full type of Impl.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physics_phase(Runtime& rt, float dt) {
    impl_->rt = &rt;
    // Zero, negative and NaN lengths fall back to the fixed step.
    impl_->step(dt > 0 ? dt : kStep);
}

void PhysicsWorld::scene_loaded(Runtime& rt) {
    // Only the runtime is noted. The components of the scene are looked up at the next prepare().
    impl_->rt = &rt;
}

void PhysicsWorld::component_removed(Component& c) {
    // Must run while the component still exists, because its object and its record are both used.
    impl_->removed(c);
}

void PhysicsWorld::track(Collider& c) {
    // Taking the runtime from the component lets queries work before the first physics phase.
    impl_->rt = c.object().runtime();
    impl_->track(c);
}

void PhysicsWorld::track(Rigidbody& b) {
    impl_->rt = b.object().runtime();
    impl_->track(b);
}

PhysicsWorld* physics_of(Runtime& rt) {
    return rt.module<PhysicsWorld>();
}

PhysicsWorld& install_physics(Runtime& rt) {
    // The loaders are registered on each call; the module is added only if there is none, so
    // calling this again returns the same world.
    add_physics_loaders(rt.assets());
    if (PhysicsWorld* w = physics_of(rt)) return *w;
    return rt.add_module(std::make_unique<PhysicsWorld>());
}

namespace {

// Keeps the nearest accepted collider. The mask and trigger rules are applied before the exact
// test where the collider is known, and after it for compounds.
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
        // The children of a body can be on different layers, so the compound is let through and
        // the child is judged once it is known. A body without solid children cannot be hit.
        return o->body && !o->body->children.empty();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        const Owner* o = owner_of(r.m_collisionObject);
        // For a compound Bullet puts the child index here, but for a mesh it is a triangle number,
        // which must not be taken for a child.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = collider_of(o, o && o->collider ? -1 : index);
        // Returning the present fraction leaves the ray at its length, so a refused collider does
        // not hide what lies behind it.
        if (!c || !PhysicsWorld::Impl::accepts(*c, mask, triggers)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // Shortening the ray makes later hits count only when they are nearer.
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
    // A set, because a collider can report several contact points. Its order is that of addresses,
    // so overlap_sphere() sorts the result.
    std::set<ColliderRec*> found;

    OverlapCallback(const btCollisionObject* p, uint32_t m, bool t)
        : probe(p), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The layer and trigger rules wait until the child is known, as with rays.
        return owner_of(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // Bullet also reports points that are close but still apart; these have a positive
        // distance.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the two objects in either order, and the child index has to come from
        // the one that is not the probe.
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
    // Written as not greater than 0 so that NaN is refused as well. Infinity passes and is given a
    // real length below.
    if (dir.sqr_length() == 0 || !finite(origin) || !(max_distance > 0)) return std::nullopt;
    // A query sees moves and changes made since the last step, without waiting for the next one.
    impl_->prepare();
    float length = max_distance;
    // The extra 1 keeps the far corner from being the very end of the ray, and gives a ray of
    // length 1 in an empty world.
    if (!std::isfinite(length)) length = impl_->reach(origin) + 1.0f;
    if (!(length > 0)) return std::nullopt;
    const Vec3 to = origin + dir * length;
    RayCallback cb(layer_mask, hit_triggers);
    impl_->world.rayTest(bt(origin), bt(to), cb);
    if (!cb.hit) return std::nullopt;
    RaycastHit h;
    h.collider = cb.hit->c;
    h.object = &cb.hit->c->object();
    // The fraction counts along the ray: 0.25 of a ray of length 40 is a distance of 10.
    h.distance = float(cb.m_closestHitFraction) * length;
    h.point = origin + dir * h.distance;
    h.normal = td_vec(cb.normal).normalized();
    return h;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 center, float radius, uint32_t layer_mask,
                                                    bool hit_triggers) {
    if (!finite(center) || !(radius >= 0) || !std::isfinite(radius)) return {};
    impl_->prepare();
    // A radius of 0 is allowed and works as a test of a single point, with a tiny sphere in its
    // place.
    btSphereShape shape(std::max(radius, 1e-4f));
    // The probe lives just for this call and is not added to the world, so it cannot become part
    // of a contact pair.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapCallback cb(&probe, layer_mask, hit_triggers);
    impl_->world.contactTest(&probe, cb);
    std::vector<ColliderRec*> recs(cb.found.begin(), cb.found.end());
    // Sorting by creation number gives the same order from run to run, which addresses would not.
    std::sort(recs.begin(), recs.end(), [](auto* a, auto* b) { return a->seq < b->seq; });
    std::vector<Collider*> out;
    for (auto* r : recs)
        out.push_back(r->c);
    return out;
}

// ---- component parts that reach Bullet --------------------------------------------------

bool Collider::in_world() const {
    return rec_ && rec_->mode != Mode::None;
}

bool Rigidbody::in_world() const {
    // A tracked component can have a record without a Bullet body, for example before the first
    // prepare() or while it is disabled.
    return rec_ && rec_->body;
}

Vec3 Rigidbody::velocity() const {
    // Before the body exists the pending value is returned, so reading the velocity after setting
    // it gives what was set.
    return in_world() ? td_vec(rec_->body->getLinearVelocity()) : pending_velocity_;
}

void Rigidbody::set_velocity(Vec3 v) {
    if (!finite(v)) return;
    if (!in_world()) {
        // Handed over by create_body() when the body enters the world.
        pending_velocity_ = v;
        return;
    }
    if (rec_->kinematic) return;
    // The freeze flags may have changed since the last prepare(). They are applied first, or the
    // mask below would use old ones and let a frozen axis move.
    apply_settings_now();
    rec_->body->setLinearVelocity(bt(PhysicsWorld::Impl::masked(*rec_, v)));
}

Vec3 Rigidbody::angular_velocity() const {
    // The pending value stands in while there is no Bullet body, as for the linear velocity.
    return in_world() ? td_vec(rec_->body->getAngularVelocity()) : pending_angular_;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    if (!finite(w)) return;
    if (!in_world()) {
        pending_angular_ = w;
        // Stored without a mask; create_body() applies the freezes that hold when the body is
        // made.
        return;
    }
    if (rec_->kinematic) return;
    apply_settings_now();
    rec_->body->setAngularVelocity(bt(PhysicsWorld::Impl::masked_rot(*rec_, w)));
}

void Rigidbody::add_force(Vec3 f, ForceMode mode) {
    if (!finite(f)) return;
    // The same lower limit as in apply_mass(), so the division below cannot be by zero and fits
    // the mass Bullet uses.
    const float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // An acceleration of 2 on a mass of 3 becomes a force of 6.
            const Vec3 force = mode == ForceMode::Force ? f : f * m;
            if (!in_world()) {
                // Forces add up until the body exists, whereas a pending velocity is replaced by
                // the next one.
                pending_force_ += force;
                return;
            }
            if (rec_->kinematic) return;
            // Brings freezes and gravity up to date first, so the force acts under the present
            // settings.
            apply_settings_now();
            rec_->body->applyCentralForce(bt(force));  // cleared after the next step
            return;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            // An impulse of 6 on a mass of 3 changes the velocity by 2; a velocity change is taken
            // as it is.
            const Vec3 dv = mode == ForceMode::Impulse ? f / m : f;
            // Goes through set_velocity(), which covers frozen axes, kinematic bodies and bodies
            // that are not in the world yet.
            set_velocity(velocity() + dv);
            return;
        }
    }
}

void Rigidbody::apply_settings_now() {
    // Changes to mass and to the kinematic flag are not covered here; they wait for rebuild(),
    // which takes the body out of the world first.
    if (in_world() && rec_->world) rec_->world->apply_settings(*rec_);
}

}  // namespace td
