// Bodies: their Bullet rigid bodies and compounds, mass and settings, following their objects,
// and the parts of Rigidbody that reach Bullet.
#include <algorithm>
#include <cmath>

#include "platform/physics/BulletWorld.h"

namespace td {

using detail::finite;
using detail::Pose;
using detail::relative;
using detail::world_pose;
using BodyRec = detail::BodyRec;
using ColliderRec = detail::ColliderRec;

namespace {
// Bullet's damping keeps (1 - d)^dt of the velocity per step; ours keeps 1 / (1 + drag × dt).
float bullet_damping(float drag, float dt) {
    if (!(drag > 0)) return 0.0f;
    const float keep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}
}  // namespace

void PhysicsWorld::Impl::remove_body(BodyRec& b) {
    for (auto& c : colliders)
        if (c->body == &b) detach(*c);
    // Its colliders may be scenery now, or belong to a body further up.
    mark_dirty_below(b.rb->object());
    if (b.body) {
        world.removeRigidBody(b.body.get());
        b.body.reset();
    }
    b.compound.reset();
    b.children.clear();
    // A body that comes back starts at rest.
    b.rb->pending_velocity_ = b.rb->pending_angular_ = b.rb->pending_force_ = Vec3{};
}

void PhysicsWorld::Impl::create_body(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    // Colliders below join it (or a nearer body).
    mark_dirty_below(rb.object());
    b.compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound.get());
    info.m_friction = 0.6f;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.owner);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    rescaled(b);  // takes the chain of scales its colliders are placed at now
    b.scaled_at = rb.object().world_version();
    b.written = world_pose(rb.object());
    ++b.moves;
    b.seen = b.version = rb.object().world_version();
    if (!finite(b.written)) {
        bad_pose(rb.object());
        b.written = Pose{};
    }
    b.body->setWorldTransform(detail::bt(b.written));
    b.body->setInterpolationWorldTransform(detail::bt(b.written));
    b.kinematic = rb.isKinematic;
    b.mass = rb.mass;
    b.rebuild = true;
    // A new Bullet body has Bullet's defaults, whatever an earlier one had.
    std::fill(std::begin(b.fp), std::end(b.fp), false);
    std::fill(std::begin(b.fr), std::end(b.fr), false);
    b.drag = b.angular_drag = -1;
    apply_mass(b);
    apply_settings(b);
    world.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    if (!b.kinematic) {
        b.body->setLinearVelocity(bt(masked(b, rb.pending_velocity_)));
        b.body->setAngularVelocity(bt(masked_rot(b, rb.pending_angular_)));
        b.body->applyCentralForce(bt(rb.pending_force_));
    }
    rb.pending_velocity_ = rb.pending_angular_ = rb.pending_force_ = Vec3{};
}

Vec3 PhysicsWorld::Impl::masked(const BodyRec& b, Vec3 v) {
    return {b.fp[0] ? 0 : v.x, b.fp[1] ? 0 : v.y, b.fp[2] ? 0 : v.z};
}
Vec3 PhysicsWorld::Impl::masked_rot(const BodyRec& b, Vec3 v) {
    return {b.fr[0] ? 0 : v.x, b.fr[1] ? 0 : v.y, b.fr[2] ? 0 : v.z};
}

// Mass, inertia and kinematic flag (the body must be out of the world).
void PhysicsWorld::Impl::apply_mass(BodyRec& b) {
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        const float m = std::max(b.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(m, inertia);
        else
            inertia = btVector3(0.1f * m, 0.1f * m, 0.1f * m);  // a ball of radius 0.5
        body.setMassProps(m, inertia);
    }
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
}

// Gravity, freezes, damping and sweeps (safe while in the world).
void PhysicsWorld::Impl::apply_settings(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    b.applied = detail::Settings::of(rb);
    body.setGravity(rb.useGravity ? bt(owner.gravity_) : btVector3(0, 0, 0));  // per mass
    const bool fp[3] = {rb.freezePositionX, rb.freezePositionY, rb.freezePositionZ};
    const bool fr[3] = {rb.freezeRotationX, rb.freezeRotationY, rb.freezeRotationZ};
    if (!std::equal(fp, fp + 3, b.fp) || !std::equal(fr, fr + 3, b.fr)) {
        std::copy(fp, fp + 3, b.fp);
        std::copy(fr, fr + 3, b.fr);
        body.setLinearFactor(btVector3(fp[0] ? 0 : 1, fp[1] ? 0 : 1, fp[2] ? 0 : 1));
        body.setAngularFactor(btVector3(fr[0] ? 0 : 1, fr[1] ? 0 : 1, fr[2] ? 0 : 1));
        // A frozen axis stops now, not just stops changing.
        body.setLinearVelocity(bt(masked(b, td_vec(body.getLinearVelocity()))));
        body.setAngularVelocity(bt(masked_rot(b, td_vec(body.getAngularVelocity()))));
    }
    if (b.drag != rb.drag || b.angular_drag != rb.angularDrag) {
        b.drag = rb.drag;
        b.angular_drag = rb.angularDrag;
        body.setDamping(bullet_damping(rb.drag, PhysicsWorld::kStep),
                        bullet_damping(rb.angularDrag, PhysicsWorld::kStep));
    }
    b.continuous = rb.continuous;
    if (b.min_half > 0 && !b.kinematic) {
        // Sweep when a step moves the body further than a quarter of its thinnest extent.
        body.setCcdMotionThreshold(b.continuous ? 1e-4f : b.min_half * 0.5f);
        body.setCcdSweptSphereRadius(b.min_half * 0.9f);
    } else {
        body.setCcdMotionThreshold(0);
    }
}

// Rebuilds the compound of a body whose children or mass settings changed.
void PhysicsWorld::Impl::rebuild(BodyRec& b) {
    b.rebuild = false;
    b.reposing = false;
    const Pose frame = world_pose(b.rb->object());
    auto compound = std::make_unique<btCompoundShape>();
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderRec& c = *b.children[i];
        c.child = int(i);
        c.local = relative(frame, shape_pose(c));
        c.repose = false;
        compound->addChildShape(detail::bt(c.local), c.shape.get());
    }
    b.min_half = 0;
    if (compound->getNumChildShapes() > 0) {
        btVector3 lo, hi;
        compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        b.min_half = std::max(0.0f, float(std::min({half.x(), half.y(), half.z()})));
    }
    world.removeRigidBody(b.body.get());
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    b.kinematic = b.rb->isKinematic;
    b.mass = b.rb->mass;
    apply_mass(b);
    apply_settings(b);
    world.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

// Children that may have moved inside their body (placed again since the last step).
void PhysicsWorld::Impl::update_children(BodyRec& b) {
    b.reposing = false;
    Pose frame;
    bool framed = false, moved = false;
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderRec& c = *b.children[i];
        if (!c.repose) continue;
        c.repose = false;
        if (!framed) frame = world_pose(b.rb->object()), framed = true;
        const Pose local = relative(frame, shape_pose(c));
        if (local == c.local) continue;
        // The body's own motion changes the relative pose by rounding only.
        if (distance(local.p, c.local.p) < 1e-5f && std::fabs(dot(local.q, c.local.q)) > 1 - 1e-7f)
            continue;
        c.local = local;
        b.compound->updateChildTransform(int(i), detail::bt(local), false);
        moved = true;
    }
    if (moved) {
        b.compound->recalculateLocalAabb();
        world.refresh(b.body.get());
    }
}

// Whether a scale from the body's object up to the root changed since the last look (it sizes
// every collider of the body and places its children); the chain is taken anew then.
bool PhysicsWorld::Impl::rescaled(BodyRec& b) {
    size_t i = 0;
    const Object* o = &b.rb->object();
    for (; o && i < b.scales.size(); o = o->parent(), ++i) {
        const detail::Link& l = b.scales[i];
        const Vec3 s = o->local_scale();
        if (l.o != o || !same_bits(l.scale, s)) break;
    }
    if (!o && i == b.scales.size()) return false;
    b.scales.clear();
    for (o = &b.rb->object(); o; o = o->parent())
        b.scales.push_back({o, o->parent(), 0, o->local_scale()});
    return true;
}

// Kinematic bodies follow their object; dynamic ones are teleported when game code moved it.
// `version` is the object's world_version() now.
void PhysicsWorld::Impl::follow(BodyRec& b, uint64_t version) {
    if (version == b.seen) return;  // not moved since: its pose is the one written
    const Object& o = b.rb->object();
    b.seen = version;
    const Pose now = world_pose(o);
    if (now == b.written) return;
    if (!finite(now)) {
        bad_pose(b.rb->object());
        return;
    }
    b.written = now;
    ++b.moves;
    if (b.kinematic) {
        b.body->setWorldTransform(detail::bt(now));  // Bullet derives its velocity from the move
    } else {
        b.body->setWorldTransform(detail::bt(now));
        b.body->setInterpolationWorldTransform(detail::bt(now));
    }
    world.refresh(b.body.get());
}

// ---- component parts that reach Bullet ----------------------------------------------------

bool Rigidbody::in_world() const {
    return rec_ && rec_->body;
}

Vec3 Rigidbody::velocity() const {
    return in_world() ? td_vec(rec_->body->getLinearVelocity()) : pending_velocity_;
}

void Rigidbody::set_velocity(Vec3 v) {
    if (!finite(v)) return;
    if (!in_world()) {
        pending_velocity_ = v;
        return;
    }
    if (rec_->kinematic) return;
    apply_settings_now();
    rec_->body->setLinearVelocity(bt(PhysicsWorld::Impl::masked(*rec_, v)));
}

Vec3 Rigidbody::angular_velocity() const {
    return in_world() ? td_vec(rec_->body->getAngularVelocity()) : pending_angular_;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    if (!finite(w)) return;
    if (!in_world()) {
        pending_angular_ = w;
        return;
    }
    if (rec_->kinematic) return;
    apply_settings_now();
    rec_->body->setAngularVelocity(bt(PhysicsWorld::Impl::masked_rot(*rec_, w)));
}

void Rigidbody::add_force(Vec3 f, ForceMode mode) {
    if (!finite(f)) return;
    const float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            const Vec3 force = mode == ForceMode::Force ? f : f * m;
            if (!in_world()) {
                pending_force_ += force;
                return;
            }
            if (rec_->kinematic) return;
            apply_settings_now();
            rec_->body->applyCentralForce(bt(force));  // cleared after the next step
            return;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            const Vec3 dv = mode == ForceMode::Impulse ? f / m : f;
            set_velocity(velocity() + dv);
            return;
        }
    }
}

void Rigidbody::apply_settings_now() {
    if (in_world() && rec_->world) rec_->world->apply_settings(*rec_);
}

}  // namespace td
