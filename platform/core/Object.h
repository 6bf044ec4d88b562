#pragma once
// A scene object: name, tag, layer, active flag, a place in the hierarchy, a transform and
// components. "Shown" means active together with all parents.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace td {

class Runtime;

enum class Space { Self, World };

class Object : public Tracked {
public:
    explicit Object(std::string name = "Object");
    ~Object() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31; layer 2 is skipped by ray casts by default

    Runtime* runtime() const { return runtime_; }

    // Hierarchy.
    Object* parent() const { return parent_; }
    size_t child_count() const { return children_.size(); }
    Object* child(size_t i) const { return children_[i].get(); }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    // A child by relative path "A/B"; ".." goes up. Null when absent.
    Object* find(std::string_view path) const;
    // "/Root/A/B"
    std::string path() const;
    Object* root();
    // Takes ownership of a new child (appended last). Activation hooks run if a runtime owns us.
    Object& add_child(std::unique_ptr<Object> child);
    // Moves this object under `new_parent` (null: to the scene root), keeping the world pose.
    void set_parent(Object* new_parent, bool keep_world_pose = true);
    void detach() { set_parent(nullptr, true); }
    bool is_descendant_of(const Object& other) const;

    // Active flags.
    bool active_self() const { return active_; }
    void set_active(bool on);
    // Active with all parents (and in a running scene). Kept up to date by set_active and
    // changes of parent rather than walked up on each call: systems ask it every frame.
    bool shown() const { return chain_active_ && runtime_ != nullptr; }

    // Components.
    Component& add_component(std::unique_ptr<Component> c);
    template <class T, class... A>
    T& add_component(A&&... args) {
        return static_cast<T&>(add_component(std::make_unique<T>(std::forward<A>(args)...)));
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // First T on this object or its descendants (hidden ones too when include_hidden).
    template <class T>
    T* get_component_in_children(bool include_hidden = false) const {
        if (auto* t = get_component<T>()) return t;
        for (auto& ch : children_) {
            if (!include_hidden && !ch->active_self()) continue;
            if (auto* t = ch->template get_component_in_children<T>(include_hidden)) return t;
        }
        return nullptr;
    }

    // Transform, local to the parent. Writing the value already held (to the bit) is no move.
    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat q);
    void set_local_scale(Vec3 s);
    Vec3 local_euler() const { return local_rotation_.euler(); }
    void set_local_euler(Vec3 e) { set_local_rotation(Quat::from_euler(e)); }

    // Transform in the world.
    Vec3 position() const;
    void set_position(Vec3 p);
    Quat rotation() const;
    void set_rotation(Quat q);
    Vec3 euler() const { return rotation().euler(); }
    void set_euler(Vec3 e) { set_rotation(Quat::from_euler(e)); }
    Vec3 lossy_scale() const;
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Mat4 local_to_world() const;
    Mat4 world_to_local() const;

    void translate(Vec3 d, Space space = Space::Self);
    void rotate(Vec3 euler_degrees, Space space = Space::Self);
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void look_at(Vec3 target, Vec3 up = Vec3::up());

    // Counts every change of this object's local transform (for caches such as physics).
    uint64_t transform_version() const { return transform_version_; }
    // Counts every change that may move this object in the world: its own transform writes, its
    // parents' and a change of parent. Summed up the parent chain when asked, so a write does
    // not visit the children.
    uint64_t world_version() const {
        uint64_t v = own_moves_;
        for (const Object* p = parent_; p; p = p->parent_)
            v += p->own_moves_;
        return v;
    }
    // Asks the runtime to collect this object whenever it moves in the world (see
    // Runtime::take_moved_objects); the physics world watches the objects of its scenery so.
    void set_watch_moves(bool on);
    bool watch_moves() const { return watch_moves_; }

    // Survives scene loads (roots only; a child is detached first).
    bool keep_across_loads = false;
    bool removal_pending() const { return removal_pending_; }

private:
    friend class Runtime;
    void attach_runtime(Runtime* rt);
    void touch() {
        ++transform_version_;
        moved();
    }
    void moved();        // this object and its descendants moved in the world
    void report_move();  // lists the watched objects of this subtree with the runtime
    // The world matrix and rotation for world version v (the caller's sum of the chain).
    const Mat4& world_matrix(uint64_t v) const;
    const Mat4& world_inverse(uint64_t v) const;  // world_matrix(v).inverse(), kept
    Quat world_rotation(uint64_t v) const;
    // A new parent (or none): the world version goes one past old_version, for the subtree too.
    void rebase_world_version(uint64_t old_version);
    // Watched objects below (this one included) that are not in the runtime's list yet, so that
    // a move walks down only where someone is waiting for it.
    uint32_t list_moves();
    void add_unlisted_above(int64_t n);
    // After this object's active flag or parent changed: chain_active_ here and below.
    void update_chain_active();

    Runtime* runtime_ = nullptr;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 local_position_;
    Quat local_rotation_;
    Vec3 local_scale_ = {1, 1, 1};
    bool active_ = true;
    bool chain_active_ = true;  // active with all parents
    bool removal_pending_ = false;
    bool watch_moves_ = false;
    bool move_listed_ = false;  // in the runtime's list of moved objects
    uint64_t transform_version_ = 0;
    // This object's share of world_version(): its own writes and parent changes (modulo 2^64:
    // a change of parent sets it so that the sum goes exactly one up).
    uint64_t own_moves_ = 0;
    uint32_t unlisted_watched_ = 0;  // see list_moves()
    // Caches, each valid while its version matches: poses are read far more often than things
    // move. The local matrix follows transform_version_, the others world_version().
    mutable Mat4 local_matrix_;
    mutable uint64_t local_matrix_version_ = UINT64_MAX;
    mutable Mat4 world_matrix_;
    mutable uint64_t world_matrix_version_ = UINT64_MAX;
    mutable Mat4 world_inverse_;  // world_to_local()
    mutable uint64_t world_inverse_version_ = UINT64_MAX;
    mutable Quat world_rotation_;
    mutable uint64_t world_rotation_version_ = UINT64_MAX;
    mutable Vec3 world_position_;
    mutable uint64_t world_position_version_ = UINT64_MAX;
};

}  // namespace td
