/*
 * Builds the JSON report of a finished run and condenses it into one line of text. make_summary
 * gathers the scene, flags, saved profile, requested objects, sounds and adverts; closing_line
 * then reads that JSON, together with the RunEnd figures, rather than the game. The key names tie
 * the two together, so a key renamed in one has to be renamed in the other. class_flags serves the
 * state hashes as well, so a change to what it writes also changes the hashes of class-wide
 * values.
 */
#include "app/Summary.h"

#include <cmath>
#include <cstdio>

#include "app/Game.h"
#include "platform/ads/Ads.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/prefs/Prefs.h"

namespace td {

using Json = nlohmann::json;

static Json fields_of(const Component& c) {
    Json out = Json::object();
    const ClassInfo* info = c.class_info();
    // Walks from the component's own class up through its bases, and the first writer of a name
    // wins, so a derived class's field hides a base field of the same name. Without class info the
    // result is an empty object.
    for (const ClassInfo* ci = info; ci; ci = ci->base)
        for (auto& f : ci->fields)
            if (!out.contains(f.name)) out[f.name] = f.write(c);
    return out;
}

Json class_flags(Game& game) {
    Json flags = Json::object();
    for (auto& info : game.registry.classes()) {
        if (info->class_values.empty() && !info->instance) continue;
        Json j = Json::object();
        for (auto& v : info->class_values)
            j[v.name] = v.write();
        if (info->instance) {
            // The getter may give null; the class is then still listed, with "instance" as null.
            Component* inst = info->instance();
            j["instance"] = inst ? fields_of(*inst) : Json(nullptr);
        }
        flags[info->name] = std::move(j);
    }
    return flags;
}

// An angle as the summary gives it: rounded like every float, in [0, 360). Rounding comes
// first, since 359.9999 would otherwise print as 360.
static Json degrees(float a) {
    Json j = FieldCodec<float>::write(a);
    if (!j.is_number()) return j;
    // fmod keeps the sign: -90 stays -90 and becomes 270, while 450 becomes 90. -360 gives -0.0,
    // which is not below 0 and is turned into a plain 0 at the end.
    double d = std::fmod(j.get<double>(), 360.0);
    if (d < 0) d += 360.0;
    j = FieldCodec<float>::write(float(d));
    // Narrowing to float and rounding again can lift a value just under 360 back to 360.
    if (j.get<double>() >= 360.0) j = 0.0;
    return j.get<double>() == 0.0 ? Json(0.0) : j;  // no -0
}

// The mission's outcome and its reason, as the mission manager keeps them; null without a
// mission manager (or one that keeps no outcome).
static Json mission_result(const Json& flags) {
    const Json* inst = nullptr;
    if (auto gm = flags.find("Game_Manager"); gm != flags.end() && gm->is_object())
        if (auto i = gm->find("instance"); i != gm->end() && i->is_object()) inst = &*i;
    // An outcome that is present but empty still makes a result; closing_line then goes by
    // isComplete instead.
    if (!inst || !inst->contains("outcome")) return nullptr;
    return {{"outcome", inst->value("outcome", "")}, {"reason", inst->value("reason", "")}};
}

// The full-screen adverts the player saw, with how each went.
static Json ads_shown(const Ads* ads) {
    Json list = Json::array();
    if (!ads) return list;
    for (const AdShown& a : ads->shown())
        list.push_back({{"kind", to_string(a.format)},
                        {"t", FieldCodec<float>::write(float(a.game_time))},
                        {"closed", to_string(a.closed)}});
    return list;
}

static std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string closing_line(const Json& summary, const RunEnd& end) {
    // A missing key or a value that is not a number counts as 0. find on a null finds nothing, so
    // a null instance gives 0 as well.
    auto number = [](const Json& j, const char* key) -> long long {
        auto it = j.find(key);
        return it != j.end() && it->is_number() ? it->get<long long>() : 0;
    };
    const Json empty = Json::object();
    const Json& profile = summary.value("profile", empty).is_object() ? summary["profile"] : empty;
    const std::string scene =
        summary.contains("scene") ? summary["scene"].value("name", std::string("?")) : "?";
    const double seconds = summary.value("seconds", 0.0);

    // Tested first, so a campaign gets its own line even when its last scene has a mission with a
    // result.
    if (auto bot = summary.find("autopilot");
        bot != summary.end() && bot->value("mode", "") == "campaign")
        return "campaign: " + std::to_string(number(*bot, "missions_completed")) + "/" +
               std::to_string(end.missions_total) + " missions, " +
               std::to_string(number(profile, "p_Cash")) + " cash, " +
               std::to_string(number(profile, "health_Index")) + " life, " +
               fixed1(end.wall_seconds) + " s";

    if (end.mission && end.mission_seconds) {
        const Json result = summary.value("result", Json(nullptr));
        // value() returns a copy, which this reference keeps alive to the end of the block; gm
        // below points into it.
        const Json& flags = summary.value("flags", empty);
        std::string outcome = result.is_object() ? result.value("outcome", "") : "";
        if (outcome.empty()) {
            // A mission manager that keeps no outcome: the dialog tells.
            const Json& gm = flags.contains("Game_Manager") ? flags["Game_Manager"] : empty;
            outcome = gm.value("isComplete", false) ? "complete" : "failed";
        }
        const std::string head =
            scene + " " + outcome + " in " + fixed1(*end.mission_seconds) + " s";
        // Stars and cash are shown for a completed mission; another outcome shows its reason, if
        // there is one.
        if (outcome == "complete") {
            long long cash = 0;
            if (auto gm = flags.find("Game_Manager"); gm != flags.end() && gm->contains("instance"))
                cash = number((*gm)["instance"], "current_score");
            return head + ": " + std::to_string(end.stars) + (end.stars == 1 ? " star" : " stars") +
                   ", +" + std::to_string(cash) + " cash";
        }
        const std::string reason = result.is_object() ? result.value("reason", "") : "";
        return reason.empty() ? head : head + ": " + reason;
    }
    if (end.mission) return scene + ": no result after " + fixed1(seconds) + " s";
    return scene + " after " + fixed1(seconds) + " s";
}

Json object_state(Game&, Object& o) {
    Json j;
    j["shown"] = o.shown();
    j["position"] = FieldCodec<Vec3>::write(o.position());
    const Vec3 e = o.euler();
    j["euler"] = {degrees(e.x), degrees(e.y), degrees(e.z)};
    Json comps = Json::object();
    // Keyed by class name: of two components of one class the later one is kept, and components
    // without class info are left out.
    for (auto& c : o.components())
        if (c->class_info()) comps[c->class_info()->name] = fields_of(*c);
    j["components"] = std::move(comps);
    return j;
}

Json make_summary(Game& game, const RunInfo& run, std::vector<std::string>* problems) {
    // Without a problems list the message is dropped, but the null entry in objects remains.
    auto problem = [&](const std::string& what) {
        if (problems) problems->push_back("report: " + what);
    };
    Runtime& rt = *game.runtime;
    Json s;
    s["scene"] = {{"name", rt.scene_name}, {"index", rt.scene_index}};
    s["frames"] = run.frames;
    s["seconds"] = run.seconds;
    s["game_time"] = FieldCodec<float>::write(float(rt.time().game_time));
    Json loads = Json::array();
    for (auto& l : game.loads())
        loads.push_back({{"frame", l.frame}, {"scene", l.scene}});
    s["loads"] = std::move(loads);
    s["flags"] = class_flags(game);

    // What the file holds, so that a run is never taken to have kept what it lost; values that
    // could not be saved are named, and fail the run.
    game.flush();
    Prefs& prefs = *game.prefs;
    Json profile = Json::object();
    for (auto& [key, value] : prefs.saved_entries()) {
        if (auto* i = std::get_if<int32_t>(&value))
            profile[key] = *i;
        else
            profile[key] = std::get<std::string>(value);
    }
    s["profile"] = std::move(profile);
    if (std::vector<std::string> unsaved = prefs.unsaved_keys(); !unsaved.empty()) {
        std::string keys;
        for (auto& k : unsaved)
            keys += (keys.empty() ? "" : ", ") + k;
        s["unsaved"] = unsaved;
        if (problems)
            problems->push_back("profile " + prefs.path().string() + ": " +
                                std::to_string(unsaved.size()) + " value(s) not saved (" + keys +
                                "): " + prefs.save_error());
    }

    Json objects = Json::object();
    for (auto& r : run.report) {
        if (!r.empty() && r.front() == '/') {
            if (Object* o = rt.find_path(r)) {
                objects[r] = object_state(game, *o);
            } else {
                objects[r] = nullptr;
                problem("no object at '" + r + "' at the end of the run (scene " + rt.scene_name +
                        ")");
            }
            continue;
        }
        const ClassInfo* info = game.registry.find(r);
        if (!info) {
            objects[r] = nullptr;
            problem("'" + r + "' is neither an object path (\"/...\") nor a class name");
            continue;
        }
        // Derived classes match too. An object with two matching components is written twice under
        // the same path, which leaves one entry; a class with no active component adds nothing and
        // is not reported as a problem.
        for (Component* c : rt.live_components())
            if (c && c->active() && c->class_info() && c->class_info()->is_a(*info))
                objects[c->object().path()] = object_state(game, c->object());
    }
    s["objects"] = std::move(objects);
    s["log"] = game.log.game_lines();
    Json sounds = Json::array();
    // Without a recording backend the list stays empty, but "sounds" is still there.
    if (auto* rec = game.recorded_audio())
        for (auto& p : rec->plays()) {
            Json j = {{"t", FieldCodec<float>::write(float(p.t))}, {"clip", p.clip}};
            if (p.at_point)
                j["point"] = FieldCodec<Vec3>::write(p.point);
            else
                j["source"] = p.source;
            j["volume"] = FieldCodec<float>::write(p.volume);
            // Ordinary values are left out: a missing "pitch" means 1, a missing "muted" or "loop"
            // means false.
            if (p.pitch != 1) j["pitch"] = FieldCodec<float>::write(p.pitch);
            if (p.muted) j["muted"] = true;
            if (p.loop) j["loop"] = true;
            sounds.push_back(std::move(j));
        }
    s["sounds"] = std::move(sounds);
    s["ads"] = ads_shown(rt.module<Ads>());
    // Without a result the key is left out rather than set to null; closing_line reads it with
    // null as the default.
    if (Json result = mission_result(s["flags"]); !result.is_null())
        s["result"] = std::move(result);
    return s;
}

}  // namespace td
