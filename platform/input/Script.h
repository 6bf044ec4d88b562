#pragma once
// The input script of `touchdown --headless --script FILE` (the format is a contract, see the
// shared FORMATS document): seed, clock, culture, scene, profile entries, timed events, when to
// stop and what to report. Parsing is pure data; ScriptPlayer (platform/ui) plays the events.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math/Vec.h"

namespace td {

struct ScriptEvent {
    enum class Kind {
        Tap,           // "tap": path
        Hold,          // "hold": path, "for": seconds
        Slide,         // "slide": path of a slider, "to": value
        Drag,          // "drag": path, "from"/"to": pixels from the object's centre, "for"
        Down,          // "down": [x, y], "finger"
        Move,          // "move": [x, y], "finger"
        Up,            // "up": true, "finger"
        Cancel,        // "cancel": true, "finger"
        Key,           // "key": name
        HoldKey,       // "hold_key": name, "for"
        Wheel,         // "wheel": delta
        Acceleration,  // "acceleration": [x, y, z]
        AdvanceClock,  // "advance_clock": seconds
    };
    int index = 0;  // position in the events list, for messages
    double at = 0;  // seconds of unscaled time since the start of the run
    Kind kind = Kind::Tap;
    std::string path;           // tap, hold, slide, drag
    std::string key;            // key, hold_key
    Vec2 point;                 // down, move
    Vec2 from, to;              // drag
    float value = 0;            // slide target, wheel delta
    double duration = 0;        // "for": hold, hold_key, drag
    std::optional<int> finger;  // raw touches default to 0; gestures pick a free finger
    Vec3 acceleration;
    double seconds = 0;  // advance_clock
};

const char* event_kind_name(ScriptEvent::Kind k);

struct ScriptUntil {
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    std::string scene;  // stop once this scene has started; empty = none
    bool any() const { return seconds || frames || !scene.empty(); }
};

using ProfileValue = std::variant<int, std::string>;

struct Script {
    std::optional<uint64_t> seed;
    std::string clock;    // local time to start from, "2026-12-23T10:00:00"; empty = real clock
    std::string culture;  // "en-US"; empty = the environment's
    std::string scene;    // first scene; empty = the first of the list
    std::vector<std::pair<std::string, ProfileValue>> profile;  // in file order
    std::vector<ScriptEvent> events;                            // sorted by time, stable
    ScriptUntil until;
    std::vector<std::string> report;  // object paths or class names
};

struct ScriptParse {
    Script script;
    std::vector<std::string> errors;  // "script.json: events[3]: \"at\" must be a number"
    bool ok() const { return errors.empty(); }
};

// `source` names the file in messages.
ScriptParse parse_script(const std::string& text, const std::string& source);
ScriptParse load_script_file(const std::string& path);

}  // namespace td
