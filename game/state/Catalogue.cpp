#include "game/state/Catalogue.h"

#include <set>

#include "platform/core/JsonFile.h"

namespace td {

namespace {

using Json = nlohmann::json;

// Reads the object's keys into the entry; "" or what is wrong with the first bad key.
class EntryReader {
public:
    explicit EntryReader(const Json& j) : j_(j) {}

    template <class V>
    EntryReader& get(const char* key, V& out, bool required = false) {
        seen_.insert(key);
        if (!error_.empty()) return *this;
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (required) error_ = std::string(key) + ": is missing";
            return *this;
        }
        if constexpr (std::is_same_v<V, bool>) {
            if (!it->is_boolean()) return fail(key, "must be true or false");
            out = it->get<bool>();
        } else if constexpr (std::is_same_v<V, int>) {
            if (!it->is_number_integer()) return fail(key, "must be a whole number");
            out = it->get<int>();
        } else if constexpr (std::is_same_v<V, float>) {
            if (!it->is_number()) return fail(key, "must be a number");
            out = it->get<float>();
        } else {
            if (!it->is_string()) return fail(key, "must be a text");
            out = it->get<std::string>();
        }
        return *this;
    }
    // Skips a key the game does not read.
    EntryReader& skip(const char* key) {
        seen_.insert(key);
        return *this;
    }
    std::string finish() {
        if (error_.empty())
            for (auto it = j_.begin(); it != j_.end(); ++it)
                if (!seen_.count(it.key())) return "unknown key '" + it.key() + "'";
        return error_;
    }

private:
    EntryReader& fail(const char* key, const char* what) {
        error_ = std::string(key) + ": " + what;
        return *this;
    }
    const Json& j_;
    std::set<std::string> seen_;
    std::string error_;
};

std::string read_mission(const Json& j, MissionEntry& m) {
    if (!j.is_object()) return "must be an object";
    return EntryReader(j)
        .get("scene", m.scene, true)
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
        .skip("tuning")
        .finish();
}

std::string read_airplane(const Json& j, AirplaneEntry& a) {
    if (!j.is_object()) return "must be an object";
    std::string gear = "fixed";
    std::string e = EntryReader(j)
                        .get("name", a.name, true)
                        .get("model", a.model, true)
                        .get("price", a.price, true)
                        .get("specification", a.specification, true)
                        .get("gear", gear)
                        .get("fast", a.fast)
                        .finish();
    if (!e.empty()) return e;
    if (gear != "fixed" && gear != "retractable")
        return "gear: must be \"fixed\" or \"retractable\", not \"" + gear + "\"";
    a.retractable_gear = gear == "retractable";
    if (a.price < 0) return "price: must not be below 0";
    return "";
}

}  // namespace

const MissionEntry* Catalogue::mission(int n) const {
    return n >= 1 && n <= mission_count() ? &missions[size_t(n - 1)] : nullptr;
}

const MissionEntry* Catalogue::mission(std::string_view scene) const {
    for (const MissionEntry& m : missions)
        if (m.scene == scene) return &m;
    return nullptr;
}

const AirplaneEntry* Catalogue::airplane(int i) const {
    return i >= 0 && i < airplane_count() ? &airplanes[size_t(i)] : nullptr;
}

bool Catalogue::read(const std::string& path, Catalogue& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = path + ": " + what;
        return false;
    };
    Json doc;
    if (std::string e = read_json_file(path, doc); !e.empty()) {
        if (error) *error = e;
        return false;
    }
    if (!doc.is_object()) return fail("must be an object with \"missions\" and \"airplanes\"");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "missions" && it.key() != "airplanes")
            return fail("unknown key '" + it.key() + "'");
    const Json* missions = doc.contains("missions") ? &doc["missions"] : nullptr;
    const Json* airplanes = doc.contains("airplanes") ? &doc["airplanes"] : nullptr;
    if (!missions || !missions->is_array() || missions->empty())
        return fail("missions: must be a list of at least one mission");
    if (!airplanes || !airplanes->is_array() || airplanes->empty())
        return fail("airplanes: must be a list of at least one airplane");

    Catalogue c;
    for (size_t i = 0; i < missions->size(); ++i) {
        MissionEntry m;
        if (std::string e = read_mission((*missions)[i], m); !e.empty())
            return fail("missions[" + std::to_string(i) + "]: " + e);
        if (c.mission(m.scene))
            return fail("missions[" + std::to_string(i) + "]: scene '" + m.scene +
                        "' is listed twice");
        c.missions.push_back(std::move(m));
    }
    for (size_t i = 0; i < airplanes->size(); ++i) {
        AirplaneEntry a;
        if (std::string e = read_airplane((*airplanes)[i], a); !e.empty())
            return fail("airplanes[" + std::to_string(i) + "]: " + e);
        c.airplanes.push_back(std::move(a));
    }
    out = std::move(c);
    return true;
}

const Catalogue& Catalogue::get() {
    static const Catalogue empty;
    return current ? *current : empty;
}

}  // namespace td
