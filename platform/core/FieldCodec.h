#pragma once
// How a field's value is read from and written to scene files and summaries. Modules add
// codecs for their own value types (asset handles) by specialising FieldCodec.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"

namespace td {

class Object;
class Component;
class Assets;
class Registry;

// What a codec may ask of the loader while reading a field.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // Resolves an object path once the whole scene exists, then calls bind with the object
    // (null when nothing is at the path). bind returns "" or what is wrong.
    virtual void defer(const std::string& path, std::function<std::string(Object*)> bind) = 0;
    virtual Assets* assets() = 0;
    virtual const Registry* registry() = 0;
};

// A reader for values that hold no references or assets (class-wide values).
class NoReferences : public FieldReader {
public:
    void defer(const std::string&, std::function<std::string(Object*)>) override {}
    Assets* assets() override { return nullptr; }
    const Registry* registry() override { return nullptr; }
};

std::string describe_json_type(const nlohmann::json& j);

template <class T, class Enable = void>
struct FieldCodec;  // no codec: a field of this type cannot be described

template <>
struct FieldCodec<bool> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "bool"; }
    static std::string read(const nlohmann::json& j, bool& v, FieldReader&) {
        if (!j.is_boolean()) return "expected true or false, got " + describe_json_type(j);
        v = j.get<bool>();
        return "";
    }
    static nlohmann::json write(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "int"; }
    static std::string read(const nlohmann::json& j, int& v, FieldReader&);
    static nlohmann::json write(int v) { return v; }
};

template <>
struct FieldCodec<float> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "float"; }
    static std::string read(const nlohmann::json& j, float& v, FieldReader&);
    static nlohmann::json write(float v);
};

template <>
struct FieldCodec<std::string> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "text"; }
    static std::string read(const nlohmann::json& j, std::string& v, FieldReader&) {
        if (!j.is_string()) return "expected a text, got " + describe_json_type(j);
        v = j.get<std::string>();
        return "";
    }
    static nlohmann::json write(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vec2> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "2 floats"; }
    static std::string read(const nlohmann::json& j, Vec2& v, FieldReader&);
    static nlohmann::json write(Vec2 v);
};

template <>
struct FieldCodec<Vec3> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "3 floats"; }
    static std::string read(const nlohmann::json& j, Vec3& v, FieldReader&);
    static nlohmann::json write(Vec3 v);
};

template <>
struct FieldCodec<Color> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "colour"; }
    // [r, g, b], [r, g, b, a] in 0..1, or "#rrggbb[aa]"
    static std::string read(const nlohmann::json& j, Color& v, FieldReader&);
    static nlohmann::json write(Color v);
};

template <>
struct FieldCodec<Rect> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "rectangle"; }
    static std::string read(const nlohmann::json& j, Rect& v, FieldReader&);  // [x, y, w, h]
    static nlohmann::json write(Rect v);
};

// An enumeration is stored typed and written by name. Its module lists the names once:
//   template <> struct EnumNames<ImageFill> {
//       static constexpr std::pair<ImageFill, std::string_view> table[] = {
//           {ImageFill::Simple, "Simple"}, {ImageFill::Horizontal, "Horizontal"}};
//   };
template <class E>
struct EnumNames;

template <class E>
std::vector<std::string> enum_value_names() {
    std::vector<std::string> out;
    for (auto& [value, name] : EnumNames<E>::table)
        out.emplace_back(name);
    return out;
}

// "A, B or C"
std::string join_choices(const std::vector<std::string>& names);

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "one of " + join_choices(enum_value_names<E>()); }
    static std::string read(const nlohmann::json& j, E& v, FieldReader&) {
        if (j.is_string()) {
            const std::string t = j.get<std::string>();
            for (auto& [value, name] : EnumNames<E>::table)
                if (name == t) {
                    v = value;
                    return "";
                }
        }
        return describe_json_type(j) + " is not one of " + join_choices(enum_value_names<E>());
    }
    static nlohmann::json write(E v) {
        for (auto& [value, name] : EnumNames<E>::table)
            if (value == v) return std::string(name);
        return nullptr;
    }
};

// The path written for an object in summaries.
std::string path_of(const Object* o);
// Name of a component class for messages ("Slider"), from the registry when known.
std::string class_name_for(const Registry* r, const std::type_info& t);

// A reference to a scene object: its path.
template <>
struct FieldCodec<Ref<Object>> {
    static constexpr bool kReference = true;
    static std::string type_name() { return "object"; }
    static std::string read(const nlohmann::json& j, Ref<Object>& v, FieldReader& r);
    static nlohmann::json write(const Ref<Object>& v);
    static bool is_set(const Ref<Object>& v) { return bool(v); }
};

Object* object_of_component(const Component* c);
Component* find_component_of_type(Object* o, const std::function<bool(Component*)>& is_t);

// A reference to a component of type C on the object at a path.
template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr bool kReference = true;
    static std::string type_name() { return "reference"; }
    static std::string read(const nlohmann::json& j, Ref<C>& v, FieldReader& r) {
        if (j.is_null()) {
            v = nullptr;
            return "";
        }
        if (!j.is_string()) return "expected an object path, got " + describe_json_type(j);
        std::string path = j.get<std::string>();
        const Registry* reg = r.registry();
        r.defer(path, [&v, path, reg](Object* o) -> std::string {
            if (!o) return "no object at '" + path + "'";
            C* c = static_cast<C*>(find_component_of_type(
                o, [](Component* x) { return dynamic_cast<C*>(x) != nullptr; }));
            if (!c) return "'" + path + "' has no " + class_name_for(reg, typeid(C));
            v = c;
            return "";
        });
        return "";
    }
    static nlohmann::json write(const Ref<C>& v) {
        if (!v) return nullptr;
        return path_of(object_of_component(v.get()));
    }
    static bool is_set(const Ref<C>& v) { return bool(v); }
};

// A list of any codec's values, written as a JSON array.
template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr bool kReference = FieldCodec<T>::kReference;
    static std::string type_name() { return "list of " + FieldCodec<T>::type_name(); }
    static std::string read(const nlohmann::json& j, std::vector<T>& v, FieldReader& r) {
        if (!j.is_array()) return "expected a list, got " + describe_json_type(j);
        v.clear();
        v.resize(j.size());  // sized first: deferred references keep pointing at their slot
        for (size_t i = 0; i < j.size(); ++i) {
            std::string e = FieldCodec<T>::read(j[i], v[i], r);
            if (!e.empty()) return "entry " + std::to_string(i) + ": " + e;
        }
        return "";
    }
    static nlohmann::json write(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (auto& x : v)
            a.push_back(FieldCodec<T>::write(x));
        return a;
    }
    static bool is_set(const std::vector<T>& v) {
        if constexpr (kReference) {
            if (v.empty()) return false;
            for (auto& x : v)
                if (!FieldCodec<T>::is_set(x)) return false;
        }
        return true;
    }
};

}  // namespace td
