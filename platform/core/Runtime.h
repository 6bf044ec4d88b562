#pragma once
// The runtime: owns the scene objects, the clocks, delayed calls and routines, and steps frames
// in this order:
//   input and the UI events it causes → fixed physics steps for the game time that passed
//   (behaviours' physics_step(), then the modules' step) → frame() → due delayed calls →
//   routines → animation → late_frame() → drawing → end of frame (removals, then a requested
//   scene load).
// started(), physics_step(), frame() and late_frame() reach, in order of attachment, only the
// live components whose class overrides them (see Hook in Component.h), so scenery that only
// exists costs the frame nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Arg.h"
#include "platform/core/Assets.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace td {

class Log;
class Prefs;
class Clock;
class Runtime;
class Random;

// A part of the platform that takes part in the frame (input, physics, UI, animation, audio,
// drawing). Each hook is optional.
class Module {
public:
    virtual ~Module() = default;
    virtual void input_phase(Runtime&) {}           // read input, dispatch UI events
    virtual void physics_phase(Runtime&, float) {}  // one fixed step of the world
    virtual void animation_phase(Runtime&) {}       // after routines, before late_frame()
    virtual void draw_phase(Runtime&) {}            // after late_frame()
    virtual void end_phase(Runtime&) {}             // after removals of this frame
    virtual void scene_loaded(Runtime&) {}          // a new scene's objects exist
    virtual void component_removed(Component&) {}   // before a component is freed
};

// The frame phases a module class overrides, as a bit mask: the frame calls a module only in
// those (taken when the module is added).
enum class Phase : uint8_t {
    Input = 1 << 0,
    Physics = 1 << 1,
    Animation = 1 << 2,
    Draw = 1 << 3,
    End = 1 << 4,
};
using PhaseMask = uint8_t;
constexpr PhaseMask kAllPhases = 0x1f;

template <class M>
constexpr PhaseMask phases_of() {
    static_assert(std::is_base_of_v<Module, M>);
    PhaseMask m = 0;
    if constexpr (!std::is_same_v<decltype(&M::input_phase), decltype(&Module::input_phase)>)
        m |= PhaseMask(Phase::Input);
    if constexpr (!std::is_same_v<decltype(&M::physics_phase), decltype(&Module::physics_phase)>)
        m |= PhaseMask(Phase::Physics);
    if constexpr (!std::is_same_v<decltype(&M::animation_phase),
                                  decltype(&Module::animation_phase)>)
        m |= PhaseMask(Phase::Animation);
    if constexpr (!std::is_same_v<decltype(&M::draw_phase), decltype(&Module::draw_phase)>)
        m |= PhaseMask(Phase::Draw);
    if constexpr (!std::is_same_v<decltype(&M::end_phase), decltype(&Module::end_phase)>)
        m |= PhaseMask(Phase::End);
    return m;
}

struct SceneRequest {
    std::string name;  // by name, or
    int index = -1;    // by index in the scene list
};

class Runtime {
public:
    Runtime(Registry& registry, Log& log, Prefs& prefs, Clock& clock, Assets& assets,
            Random& random);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Registry& registry() { return registry_; }
    Log& log() { return log_; }
    Prefs& prefs() { return prefs_; }
    Clock& clock() { return clock_; }
    Assets& assets() { return assets_; }
    Random& random() { return random_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }

    // Services the program owns and lends to behaviours (the culture, the settings), by type.
    template <class T>
    void set_service(T* s) {
        services_[typeid(T)] = s;
    }
    template <class T>
    T* service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Modules, owned by the runtime, in the order added.
    template <class M>
    M& add_module(std::unique_ptr<M> m) {
        M& ref = *m;
        // One handed over as a base may override more than the base does.
        const PhaseMask phases = typeid(ref) == typeid(M) ? phases_of<M>() : kAllPhases;
        modules_.push_back(std::move(m));
        list_phases(modules_.back().get(), phases);
        return ref;
    }
    template <class M>
    M* module() const {
        for (auto& m : modules_)
            if (auto* x = dynamic_cast<M*>(m.get())) return x;
        return nullptr;
    }

    // Scene roots (the loaded scene and the objects kept across loads).
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    // Adds a root object; its components get created()/enabled() if it is shown.
    Object& add_root(std::unique_ptr<Object> o);
    // Adds several roots, then activates them, so that created() finds every new object.
    void add_roots(std::vector<std::unique_ptr<Object>> objects);
    // Runs the activation hooks for objects built outside the runtime (scene loads add roots
    // first, then activate them once every reference is resolved).
    void activate(Object& o);

    // Finding objects.
    Object* find(std::string_view name_or_path) const;  // shown objects only; "/A/B" for a path
    Object* find_path(std::string_view path) const;     // absolute path, hidden objects too
    Object* find_with_tag(std::string_view tag) const;  // shown objects only
    std::vector<Object*> find_all_with_tag(std::string_view tag) const;
    template <class T>
    std::vector<T*> find_all() const {  // components of T on shown objects
        std::vector<T*> out;
        for_each_object([&](Object& o) {
            if (!o.shown()) return;
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        });
        return out;
    }
    template <class T>
    T* find_first() const {
        auto all = find_all<T>();
        return all.empty() ? nullptr : all.front();
    }
    void for_each_object(const std::function<void(Object&)>& fn) const;

    // Per-class component lists: the components of class T (subclasses too) in order of
    // attachment, kept in step as components are attached and removed, so that systems find
    // theirs without a search through every object. The first call for a class gathers them.
    // Live ones: enabled and on shown objects, as the frame's hooks see them (an object removed
    // this frame stays until the frame ends).
    template <class T>
    std::vector<T*> live_components_of() {
        std::vector<T*> out;
        live_components_of(out);
        return out;
    }
    // On shown objects, enabled or not (what find_all gives, in order of attachment).
    template <class T>
    std::vector<T*> shown_components_of() {
        std::vector<T*> out;
        shown_components_of(out);
        return out;
    }
    // The same into `out` (cleared first), which keeps its capacity from frame to frame.
    template <class T>
    void live_components_of(std::vector<T*>& out) {
        out.clear();
        for (Component* c : list_of<T>().items)
            if (c->live_) out.push_back(static_cast<T*>(c));
    }
    template <class T>
    void shown_components_of(std::vector<T*>& out) {
        out.clear();
        for (Component* c : list_of<T>().items)
            if (c->object().shown()) out.push_back(static_cast<T*>(c));
    }
    // Calls fn(T&) on each component of T that is live (visit_live) or on a shown object
    // (visit_shown) as the visit begins, in order of attachment; one removed by an earlier call
    // is skipped, one that turns live meanwhile waits for the next visit. For the systems that
    // go through theirs every frame: nothing is allocated once the lists have grown.
    template <class T, class Fn>
    void visit_live(Fn&& fn) {
        visit(
            list_of<T>(), [](const Component& c) { return c.live_; },
            [&](Component& c) { fn(static_cast<T&>(c)); });
    }
    template <class T, class Fn>
    void visit_shown(Fn&& fn) {
        visit(
            list_of<T>(), [](const Component& c) { return c.object().shown(); },
            [&](Component& c) { fn(static_cast<T&>(c)); });
    }

    // Objects that watch their moves (Object::set_watch_moves) and moved in the world since the
    // last call, each once, in the order they first moved. For the one module that asks (physics).
    std::vector<Object*> take_moved_objects();
    // The same into `out` (cleared first), which keeps its capacity from frame to frame.
    void take_moved_objects(std::vector<Object*>& out);

    // A copy of a template object tree placed at a position and rotation (world), as a new root.
    // The copy is made by the registered cloner (the scene module), which knows the fields.
    Object* instantiate(const Object& prefab, Vec3 position, Quat rotation);
    std::function<std::unique_ptr<Object>(Runtime&, const Object&)> cloner;

    // Removes an object (and its children) at the end of the frame.
    void remove(Object& o);
    void remove(Object& o, float delay);

    // Messages: calls op on every behaviour of the object and its shown descendants.
    void send_message(Object& target, std::string_view op, const Arg& arg = {});
    // Calls a behaviour's operation by name, logging what is wrong.
    bool call(Component& c, std::string_view op, const Arg& arg = {});

    // Delayed calls and routines.
    DelayedCalls& delayed_calls() { return delayed_; }
    void start_routine(Behaviour& owner, Routine r);
    void stop_all_routines(const Behaviour& owner);

    // Runs a behaviour hook, logging (not propagating) what it throws.
    template <class Fn>
    void guarded(Component& c, const char* hook, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            report_exception(c, hook, e.what());
        }
    }

    // Scenes.
    void request_scene(SceneRequest r) { pending_scene_ = std::move(r); }
    bool scene_requested() const { return pending_scene_.has_value(); }
    // Performs a scene load; set by the scene module. Returns false when the scene did not start.
    std::function<bool(Runtime&, const SceneRequest&)> scene_loader;
    std::string scene_name;
    int scene_index = -1;
    // Loads a scene at once (outside the frame) and tells the modules; false when it did not start.
    bool load_scene_now(const SceneRequest& r);
    // Removes every root that does not survive loads, at once (used by the scene loader).
    void clear_scene();

    // Steps one frame of `real_dt` seconds of real time.
    void step(float real_dt);
    // Hooks that make the runtime quit (desktop loop) and flush on quit.
    bool quit_requested = false;
    void quit() { quit_requested = true; }
    // The game asks the program to show the run just flown again (the window's replay viewer);
    // the program clears it when it answers.
    bool replay_view_requested = false;

    // Every attached component in order of attachment (null where one was removed this frame).
    const std::vector<Component*>& live_components() const { return components_; }
    // The attached components whose class draws an overlay, in the same order and with the same
    // nulls: the overlay pass visits these rather than every component.
    const std::vector<Component*>& overlay_components() const { return overlay_components_; }

    // Lifecycle plumbing used by Object.
    std::unique_ptr<Object> take_root(Object& o);
    void put_root(std::unique_ptr<Object> o);
    void object_activation_changed(Object& o);
    void component_added(Component& c);
    void component_enabled_changed(Component& c);
    void object_moved(Object& o);

private:
    template <class T>
    static bool is_a(Component* c) {
        return dynamic_cast<T*>(c) != nullptr;
    }
    struct Visit {
        Component* c;
        uint64_t seq;  // tells it from a later component at a freed address
    };
    struct ClassList {
        bool (*match)(Component*) = nullptr;
        std::vector<Component*> items;  // in order of attachment
        std::vector<Visit> snapshot;    // of the visit under way
        bool visiting = false;
    };
    ClassList& class_list(std::type_index type, bool (*match)(Component*));
    // class_list by the type's identity, without hashing its name each frame.
    template <class T>
    ClassList& list_of() {
        const std::type_info* type = &typeid(T);
        for (auto& [t, list] : known_classes_)
            if (t == type) return *list;
        ClassList& list = class_list(typeid(T), &is_a<T>);
        known_classes_.emplace_back(type, &list);
        return list;
    }
    template <class Pick, class Fn>
    void visit(ClassList& list, Pick&& pick, Fn&& fn) {
        std::vector<Visit> nested;  // a visit of the same class from inside fn: rare
        std::vector<Visit>& snap = list.visiting ? nested : list.snapshot;
        const bool outer = !list.visiting;
        list.visiting = true;
        snap.clear();
        for (Component* c : list.items)
            if (pick(*c)) snap.push_back({c, c->seq_});
        const uint64_t removed = components_removed_;
        for (size_t i = 0; i < snap.size(); ++i) {
            if (components_removed_ != removed && !still_listed(list, snap[i])) continue;
            fn(*snap[i].c);
        }
        if (outer) list.visiting = false;
    }
    static bool still_listed(const ClassList& list, Visit v);

    // Live components, in order of attachment, that one frame hook visits.
    struct HookList {
        std::vector<Component*> items;
        uint64_t version = 0;  // changes with every insertion and removal
        void insert(Component& c);
        void erase(Component& c);
    };
    template <class Fn>
    void run_hook(HookList& list, uint64_t end_seq, Fn&& fn);
    // The first entry attached at or after `seq`.
    static std::vector<Component*>::iterator seq_position(std::vector<Component*>& items,
                                                          uint64_t seq);

    void report_exception(Component& c, const char* hook, const char* what);
    void run_starts();
    void run_routines();
    void end_frame();
    void destroy_now(Object& o);
    void update_live(Component& c);
    void visit_activation(Object& o);

    Registry& registry_;
    Log& log_;
    Prefs& prefs_;
    Clock& clock_;
    Assets& assets_;
    Random& random_;
    Time time_;
    double fixed_accumulator_ = 0;
    std::vector<std::unique_ptr<Module>> modules_;
    void list_phases(Module* m, PhaseMask phases);
    // The modules that take part in each phase, in the order added.
    std::vector<Module*> input_modules_, physics_modules_, animation_modules_, draw_modules_,
        end_modules_;
    std::unordered_map<std::type_index, void*> services_;
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<Component*> components_;  // every attached component, in order of attachment
    bool components_dirty_ = false;       // entries were nulled by removals
    uint64_t next_seq_ = 1;
    std::vector<Component*> overlay_components_;  // like components_, nulled and compacted alike
    HookList pending_starts_;                     // live, started() not yet run
    HookList physics_step_list_, frame_list_, late_frame_list_;
    std::unordered_map<std::type_index, ClassList> class_lists_;  // never erased
    std::vector<std::pair<const std::type_info*, ClassList*>> known_classes_;
    uint64_t components_removed_ = 0;
    std::vector<Object*> moved_;  // null where a listed object was removed
    DelayedCalls delayed_;
    struct RoutineSlot {
        Ref<Behaviour> owner;
        const Behaviour* key;
        Routine routine;
        double due = 0;
        int64_t frame = 0;
    };
    std::vector<RoutineSlot> routines_;
    std::vector<Ref<Object>> removals_;
    struct TimedRemoval {
        Ref<Object> object;
        double due;
    };
    std::vector<TimedRemoval> timed_removals_;
    std::optional<SceneRequest> pending_scene_;
};

}  // namespace td
