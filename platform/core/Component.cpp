/*
 * Connects components to the runtime of the scene that holds them. Time, delayed calls, routines,
 * messages and the log are reached through the object's runtime, looked up at each call, so using
 * them outside a running scene throws NullReference. Operations given by member are turned into
 * their registered names and then go the same way as those given by name.
 */
#include "platform/core/Component.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"

namespace td {

const char* arg_kind_name(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "nothing";
        case ArgKind::Bool:
            return "a bool";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::String:
            return "a text";
    }
    return "?";
}

Runtime& Component::runtime() const {
    Runtime* rt = object_ ? object_->runtime() : nullptr;
    if (!rt) throw NullReference("component is not in a running scene");
    return *rt;
}

const std::string& Component::class_name() const {
    // Static because a reference to it is returned.
    static const std::string unknown = "Component";
    return class_info_ ? class_info_->name : unknown;
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Outside a running scene only the flag changes; nothing is thrown.
    if (object_ && object_->runtime()) object_->runtime()->component_enabled_changed(*this);
}

bool Component::active() const {
    return enabled_ && object_ && object_->shown();
}

const Time& Behaviour::time() const {
    return runtime().time();
}
float Behaviour::dt() const {
    return runtime().time().delta;
}

void Behaviour::invoke(std::string_view op, float delay) {
    // A negative interval means once; 0 would repeat, as run_due queues again for any interval
    // from 0 up.
    invoke_repeating(op, delay, -1);
}

void Behaviour::invoke_repeating(std::string_view op, float first_delay, float interval) {
    Runtime& rt = runtime();
    // The queue holds absolute game time: at 10.0 a first delay of 1.5 is due at 11.5.
    if (!rt.delayed_calls().add(*this, op, rt.time().game_time + first_delay, interval))
        rt.log().error(class_name() + ": delayed call of unknown operation '" + std::string(op) +
                       "'");
}

const std::string* Behaviour::op_name(void (Component::*op)()) const {
    if (const ClassInfo* c = class_info())
        if (const OpInfo* o = c->op_of(op)) return &o->name;
    // Cancelling or asking by member logs this too, while an unknown name there just matches
    // nothing.
    runtime().log().error(class_name() + ": delayed call of an operation its class did not register");
    return nullptr;
}

void Behaviour::cancel_invoke(std::string_view op) {
    // Drops every queued call of this operation, however many times it was scheduled.
    runtime().delayed_calls().cancel(*this, op);
}
void Behaviour::cancel_invoke() {
    runtime().delayed_calls().cancel_all(*this);
}
bool Behaviour::is_invoking(std::string_view op) const {
    return runtime().delayed_calls().pending(*this, op);
}

void Behaviour::start_routine(Routine r) {
    runtime().start_routine(*this, std::move(r));
}
void Behaviour::stop_all_routines() {
    runtime().stop_all_routines(*this);
}

void Behaviour::send_message(Object& target, std::string_view op, const Arg& arg) {
    runtime().send_message(target, op, arg);
}

Log& Behaviour::log() const {
    return runtime().log();
}

}  // namespace td
