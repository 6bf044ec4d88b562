/*
 * Holds the scene tree: ownership of children and components, path lookup, activity down the
 * chain, and poses. Setters store local values, while world matrices, rotations and positions are
 * worked out on demand and cached under a world version, the sum of the move counts from the
 * object up to its root. A move thus makes the caches of a whole subtree stale without visiting
 * it. Separately, a count of watched but not yet listed objects lets a move report to the runtime
 * while skipping branches that hold none. Reparenting has to keep ownership, activity, versions
 * and these counts in step.
 */
#include "platform/core/Object.h"

#include <algorithm>

#include "platform/core/Runtime.h"

namespace td {

Object::Object(std::string n) : name(std::move(n)) {}

// Children are destroyed while this object's components still exist, and expire() runs after both.
Object::~Object() {
    children_.clear();
    components_.clear();
    expire();
}

// Walks from this object, so a leading slash does not restart at the root: the empty part is
// skipped like ".". From /Root/A, "../B" gives /Root/B. An empty path gives the object itself,
// ".." above a root gives null, and among children of equal name the first wins.
Object* Object::find(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        const Object* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Object*>(cur);
}

std::string Object::path() const {
    std::string p = "/" + name;
    for (const Object* o = parent_; o; o = o->parent_)
        p = "/" + o->name + p;
    return p;
}

Object* Object::root() {
    Object* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

Object& Object::add_child(std::unique_ptr<Object> child) {
    Object& c = *child;
    const uint64_t old_version = c.world_version();
    c.parent_ = this;
    c.update_chain_active();
    // Must follow the change of parent_, with the version read before it, or cached world poses
    // from the old place could pass as current.
    c.rebase_world_version(old_version);
    c.add_unlisted_above(c.unlisted_watched_);
    children_.push_back(std::move(child));
    if (runtime_) {
        // The whole subtree joins the runtime before any of it is activated.
        c.attach_runtime(runtime_);
        runtime_->activate(c);
    }
    return c;
}

void Object::attach_runtime(Runtime* rt) {
    runtime_ = rt;
    for (auto& comp : components_)
        rt->component_added(*comp);
    for (auto& ch : children_)
        ch->attach_runtime(rt);
}

// Strict: an object is not its own descendant, which is why set_parent tests for itself
// separately.
bool Object::is_descendant_of(const Object& other) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

void Object::set_parent(Object* new_parent, bool keep_world_pose) {
    if (new_parent == parent_) return;
    if (new_parent && (new_parent == this || new_parent->is_descendant_of(*this))) return;
    if (!new_parent && !runtime_) return;  // no scene to become a root of: stay put
    // The world pose is read while the old parent still applies; after the switch the same getters
    // would answer for the new one.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossy_scale();
    bool was_shown = shown();

    // Holds ownership between the two parents; without it, erasing the entry from the old list
    // would destroy this object.
    std::unique_ptr<Object> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else if (runtime_) {
        self = runtime_->take_root(*this);
    }
    if (!self) return;  // not owned by anything we know: leave it where it is

    const uint64_t old_version = world_version();
    // The old ancestors give up this subtree's count while parent_ still leads to them; the new
    // ones receive it after the switch.
    if (parent_) add_unlisted_above(-int64_t(unlisted_watched_));
    parent_ = new_parent;
    update_chain_active();
    rebase_world_version(old_version);
    if (parent_) add_unlisted_above(unlisted_watched_);
    if (new_parent) {
        new_parent->children_.push_back(std::move(self));
        // Moved from outside into a running scene: its components join the runtime.
        if (new_parent->runtime_ && !runtime_) {
            attach_runtime(new_parent->runtime_);
            // Nothing was announced to this runtime before, so an object that is shown now counts
            // as a change below.
            was_shown = false;
        }
    } else if (runtime_) {
        runtime_->put_root(std::move(self));
    }
    if (keep_world_pose) {
        set_position(wp);
        set_rotation(wr);
        Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3::one();
        // Divides out the new parent's scale per axis: world 6 under a parent of 2 gives local 3.
        // Where the parent's scale is 0, the world value is stored as it is.
        set_local_scale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                         ps.z != 0 ? ws.z / ps.z : ws.z});
    } else {
        report_move();  // same local transform under another parent: moved by the rebase
    }
    if (runtime_ && was_shown != shown()) runtime_->object_activation_changed(*this);
}

void Object::set_active(bool on) {
    if (active_ == on) return;
    bool was = shown();
    active_ = on;
    update_chain_active();
    if (runtime_ && was != shown()) runtime_->object_activation_changed(*this);
}

// Keeps chain_active_ equal to active_ here and in all ancestors. Switching a child under an
// inactive parent leaves it false, so the walk stops at once.
void Object::update_chain_active() {
    const bool on = active_ && (!parent_ || parent_->chain_active_);
    if (on == chain_active_) return;  // then the subtree below is right as well
    chain_active_ = on;
    for (auto& ch : children_)
        ch->update_chain_active();
}

Component& Object::add_component(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    components_.push_back(std::move(c));
    if (runtime_) {
        runtime_->component_added(ref);
        if (shown()) runtime_->activate(*this);
    }
    return ref;
}

// A write of the value the object already holds (to the bit: -0 over 0 still writes) is no
// move: behaviours set their pose every frame, and an object at rest keeps its cached world
// pose, and the physics world and the sound hear of nothing.
void Object::set_local_position(Vec3 p) {
    if (same_bits(p, local_position_)) return;
    local_position_ = p;
    touch();
}
void Object::set_local_rotation(Quat q) {
    // Normalized before comparing, since the stored rotation is normalized too.
    q = q.normalized();
    if (same_bits(q, local_rotation_)) return;
    local_rotation_ = q;
    touch();
}
void Object::set_local_scale(Vec3 s) {
    if (same_bits(s, local_scale_)) return;
    local_scale_ = s;
    touch();
}

// Makes the world version exactly one more than before, whatever the new parent's is. With an old
// version of 7 under a parent at 10, own_moves_ wraps to -2 and the sum is 8; descendants also
// advance by one.
void Object::rebase_world_version(uint64_t old_version) {
    const uint64_t above = parent_ ? parent_->world_version() : 0;
    own_moves_ = old_version + 1 - above;  // wraps as it may: only the sum counts
}

void Object::moved() {
    ++own_moves_;
    report_move();
}

void Object::report_move() {
    if (unlisted_watched_ == 0 || !runtime_) return;
    const uint32_t n = list_moves();
    // list_moves has already lowered this object's own count, so the ancestors alone remain.
    for (Object* p = parent_; p; p = p->parent_)
        p->unlisted_watched_ -= n;
}

// Returns how many objects were newly listed in this subtree. If this object and two children are
// watched and unlisted, the count of 3 drops to 0 and the caller takes 3 off each ancestor.
uint32_t Object::list_moves() {
    uint32_t n = 0;
    if (watch_moves_ && !move_listed_ && runtime_) {
        runtime_->object_moved(*this);
        ++n;
    }
    for (auto& ch : children_)
        if (ch->unlisted_watched_ > 0) n += ch->list_moves();
    unlisted_watched_ -= n;
    return n;
}

void Object::add_unlisted_above(int64_t n) {
    if (n == 0) return;
    for (Object* p = parent_; p; p = p->parent_)
        p->unlisted_watched_ = uint32_t(int64_t(p->unlisted_watched_) + n);
}

void Object::set_watch_moves(bool on) {
    if (watch_moves_ == on) return;
    watch_moves_ = on;
    if (move_listed_) return;  // counted as listed either way
    const int64_t d = on ? 1 : -1;
    unlisted_watched_ = uint32_t(int64_t(unlisted_watched_) + d);
    add_unlisted_above(d);
}

// v must be this object's current world version. Taking off own_moves_ leaves the parent's: 10
// with 3 own moves asks the parent for 7. The local matrix has its own version, so a move of the
// parent alone redoes just the product.
const Mat4& Object::world_matrix(uint64_t v) const {
    if (world_matrix_version_ == v) return world_matrix_;
    if (local_matrix_version_ != transform_version_) {
        local_matrix_ = Mat4::trs(local_position_, local_rotation_, local_scale_);
        local_matrix_version_ = transform_version_;
    }
    world_matrix_ = parent_ ? parent_->world_matrix(v - own_moves_) * local_matrix_ : local_matrix_;
    world_matrix_version_ = v;
    return world_matrix_;
}

const Mat4& Object::world_inverse(uint64_t v) const {
    if (world_inverse_version_ != v) {
        world_inverse_ = world_matrix(v).inverse();
        world_inverse_version_ = v;
    }
    return world_inverse_;
}

Mat4 Object::local_to_world() const {
    return world_matrix(world_version());
}

Mat4 Object::world_to_local() const {
    return world_inverse(world_version());
}

Vec3 Object::position() const {
    if (!parent_) return local_position_;
    const uint64_t v = world_version();
    if (world_position_version_ != v) {
        world_position_ = parent_->world_matrix(v - own_moves_).transform_point(local_position_);
        world_position_version_ = v;
    }
    return world_position_;
}

void Object::set_position(Vec3 p) {
    if (!parent_) return set_local_position(p);
    set_local_position(parent_->world_to_local().transform_point(p));
}

// Multiplies rotations alone, so scale in the chain does not disturb the result.
Quat Object::world_rotation(uint64_t v) const {
    if (world_rotation_version_ != v) {
        world_rotation_ =
            parent_ ? parent_->world_rotation(v - own_moves_) * local_rotation_ : local_rotation_;
        world_rotation_version_ = v;
    }
    return world_rotation_;
}

Quat Object::rotation() const {
    return world_rotation(world_version());
}

void Object::set_rotation(Quat q) {
    if (!parent_) return set_local_rotation(q);
    // Solves parent * local = q for local.
    set_local_rotation(parent_->rotation().inverse() * q);
}

// Multiplies local scales axis by axis and ignores rotations between them, so it is approximate
// under a rotated, unevenly scaled parent.
Vec3 Object::lossy_scale() const {
    Vec3 s = local_scale_;
    for (const Object* o = parent_; o; o = o->parent_)
        s = scale(s, o->local_scale_);
    return s;
}

void Object::translate(Vec3 d, Space space) {
    // Rotated but not scaled: a step of 1 under a parent scaled by 2 covers 1 world unit, 0.5 in
    // local position.
    if (space == Space::Self) d = rotation() * d;
    set_position(position() + d);
}

void Object::rotate(Vec3 e, Space space) {
    Quat q = Quat::from_euler(e);
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * q);
    else
        set_rotation(q * rotation());
}

void Object::rotate(Vec3 axis, float degrees, Space space) {
    Quat q = Quat::angle_axis(degrees, axis);
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * q);
    else
        set_rotation(q * rotation());
}

void Object::look_at(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (d.sqr_length() < 1e-12f) return;
    set_rotation(Quat::look_rotation(d, up));
}

}  // namespace td
