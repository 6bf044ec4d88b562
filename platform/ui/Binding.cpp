/*
 * Turns a control's JSON bindings into checked calls and makes those calls when the control is
 * used. Reading checks the class, operation and argument against the registry straight away, but
 * hands the target path to a deferred step that receives the object. Calling looks the component
 * up again each time, so a binding stores an object and a class name, not a component pointer.
 * Both halves share one lookup, so a target accepted at load is matched by the same rule later.
 */
#include "platform/ui/Binding.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"

namespace td {

namespace {

// The component of class `cls` (or a subclass) on the object.
Component* component_of_class(const Object& o, const Registry* reg, const std::string& cls) {
    // With a known class, a binding to a base class also finds a derived component; otherwise only
    // the exact name matches. The first match in component order wins.
    const ClassInfo* want = reg ? reg->find(cls) : nullptr;
    for (auto& c : o.components()) {
        const ClassInfo* info = c->class_info();
        if (want && info && info->is_a(*want)) return c.get();
        if (!want && c->class_name() == cls) return c.get();
    }
    return nullptr;
}

// The scene's argument converted to the operation's kind, or what is wrong.
std::string convert_arg(const nlohmann::json& j, ArgKind want, Arg& out) {
    // A whole-valued float such as 3.0 passes as an int, while 2.5 does not. The 2e9 bound stays
    // below the int maximum of 2147483647, so such a float still fits the cast.
    const bool is_int = j.is_number_integer() || j.is_number_unsigned() ||
                        (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
                         std::fabs(j.get<double>()) < 2e9);
    // Empty means success; other results are fragments that read_binding prefixes with the class
    // and operation.
    switch (want) {
        case ArgKind::None:
            return "takes no argument";
        case ArgKind::Bool:
            if (j.is_boolean())
                out = j.get<bool>();
            else if (is_int)
                out = j.get<double>() != 0;
            else
                return "takes a bool, not " + describe_json_type(j);
            return "";
        case ArgKind::Int:
            if (!is_int || j.is_boolean()) return "takes an int, not " + describe_json_type(j);
            out = int(j.get<double>());
            return "";
        case ArgKind::Float:
            if (!j.is_number()) return "takes a float, not " + describe_json_type(j);
            out = j.get<float>();
            return "";
        case ArgKind::String:
            if (!j.is_string()) return "takes a text, not " + describe_json_type(j);
            out = j.get<std::string>();
            return "";
    }
    return "has an unknown argument kind";
}

// Returns an empty string on success; out is written only then.
std::string text_field(const nlohmann::json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end()) return std::string("\"") + key + "\" is missing";
    if (!it->is_string() || it->get<std::string>().empty())
        return std::string("\"") + key + "\" must be a text";
    out = it->get<std::string>();
    return "";
}

}  // namespace

namespace detail {

std::string read_binding(const nlohmann::json& j, Binding& v, FieldReader& r, bool value_arg) {
    if (!j.is_object())
        return "expected a binding {\"target\", \"class\", \"op\", \"arg\"}, got " +
               describe_json_type(j);
    // Clears what an earlier read left. An error further down can leave v partly filled.
    v = Binding{};
    std::string path;
    if (auto e = text_field(j, "target", path); !e.empty()) return e;
    if (auto e = text_field(j, "class", v.cls); !e.empty()) return e;
    if (auto e = text_field(j, "op", v.op); !e.empty()) return e;

    // Without a registry, info and op stay null, so the class and operation checks are skipped and
    // the argument is taken by its JSON type.
    const Registry* reg = r.registry();
    const ClassInfo* info = reg ? reg->find(v.cls) : nullptr;
    if (reg && !info) return "unknown class '" + v.cls + "'";
    const OpInfo* op = info ? info->op(v.op) : nullptr;
    if (info && !op) return v.cls + " has no operation '" + v.op + "'";
    auto arg = j.find("arg");
    if (op) {
        // An explicit null counts as no argument.
        if (arg != j.end() && !arg->is_null()) {
            if (auto e = convert_arg(*arg, op->arg, v.arg); !e.empty())
                return v.cls + "." + v.op + " " + e;
        } else if (op->arg != ArgKind::None && !(value_arg && op->arg == ArgKind::Float)) {
            // Two cases may omit the argument: an operation that takes none, and a value binding
            // whose operation takes a float. There v.arg stays empty, which call_one relies on to
            // fill in the control's value.
            return v.cls + "." + v.op + " takes " + arg_kind_name(op->arg) + "; give it as \"arg\"";
        }
    } else if (arg != j.end() && !arg->is_null()) {
        // No registry to check against: keep the value as written.
        if (arg->is_boolean())
            v.arg = arg->get<bool>();
        else if (arg->is_number_integer())
            v.arg = arg->get<int>();
        else if (arg->is_number())
            v.arg = arg->get<float>();
        else if (arg->is_string())
            v.arg = arg->get<std::string>();
        else
            return "\"arg\" must be a bool, number or text";
    }

    const std::string cls = v.cls;
    // v is captured by reference, so the binding must stay at the same address until this runs;
    // growing the vector that holds it would break that. The target is set only once the object
    // and its component are both found.
    r.defer(path, [&v, path, cls, reg](Object* o) -> std::string {
        if (!o) return "binding target: no object at '" + path + "'";
        if (!component_of_class(*o, reg, cls)) return "binding target '" + path + "' has no " + cls;
        v.target = o;
        return "";
    });
    return "";
}

nlohmann::json write_binding(const Binding& v) {
    nlohmann::json j;
    j["target"] = v.target ? nlohmann::json(v.target->path()) : nlohmann::json(nullptr);
    j["class"] = v.cls;
    j["op"] = v.op;
    // No argument writes no key, which read_binding takes as no argument again.
    switch (kind_of(v.arg)) {
        case ArgKind::None:
            break;
        case ArgKind::Bool:
            j["arg"] = std::get<bool>(v.arg);
            break;
        case ArgKind::Int:
            j["arg"] = std::get<int>(v.arg);
            break;
        case ArgKind::Float:
            j["arg"] = FieldCodec<float>::write(std::get<float>(v.arg));
            break;
        case ArgKind::String:
            j["arg"] = std::get<std::string>(v.arg);
            break;
    }
    return j;
}

}  // namespace detail

namespace {

// The object or component may have gone since loading, so both are checked again. A failure is
// logged and skips this call only; the rest of the list still runs.
void call_one(Runtime& rt, const Binding& b, const std::string& where, const Arg* value) {
    Object* o = b.target.get();
    if (!o) {
        rt.log().error(where + ": the target of " + b.cls + "." + b.op + " is gone");
        return;
    }
    Component* c = component_of_class(*o, &rt.registry(), b.cls);
    if (!c) {
        rt.log().error(where + ": " + o->path() + " has no " + b.cls);
        return;
    }
    Arg arg = b.arg;
    // A fixed argument wins: with 0.5 in the binding and a control value of 0.8, the operation
    // gets 0.5.
    if (value && kind_of(arg) == ArgKind::None) {
        const ClassInfo* info = c->class_info();
        const OpInfo* op = info ? info->op(b.op) : nullptr;
        if (op && op->arg == ArgKind::Float) arg = *value;
    }
    rt.call(*c, b.op, arg);
}

}  // namespace

void call_bindings(Runtime& rt, const std::vector<Binding>& list, const std::string& owner) {
    // Copied first: a handler may change the control's own bindings or remove it.
    const std::vector<Binding> copy = list;
    // The index tells apart bindings of one control in the log, as in "/Canvas/Play:
    // Button.onClick[0]".
    for (size_t i = 0; i < copy.size(); ++i)
        call_one(rt, copy[i], owner + "[" + std::to_string(i) + "]", nullptr);
}

void call_bindings(Runtime& rt, const std::vector<ValueBinding>& list, const std::string& owner,
                   float value) {
    const std::vector<ValueBinding> copy = list;
    // Taken once, so each binding gets the same value even if an earlier handler moves the
    // control.
    const Arg v = value;
    for (size_t i = 0; i < copy.size(); ++i)
        call_one(rt, copy[i], owner + "[" + std::to_string(i) + "]", &v);
}

}  // namespace td
