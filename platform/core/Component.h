#pragma once
// Components live on scene objects. Behaviours are the components with game logic; the runtime
// calls their lifecycle hooks by the order of one frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Arg.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace td {

class Object;
class Runtime;
class Collider;
struct Collision;
class Overlay;
struct ClassInfo;
struct Time;
class Log;

// The per-frame hooks the runtime calls only on components whose class has its own version, as a
// bit mask. A class's mask is taken when it is registered; an unregistered class counts as having
// every hook.
enum class Hook : uint8_t {
    Started = 1 << 0,
    PhysicsStep = 1 << 1,
    Frame = 1 << 2,
    LateFrame = 1 << 3,
    Overlay = 1 << 4,
};
using HookMask = uint8_t;
constexpr HookMask kAllHooks = 0x1f;
constexpr bool has_hook(HookMask m, Hook h) {
    return (m & HookMask(h)) != 0;
}

class Component : public Tracked {
public:
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Runtime& runtime() const;
    const ClassInfo* class_info() const { return class_info_; }
    const std::string& class_name() const;

    // Enabled flag of the component itself; it acts only while also shown.
    bool is_enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and its object shown.
    bool active() const;

    // Lifecycle hooks, called by the runtime (see Runtime.h for the order of a frame).
    virtual void created() {}
    virtual void enabled() {}   // became enabled and shown
    virtual void disabled() {}  // stopped being enabled and shown
    virtual void started() {}
    virtual void frame() {}
    virtual void late_frame() {}
    virtual void physics_step() {}
    virtual void overlay(Overlay&) {}
    virtual void trigger_enter(Collider&) {}
    virtual void trigger_stay(Collider&) {}
    virtual void trigger_exit(Collider&) {}
    virtual void collision_enter(Collision&) {}
    virtual void destroyed() {}

private:
    friend class Object;
    friend class Runtime;
    friend class Registry;
    Object* object_ = nullptr;
    const ClassInfo* class_info_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;  // created() has run
    bool started_ = false;  // started() has run
    bool live_ = false;     // last state reported by enabled()/disabled()
    HookMask hooks_ = kAllHooks;
    uint64_t seq_ = 0;  // order of attachment to the runtime, from 1
};

// The hooks T (or a base between it and Component) overrides.
template <class T>
constexpr HookMask hooks_of() {
    static_assert(std::is_base_of_v<Component, T>);
    HookMask m = 0;
    if constexpr (!std::is_same_v<decltype(&T::started), decltype(&Component::started)>)
        m |= HookMask(Hook::Started);
    if constexpr (!std::is_same_v<decltype(&T::physics_step), decltype(&Component::physics_step)>)
        m |= HookMask(Hook::PhysicsStep);
    if constexpr (!std::is_same_v<decltype(&T::frame), decltype(&Component::frame)>)
        m |= HookMask(Hook::Frame);
    if constexpr (!std::is_same_v<decltype(&T::late_frame), decltype(&Component::late_frame)>)
        m |= HookMask(Hook::LateFrame);
    if constexpr (!std::is_same_v<decltype(&T::overlay), decltype(&Component::overlay)>)
        m |= HookMask(Hook::Overlay);
    return m;
}

// Base of the game's behaviours: shortcuts to the runtime services a behaviour uses.
class Behaviour : public Component {
public:
    // Time.
    const Time& time() const;
    float dt() const;

    // Delayed calls of this behaviour's own operations, on game time.
    void invoke(std::string_view op, float delay);
    void invoke_repeating(std::string_view op, float first_delay, float interval);
    void cancel_invoke(std::string_view op);
    void cancel_invoke();
    bool is_invoking(std::string_view op) const;
    // The same, naming the operation by its member (`invoke(&Game_Manager::comp, 1.4f)`), so a
    // renamed operation fails the build. The member must be one the class registered with
    // `c.op()`; one that is not is an error in the log at the call, and nothing is scheduled.
    template <class T>
    void invoke(void (T::*op)(), float delay) {
        invoke_repeating(op, delay, -1);
    }
    template <class T>
    void invoke_repeating(void (T::*op)(), float first_delay, float interval) {
        if (const std::string* n = op_name(as_component_op(op)))
            invoke_repeating(*n, first_delay, interval);
    }
    template <class T>
    void cancel_invoke(void (T::*op)()) {
        if (const std::string* n = op_name(as_component_op(op))) cancel_invoke(*n);
    }
    template <class T>
    bool is_invoking(void (T::*op)()) const {
        const std::string* n = op_name(as_component_op(op));
        return n && is_invoking(*n);
    }

    // Routines owned by this behaviour.
    void start_routine(Routine r);
    void stop_all_routines();

    // Calls the operation on every behaviour of `target` and of its shown descendants.
    void send_message(Object& target, std::string_view op, const Arg& arg = {});

    // The runtime's log.
    Log& log() const;

private:
    template <class T>
    static void (Component::*as_component_op(void (T::*op)()))() {
        static_assert(std::is_base_of_v<Behaviour, T>, "an operation of a behaviour class");
        return static_cast<void (Component::*)()>(op);
    }
    // The registered name of one of this behaviour's operations; null (and an error logged)
    // when its class did not register it.
    const std::string* op_name(void (Component::*op)()) const;
};

}  // namespace td
