#pragma once
// The registry: every component class describes its fields and operations once, and scene
// files, delayed calls, messages, UI bindings, animation events and the inspector use that.
//
//   static void describe(ClassBuilder<HeliController>& c) {
//       c.field("speedBoost", &HeliController::speedBoost);
//       c.field("Throttle", &HeliController::Throttle).required();
//       c.op("comp", &HeliController::comp);
//       c.class_value("isGravity", &HeliController::isGravity);
//   }
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Arg.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

namespace td {

using Json = nlohmann::json;

struct FieldInfo {
    std::string name;
    std::string type_name;
    bool reference = false;  // holds references to scene objects
    bool required = false;   // a reference that must be set in the scene
    // Reads a value from a scene file; returns "" or what is wrong.
    std::function<std::string(Component&, const Json&, FieldReader&)> read;
    std::function<Json(const Component&)> write;
    // For references: whether it points somewhere.
    std::function<bool(const Component&)> is_set;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
};

// A class-wide value (static member) exposed to summaries, the inspector and tests.
struct ClassValueInfo {
    std::string name;
    std::function<Json()> write;
    std::function<std::string(const Json&)> read;  // sets it; "" or what is wrong
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    const ClassInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // null for abstract classes
    std::vector<FieldInfo> fields;                       // own and inherited, in declaration order
    std::vector<OpInfo> ops;
    std::vector<ClassValueInfo> class_values;
    std::function<Component*()> instance;  // the class-wide instance, if the class has one
    // Extra checks of field values after a scene is loaded; each returns "" or "field: what is
    // wrong".
    std::vector<std::function<std::string(const Component&)>> checks;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    bool is_a(const ClassInfo& other) const;
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class M, class C>
    ClassBuilder& field(std::string name, M C::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.type_name = FieldCodec<M>::type_name();
        f.reference = FieldCodec<M>::kReference;
        f.read = [member](Component& c, const Json& j, FieldReader& r) {
            return FieldCodec<M>::read(j, static_cast<T&>(c).*member, r);
        };
        f.write = [member](const Component& c) {
            return FieldCodec<M>::write(static_cast<const T&>(c).*member);
        };
        if constexpr (FieldCodec<M>::kReference) {
            f.is_set = [member](const Component& c) {
                return FieldCodec<M>::is_set(static_cast<const T&>(c).*member);
            };
        }
        replace_or_add(std::move(f));
        last_field_ = &info_.fields.back();
        return *this;
    }
    // Marks the last field a required reference.
    ClassBuilder& required() {
        if (last_field_) last_field_->required = true;
        return *this;
    }

    template <class C>
    ClassBuilder& op(std::string name, void (C::*fn)()) {
        return add_op(std::move(name), ArgKind::None,
                      [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class C>
    ClassBuilder& op(std::string name, void (C::*fn)(bool)) {
        return add_op(std::move(name), ArgKind::Bool, [fn](Component& c, const Arg& a) {
            (static_cast<T&>(c).*fn)(std::get<bool>(a));
        });
    }
    template <class C>
    ClassBuilder& op(std::string name, void (C::*fn)(int)) {
        return add_op(std::move(name), ArgKind::Int, [fn](Component& c, const Arg& a) {
            (static_cast<T&>(c).*fn)(std::get<int>(a));
        });
    }
    template <class C>
    ClassBuilder& op(std::string name, void (C::*fn)(float)) {
        return add_op(std::move(name), ArgKind::Float, [fn](Component& c, const Arg& a) {
            (static_cast<T&>(c).*fn)(std::get<float>(a));
        });
    }
    template <class C>
    ClassBuilder& op(std::string name, void (C::*fn)(std::string)) {
        return add_op(std::move(name), ArgKind::String, [fn](Component& c, const Arg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }

    template <class V>
    ClassBuilder& class_value(std::string name, V* value) {
        ClassValueInfo v;
        v.name = std::move(name);
        v.write = [value] { return FieldCodec<V>::write(*value); };
        v.read = [value](const Json& j) {
            NoReferences r;
            return FieldCodec<V>::read(j, *value, r);
        };
        info_.class_values.push_back(std::move(v));
        return *this;
    }
    // The class-wide instance (a static Ref<T> or T*).
    template <class P>
    ClassBuilder& instance(P* holder) {
        info_.instance = [holder]() -> Component* {
            if constexpr (std::is_pointer_v<P>)
                return *holder;
            else
                return holder->get();
        };
        return *this;
    }
    ClassBuilder& check(std::function<std::string(const T&)> fn) {
        info_.checks.push_back(
            [fn = std::move(fn)](const Component& c) { return fn(static_cast<const T&>(c)); });
        return *this;
    }
    // Brings in the fields and operations a base class describes.
    template <class B>
    ClassBuilder& inherit() {
        ClassBuilder<B> b(info_);
        B::describe(b);
        return *this;
    }

private:
    ClassBuilder& add_op(std::string name, ArgKind kind,
                         std::function<void(Component&, const Arg&)> fn) {
        for (auto& o : info_.ops)
            if (o.name == name) {
                o.arg = kind;
                o.call = std::move(fn);
                return *this;
            }
        info_.ops.push_back({std::move(name), kind, std::move(fn)});
        return *this;
    }
    void replace_or_add(FieldInfo f) {
        for (auto& o : info_.fields)
            if (o.name == f.name) {
                o = std::move(f);
                return;
            }
        info_.fields.push_back(std::move(f));
    }
    ClassInfo& info_;
    FieldInfo* last_field_ = nullptr;
};

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Registers T under `name`; T::describe(ClassBuilder<T>&) lists its fields and operations.
    template <class T>
    ClassInfo& add(std::string name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        if constexpr (!std::is_abstract_v<T>) {
            const ClassInfo* self = info.get();
            info->create = [self]() -> std::unique_ptr<Component> {
                auto c = std::make_unique<T>();
                c->class_info_ = self;
                return c;
            };
        }
        ClassBuilder<T> b(*info);
        T::describe(b);
        return add_info(std::move(info));
    }
    // Registers T with a base already registered (its fields come first).
    template <class T, class Base>
    ClassInfo& add(std::string name) {
        ClassInfo& info = add<T>(std::move(name));
        info.base = find(typeid(Base));
        return info;
    }

    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    template <class T>
    const ClassInfo* find() const {
        return find(typeid(T));
    }
    const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }

    // Calls an operation by name; returns "" or what is wrong (unknown name, wrong argument).
    std::string call(Component& c, std::string_view op, const Arg& arg = {}) const;

private:
    ClassInfo& add_info(std::unique_ptr<ClassInfo> info);
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::string, ClassInfo*> by_name_;
    std::unordered_map<std::type_index, ClassInfo*> by_type_;
};

}  // namespace td
