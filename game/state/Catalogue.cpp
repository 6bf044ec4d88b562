/*
 * Turns the catalogue file into mission and airplane entries and answers lookups on them.
 * `Catalogue::read` parses the JSON, passes each list element to `read_mission` or
 * `read_airplane`, and these use an `EntryReader` that gathers problems instead of stopping at the
 * first. Checks between missions follow, and the result replaces the caller's catalogue only if no
 * problem was added. The `check` functions work on a catalogue already filled and compare it with
 * the assets folder and the scene list.
 */
#include "game/state/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>

#include "platform/core/Assets.h"
#include "platform/core/JsonFile.h"
#include "platform/scene/Scenes.h"

namespace td {

namespace {

using Json = nlohmann::json;

// Edits (insert, delete, replace) from a to b; stops counting past `cap`.
int edit_distance(std::string_view a, std::string_view b, int cap) {
    // The distance is at least the difference in length, so a larger gap than `cap` needs no
    // table: "fast" against "description" differs by 7 and returns 3 for a cap of 2. Otherwise the
    // full distance is worked out and may itself exceed `cap`.
    if (int(a.size()) - int(b.size()) > cap || int(b.size()) - int(a.size()) > cap) return cap + 1;
    // One row of the edit table is enough: after pass i, `row[j]` is the distance from the first i
    // characters of `a` to the first j of `b`.
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            // `row[j]` still holds the previous pass here. It is saved before being overwritten
            // because the next column needs it as its diagonal.
            const int up = row[j];
            // The three choices are delete, insert, and replace or keep. From "prise" to "price"
            // only the s differs, so the diagonal carries 0 up to that letter, becomes 1 there and
            // stays 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] != b[j - 1] ? 1 : 0)});
            diag = up;
        }
    }
    return row[b.size()];
}

// "unknown key 'prise' (did you mean 'price'?)" for a key one or two edits from a known one.
std::string unknown_key(const std::string& key, const std::vector<std::string>& known) {
    std::string best;
    // One more than the cap, so a distance of 3 or above never becomes a suggestion. The strict
    // comparison below keeps the earliest known key among equals.
    int best_d = 3;
    for (const std::string& k : known)
        if (int d = edit_distance(key, k, 2); d < best_d) best_d = d, best = k;
    std::string msg = "unknown key '" + key + "'";
    if (!best.empty()) msg += " (did you mean '" + best + "'?)";
    return msg;
}

// Reads the keys of one object into an entry, keeping every problem as "key: what is wrong".
class EntryReader {
public:
    explicit EntryReader(const Json& j) : j_(j) {}

    template <class V>
    EntryReader& get(const char* key, V& out, bool required = false) {
        // Noted before the lookup, so a key that is absent or has a bad value still counts as
        // known in `finish` and can be suggested for a misspelt one.
        known_.push_back(key);
        auto it = j_.find(key);
        if (it == j_.end()) {
            // An absent key leaves `out` untouched, so an optional value keeps the default its
            // entry was built with.
            if (required) fail(key, "is missing");
            return *this;
        }
        if constexpr (std::is_same_v<V, bool>) {
            if (!it->is_boolean()) return fail(key, "must be true or false");
            out = it->get<bool>();
        } else if constexpr (std::is_same_v<V, int>) {
            // A whole number as the file writes it: 10000, not 10000.0 or "10000".
            if (!it->is_number_integer()) return fail(key, "must be a whole number");
            // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed
            // 64-bit number would turn into -1 and pass for a small one.
            const bool too_large = it->is_number_unsigned()
                                       ? it->get<std::uint64_t>() > std::uint64_t(kIntMax)
                                       : std::llabs(it->get<std::int64_t>()) > kIntMax;
            if (too_large) return fail(key, "is too large");
            out = it->get<int>();
        } else if constexpr (std::is_same_v<V, float>) {
            // Whole numbers are accepted here too, so 120 is a valid float value. A magnitude
            // above 1e9 is refused with the same message as a wrong type.
            if (!it->is_number() || !std::isfinite(it->get<double>()) ||
                std::abs(it->get<double>()) > 1e9)
                return fail(key, "must be a number");
            out = it->get<float>();
        } else {
            if (!it->is_string()) return fail(key, "must be a text");
            out = it->get<std::string>();
        }
        return *this;
    }
    // A key the game does not read, which must still be an object when present.
    EntryReader& skip_object(const char* key) {
        known_.push_back(key);
        if (auto it = j_.find(key); it != j_.end() && !it->is_object())
            fail(key, "must be an object");
        return *this;
    }
    // Adds "key: what" when `bad` holds and the key was read without a problem.
    EntryReader& refuse_if(bool bad, const char* key, const std::string& what) {
        // Keeps one mistake from being reported twice. A missing "current_Level" leaves the
        // default 0, which would also break the "1 or more" rule, but only "is missing" is
        // recorded.
        if (bad && j_.contains(key) && !failed_.count(key)) fail(key, what);
        return *this;
    }
    // Must come after every `get` and `skip_object`, since any key not noted by then is reported
    // as unknown. It moves the problems out, so it is meant to be called once per reader.
    std::vector<std::string> finish() {
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (std::find(known_.begin(), known_.end(), it.key()) == known_.end())
                problems_.push_back(unknown_key(it.key(), known_));
        return std::move(problems_);
    }

private:
    static constexpr int kIntMax = std::numeric_limits<int>::max();
    EntryReader& fail(const char* key, const std::string& what) {
        failed_.insert(key);
        problems_.push_back(std::string(key) + ": " + what);
        return *this;
    }
    // Refers to the caller's JSON, which has to outlive the reader.
    const Json& j_;
    std::vector<std::string> known_;
    std::set<std::string> failed_;
    std::vector<std::string> problems_;
};

// A scene name loads scenes/<name>.json: nothing that could step out of that folder.
bool plain_name(const std::string& s) {
    // Both slash kinds are refused on every platform, and so are the two folder names that contain
    // no slash.
    return !s.empty() && s.find_first_of("/\\") == std::string::npos && s != "." && s != "..";
}

// A model path as assets/ holds it: relative, never climbing out.
bool inside_path(const std::string& s) {
    const std::filesystem::path p(s);
    if (s.empty() || p.is_absolute()) return false;
    // Compares whole path parts: "prefabs/../Plane0.json" is refused although it would end up
    // inside, while a file named "..a.json" passes.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::vector<std::string> read_mission(const Json& j, MissionEntry& m) {
    if (!j.is_object()) return {"must be an object"};
    EntryReader r(j);
    r.get("scene", m.scene, true)
        .get("title", m.title, true)
        .get("briefing", m.briefing, true)
        .get("price", m.price, true)
        .get("life_price", m.life_price, true)
        .get("current_Level", m.current_Level, true)
        .get("missionTime", m.missionTime)
        .get("seagull_intro", m.seagull_intro)
        .get("air_start", m.air_start)
        .get("area", m.area)
        .get("engine_at_start", m.engine_at_start)
        .get("entries_to_land", m.entries_to_land)
        .get("always_open", m.always_open)
        .get("lock_overlay", m.lock_overlay)
        .get("continues", m.continues)
        .skip_object("tuning");
    // These rules look at `m` once the reads above have filled it. Problems therefore come out in
    // the order reads, rules, unknown keys.
    r.refuse_if(!plain_name(m.scene), "scene",
                "must be a scene's plain name, not '" + m.scene + "'")
        .refuse_if(m.price < 0, "price", "must not be below 0")
        .refuse_if(m.life_price < 0, "life_price", "must not be below 0")
        .refuse_if(m.current_Level < 1, "current_Level", "must be 1 or more")
        .refuse_if(m.missionTime < 0, "missionTime", "must not be below 0 (0: not timed)")
        .refuse_if(m.entries_to_land < 0, "entries_to_land", "must not be below 0")
        .refuse_if(m.lock_overlay < -1, "lock_overlay", "must be -1 (none) or an overlay from 0");
    return r.finish();
}

std::vector<std::string> read_airplane(const Json& j, AirplaneEntry& a) {
    if (!j.is_object()) return {"must be an object"};
    // Holds the text until it is checked; an entry without "gear" keeps "fixed" and so gets no
    // retractable gear.
    std::string gear = "fixed";
    EntryReader r(j);
    r.get("name", a.name, true)
        .get("model", a.model, true)
        .get("price", a.price, true)
        .get("description", a.description, true)
        .get("gear", gear)
        .get("fast", a.fast);
    r.refuse_if(!inside_path(a.model), "model",
                "must be a path inside assets/, not '" + a.model + "'")
        .refuse_if(a.price < 0, "price", "must not be below 0")
        .refuse_if(gear != "fixed" && gear != "retractable", "gear",
                   "must be \"fixed\" or \"retractable\", not \"" + gear + "\"");
    a.retractable_gear = gear == "retractable";
    return r.finish();
}

}  // namespace

// Levels count from 1 and the vector from 0: with nine missions, 9 gives index 8, while 0 and 10
// give null. The pointer refers into `missions` and is invalid once that vector grows or is
// replaced.
const MissionEntry* Catalogue::mission(int n) const {
    return n >= 1 && n <= mission_count() ? &missions[size_t(n - 1)] : nullptr;
}

// Returns the first match; `read` refuses a repeated scene, so a catalogue it accepted has at most
// one.
const MissionEntry* Catalogue::mission(std::string_view scene) const {
    for (const MissionEntry& m : missions)
        if (m.scene == scene) return &m;
    return nullptr;
}

const AirplaneEntry* Catalogue::airplane(int i) const {
    return i >= 0 && i < airplane_count() ? &airplanes[size_t(i)] : nullptr;
}

bool Catalogue::read(const std::string& path, Catalogue& out, std::vector<std::string>& problems) {
    // The caller's list may already hold problems from elsewhere, so failure is judged by growth
    // from this size, not by the list being non-empty.
    const size_t before = problems.size();
    auto fail = [&](const std::string& what) { problems.push_back(path + ": " + what); };
    Json doc;
    if (std::string e = read_json_file(path, doc); !e.empty()) {
        problems.push_back(e);
        return false;
    }
    if (!doc.is_object()) {
        fail("must be an object with \"missions\" and \"airplanes\"");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "missions" && it.key() != "airplanes")
            fail(unknown_key(it.key(), {"missions", "airplanes"}));
    const auto missions = doc.find("missions");
    const auto airplanes = doc.find("airplanes");
    if (missions == doc.end() || !missions->is_array() || missions->empty())
        fail("missions: must be a list of at least one mission");
    if (airplanes == doc.end() || !airplanes->is_array() || airplanes->empty())
        fail("airplanes: must be a list of at least one airplane");
    // Past this point both iterators are known to point at non-empty arrays, which the loops below
    // dereference without asking again.
    if (problems.size() != before) return false;

    // Filled apart from `out`, which must stay unchanged if any entry turns out to be broken.
    Catalogue c;
    for (size_t i = 0; i < missions->size(); ++i) {
        const std::string where = "missions[" + std::to_string(i) + "]: ";
        MissionEntry m;
        std::vector<std::string> bad = read_mission((*missions)[i], m);
        // Only an entry that read without problems is compared with the earlier ones, so its scene
        // and overlay are real values and not leftover defaults.
        if (bad.empty()) {
            // The distance from the start of the vector is the index of the earlier entry: a scene
            // given at 0 and again at 3 is reported for missions[3] as "also missions[0]".
            if (const MissionEntry* first = c.mission(m.scene))
                bad.push_back("scene: '" + m.scene + "' is listed twice (also missions[" +
                              std::to_string(first - c.missions.data()) + "])");
            // An overlay of -1 means none and may repeat freely; a number from 0 up can belong to
            // one mission only.
            for (size_t k = 0; k < c.missions.size(); ++k)
                if (m.lock_overlay >= 0 && c.missions[k].lock_overlay == m.lock_overlay)
                    bad.push_back("lock_overlay: " + std::to_string(m.lock_overlay) +
                                  " is cleared by missions[" + std::to_string(k) + "] already");
        }
        for (const std::string& b : bad)
            fail(where + b);
        // Kept even when broken, so later entries are compared with every scene named.
        c.missions.push_back(std::move(m));
    }
    for (size_t i = 0; i < airplanes->size(); ++i) {
        AirplaneEntry a;
        for (const std::string& b : read_airplane((*airplanes)[i], a))
            fail("airplanes[" + std::to_string(i) + "]: " + b);
        c.airplanes.push_back(std::move(a));
    }
    if (problems.size() != before) return false;
    out = std::move(c);
    return true;
}

// Joins the problems into one text with a line break between them. `error` may be null, and it is
// left untouched on success.
bool Catalogue::read(const std::string& path, Catalogue& out, std::string* error) {
    std::vector<std::string> problems;
    if (read(path, out, problems)) return true;
    if (error) {
        error->clear();
        for (const std::string& p : problems)
            *error += (error->empty() ? "" : "\n") + p;
    }
    return false;
}

std::vector<std::string> Catalogue::check_models(const Assets& assets,
                                                 const std::string& file) const {
    std::vector<std::string> problems;
    for (size_t i = 0; i < airplanes.size(); ++i) {
        const std::string& model = airplanes[i].model;
        std::string why;
        // With an error code `is_regular_file` does not throw; a file that cannot be queried gives
        // false and is reported like a missing one.
        std::error_code ec;
        if (std::optional<std::filesystem::path> p = assets.file(model, &why)) {
            if (std::filesystem::is_regular_file(*p, ec)) continue;
            why = "'" + model + "' is no file in " + assets.root().string();
        }
        problems.push_back(file + ": airplanes[" + std::to_string(i) + "]: model: " + why);
    }
    return problems;
}

std::vector<std::string> Catalogue::check_scenes(const std::vector<std::string>& scene_list,
                                                 const std::string& file) const {
    std::vector<std::string> problems;
    for (size_t i = 0; i < missions.size(); ++i)
        if (std::find(scene_list.begin(), scene_list.end(), missions[i].scene) == scene_list.end())
            problems.push_back(file + ": missions[" + std::to_string(i) + "]: scene: '" +
                               missions[i].scene + "' is not in scenes/scenes.json");
    return problems;
}

std::vector<std::string> Catalogue::check(Assets& assets, const std::string& file) const {
    std::vector<std::string> problems = check_models(assets, file);
    SceneList list;
    // Without the list every mission would look unlisted, so the scene check is left out and the
    // problems gathered so far are returned.
    if (!load_scene_list(assets, list, problems)) return problems;
    for (std::string& p : check_scenes(list.names, file))
        problems.push_back(std::move(p));
    return problems;
}

const Catalogue& Catalogue::get() {
    // Static, so the returned reference stays valid when no catalogue is set. A catalogue behind
    // `current` is not owned here and must live as long as references to it are used.
    static const Catalogue empty;
    return current ? *current : empty;
}

}  // namespace td
