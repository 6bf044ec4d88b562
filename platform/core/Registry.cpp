/*
 * Answers questions about described component classes and acts on them by name: decoding a field
 * from JSON, calling an operation, resetting or keeping class-wide values. Lookups try a class's
 * own entries first and then follow the base pointer. That pointer is set once, when a class is
 * added, by looking the base up among the entries already there, so the order of registration
 * matters. Failures come back as text, with an empty string for success.
 */
#include "platform/core/Registry.h"

#include <cstdio>

namespace td {

namespace {

// %g keeps six significant digits: 0.5 gives "0.5", while 100.00001 gives "100", so a number just
// outside its range can print like the limit itself.
std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

std::string FieldInfo::read(Component& c, const Json& j, FieldReader& r) const {
    if (role == FieldRole::State)
        return "is run-time state, computed while the game runs; a scene or prefab cannot set it";
    if (std::string e = decode(c, j, r); !e.empty()) return e;
    // The number is read back from the component, so by this point decode has already stored it,
    // even when the range then refuses it. The condition is negated so that a NaN, for which both
    // comparisons are false, is refused too.
    if (range && number) {
        const double v = number(c);
        if (!(v >= range->lo && v <= range->hi))
            return "must be within " + number_text(range->lo) + ".." + number_text(range->hi) +
                   ", is " + number_text(v);
    }
    return "";
}

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return base ? base->field(n) : nullptr;
}

const OpInfo* ClassInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return base ? base->op(n) : nullptr;
}

const OpInfo* ClassInfo::op_of(void (Component::*member)()) const {
    for (auto& o : ops)
        if (o.plain == member) return &o;
    return base ? base->op_of(member) : nullptr;
}

// A field declared again takes the slot of the base's field: base {a, b} with own {b, c} gives a,
// own b, c.
std::vector<const FieldInfo*> ClassInfo::all_fields() const {
    std::vector<const FieldInfo*> out = base ? base->all_fields() : std::vector<const FieldInfo*>{};
    for (auto& f : fields) {
        bool replaced = false;
        for (auto& o : out)
            if (o->name == f.name) {
                o = &f;
                replaced = true;
            }
        if (!replaced) out.push_back(&f);
    }
    return out;
}

// Compares addresses of entries, so a class counts as itself, and a base described into the
// class's own entry is not found.
bool ClassInfo::is_a(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

void Registry::resolve_base(ClassInfo& info) const {
    if (!info.base_type) return;
    info.base = find(*info.base_type);
    if (info.base || !info.describe_base) return;
    // The base is not registered here: its description goes first into this entry.
    ClassInfo inherited;
    info.describe_base(inherited);
    // An own field replaces the inherited one of the same name in its place; the others follow the
    // inherited ones in declaration order.
    for (auto& f : info.fields) {
        bool replaced = false;
        for (auto& b : inherited.fields)
            if (b.name == f.name) {
                b = std::move(f);
                replaced = true;
            }
        if (!replaced) inherited.fields.push_back(std::move(f));
    }
    info.fields = std::move(inherited.fields);
    for (auto& o : info.ops)
        inherited.ops.push_back(std::move(o));
    info.ops = std::move(inherited.ops);
    for (auto& ch : info.checks)
        inherited.checks.push_back(std::move(ch));
    info.checks = std::move(inherited.checks);
}

// The maps and base pointers hold plain pointers into entries owned by classes_. Each entry has
// its own heap allocation, so they stay valid when the vector grows.
ClassInfo& Registry::add_info(std::unique_ptr<ClassInfo> info) {
    ClassInfo& ref = *info;
    by_name_[ref.name] = &ref;
    by_type_[ref.type] = &ref;
    classes_.push_back(std::move(info));
    return ref;
}

const ClassInfo* Registry::find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const ClassInfo* Registry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::string Registry::call(Component& c, std::string_view name, const Arg& arg) const {
    const ClassInfo* info = c.class_info();
    // A component without a class entry of its own is looked up by its dynamic type.
    if (!info) info = find(typeid(c));
    if (!info) return "class of the component is not registered";
    const OpInfo* op = info->op(name);
    if (!op) return info->name + " has no operation '" + std::string(name) + "'";
    Arg a = arg;
    // An int or a bool may stand for a float and an int for a bool; nothing else is converted.
    if (op->arg == ArgKind::Float && kind_of(a) == ArgKind::Int) a = float(std::get<int>(a));
    // Any int but 0 becomes true, so 2 does as well.
    if (op->arg == ArgKind::Bool && kind_of(a) == ArgKind::Int) a = std::get<int>(a) != 0;
    // An operation without a parameter accepts and ignores whatever argument is passed. For the
    // others the kinds must now match, since the stored callable takes the value out with
    // std::get, which throws on a mismatch.
    if (op->arg != kind_of(a) && op->arg != ArgKind::None)
        return info->name + "." + op->name + " takes " + arg_kind_name(op->arg) + ", not " +
               arg_kind_name(kind_of(a));
    op->call(c, a);
    return "";
}

void Registry::reset_class_values() const {
    for (auto& info : classes_) {
        for (auto& v : info->class_values)
            if (v.reset) v.reset();
        for (auto& r : info->unlisted_resets)
            r();
        if (info->reset_instance) info->reset_instance();
    }
}

std::function<void()> Registry::keep_class_values() const {
    std::vector<std::function<void()>> restores;
    for (auto& info : classes_) {
        // write() runs now and its JSON is kept; read() runs when the result is called. The lambda
        // refers to the entry itself, so the registry must outlive the returned function.
        for (auto& v : info->class_values)
            if (v.write && v.read) restores.push_back([&v, kept = v.write()] { v.read(kept); });
        // Calling keep() copies the present value and yields the call that restores it.
        for (auto& keep : info->unlisted_keeps)
            restores.push_back(keep());
        if (info->instance && info->set_instance)
            restores.push_back(
                [i = info.get(), kept = info->instance()] { i->set_instance(kept); });
    }
    return [restores = std::move(restores)] {
        for (auto& r : restores)
            r();
    };
}

namespace registry_detail {

std::string missing_component(const std::string& field, const Object& o, const Registry* reg,
                              const std::type_info& t) {
    return field + ": '" + o.path() + "' has no " + class_name_for(reg, t);
}

}  // namespace registry_detail

}  // namespace td
