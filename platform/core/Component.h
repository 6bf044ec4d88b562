#pragma once
// Components live on scene objects. Behaviours are the components with game logic; the runtime
// calls their lifecycle hooks by the order of one frame.
#include <string>
#include <string_view>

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
};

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

    // Routines owned by this behaviour.
    void start_routine(Routine r);
    void stop_all_routines();

    // Calls the operation on every behaviour of `target` and of its shown descendants.
    void send_message(Object& target, std::string_view op, const Arg& arg = {});

    // The runtime's log.
    Log& log() const;
};

}  // namespace td
