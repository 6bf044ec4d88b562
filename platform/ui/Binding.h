#pragma once
// A UI binding: what a control calls when it is used — an operation of a component class on a
// target object, with an optional fixed argument. In a scene file:
//   {"target": "/HUD/Game_Manager", "class": "Game_Manager", "op": "pause", "arg": 1}
// The class, the operation and the argument's kind are checked when the scene loads.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Arg.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Ref.h"

namespace td {

class Object;
class Runtime;

struct Binding {
    Ref<Object> target;
    std::string cls;  // component class name, as registered
    std::string op;
    Arg arg;  // none when the operation takes nothing (or takes the control's value)
};

// A binding whose operation may take the control's value instead of a fixed argument (a
// slider's onValueChanged: an operation taking a float gets the new value).
struct ValueBinding : Binding {};

// Calls each binding through the registry (runtime.call), logging targets that are gone.
// `value` is passed to value bindings without a fixed argument whose operation takes a float.
// `owner` names the control in messages ("/Canvas/Play: Button.onClick").
void call_bindings(Runtime& rt, const std::vector<Binding>& list, const std::string& owner);
void call_bindings(Runtime& rt, const std::vector<ValueBinding>& list, const std::string& owner,
                   float value);

namespace detail {
std::string read_binding(const nlohmann::json& j, Binding& v, FieldReader& r, bool value_arg);
nlohmann::json write_binding(const Binding& v);
}  // namespace detail

template <>
struct FieldCodec<Binding> {
    static constexpr bool kReference = true;
    static std::string type_name() { return "binding"; }
    static std::string read(const nlohmann::json& j, Binding& v, FieldReader& r) {
        return detail::read_binding(j, v, r, false);
    }
    static nlohmann::json write(const Binding& v) { return detail::write_binding(v); }
    static bool is_set(const Binding& v) { return bool(v.target); }
};

template <>
struct FieldCodec<ValueBinding> {
    static constexpr bool kReference = true;
    static std::string type_name() { return "binding"; }
    static std::string read(const nlohmann::json& j, ValueBinding& v, FieldReader& r) {
        return detail::read_binding(j, v, r, true);
    }
    static nlohmann::json write(const ValueBinding& v) { return detail::write_binding(v); }
    static bool is_set(const ValueBinding& v) { return bool(v.target); }
};

}  // namespace td
