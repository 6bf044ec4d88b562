#include "platform/core/Registry.h"

namespace td {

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

bool ClassInfo::is_a(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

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
    if (!info) info = find(typeid(c));
    if (!info) return "class of the component is not registered";
    const OpInfo* op = info->op(name);
    if (!op) return info->name + " has no operation '" + std::string(name) + "'";
    Arg a = arg;
    // An int or a bool may stand for a float and an int for a bool; nothing else is converted.
    if (op->arg == ArgKind::Float && kind_of(a) == ArgKind::Int) a = float(std::get<int>(a));
    if (op->arg == ArgKind::Bool && kind_of(a) == ArgKind::Int) a = std::get<int>(a) != 0;
    if (op->arg != kind_of(a) && op->arg != ArgKind::None)
        return info->name + "." + op->name + " takes " + arg_kind_name(op->arg) + ", not " +
               arg_kind_name(kind_of(a));
    op->call(c, a);
    return "";
}

}  // namespace td
