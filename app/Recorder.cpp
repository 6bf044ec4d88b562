/*
 * Records a run's input as a JSON replay script and reads such files back. Events arrive through
 * the Input's observer, or by direct calls to record, and are appended with their time;
 * after_frame adds a state check each second. script joins events, checks and header into one
 * object, and write saves it. A held key is one event whose length is filled in later, so
 * held_keys_ remembers where in events_ each open press lies.
 */
#include "app/Recorder.h"

#include <cmath>
#include <fstream>

#include "app/Controls.h"
#include "platform/core/JsonFile.h"

namespace td {

using Json = nlohmann::json;

// One second on the fixed 1/60 s clock.
constexpr int64_t kFramesPerCheck = 60;

// Six decimals keep frame times (k / 60) exact enough for the player's tolerance.
static double tidy(double t) {
    return std::round(t * 1e6) / 1e6;
}

// The observer already in place is kept and still called first. The lambda holds this, so the
// recorder must stay at its address, and the Input must outlive it.
Recorder::Recorder(Input& input, std::function<double()> now)
    : input_(&input), now_(std::move(now)), before_(input.observer) {
    input_->observer = [this](const Input::Event& e) {
        if (before_) before_(e);
        record(e);
    };
}

// Hooks into no Input, so nothing is recorded unless record is called directly.
Recorder::Recorder(std::function<double()> now) : now_(std::move(now)) {}

Recorder::~Recorder() {
    // Puts back the observer found at construction. One installed later would be dropped by this,
    // so stacked observers must come off in reverse order.
    if (input_) input_->observer = before_;
}

void Recorder::record(const Input::Event& e) {
    using K = Input::Event::Kind;
    double at = tidy(now_());
    Json j = {{"at", at}};
    switch (e.kind) {
        case K::Press:
            j["down"] = {e.pos.x, e.pos.y};
            j["finger"] = e.id;
            break;
        case K::Move:
            j["move"] = {e.pos.x, e.pos.y};
            j["finger"] = e.id;
            break;
        case K::Release:
            j["up"] = true;
            j["finger"] = e.id;
            break;
        case K::Cancel:
            j["cancel"] = true;
            j["finger"] = e.id;
            break;
        case K::Key:
            // A control key is kept as the touches it made; replayed as a key it would make
            // them a second time.
            if (Controls::is_control_key(e.name)) return;
            if (e.down) {
                if (held_keys_.count(e.name)) return;  // auto-repeat
                j["hold_key"] = e.name;
                j["for"] = 0.0;
                // The index is taken before the push_back below, so it names this very event. It
                // stays valid because events are only ever appended.
                held_keys_[e.name] = events_.size();
            } else {
                auto it = held_keys_.find(e.name);
                if (it == held_keys_.end()) return;
                Json& down = events_[it->second];
                // A release adds no event but completes its press: down at 1.5 and up at 2.25
                // gives "for" 0.75. A release without a recorded press is ignored above.
                down["for"] = tidy(at - down["at"].get<double>());
                held_keys_.erase(it);
                return;
            }
            break;
        case K::Wheel:
            j["wheel"] = e.value;
            break;
        case K::Accel:
            j["acceleration"] = {e.v3.x, e.v3.y, e.v3.z};
            break;
        default:
            return;  // mouse and pad axes reach the game as fingers and keys
    }
    events_.push_back(std::move(j));
}

void Recorder::after_frame(int64_t frame, Game& game) {
    // Frame 0 is left out; checks fall on frames 60, 120 and so on.
    if (frame > 0 && frame % kFramesPerCheck == 0) state_.check(frame, game);
}

Json Recorder::script(const ReplayHeader& h, double end_time) const {
    // Works on a copy, so closing the keys still held leaves the recorder unchanged and recording
    // could go on afterwards.
    Json events = events_;
    for (auto& [name, index] : held_keys_)  // still held when the run ended
        events[index]["for"] = tidy(end_time - events[index]["at"].get<double>());
    Json s;
    s["seed"] = h.seed;
    if (!h.clock.empty()) s["clock"] = h.clock;
    if (!h.culture.empty()) s["culture"] = h.culture;
    if (!h.scene.empty()) s["scene"] = h.scene;
    if (!h.profile.empty()) s["profile"] = h.profile;
    if (!h.report.empty()) s["report"] = h.report;
    if (h.width > 0 && h.height > 0) s["size"] = {h.width, h.height};
    s["events"] = std::move(events);
    s["until"] = {{"seconds", tidy(end_time)}};
    s["build"] = build_id();
    s["checks"] = state_.checks();
    return s;
}

std::string Recorder::write(const std::string& path, const ReplayHeader& h, double end_time) const {
    std::ofstream out(path);
    if (!out) return "cannot write the replay " + path;
    out << script(h, end_time).dump(2) << "\n";
    return out ? "" : "cannot write the replay " + path;
}

// Returns "" on success. The object test lets later code look up keys by name.
std::string read_replay_file(const std::string& file, Json& replay) {
    std::string text;
    if (auto e = read_file_bytes(file, text); !e.empty())
        return "the replay " + file + " cannot be read: " + e;
    if (auto e = parse_json(text, file, replay); !e.empty()) return e;
    if (!replay.is_object()) return file + ": a replay is a JSON object";
    return "";
}

// A replay without a size is no error: width and height keep the caller's values, as they also do
// on failure.
std::string read_replay_size(const Json& replay, const std::string& file, int& width, int& height) {
    auto it = replay.find("size");
    if (it == replay.end()) return "";
    auto side = [](const Json& j) {
        // Compared as 64-bit before narrowing to int, so 4294967360 is refused rather than
        // wrapping round to 64. A float such as 1280.0 is refused too.
        return j.is_number_integer() && j.get<int64_t>() >= 64 && j.get<int64_t>() <= 16384;
    };
    if (!it->is_array() || it->size() != 2 || !side((*it)[0]) || !side((*it)[1]))
        return file + ": size: must be [width, height] in pixels, each from 64 to 16384";
    width = (*it)[0].get<int>();
    height = (*it)[1].get<int>();
    return "";
}

}  // namespace td
