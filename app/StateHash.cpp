/*
 * Turns a running game into a list of named 64-bit hashes plus one total, and uses them to record
 * a run and to check its replay. StateRecorder stores the differences between successive lists as
 * JSON; ReplayChecker reads that JSON and adds the differences up again before it compares. The
 * two halves share the part names, the hash layout and the hex format, so a change to one of these
 * makes earlier recordings fail their checks. load has to come before after_frame.
 */
#include "app/StateHash.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "app/Game.h"
#include "app/Ghost.h"
#include "app/Summary.h"
#include "platform/physics/Rigidbody.h"

#ifndef TD_BUILD_ID
#define TD_BUILD_ID "unknown"
#endif

namespace td {

using Json = nlohmann::json;

namespace {

// FNV-1a, 64 bits: fixed by its definition, so the same state hashes alike on every build.
struct Hasher {
    uint64_t h = 0xcbf29ce484222325ull;
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 0x100000001b3ull;
        }
    }
    // The length goes in first, so that "ab" then "c" does not hash like "a" then "bc".
    void text(const std::string& s) {
        u64(s.size());
        bytes(s.data(), s.size());
    }
    void u64(uint64_t v) { bytes(&v, sizeof v); }
    // The exact bits: a deterministic run repeats them, and any drift shows.
    void f32(float f) {
        uint32_t v = std::bit_cast<uint32_t>(f);
        bytes(&v, sizeof v);
    }
    void vec(Vec3 v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
};

// Covers the object's own state without its name or children: the name is in the path that
// total_of hashes, and the children get parts of their own.
uint64_t hash_object(const Object& o) {
    Hasher h;
    h.u64(o.active_self());
    h.u64(uint64_t(o.layer));
    h.text(o.tag);
    h.vec(o.local_position());
    const Quat q = o.local_rotation();
    h.f32(q.x);
    h.f32(q.y);
    h.f32(q.z);
    h.f32(q.w);
    h.vec(o.local_scale());
    for (auto& c : o.components()) {
        h.u64(c->is_enabled());
        if (auto* body = dynamic_cast<const Rigidbody*>(c.get())) {
            h.vec(body->velocity());
            h.vec(body->angular_velocity());
        }
    }
    return h.h;
}

// The dumped text stands for the value. Json keeps object keys sorted, so equal objects dump alike
// whatever order they were filled in.
uint64_t hash_json(const Json& j) {
    Hasher h;
    h.text(j.dump());
    return h.h;
}

// The ghost of a best run is drawn, not played: it is no part of the run's state.
bool ghostly(const Object& o) {
    return o.tag == kGhostTag;
}

// Depth first, a parent before its children. A ghost is skipped before it is counted or entered,
// so its subtree adds no parts and the "#" numbers of its siblings are the same with or without
// it.
void add_objects(const Object& o, const std::string& parent_path, std::vector<StatePart>& out) {
    std::map<std::string, int> seen;  // siblings that share a name
    for (auto& child : o.children()) {
        if (ghostly(*child)) continue;
        std::string path = parent_path + "/" + child->name;
        // The first of a name stays plain: two children "Plane" under "/A" become "/A/Plane" and
        // "/A/Plane#2".
        if (int n = ++seen[child->name]; n > 1) path += "#" + std::to_string(n);
        out.push_back({path, hash_object(*child)});
        add_objects(*child, path, out);
    }
}

// Where the parts fall in name order, a name given twice as its last part.
std::vector<size_t> by_name(const std::vector<StatePart>& parts) {
    std::vector<size_t> order(parts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so that equal names keep their order in parts and the last of a run is the one added
    // last.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return parts[a].name < parts[b].name; });
    size_t kept = 0;
    // Compacts in place: kept is at most i, so nothing still to be read is overwritten. Names b,
    // a, b sort to the indices 1, 0, 2 and leave 1, 2.
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && parts[order[i + 1]].name == parts[order[i]].name) continue;
        order[kept++] = order[i];
    }
    order.resize(kept);
    return order;
}

uint64_t total_of(const std::vector<StatePart>& parts) {
    Hasher h;
    for (size_t i : by_name(parts)) {
        h.text(parts[i].name);
        h.u64(parts[i].hash);
    }
    return h.h;
}

std::string second_of(int64_t frame) {
    // The second a frame falls in: frames 1..60 are the first.
    return std::to_string((frame + 59) / 60);
}

}  // namespace

StateHash hash_state(Game& game) {
    StateHash s;
    Runtime& rt = *game.runtime;
    std::map<std::string, int> seen;
    for (auto& root : rt.roots()) {
        if (ghostly(*root)) continue;
        std::string path = "/" + root->name;
        if (int n = ++seen[root->name]; n > 1) path += "#" + std::to_string(n);
        s.parts.push_back({path, hash_object(*root)});
        add_objects(*root, path, s.parts);
    }
    const Json flags = class_flags(game);
    for (auto& [cls, values] : flags.items())
        for (auto& [name, value] : values.items())
            s.parts.push_back({cls + "." + name, hash_json(value)});
    for (auto& [key, value] : game.prefs->entries()) {
        Hasher h;
        if (auto* i = std::get_if<int32_t>(&value)) {
            // The leading 0 or 1 marks the type, so a number and a text cannot feed the same
            // bytes.
            h.u64(0);
            h.u64(uint64_t(int64_t(*i)));
        } else {
            h.u64(1);
            h.text(std::get<std::string>(value));
        }
        s.parts.push_back({"profile:" + key, h.h});
    }
    s.total = total_of(s.parts);
    return s;
}

std::string describe_part(const std::string& name) {
    // The order of the tests matters: an object or a profile key that happens to end in
    // ".instance" is still named for what it is. 8 and 9 are the lengths of "profile:" and
    // ".instance".
    if (name.starts_with("/")) return "the object " + name;
    if (name.starts_with("profile:")) return "the profile key '" + name.substr(8) + "'";
    if (name.ends_with(".instance"))
        return "the class-wide instance of " + name.substr(0, name.size() - 9);
    return "the class-wide value " + name;
}

// Padded with zeros to 16 digits, the one length from_hex accepts; the 17th byte is the
// terminator.
std::string to_hex(uint64_t h) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)h);
    return buf;
}

// Takes the lower-case digits that to_hex writes; "A" to "F" give nullopt. Sixteen digits of 4
// bits fill v exactly, so the shift drops nothing.
std::optional<uint64_t> from_hex(const std::string& text) {
    if (text.size() != 16) return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | uint64_t(d);
    }
    return v;
}

std::string build_id() {
    return TD_BUILD_ID;
}

// ---- recording

void StateRecorder::check(int64_t frame, Game& game) {
    // A second call for the frame just checked adds nothing, so a final check may fall on a frame
    // already recorded. Written twice, the frame would be refused by load, which wants rising
    // frames.
    if (frame == last_frame_) return;
    last_frame_ = frame;
    StateHash s = hash_state(game);
    // In name order: one walk along this check and the last finds what changed, came and went.
    std::vector<StatePart> now;
    for (size_t i : by_name(s.parts))
        now.push_back(std::move(s.parts[i]));
    Json changed = Json::object();
    Json gone = Json::array();
    size_t i = 0, j = 0;
    while (i < now.size() || j < previous_.size()) {
        // With a, b before and b, c now: a is behind and goes to gone, b is compared by hash, and
        // c has nothing left to meet and goes to changed.
        if (j == previous_.size() || (i < now.size() && now[i].name < previous_[j].name)) {
            changed[now[i].name] = to_hex(now[i].hash);
            ++i;
        } else if (i == now.size() || previous_[j].name < now[i].name) {
            gone.push_back(previous_[j].name);
            ++j;
        } else {
            if (now[i].hash != previous_[j].hash) changed[now[i].name] = to_hex(now[i].hash);
            ++i;
            ++j;
        }
    }
    Json c = {{"frame", frame}, {"hash", to_hex(s.total)}, {"parts", std::move(changed)}};
    if (!gone.empty()) c["gone"] = std::move(gone);
    checks_.push_back(std::move(c));
    previous_ = std::move(now);
}

// ---- checking

std::string ReplayChecker::load(const Json& replay, const std::string& file) {
    file_ = file;
    checks_.clear();
    if (auto it = replay.find("build"); it != replay.end()) {
        if (!it->is_string()) return file + ": build: must be a text";
        recorded_build_ = it->get<std::string>();
    }
    auto it = replay.find("checks");
    if (it == replay.end()) return "";
    if (!it->is_array()) return file + ": checks: must be a list";
    int64_t last = 0;
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& j = (*it)[i];
        const std::string where = file + ": checks[" + std::to_string(i) + "]: ";
        if (!j.is_object()) return where + "must be an object";
        Check c;
        auto frame = j.find("frame");
        // Frames must rise strictly because after_frame waits for one check at a time and would
        // get stuck at a frame already gone by. With 60, 120, 120 the third is refused.
        if (frame == j.end() || !frame->is_number_integer() || frame->get<int64_t>() <= last)
            return where + "\"frame\" must be a whole number above 0 and the previous check's";
        c.frame = last = frame->get<int64_t>();
        auto hash = j.find("hash");
        std::optional<uint64_t> total;
        if (hash != j.end() && hash->is_string()) total = from_hex(hash->get<std::string>());
        if (!total) return where + "\"hash\" must be 16 hexadecimal digits";
        c.total = *total;
        if (auto parts = j.find("parts"); parts != j.end()) {
            if (!parts->is_object()) return where + "\"parts\" must be an object";
            for (auto& [name, value] : parts->items()) {
                std::optional<uint64_t> h;
                if (value.is_string()) h = from_hex(value.get<std::string>());
                if (!h) return where + "parts: \"" + name + "\" must be 16 hexadecimal digits";
                c.changed.push_back({name, *h});
            }
        }
        if (auto gone = j.find("gone"); gone != j.end()) {
            if (!gone->is_array()) return where + "\"gone\" must be a list of names";
            for (auto& g : *gone) {
                if (!g.is_string()) return where + "\"gone\" must be a list of names";
                c.gone.push_back(g.get<std::string>());
            }
        }
        checks_.push_back(std::move(c));
    }
    return "";
}

void ReplayChecker::after_frame(int64_t frame, Game& game) {
    // Matches by equality, so a frame left out of the calls would leave next_ waiting at its
    // check.
    if (failed() || next_ >= checks_.size() || checks_[next_].frame != frame) return;
    const Check& c = checks_[next_++];
    // Applying this check's differences brings recorded_ to the full list of parts as recorded at
    // this frame.
    for (auto& p : c.changed)
        recorded_[p.name] = p.hash;
    for (auto& g : c.gone)
        recorded_.erase(g);

    StateHash now = hash_state(game);
    std::string first;
    size_t differing = 0;
    std::map<std::string, uint64_t> current;
    // Parts come in hash_state's order, so first names an object before a class-wide value, and
    // that before a profile key.
    for (auto& p : now.parts) {
        current[p.name] = p.hash;
        auto it = recorded_.find(p.name);
        if (it != recorded_.end() && it->second == p.hash) continue;
        ++differing;
        if (first.empty())
            first = describe_part(p.name) + (it == recorded_.end()
                                                 ? " was not there when it was recorded"
                                                 : " is not as it was recorded");
    }
    for (auto& [name, hash] : recorded_) {
        if (current.count(name)) continue;
        ++differing;
        if (first.empty()) first = describe_part(name) + " was there when it was recorded, not now";
    }
    if (differing == 0 && now.total == c.total) {
        ++passed_;
        return;
    }
    if (differing == 0) first = "the state as a whole is not as recorded (the check's hash)";
    // A non-empty failure_ is what failed() reports, so this also stops the later checks. With 3
    // differing parts the text names one and adds "(and 2 more)".
    failure_ = file_ +
               ": the simulation differs from the one that recorded this replay: in second " +
               second_of(frame) + " (frame " + std::to_string(frame) + ") " + first;
    if (differing > 1) failure_ += " (and " + std::to_string(differing - 1) + " more)";
    if (!recorded_build_.empty() && recorded_build_ != build_id())
        failure_ +=
            "; it was recorded by build " + recorded_build_ + ", this is build " + build_id();
}

// With checks at 60, 120 and 180, a run of 130 frames leaves 1.
size_t ReplayChecker::unreached(int64_t frames_run) const {
    size_t n = 0;
    for (auto& c : checks_)
        if (c.frame > frames_run) ++n;
    return n;
}

std::string ReplayChecker::passed_line(int64_t frames_run) const {
    std::string said = file_ + ": " + std::to_string(passed_) + " of " +
                       std::to_string(checks_.size()) + " state checks passed";
    if (size_t n = unreached(frames_run)) said += " (" + std::to_string(n) + " not reached)";
    return said;
}

}  // namespace td
