#pragma once
// The registry: every component class describes its fields and operations once, and scene
// files, delayed calls, messages, UI bindings, animation events, summaries and the inspector
// use that. A field's role, range and checks are stated where it is declared:
//
//   static void describe(ClassBuilder<HeliController>& c) {
//       c.field("Throttle", &HeliController::Throttle).required();
//       c.field("aircraft_obj", &HeliController::aircraft_obj).required().needs<Rigidbody>();
//       c.field("All_camera", &HeliController::All_camera).min_size(4, "entry 3 is the fall
//       camera"); c.field("speedBoost", &HeliController::speedBoost).range(0, 100);
//       c.state("speed", &HeliController::speed);      // summaries and the inspector only
//       c.op("comp", &HeliController::comp);
//       c.class_value("isGravity", &HeliController::isGravity, false);
//   }
//
// Roles: a scene field is set in scene and prefab files; a state field is what the behaviour
// computes while it runs, shown in summaries and the inspector and refused in a file; a
// class-wide value (static member) outlives scenes and is put back to the value it is declared
// with by Registry::reset_class_values(). Every float read from a file must be finite.
// A class that derives from a described class says so with `c.inherit<Base>()`; the base's
// fields and checks then belong to the base's entry, once.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Arg.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Object.h"

namespace td {

using Json = nlohmann::json;

enum class FieldRole {
    Scene,  // set in scene and prefab files
    State,  // computed at run time; summaries and the inspector only
};

struct FieldRange {
    double lo = 0;
    double hi = 0;
};

struct FieldInfo {
    std::string name;
    std::string type_name;
    FieldRole role = FieldRole::Scene;
    bool reference = false;           // holds references to scene objects
    bool required = false;            // a reference that must be set in the scene
    std::vector<std::string> values;  // an enumeration's value names
    std::optional<FieldRange> range;  // a number's allowed range, ends included

    // Reads a value from a scene file; returns "" or what is wrong. Refuses state fields and
    // numbers outside the range.
    std::string read(Component& c, const Json& j, FieldReader& r) const;
    std::function<Json(const Component&)> write;
    // For references: whether it points somewhere.
    std::function<bool(const Component&)> is_set;

    // The codec's read, without the role and range rules.
    std::function<std::string(Component&, const Json&, FieldReader&)> decode;
    // For numbers: the value, to compare with the range.
    std::function<double(const Component&)> number;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
    // An operation without an argument is also kept as the member itself, so that a call made
    // every frame (a delayed one) needs neither the function object nor an argument.
    void (Component::*plain)() = nullptr;
};

// A class-wide value (static member) exposed to summaries, the inspector and tests.
struct ClassValueInfo {
    std::string name;
    std::function<Json()> write;
    std::function<std::string(const Json&)> read;  // sets it; "" or what is wrong
    std::function<void()> reset;                   // back to its declared value
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    const ClassInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // null for abstract classes
    HookMask hooks = kAllHooks;     // the frame hooks the class overrides (hooks_of<T>())
    std::vector<FieldInfo> fields;  // own fields, in declaration order
    std::vector<OpInfo> ops;        // own operations
    std::vector<ClassValueInfo> class_values;
    std::vector<std::function<void()>> unlisted_resets;  // class-wide values summaries skip
    // Each gives a call that puts its unlisted value back as it is now.
    std::vector<std::function<std::function<void()>()>> unlisted_keeps;
    std::function<Component*()> instance;  // the class-wide instance, if the class has one
    std::function<void()> reset_instance;  // clears it
    std::function<void(Component*)> set_instance;
    // Checks of field values after a scene is loaded; each returns "" or "field: what is wrong".
    std::vector<std::function<std::string(const Component&)>> checks;

    // Own or inherited.
    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    // The no-argument operation registered for this member, own or inherited.
    const OpInfo* op_of(void (Component::*member)()) const;
    // Base fields first, then own.
    std::vector<const FieldInfo*> all_fields() const;
    bool is_a(const ClassInfo& other) const;

    // Set by inherit<B>(); resolved when the class is added.
    std::optional<std::type_index> base_type;
    std::function<void(ClassInfo&)> describe_base;
};

namespace registry_detail {

template <class M>
constexpr bool is_list = false;
template <class E>
constexpr bool is_list<std::vector<E>> = true;

// The component of type C a reference field leads to (null when unset or missing).
template <class C, class R>
C* component_at(const R& ref) {
    if constexpr (std::is_same_v<R, Ref<Object>>) {
        Object* o = ref.get();
        return o ? o->get_component<C>() : nullptr;
    } else {
        return dynamic_cast<C*>(ref.get());
    }
}

std::string missing_component(const std::string& field, const Object& o, const Registry* reg,
                              const std::type_info& t);

}  // namespace registry_detail

template <class T>
class ClassBuilder;

// Role, range and checks of the field just declared.
template <class T, class M>
class FieldBuilder {
public:
    FieldBuilder(ClassInfo& info, const Registry* reg, size_t index, M T::*member)
        : info_(info), reg_(reg), index_(index), member_(member) {}

    // A reference the scene must set.
    FieldBuilder& required() {
        field().required = true;
        return *this;
    }
    // A number that must lie within lo..hi (ends included).
    FieldBuilder& range(double lo, double hi) {
        static_assert(std::is_arithmetic_v<M>, "range() is for numbers");
        field().range = FieldRange{lo, hi};
        return *this;
    }
    // A reference (or list of references) whose objects must carry a C.
    template <class C>
    FieldBuilder& needs() {
        std::string name = field().name;
        const Registry* reg = reg_;
        check_each([name, reg](const T&, auto& ref) -> std::string {
            Object* o = object_of(ref);
            if (!o || registry_detail::component_at<C>(ref)) return "";
            return registry_detail::missing_component(name, *o, reg, typeid(C));
        });
        return *this;
    }
    // The C (an animation player) the reference leads to must have every clip named.
    template <class C>
    FieldBuilder& clips(std::initializer_list<const char*> names) {
        if constexpr (std::is_same_v<M, Ref<Object>>) needs<C>();
        std::vector<std::string> want(names.begin(), names.end());
        std::string name = field().name;
        check_each([want, name](const T&, auto& ref) -> std::string {
            C* player = registry_detail::component_at<C>(ref);
            if (!player) return "";
            for (auto& n : want)
                if (!player->find_state(n))
                    return name + ": the player on '" + player->object().path() +
                           "' has no clip named '" + n + "'";
            return "";
        });
        return *this;
    }
    // A list that needs at least n entries; `reason` says why.
    FieldBuilder& min_size(size_t n, std::string reason) {
        static_assert(registry_detail::is_list<M>, "min_size() is for lists");
        auto member = member_;
        std::string name = field().name;
        info_.checks.push_back([member, name, n, reason](const Component& c) -> std::string {
            size_t has = (static_cast<const T&>(c).*member).size();
            if (has >= n) return "";
            return name + ": needs at least " + std::to_string(n) + " (" + reason + "), has " +
                   std::to_string(has);
        });
        return *this;
    }

private:
    FieldInfo& field() { return info_.fields[index_]; }
    template <class R>
    static Object* object_of(const R& ref) {
        if constexpr (std::is_same_v<R, Ref<Object>>)
            return ref.get();
        else
            return ref ? &ref->object() : nullptr;
    }
    // Runs fn on the reference, or on each entry of a list of references.
    template <class Fn>
    void check_each(Fn fn) {
        auto member = member_;
        info_.checks.push_back([member, fn](const Component& c) -> std::string {
            const T& t = static_cast<const T&>(c);
            const M& m = t.*member;
            if constexpr (registry_detail::is_list<M>) {
                for (auto& e : m)
                    if (std::string err = fn(t, e); !err.empty()) return err;
                return "";
            } else {
                return fn(t, m);
            }
        });
    }
    ClassInfo& info_;
    const Registry* reg_;
    size_t index_;
    M T::*member_;
};

template <class T>
class ClassBuilder {
public:
    // `reg` names the classes in check messages; may be null.
    explicit ClassBuilder(ClassInfo& info, const Registry* reg = nullptr)
        : info_(info), reg_(reg) {}

    // A scene field: set in scene and prefab files.
    template <class M, class C>
    FieldBuilder<T, M> field(std::string name, M C::*member) {
        return add_field<M>(std::move(name), static_cast<M T::*>(member), FieldRole::Scene);
    }
    // A run-time state field: summaries and the inspector show it; files may not set it.
    template <class M, class C>
    FieldBuilder<T, M> state(std::string name, M C::*member) {
        return add_field<M>(std::move(name), static_cast<M T::*>(member), FieldRole::State);
    }

    template <class C>
    ClassBuilder& op(std::string name, void (C::*fn)()) {
        void (T::*own)() = fn;
        return add_op(
            std::move(name), ArgKind::None,
            [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); },
            static_cast<void (Component::*)()>(own));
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

    // An operation without an argument made from a callable, for a family of operations that
    // differ only in a number they pass on (a level panel's "level<N>_Button").
    ClassBuilder& op_call(std::string name, std::function<void(T&)> fn) {
        return add_op(std::move(name), ArgKind::None,
                      [fn = std::move(fn)](Component& c, const Arg&) { fn(static_cast<T&>(c)); });
    }

    // A class-wide value and the value it is declared with, which reset_class_values() puts
    // back whatever the value holds when the class is registered:
    //     c.class_value("plane_number", &Store_Manager::plane_number, 0);
    template <class V>
    ClassBuilder& class_value(std::string name, V* value, std::type_identity_t<V> declared) {
        ClassValueInfo v;
        v.name = std::move(name);
        v.write = [value] { return FieldCodec<V>::write(*value); };
        v.read = [value](const Json& j) {
            NoReferences r;
            return FieldCodec<V>::read(j, *value, r);
        };
        v.reset = [value, declared = std::move(declared)] { *value = declared; };
        info_.class_values.push_back(std::move(v));
        return *this;
    }
    // A class-wide value that summaries do not list, reset all the same.
    template <class V>
    ClassBuilder& unlisted_class_value(V* value, std::type_identity_t<V> declared) {
        info_.unlisted_resets.push_back(
            [value, declared = std::move(declared)] { *value = declared; });
        info_.unlisted_keeps.push_back(
            [value] { return std::function<void()>([value, kept = *value] { *value = kept; }); });
        return *this;
    }
    // The class-wide instance (a static Ref<T> or T*); reset clears it.
    template <class P>
    ClassBuilder& instance(P* holder) {
        info_.instance = [holder]() -> Component* {
            if constexpr (std::is_pointer_v<P>)
                return *holder;
            else
                return holder->get();
        };
        info_.reset_instance = [holder] { *holder = nullptr; };
        info_.set_instance = [holder](Component* c) {
            if constexpr (std::is_pointer_v<P>)
                *holder = static_cast<P>(c);
            else
                *holder = static_cast<typename P::element_type*>(c);
        };
        return *this;
    }
    // A check that no verb above states; returns "" or "field: what is wrong".
    ClassBuilder& check(std::function<std::string(const T&)> fn) {
        info_.checks.push_back(
            [fn = std::move(fn)](const Component& c) { return fn(static_cast<const T&>(c)); });
        return *this;
    }
    // T derives from B, which describes its own fields, operations and checks.
    template <class B>
    ClassBuilder& inherit() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base_type = std::type_index(typeid(B));
        info_.describe_base = [reg = reg_](ClassInfo& into) {
            ClassBuilder<B> b(into, reg);
            B::describe(b);
        };
        return *this;
    }

private:
    template <class M>
    FieldBuilder<T, M> add_field(std::string name, M T::*member, FieldRole role) {
        FieldInfo f;
        f.name = std::move(name);
        f.role = role;
        f.type_name = FieldCodec<M>::type_name();
        f.reference = FieldCodec<M>::kReference;
        f.decode = [member](Component& c, const Json& j, FieldReader& r) {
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
        if constexpr (std::is_arithmetic_v<M>) {
            f.number = [member](const Component& c) {
                return double(static_cast<const T&>(c).*member);
            };
        }
        if constexpr (std::is_enum_v<M>) f.values = enum_value_names<M>();
        size_t index = info_.fields.size();
        for (size_t i = 0; i < info_.fields.size(); ++i)
            if (info_.fields[i].name == f.name) index = i;
        if (index == info_.fields.size())
            info_.fields.push_back(std::move(f));
        else
            info_.fields[index] = std::move(f);
        return FieldBuilder<T, M>(info_, reg_, index, member);
    }
    ClassBuilder& add_op(std::string name, ArgKind kind,
                         std::function<void(Component&, const Arg&)> fn,
                         void (Component::*plain)() = nullptr) {
        for (auto& o : info_.ops)
            if (o.name == name) {
                o.arg = kind;
                o.call = std::move(fn);
                o.plain = plain;
                return *this;
            }
        info_.ops.push_back({std::move(name), kind, std::move(fn), plain});
        return *this;
    }
    ClassInfo& info_;
    const Registry* reg_;
};

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Registers T under `name`; T::describe(ClassBuilder<T>&) lists its fields and operations.
    // A base named with inherit<B>() should be registered first; if it is not, its fields and
    // checks are described into T's own entry.
    template <class T>
    ClassInfo& add(std::string name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->hooks = hooks_of<T>();
        if constexpr (!std::is_abstract_v<T>) {
            const ClassInfo* self = info.get();
            info->create = [self]() -> std::unique_ptr<Component> {
                auto c = std::make_unique<T>();
                c->class_info_ = self;
                return c;
            };
        }
        ClassBuilder<T> b(*info, this);
        T::describe(b);
        resolve_base(*info);
        return add_info(std::move(info));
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

    // Puts every registered class-wide value back to its declared value and clears the
    // class-wide instances: a fresh run, as after starting the program.
    void reset_class_values() const;
    // Every class-wide value and instance as it is now; calling the result puts them back
    // (for a second game that borrows the program for a while, such as the replay viewer).
    std::function<void()> keep_class_values() const;

private:
    void resolve_base(ClassInfo& info) const;
    ClassInfo& add_info(std::unique_ptr<ClassInfo> info);
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::string, ClassInfo*> by_name_;
    std::unordered_map<std::type_index, ClassInfo*> by_type_;
};

}  // namespace td
