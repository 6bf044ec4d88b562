/*
 * Turns JSON values into typed fields and back. Each read() returns an empty string on success or
 * a message saying what was wrong, and sets the field only once the value has passed its checks.
 * Vectors, rectangles and colour lists go through read_floats() and read_float(), so they share
 * one set of number checks. Object references take two steps: read() checks the JSON and hands the
 * path to the reader, and the field is set later, when the callback receives the object.
 */
#include "platform/core/FieldCodec.h"

#include <cfloat>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace td {

// Gives a phrase that fits after "got" in an error message. Texts are quoted whole, while a list
// shows only its length, such as "a list of 4".
std::string describe_json_type(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::string:
            return "the text \"" + j.get<std::string>() + "\"";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "the number " + j.dump();
        case nlohmann::json::value_t::array:
            return "a list of " + std::to_string(j.size());
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

std::string FieldCodec<int>::read(const nlohmann::json& j, int& v, FieldReader&) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        // Fetched as 64 bits so that a value just past the int range, such as 2147483648, is seen
        // whole and refused instead of being narrowed.
        auto x = j.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) return "the number " + j.dump() + " is out of range";
        v = int(x);
        return "";
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Accepts a whole number written as a float: 3.0 gives 3, while 3.5 falls through to the
        // error. The bound lies below the largest int, 2147483647, so the cast cannot overflow.
        if (d == std::floor(d) && std::abs(d) < 2e9) {
            v = int(d);
            return "";
        }
    }
    return "expected a whole number, got " + describe_json_type(j);
}

// A float must be finite: an infinity or a number beyond the float range would carry through
// every sum it enters.
static std::string read_float(const nlohmann::json& j, float& v) {
    if (!j.is_number()) return "expected a number, got " + describe_json_type(j);
    const double d = j.get<double>();
    if (!std::isfinite(d)) return "expected a finite number, got an infinite one";
    // Compared as a double, before narrowing: 1e39 is finite as a double but too large for a
    // float.
    if (std::abs(d) > double(FLT_MAX))
        return "expected a finite number, got " + j.dump() + ", beyond the float range";
    v = float(d);
    return "";
}

std::string FieldCodec<float>::read(const nlohmann::json& j, float& v, FieldReader&) {
    return read_float(j, v);
}

std::string join_choices(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Two names give "A or B"; a single name stands alone, and an empty list gives an empty
        // text.
        if (i) out += i + 1 == names.size() ? " or " : ", ";
        out += names[i];
    }
    return out;
}

nlohmann::json FieldCodec<float>::write(float v) {
    // JSON has no infinity or NaN, so these are written as null, which read_float() refuses as not
    // a number.
    if (!std::isfinite(v)) return nullptr;
    // Six significant digits keep summaries readable and stable.
    char buf[32];
    // The rounded text is parsed back so that the result is still a JSON number: 0.1f comes out as
    // 0.1 without its float tail, and 1234567 becomes 1234570.
    std::snprintf(buf, sizeof buf, "%.6g", double(v));
    return std::strtod(buf, nullptr);
}

// A non-zero n_alt is a second accepted length, and `out` needs room for the longer one. With the
// shorter list the remaining entries keep what the caller put there. A bad entry stops the loop
// after earlier ones were stored, which is why callers read into a local array first.
static std::string read_floats(const nlohmann::json& j, float* out, size_t n, size_t n_alt = 0) {
    if (!j.is_array() || (j.size() != n && (n_alt == 0 || j.size() != n_alt)))
        return "expected a list of " + std::to_string(n) + " numbers, got " + describe_json_type(j);
    for (size_t i = 0; i < j.size(); ++i)
        if (std::string e = read_float(j[i], out[i]); !e.empty())
            return "entry " + std::to_string(i) + ": " + e;
    return "";
}

std::string FieldCodec<Vec2>::read(const nlohmann::json& j, Vec2& v, FieldReader&) {
    float f[2];
    auto e = read_floats(j, f, 2);
    if (e.empty()) v = {f[0], f[1]};
    return e;
}
nlohmann::json FieldCodec<Vec2>::write(Vec2 v) {
    return {FieldCodec<float>::write(v.x), FieldCodec<float>::write(v.y)};
}

std::string FieldCodec<Vec3>::read(const nlohmann::json& j, Vec3& v, FieldReader&) {
    float f[3];
    auto e = read_floats(j, f, 3);
    if (e.empty()) v = {f[0], f[1], f[2]};
    return e;
}
nlohmann::json FieldCodec<Vec3>::write(Vec3 v) {
    return {FieldCodec<float>::write(v.x), FieldCodec<float>::write(v.y),
            FieldCodec<float>::write(v.z)};
}

std::string FieldCodec<Color>::read(const nlohmann::json& j, Color& v, FieldReader&) {
    if (j.is_string()) {
        auto c = Color::from_hex(j.get<std::string>());
        if (!c) return "expected a colour like \"#rrggbb\", got " + describe_json_type(j);
        v = *c;
        return "";
    }
    // Preset to 1 so that a list of three leaves alpha opaque: [0.2, 0.4, 0.6] gets alpha 1.
    float f[4] = {1, 1, 1, 1};
    auto e = read_floats(j, f, 4, 3);
    if (!e.empty())
        return "expected a colour [r, g, b(, a)] or \"#rrggbb\", got " + describe_json_type(j);
    v = {f[0], f[1], f[2], f[3]};
    return "";
}
nlohmann::json FieldCodec<Color>::write(Color c) {
    return {FieldCodec<float>::write(c.r), FieldCodec<float>::write(c.g),
            FieldCodec<float>::write(c.b), FieldCodec<float>::write(c.a)};
}

std::string FieldCodec<Rect>::read(const nlohmann::json& j, Rect& v, FieldReader&) {
    float f[4];
    auto e = read_floats(j, f, 4);
    if (e.empty()) v = {f[0], f[1], f[2], f[3]};
    return e;
}
nlohmann::json FieldCodec<Rect>::write(Rect r) {
    return {FieldCodec<float>::write(r.x), FieldCodec<float>::write(r.y),
            FieldCodec<float>::write(r.width), FieldCodec<float>::write(r.height)};
}

std::string path_of(const Object* o) {
    return o ? o->path() : std::string();
}

// Without a registry, or for a class it does not know, the name is the implementation's own type
// name, which may be hard to read.
std::string class_name_for(const Registry* r, const std::type_info& t) {
    if (r)
        if (auto* info = r->find(std::type_index(t))) return info->name;
    return t.name();
}

std::string FieldCodec<Ref<Object>>::read(const nlohmann::json& j, Ref<Object>& v, FieldReader& r) {
    if (j.is_null()) {
        v = nullptr;
        return "";
    }
    if (!j.is_string()) return "expected an object path, got " + describe_json_type(j);
    std::string path = j.get<std::string>();
    // The callback holds the field by reference and the path by copy, so the field must stay at
    // its address until the callback runs. Until then it keeps its old value, and a missing object
    // is reported by the callback, not by read().
    r.defer(path, [&v, path](Object* o) -> std::string {
        if (!o) return "no object at '" + path + "'";
        v = o;
        return "";
    });
    return "";
}

// An unset reference becomes null, which read() turns back into an unset one.
nlohmann::json FieldCodec<Ref<Object>>::write(const Ref<Object>& v) {
    if (!v) return nullptr;
    return v->path();
}

Object* object_of_component(const Component* c) {
    return c ? &c->object() : nullptr;
}

// The first match in the object's component order wins. `o` must not be null; the component codec
// checks that before calling, and its dynamic_cast test also accepts classes derived from the
// wanted one.
Component* find_component_of_type(Object* o, const std::function<bool(Component*)>& is_t) {
    for (auto& c : o->components())
        if (is_t(c.get())) return c.get();
    return nullptr;
}

}  // namespace td
