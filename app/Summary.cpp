#include "app/Summary.h"

#include <cmath>

#include "app/Game.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/prefs/Prefs.h"

namespace td {

using Json = nlohmann::json;

static Json fields_of(const Component& c) {
    Json out = Json::object();
    const ClassInfo* info = c.class_info();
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
    double d = std::fmod(j.get<double>(), 360.0);
    if (d < 0) d += 360.0;
    j = FieldCodec<float>::write(float(d));
    if (j.get<double>() >= 360.0) j = 0.0;
    return j.get<double>() == 0.0 ? Json(0.0) : j;  // no -0
}

Json object_state(Game&, Object& o) {
    Json j;
    j["shown"] = o.shown();
    j["position"] = FieldCodec<Vec3>::write(o.position());
    const Vec3 e = o.euler();
    j["euler"] = {degrees(e.x), degrees(e.y), degrees(e.z)};
    Json comps = Json::object();
    for (auto& c : o.components())
        if (c->class_info()) comps[c->class_info()->name] = fields_of(*c);
    j["components"] = std::move(comps);
    return j;
}

Json make_summary(Game& game, const RunInfo& run, std::vector<std::string>* problems) {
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
        for (Component* c : rt.live_components())
            if (c && c->active() && c->class_info() && c->class_info()->is_a(*info))
                objects[c->object().path()] = object_state(game, c->object());
    }
    s["objects"] = std::move(objects);
    s["log"] = game.log.game_lines();
    Json sounds = Json::array();
    if (auto* rec = game.recorded_audio())
        for (auto& p : rec->plays()) {
            Json j = {{"t", FieldCodec<float>::write(float(p.t))}, {"clip", p.clip}};
            if (p.at_point)
                j["point"] = FieldCodec<Vec3>::write(p.point);
            else
                j["source"] = p.source;
            j["volume"] = FieldCodec<float>::write(p.volume);
            if (p.pitch != 1) j["pitch"] = FieldCodec<float>::write(p.pitch);
            if (p.muted) j["muted"] = true;
            if (p.loop) j["loop"] = true;
            sounds.push_back(std::move(j));
        }
    s["sounds"] = std::move(sounds);
    return s;
}

}  // namespace td
