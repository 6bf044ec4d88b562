/*
 * Turns the JSON text of an input script into a Script with its seed, settings, profile entries,
 * timed events, end conditions and report names. load_script_file reads the file and hands the
 * text to parse_script, which reads the sections one after another and calls parse_event for each
 * item of the event list. Problems are gathered in one error list, so a single run can show
 * several of them; only text that does not parse, or is not an object, ends the work at once.
 */
#include "platform/input/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/JsonFile.h"

namespace td {

using Json = nlohmann::ordered_json;  // keeps the profile entries in file order

// These names are also the JSON keys by which parse_event recognises an action, so changing one
// changes the script format.
const char* event_kind_name(ScriptEvent::Kind k) {
    using K = ScriptEvent::Kind;
    switch (k) {
        case K::Tap:
            return "tap";
        case K::Hold:
            return "hold";
        case K::Slide:
            return "slide";
        case K::Drag:
            return "drag";
        case K::Down:
            return "down";
        case K::Move:
            return "move";
        case K::Up:
            return "up";
        case K::Cancel:
            return "cancel";
        case K::Key:
            return "key";
        case K::HoldKey:
            return "hold_key";
        case K::Wheel:
            return "wheel";
        case K::Acceleration:
            return "acceleration";
        case K::AdvanceClock:
            return "advance_clock";
    }
    return "?";
}

namespace {

// parse_event finds only the kinds listed here, so a new kind needs an entry here as well as a
// name in event_kind_name and a case in the switch that reads it.
constexpr ScriptEvent::Kind kKinds[] = {
    ScriptEvent::Kind::Tap,          ScriptEvent::Kind::Hold,   ScriptEvent::Kind::Slide,
    ScriptEvent::Kind::Drag,         ScriptEvent::Kind::Down,   ScriptEvent::Kind::Move,
    ScriptEvent::Kind::Up,           ScriptEvent::Kind::Cancel, ScriptEvent::Kind::Key,
    ScriptEvent::Kind::HoldKey,      ScriptEvent::Kind::Wheel,  ScriptEvent::Kind::Acceleration,
    ScriptEvent::Kind::AdvanceClock,
};

// Accepts 3 and 3.0 but not 3.5. It says nothing about size, so callers check the range before
// they convert. They call it first because get<double> throws on a value that is not a number.
bool whole(const Json& j) {
    if (j.is_number_integer() || j.is_number_unsigned()) return true;
    return j.is_number_float() && std::floor(j.get<double>()) == j.get<double>();
}

// Collects messages with a common prefix.
struct Errors {
    // Refers to the result's own list, so parse_event can tell by its length whether an event
    // added a problem.
    std::vector<std::string>& out;
    std::string prefix;
    void add(const std::string& where, const std::string& what) {
        out.push_back(prefix + where + ": " + what);
    }
};

// Every number is checked against the range its destination can hold before it is converted.
constexpr double kMaxFloat = double(std::numeric_limits<float>::max());
// The longest run a script can ask for (and the latest time an event can have): about 115 days.
constexpr double kMaxSeconds = 1e7;
constexpr double kMaxFrames = kMaxSeconds * 60;
// How far advance_clock may move the clock, one event or all together: about 317 years.
constexpr double kMaxClockShift = 1e10;

std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Writes v only on success, so a caller can put a default in it first. An absent key is an error
// only if required; a wrong type or range is one either way. The default bounds are those of float
// because the slide and wheel values are narrowed to it.
bool read_number(const Json& obj, const char* key, double& v, Errors& err, const std::string& where,
                 bool required, double lo = -kMaxFloat, double hi = kMaxFloat) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) err.add(where, std::string("\"") + key + "\" is missing");
        return false;
    }
    if (!it->is_number()) {
        err.add(where, std::string("\"") + key + "\" must be a number");
        return false;
    }
    const double d = it->get<double>();
    if (lo == 0 && d < 0) {
        err.add(where, std::string("\"") + key + "\" must not be negative");
        return false;
    }
    // Written as a negated test so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(d >= lo && d <= hi)) {
        err.add(where, std::string("\"") + key + "\" is out of range: " + number_text(d) +
                           " (from " + number_text(lo) + " to " + number_text(hi) + ")");
        return false;
    }
    v = d;
    return true;
}

// Needs exactly n numbers. On failure the first elements of out may already be written, so callers
// use out only after true. The range test precedes get<float> because converting a double beyond
// float's range is undefined.
bool read_floats(const Json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number() || !(std::fabs(j[i].get<double>()) <= kMaxFloat)) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

bool read_vec2(const Json& obj, const char* key, Vec2& v, Errors& err, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        err.add(where, std::string("\"") + key + "\" is missing");
        return false;
    }
    float f[2];
    if (!read_floats(*it, f, 2)) {
        err.add(where, std::string("\"") + key + "\" must be [x, y] in pixels");
        return false;
    }
    v = {f[0], f[1]};
    return true;
}

bool read_text(const Json& obj, const char* key, std::string& v, Errors& err,
               const std::string& where) {
    auto it = obj.find(key);
    // An empty text is refused like a missing one, and read_path relies on that when it looks at
    // front().
    if (it == obj.end() || !it->is_string() || it->get<std::string>().empty()) {
        err.add(where, std::string("\"") + key + "\" must be a text");
        return false;
    }
    v = it->get<std::string>();
    return true;
}

void read_path(const Json& obj, const char* key, ScriptEvent& e, Errors& err,
               const std::string& where) {
    if (!read_text(obj, key, e.path, err, where)) return;
    if (e.path.front() != '/')
        err.add(where, std::string("\"") + key + "\" must be an absolute object path such as " +
                           "\"/Canvas/Play\", got \"" + e.path + "\"");
}

// Adds the event only if reading it raised no error, which it sees by comparing the length of the
// error list before and after. Problems in several fields are thus reported together, but a
// missing or doubled action ends the reading, since the fields to expect depend on the action.
void parse_event(const Json& j, int index, Script& s, Errors& err) {
    const std::string where = "events[" + std::to_string(index) + "]";
    if (!j.is_object()) {
        err.add(where, "must be an object");
        return;
    }
    ScriptEvent e;
    // The place in the file's list, kept because the events are sorted by time later and messages
    // still have to name the original position.
    e.index = index;
    size_t before = err.out.size();
    read_number(j, "at", e.at, err, where, true, 0, kMaxSeconds);

    std::vector<ScriptEvent::Kind> found;
    for (auto k : kKinds)
        if (j.contains(event_kind_name(k))) found.push_back(k);
    if (found.empty()) {
        err.add(where,
                "has no action (one of tap, hold, slide, drag, down, move, up, cancel, "
                "key, hold_key, wheel, acceleration, advance_clock)");
        return;
    }
    if (found.size() > 1) {
        err.add(where, std::string("has more than one action (\"") + event_kind_name(found[0]) +
                           "\" and \"" + event_kind_name(found[1]) + "\")");
        return;
    }
    e.kind = found[0];
    const char* name = event_kind_name(e.kind);
    if (auto it = j.find("finger"); it != j.end()) {
        if (!whole(*it) || it->get<double>() < 0 || it->get<double>() > 1e6)
            err.add(where, "\"finger\" must be a whole number from 0");
        else
            e.finger = it->get<int>();
    }
    using K = ScriptEvent::Kind;
    switch (e.kind) {
        case K::Tap:
            read_path(j, name, e, err, where);
            break;
        case K::Hold:
            read_path(j, name, e, err, where);
            read_number(j, "for", e.duration, err, where, true, 0, kMaxSeconds);
            break;
        case K::Slide: {
            read_path(j, name, e, err, where);
            double v = 0;
            if (read_number(j, "to", v, err, where, true)) e.value = float(v);
            break;
        }
        case K::Drag:
            read_path(j, name, e, err, where);
            if (j.contains("from")) read_vec2(j, "from", e.from, err, where);
            read_vec2(j, "to", e.to, err, where);
            // Set before the read: without "for", read_number leaves it alone and the drag takes
            // 0.2 s.
            e.duration = 0.2;
            read_number(j, "for", e.duration, err, where, false, 0, kMaxSeconds);
            break;
        case K::Down:
        case K::Move:
            read_vec2(j, name, e.point, err, where);
            break;
        case K::Up:
        case K::Cancel:
            // The value only marks the action, so false is refused. Const access to a missing key
            // is undefined, but this key was found in j above.
            if (!(j[name].is_boolean() && j[name].get<bool>()))
                err.add(where, std::string("\"") + name + "\" must be true");
            break;
        case K::Key:
            read_text(j, name, e.key, err, where);
            break;
        case K::HoldKey:
            read_text(j, name, e.key, err, where);
            read_number(j, "for", e.duration, err, where, true, 0, kMaxSeconds);
            break;
        case K::Wheel: {
            double v = 0;
            if (read_number(j, name, v, err, where, true)) e.value = float(v);
            break;
        }
        case K::Acceleration: {
            float f[3];
            if (!read_floats(j[name], f, 3))
                err.add(where, "\"acceleration\" must be [x, y, z]");
            else
                e.acceleration = {f[0], f[1], f[2]};
            break;
        }
        case K::AdvanceClock:
            read_number(j, name, e.seconds, err, where, true, -kMaxClockShift, kMaxClockShift);
            break;
    }
    if (err.out.size() == before) s.events.push_back(e);
}

}  // namespace

// If errors is not empty, script still holds whatever could be read, so look at errors before
// using it.
ScriptParse parse_script(const std::string& text, const std::string& source) {
    ScriptParse r;
    Errors err{r.errors, source + ": "};
    Json j;
    if (std::string e = parse_json(text, source, j); !e.empty()) {
        r.errors.push_back(e);
        return r;
    }
    if (!j.is_object()) {
        r.errors.push_back(source + ": must be a JSON object");
        return r;
    }
    Script& s = r.script;

    // An integer stored as unsigned is taken as it is, because a double cannot hold large seeds
    // exactly: 18446744073709551615 becomes 2^64 as a double and would fail the upper test. Other
    // whole numbers such as 5.0 go through double after the range test.
    if (auto it = j.find("seed"); it != j.end()) {
        // 2^64 is the first double a 64-bit seed cannot hold.
        if (!whole(*it) || it->get<double>() < 0 ||
            (!it->is_number_unsigned() && it->get<double>() >= 18446744073709551616.0))
            err.add("seed", "must be a whole number from 0 to 18446744073709551615");
        else
            s.seed = it->is_number_unsigned() ? it->get<uint64_t>() : uint64_t(it->get<double>());
    }
    // The three optional texts share one loop through pointers into s. An absent key keeps the
    // field's default and, unlike in read_text, an empty text is accepted.
    for (auto [key, field] : {std::pair{"clock", &s.clock}, std::pair{"culture", &s.culture},
                              std::pair{"scene", &s.scene}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!it->is_string())
            err.add(key, "must be a text");
        else
            *field = it->get<std::string>();
    }
    if (auto it = j.find("profile"); it != j.end()) {
        if (!it->is_object()) {
            err.add("profile", "must be an object of entries");
        } else {
            for (auto& [k, v] : it->items()) {
                if (v.is_string()) {
                    s.profile.emplace_back(k, v.get<std::string>());
                } else if (whole(v) && v.get<double>() >= INT32_MIN &&
                           v.get<double>() <= INT32_MAX) {
                    // The range test above makes the narrowing exact; 7 and 7.0 both arrive as the
                    // int 7.
                    s.profile.emplace_back(k, int(v.get<int64_t>()));
                } else {
                    err.add("profile." + k, "must be a whole number (32 bits) or a text");
                }
            }
        }
    }
    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array()) {
            err.add("events", "must be a list");
        } else {
            for (size_t i = 0; i < it->size(); ++i)
                parse_event((*it)[i], int(i), s, err);
            // Stable, so events with the same time keep their order in the file; a "down" and an
            // "up" both at 1.0 must not change places.
            std::stable_sort(
                s.events.begin(), s.events.end(),
                [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
            // The clock keeps its offset in whole microseconds: the sum must stay in range too.
            double shift = 0;
            // The running sum is checked after each step in time order, not only at the end. Two
            // shifts of 6e9 s pass read_number one by one, but together reach 1.2e10 and are
            // refused. Events dropped for errors are not in the sum, and only the first overrun is
            // reported.
            for (auto& e : s.events) {
                if (e.kind != ScriptEvent::Kind::AdvanceClock) continue;
                shift += e.seconds;
                if (std::fabs(shift) > kMaxClockShift) {
                    err.add("events[" + std::to_string(e.index) + "]",
                            "\"advance_clock\" moves the clock more than " +
                                number_text(kMaxClockShift) + " seconds in all");
                    break;
                }
            }
        }
    }
    if (auto it = j.find("until"); it != j.end()) {
        if (!it->is_object()) {
            err.add("until", "must be an object");
        } else {
            double v = 0;
            // Goes through v so that until.seconds is written only for a valid number; otherwise
            // it keeps its default.
            if (read_number(*it, "seconds", v, err, "until", false, 0, kMaxSeconds))
                s.until.seconds = v;
            if (auto f = it->find("frames"); f != it->end()) {
                if (!whole(*f) || !(f->get<double>() >= 0 && f->get<double>() <= kMaxFrames))
                    err.add("until", "\"frames\" must be a whole number from 0 to " +
                                         number_text(kMaxFrames));
                else
                    s.until.frames = int64_t(f->get<double>());
            }
            if (auto sc = it->find("scene"); sc != it->end()) {
                if (!sc->is_string())
                    err.add("until", "\"scene\" must be a text");
                else
                    s.until.scene = sc->get<std::string>();
            }
        }
    }
    if (auto it = j.find("report"); it != j.end()) {
        if (!it->is_array()) {
            err.add("report", "must be a list of object paths or class names");
        } else {
            // A wrong entry is reported under its index, while the others are kept in file order.
            for (size_t i = 0; i < it->size(); ++i) {
                if (!(*it)[i].is_string())
                    err.add("report[" + std::to_string(i) + "]", "must be a text");
                else
                    s.report.push_back((*it)[i].get<std::string>());
            }
        }
    }
    return r;
}

// The path doubles as the source name, so a read error and parse_script's own messages both start
// with it.
ScriptParse load_script_file(const std::string& path) {
    std::string text;
    if (std::string e = read_file_bytes(path, text); !e.empty()) {
        ScriptParse r;
        r.errors.push_back(path + ": " + e);
        return r;
    }
    return parse_script(text, path);
}

}  // namespace td
