/*
 * Turns clip JSON into checked clips and computes track values from their keys. The asset loader
 * reads the file and hands the JSON to parse_clip, which passes each track and event to its own
 * reader. Readers return an error text, empty for success, and each level puts its place in front
 * of it; the first error ends the parse and no partial clip is returned. Playback depends on two
 * orders settled here: keys must already be sorted by time in the file, while events are sorted
 * after reading.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "platform/core/Assets.h"
#include "platform/core/JsonFile.h"

namespace td {

using Json = nlohmann::json;

// These texts are also the names accepted in clip files, because find_property compares against
// them. Changing one changes the file format.
const char* to_string(AnimProperty p) {
    switch (p) {
        case AnimProperty::Position:
            return "position";
        case AnimProperty::Rotation:
            return "rotation";
        case AnimProperty::Scale:
            return "scale";
        case AnimProperty::Shown:
            return "shown";
        case AnimProperty::Color:
            return "color";
        case AnimProperty::Fill:
            return "fill";
        case AnimProperty::AnchoredPosition:
            return "anchoredPosition";
        case AnimProperty::UiScale:
            return "uiScale";
    }
    return "?";
}

// parse_wrap_mode matches against these texts, so they too are part of the file format.
const char* to_string(WrapMode w) {
    switch (w) {
        case WrapMode::Once:
            return "Once";
        case WrapMode::Loop:
            return "Loop";
        case WrapMode::ClampForever:
            return "ClampForever";
    }
    return "?";
}

// The match is exact, including case, and out is left alone when nothing matches. A new mode has
// to be added to this list as well to be readable.
bool parse_wrap_mode(const std::string& text, WrapMode& out) {
    for (WrapMode w : {WrapMode::Once, WrapMode::Loop, WrapMode::ClampForever})
        if (text == to_string(w)) {
            out = w;
            return true;
        }
    return false;
}

// Fills all four numbers whatever the track's width; those a key did not give come from the
// AnimationKey defaults, or from what read_track set. A track without keys gives four zeros.
void AnimationTrack::sample(float t, float out[4]) const {
    for (int i = 0; i < 4; ++i)
        out[i] = keys.empty() ? 0.0f : keys.front().v[i];
    if (keys.empty()) return;
    // First key later than t.
    auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                  [](float x, const AnimationKey& k) { return x < k.t; });
    // Before the first key the copy made above is already the answer.
    if (after == keys.begin()) return;
    // The last key at or before t. Of several keys with the same time the last one counts from
    // that time on, so two keys at 1 make a sudden jump there.
    const AnimationKey& a = *(after - 1);
    // After the last key there is nothing to blend toward, and a shown flag holds its value until
    // the next key's time.
    if (after == keys.end() || property == AnimProperty::Shown) {
        std::copy(a.v, a.v + 4, out);
        return;
    }
    const AnimationKey& b = *after;
    float span = b.t - a.t;
    // Keys of 10 at time 0 and 30 at time 2 give f = 0.25 at t = 0.5, so the value is 15.
    float f = span > 0 ? (t - a.t) / span : 1.0f;
    for (int i = 0; i < 4; ++i)
        out[i] = a.v[i] + (b.v[i] - a.v[i]) * f;
}

namespace {

// The widths count the values after the time, so a key's list is one entry longer.
struct PropertyInfo {
    AnimProperty property;
    int min_width, max_width;
    const char* layout;  // for messages
};

// A property can be used in files only if it has a row here, even when to_string knows its name.
// Color and UiScale accept two widths; read_track holds each track to one of them.
const PropertyInfo kProperties[] = {
    {AnimProperty::Position, 3, 3, "[t, x, y, z]"},
    {AnimProperty::Rotation, 3, 3, "[t, x, y, z]"},
    {AnimProperty::Scale, 3, 3, "[t, x, y, z]"},
    {AnimProperty::Shown, 1, 1, "[t, 0 or 1]"},
    {AnimProperty::Color, 3, 4, "[t, r, g, b] or [t, r, g, b, a]"},
    {AnimProperty::Fill, 1, 1, "[t, amount]"},
    {AnimProperty::AnchoredPosition, 2, 2, "[t, x, y]"},
    {AnimProperty::UiScale, 2, 3, "[t, x, y] or [t, x, y, z]"},
};

// Returns a pointer into the static table, or null for an unknown name.
const PropertyInfo* find_property(const std::string& name) {
    for (auto& p : kProperties)
        if (name == to_string(p.property)) return &p;
    return nullptr;
}

std::string property_names() {
    std::string s;
    for (auto& p : kProperties)
        s += std::string(s.empty() ? "" : ", ") + to_string(p.property);
    return s;
}

// Clip numbers are floats: a double beyond their range has no float to become.
bool is_float(const Json& j) {
    // Whole numbers count too. A value such as 1e39 is finite as a double but above the largest
    // float, about 3.4e38, so it is refused.
    return j.is_number() && std::isfinite(j.get<double>()) &&
           std::fabs(j.get<double>()) <= double(std::numeric_limits<float>::max());
}

// Refusing unknown keys turns a misspelled optional key into an error instead of a silently used
// default. The callers make sure that obj is an object first.
std::string unknown_keys(const Json& obj, std::initializer_list<const char*> known) {
    for (auto& [k, v] : obj.items()) {
        bool ok = false;
        for (const char* n : known)
            ok = ok || k == n;
        if (!ok) return "unknown key '" + k + "'";
    }
    return "";
}

// The clip's length must be known by now, as key times are checked against it. On an error t may
// be partly filled, and parse_clip drops it.
std::string read_track(const Json& j, float length, AnimationTrack& t) {
    if (!j.is_object()) return "expected an object, got " + describe_json_type(j);
    if (auto e = unknown_keys(j, {"path", "property", "keys"}); !e.empty()) return e;
    auto path = j.find("path");
    if (path != j.end() && !path->is_string())
        return "path: expected a text, got " + describe_json_type(*path);
    if (path != j.end()) t.path = path->get<std::string>();
    auto prop = j.find("property");
    if (prop == j.end()) return "property: missing";
    if (!prop->is_string()) return "property: expected a text, got " + describe_json_type(*prop);
    const PropertyInfo* info = find_property(prop->get<std::string>());
    if (!info)
        return "property: unknown property \"" + prop->get<std::string>() +
               "\" (known: " + property_names() + ")";
    t.property = info->property;
    auto keys = j.find("keys");
    if (keys == j.end()) return "keys: missing";
    if (!keys->is_array() || keys->empty())
        return "keys: expected a list of keys, got " + describe_json_type(*keys);
    // -1 means that no key has been read; the first key then sets the width for the rest. A color
    // track that starts with three values refuses a later key with four.
    t.width = -1;
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        std::string where = "key " + std::to_string(i) + ": ";
        // Anything but a list gets -1, as does an empty list, so both fail the width test below.
        // Passing that test also means k[0] exists.
        int width = k.is_array() ? int(k.size()) - 1 : -1;
        if (width < info->min_width || width > info->max_width)
            return where + "expected " + info->layout + ", got " + describe_json_type(k);
        if (t.width >= 0 && width != t.width)
            return where + "has " + std::to_string(width) + " values, the keys before have " +
                   std::to_string(t.width);
        t.width = width;
        // Entry 0 is the time, so it is checked together with the values.
        for (size_t n = 0; n < k.size(); ++n)
            if (!is_float(k[n])) return where + "entry " + std::to_string(n) + " is not a number";
        AnimationKey key;
        key.t = k[0].get<float>();
        for (int n = 0; n < width; ++n)
            key.v[n] = k[size_t(n) + 1].get<float>();
        // The default third value is 0, which would flatten the z scale. The track's width stays
        // 2.
        if (info->property == AnimProperty::UiScale && width == 2) key.v[2] = 1;
        // The bound has a small tolerance: in a clip of length 1, a key at 1.00005 passes and one
        // at 1.001 does not.
        if (key.t < 0 || key.t > length + 1e-4f)
            return where + "time " + k[0].dump() + " is outside the clip (0 to its length)";
        // Equal times are allowed and give a step; going back is refused because sample does a
        // binary search over the keys.
        if (!t.keys.empty() && key.t < t.keys.back().t)
            return where + "time " + k[0].dump() + " comes before the key before it";
        t.keys.push_back(key);
    }
    return "";
}

std::string read_event(const Json& j, float length, AnimationEvent& e) {
    if (!j.is_object()) return "expected an object, got " + describe_json_type(j);
    if (auto u = unknown_keys(j, {"time", "op", "arg"}); !u.empty()) return u;
    auto time = j.find("time");
    if (time == j.end()) return "time: missing";
    if (!is_float(*time)) return "time: expected a number, got " + describe_json_type(*time);
    e.time = time->get<float>();
    // The same tolerance as for keys.
    if (e.time < 0 || e.time > length + 1e-4f)
        return "time: " + time->dump() + " is outside the clip (0 to its length)";
    auto op = j.find("op");
    if (op == j.end()) return "op: missing";
    if (!op->is_string() || op->get<std::string>().empty())
        return "op: expected an operation name, got " + describe_json_type(*op);
    e.op = op->get<std::string>();
    // The type in the file picks the type the operation receives: 1 arrives as an int, 1.0 as a
    // float, and 3000000000 as a float because it does not fit an int. The int limits are compared
    // as doubles, before any narrowing. A missing or null arg leaves the default Arg.
    if (auto arg = j.find("arg"); arg != j.end()) {
        if (arg->is_boolean())
            e.arg = arg->get<bool>();
        else if ((arg->is_number_integer() || arg->is_number_unsigned()) &&
                 arg->get<double>() >= std::numeric_limits<int>::min() &&
                 arg->get<double>() <= std::numeric_limits<int>::max())
            e.arg = arg->get<int>();
        else if (arg->is_number() && is_float(*arg))
            e.arg = arg->get<float>();
        else if (arg->is_number())
            return "arg: " + arg->dump() + " is out of range";
        else if (arg->is_string())
            e.arg = arg->get<std::string>();
        else if (!arg->is_null())
            return "arg: expected true/false, a number or a text, got " + describe_json_type(*arg);
    }
    return "";
}

}  // namespace

// The file text both starts each error message and becomes the clip's path, which a scene field
// writes back later. On success error is not touched.
std::shared_ptr<AnimationClip> parse_clip(const Json& j, const std::string& file,
                                          std::string& error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<AnimationClip> {
        error = file + ": " + what;
        return nullptr;
    };
    if (!j.is_object()) return fail("expected an object, got " + describe_json_type(j));
    if (auto u = unknown_keys(j, {"name", "length", "wrapMode", "tracks", "events"}); !u.empty())
        return fail(u);
    auto clip = std::make_shared<AnimationClip>();
    clip->path = file;

    auto name = j.find("name");
    if (name == j.end()) return fail("name: missing");
    if (!name->is_string() || name->get<std::string>().empty())
        return fail("name: expected a clip name, got " + describe_json_type(*name));
    clip->name = name->get<std::string>();

    auto length = j.find("length");
    if (length == j.end()) return fail("length: missing");
    // Playback clamps and wraps its time against the length, so zero and negative lengths are
    // refused.
    if (!is_float(*length) || !(length->get<double>() > 0))
        return fail("length: expected a number above 0, got " + describe_json_type(*length));
    clip->length = length->get<float>();

    // Without this key the clip keeps the default, Once.
    if (auto w = j.find("wrapMode"); w != j.end()) {
        if (!w->is_string() || !parse_wrap_mode(w->get<std::string>(), clip->wrap_mode))
            return fail("wrapMode: expected \"Once\", \"Loop\" or \"ClampForever\", got " +
                        describe_json_type(*w));
    }

    if (auto tracks = j.find("tracks"); tracks != j.end()) {
        if (!tracks->is_array())
            return fail("tracks: expected a list, got " + describe_json_type(*tracks));
        for (size_t i = 0; i < tracks->size(); ++i) {
            AnimationTrack t;
            std::string e = read_track((*tracks)[i], clip->length, t);
            if (!e.empty()) {
                std::string label = "track " + std::to_string(i);
                const Json& tj = (*tracks)[i];
                // The label is taken from the raw JSON because read_track may have stopped before
                // filling t. The types are tested again since one of these entries may be what was
                // wrong.
                if (tj.is_object() && tj.contains("property") && tj["property"].is_string()) {
                    std::string path = tj.contains("path") && tj["path"].is_string()
                                           ? tj["path"].get<std::string>()
                                           : "";
                    label += " (\"" + path + "\", " + tj["property"].get<std::string>() + ")";
                }
                return fail(label + ": " + e);
            }
            clip->tracks.push_back(std::move(t));
        }
    }

    if (auto events = j.find("events"); events != j.end()) {
        if (!events->is_array())
            return fail("events: expected a list, got " + describe_json_type(*events));
        for (size_t i = 0; i < events->size(); ++i) {
            AnimationEvent ev;
            std::string e = read_event((*events)[i], clip->length, ev);
            if (!e.empty()) return fail("event " + std::to_string(i) + ": " + e);
            clip->events.push_back(std::move(ev));
        }
        // Events may stand in any order in the file. The stable sort keeps the file's order for
        // equal times, and Animation::fire relies on the sorted list to call them in playback
        // order.
        std::stable_sort(
            clip->events.begin(), clip->events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

// Must run before clips are requested from these assets. A missing file, unreadable JSON and a bad
// clip all end in a null result with the reason in err.
void add_clip_loader(Assets& assets) {
    assets.set_loader<AnimationClip>(
        [](Assets& a, const std::string& rel, std::string* err) -> std::shared_ptr<AnimationClip> {
            auto set = [&](const std::string& m) {
                // The caller may pass no place for the message.
                if (err) *err = m;
                return nullptr;
            };
            std::string why;
            auto file = a.file(rel, &why);
            if (!file) return set(why);
            Json j;
            if (std::string e = read_json_file(*file, j, rel); !e.empty()) return set(e);
            std::string e;
            // Passing rel rather than the resolved file keeps the asset path in the clip, so
            // FieldCodec::write gives a path that can be loaded again.
            auto clip = parse_clip(j, rel, e);
            if (!clip) return set(e);
            return clip;
        });
}

// Returns an error text, empty for success. A JSON null is valid and leaves an empty slot, which
// the player skips.
std::string FieldCodec<std::shared_ptr<AnimationClip>>::read(const Json& j,
                                                             std::shared_ptr<AnimationClip>& v,
                                                             FieldReader& r) {
    if (j.is_null()) {
        v = nullptr;
        return "";
    }
    if (!j.is_string()) return "expected a clip path, got " + describe_json_type(j);
    Assets* assets = r.assets();
    // A reader may come without assets; then only null can be read.
    if (!assets) return "clips cannot be loaded here";
    std::string err;
    v = assets->get<AnimationClip>(j.get<std::string>(), &err);
    return v ? "" : err;
}

// Writes the path alone, not the clip's contents, and an empty slot as null, which read accepts
// again.
Json FieldCodec<std::shared_ptr<AnimationClip>>::write(const std::shared_ptr<AnimationClip>& v) {
    if (!v) return nullptr;
    return v->path;
}

}  // namespace td
