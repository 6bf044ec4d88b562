/*
 * Captures the state a mission starts from, turns its frames into a replay document and keeps the
 * better of two such documents on disk. A RunStart is filled in two steps and handed to a
 * MissionRun, whose finish() returns JSON; offer() weighs that JSON against the cached or stored
 * run and writes it when it wins. apply_run_start() goes the other way, putting a document's
 * "start" back into the game. Writers and readers share key names and ranges, so a change to what
 * finish() or the capture functions write needs the same change in best_of() or apply_run_start().
 */
#include "app/BestRuns.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "app/Game.h"
#include "platform/core/JsonFile.h"

namespace td {

using Json = nlohmann::json;

namespace {

constexpr int kPoseEvery = 4;  // frames between two poses of the ghost's track

// Nearest multiple of `unit`: 12.34567 with a unit of 0.001 gives about 12.346.
double rounded(double v, double unit) {
    return std::round(v / unit) * unit;
}

// Seven numbers in a fixed order, position then quaternion with w last. Each part is rounded by
// itself, so the quaternion read back is only nearly of unit length.
Json pose_of(const Object& o) {
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    return Json::array({rounded(p.x, 1e-3), rounded(p.y, 1e-3), rounded(p.z, 1e-3),
                        rounded(q.x, 1e-5), rounded(q.y, 1e-5), rounded(q.z, 1e-5),
                        rounded(q.w, 1e-5)});
}

// What is wrong with a kept run of `scene`, or "".
std::string kept_run_problem(const Json& j, const std::string& scene) {
    // Tested first, because value() below throws on anything but an object.
    if (!j.is_object()) return "is not a JSON object";
    if (!j.contains("events") || !j["events"].is_array()) return "events: missing or not a list";
    if (j.value("scene", std::string()) != scene) return "scene: is not '" + scene + "'";
    if (!best_of(j)) return "best: missing, or without seconds and stars";
    return "";
}

}  // namespace

uint64_t scene_seed(uint64_t run_seed, const std::string& scene) {
    // FNV-1a over the name, then a splitmix64 round: fixed on every platform.
    uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned, since a plain char of 0x80 or more is negative on some platforms and would flip
    // the upper bits of the hash.
    for (unsigned char c : scene) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    uint64_t z = run_seed ^ h;
    // Without this addition a z of 0 (a run seed equal to the hash) would stay 0 through the
    // shifts and products. Overflow wraps modulo 2^64, as unsigned arithmetic defines.
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// ---- the start of a run ----

RunStart capture_run_start(Game& game, uint64_t seed) {
    RunStart s;
    s.seed = seed;
    s.clock = format_iso(game.clock.now());
    for (auto& [key, value] : game.prefs->entries()) {
        // A profile value that is not an int32_t is taken as a string; std::get would throw on a
        // third kind.
        if (auto* i = std::get_if<int32_t>(&value))
            s.profile[key] = *i;
        else
            s.profile[key] = std::get<std::string>(value);
    }
    // Keyed by class name, then value name, the nesting apply_run_start() walks.
    Json values = Json::object();
    for (auto& info : game.registry.classes())
        for (auto& v : info->class_values)
            values[info->name][v.name] = v.write();
    s.start["class_values"] = std::move(values);
    return s;
}

// Adds to the same `start` object that capture_run_start() began. `fixed_phase` has to be below
// Time::kFixedStep, or apply_run_start() refuses the document.
void capture_run_clocks(Game& game, double fixed_phase, RunStart& s) {
    const Time& t = game.runtime->time();
    s.start["time"] = {{"frame", t.frame},
                       {"game_time", t.game_time},
                       {"real_time", t.real_time},
                       {"time_scale", t.time_scale},
                       {"smooth_delta", t.smooth_delta},
                       {"fixed_phase", fixed_phase}};
}

// Class values are read in as they are met, so an error can come back after some have already
// changed. `fixed_phase` is written only when a valid "time" was applied; otherwise the caller's
// value stands.
std::string apply_run_start(const Json& start, Game& game, const std::string& file,
                            double& fixed_phase) {
    if (!start.is_object()) return file + ": start: must be an object";
    if (auto it = start.find("class_values"); it != start.end()) {
        if (!it->is_object()) return file + ": start: class_values: must be an object";
        for (auto& [cls, values] : it->items()) {
            const ClassInfo* info = game.registry.find(cls);
            if (!info || !values.is_object()) continue;  // a class this build no longer has
            // Driven by the class's own list: a value the document lacks keeps its present
            // setting, and a name the class lacks is ignored.
            for (auto& v : info->class_values)
                if (auto value = values.find(v.name); value != values.end())
                    if (auto e = v.read(*value); !e.empty())
                        return file + ": start: class_values: " + cls + "." + v.name + ": " + e;
        }
    }
    auto it = start.find("time");
    if (it == start.end()) return "";
    const Json& t = *it;
    auto number = [&](const char* key) -> std::optional<double> {
        auto f = t.find(key);
        if (f == t.end() || !f->is_number()) return std::nullopt;
        const double d = f->get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    };
    // find() on JSON that is not an object gives end(), so a "time" of the wrong type yields empty
    // numbers here and is refused below.
    const auto frame = number("frame"), game_time = number("game_time"),
               real_time = number("real_time"), scale = number("time_scale"),
               smooth = number("smooth_delta"), phase = number("fixed_phase");
    // Bounds a run could reach (a frame count beyond 1e12 is sixty years of play).
    auto within = [](const std::optional<double>& v, double lo, double hi) {
        return v && *v >= lo && *v <= hi;
    };
    // within() includes its upper bound, so the last test shuts out a phase of exactly one fixed
    // step. It may dereference `phase` because within() has already failed an empty one.
    if (!t.is_object() || !within(frame, 0, 1e12) || !within(game_time, 0, 1e12) ||
        !within(real_time, 0, 1e12) || !within(scale, 0, 100) || !within(smooth, 0, 10) ||
        !within(phase, 0, Time::kFixedStep) || *phase >= Time::kFixedStep)
        return file +
               ": start: time: needs frame, game_time and real_time (0 or more), time_scale, "
               "smooth_delta and fixed_phase (from 0 to below the fixed step)";
    Runtime& rt = *game.runtime;
    // The fixed steps' phase is the runtime's own: one frame of exactly that length, before
    // any scene, leaves it there; the clocks are then set as the run had them.
    if (*phase > 0) {
        // Set to 1 so that no earlier scale applies to the phase's frame; the run's own scale
        // follows below.
        rt.time().time_scale = 1;
        rt.step(float(*phase));
    }
    Time& time = rt.time();
    time.frame = int64_t(*frame);
    time.game_time = *game_time;
    time.real_time = *real_time;
    time.time_scale = float(*scale);
    time.smooth_delta = float(*smooth);
    // The phase after its trip through float, which is the value step() was given, not the
    // document's double.
    fixed_phase = double(float(*phase));
    return "";
}

// ---- a mission's run ----

MissionRun::MissionRun(std::string scene, RunStart start, int width, int height)
    : scene_(std::move(scene)),
      start_(std::move(start)),
      width_(width),
      height_(height),
      recorder_([this] { return double(frames_) / 60.0; }) {}

// The frame is counted first, so the recorder sees frames from 1 and a marker's time includes the
// frame that collected it.
void MissionRun::after_frame(Game& game, const Object* airplane, int collected, float dt) {
    ++frames_;
    // An exact comparison: one frame of any other length marks the whole run for good.
    if (dt != 1.0f / 60.0f) fixed_steps_ = false;
    recorder_.after_frame(frames_, game);
    // Poses fall on frames 1, 5, 9 and so on. A missing airplane adds a null rather than nothing,
    // so pose i still belongs to frame 1 + 4i.
    if ((frames_ - 1) % kPoseEvery == 0) poses_.push_back(airplane ? pose_of(*airplane) : Json());
    // If the count jumps by two in one frame, both markers get the same time; a falling count
    // removes none.
    while (int(markers_.size()) < collected)
        markers_.push_back(std::round(seconds() * 1e6) / 1e6);
}

Json MissionRun::finish(Game& game, const std::string& outcome, int stars, int airplane) {
    recorder_.finish(frames_, game);
    ReplayHeader h;
    h.seed = start_.seed;
    h.clock = start_.clock;
    h.culture = game.culture->name();
    h.scene = scene_;
    h.profile = start_.profile;
    h.width = width_;
    h.height = height_;
    Json s = recorder_.script(h, seconds());
    s["start"] = start_.start;
    // Seconds are frames divided by 60, whatever `dt` was: 10260 frames give 171.0.
    s["best"] = {{"seconds", std::round(seconds() * 1e6) / 1e6},
                 {"stars", stars},
                 {"outcome", outcome},
                 {"markers", markers_},
                 {"airplane", airplane},
                 {"fixed_steps", fixed_steps_}};
    s["ghost"] = {{"every", kPoseEvery}, {"poses", poses_}};
    return s;
}

// ---- the kept runs ----

bool better_run(const BestTime& candidate, const std::optional<BestTime>& kept) {
    if (!kept) return true;
    // Stars outrank time: 3 stars in 200 s beat 2 stars in 90 s. On a full tie the strict
    // comparison below keeps the old run.
    if (candidate.stars != kept->stars) return candidate.stars > kept->stars;
    return candidate.seconds < kept->seconds;
}

std::optional<BestTime> best_of(const Json& run) {
    auto it = run.find("best");
    if (it == run.end() || !it->is_object()) return std::nullopt;
    auto s = it->find("seconds");
    auto n = it->find("stars");
    if (s == it->end() || n == it->end() || !s->is_number() || !n->is_number_integer())
        return std::nullopt;
    const double seconds = s->get<double>();
    // Read as 64 bits so the range check sees the real number; 4294967297 squeezed into an int
    // first would typically pass as 1.
    const int64_t stars = n->get<int64_t>();
    if (!std::isfinite(seconds) || seconds < 0 || stars < 0 || stars > 3) return std::nullopt;
    return BestTime{seconds, int(stars)};
}

std::filesystem::path BestRuns::file_of(const std::string& scene) const {
    return folder_ / (scene + ".json");
}

// The pointer leads into the cache. Map nodes do not move when other scenes are added, but offer()
// replaces the document of its own scene.
const Json* BestRuns::run(const std::string& scene) {
    if (folder_.empty()) return nullptr;
    if (auto it = cache_.find(scene); it != cache_.end())
        return it->second ? &*it->second : nullptr;
    // The empty slot is made before the file is looked at, so a missing or damaged file is
    // remembered too and not tried again.
    auto& slot = cache_[scene];
    const auto file = file_of(scene);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return nullptr;
    std::string text;
    std::string problem = read_file_bytes(file, text);
    Json doc;
    if (problem.empty()) {
        problem = parse_json(text, file.string(), doc);
        if (problem.empty()) {
            problem = kept_run_problem(doc, scene);
            if (!problem.empty()) problem = file.string() + ": " + problem;
        }
    } else {
        problem = file.string() + ": " + problem;
    }
    if (problem.empty()) {
        slot = std::move(doc);
        return &*slot;
    }
    // Moved aside, never overwritten: the player may want it back.
    auto aside = file;
    aside += ".broken";
    // Takes the first free name: .broken, then .broken-1, .broken-2.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".broken-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    if (log_)
        log_->warning("the best run " + problem + "\n(" +
                      (ec ? "it could not be moved aside: " + ec.message()
                          : "moved aside to " + aside.string()) +
                      "; the mission has no best run)");
    return nullptr;
}

std::optional<BestTime> BestRuns::best(std::string_view scene) {
    const Json* r = run(std::string(scene));
    return r ? best_of(*r) : std::nullopt;
}

bool BestRuns::offer(const std::string& scene, const Json& candidate) {
    if (folder_.empty()) return false;
    const auto time = best_of(candidate);
    // best() also loads the old file, so a damaged one is moved aside before the write below could
    // replace it.
    if (!time || !better_run(*time, best(scene))) return false;
    const auto file = file_of(scene);
    // Disk first, cache second: after a failed write the cache still holds the old run.
    if (auto e = write_file_atomically(file, candidate.dump() + "\n"); !e.empty()) {
        if (log_) log_->error("the best run of " + scene + " was not kept: " + e);
        return false;
    }
    cache_[scene] = candidate;
    if (log_)
        log_->info(scene + ": a new best run (" + best_line(*time) + "), kept in " + file.string());
    return true;
}

std::string write_file_atomically(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
    auto tmp = file;
    // Beside the target, so the rename stays within one file system; the process id keeps two
    // running games off the same temporary file.
    tmp += ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot write " + tmp.string() + ": " + std::strerror(errno);
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        // write() may take fewer bytes than asked, so the loop goes on from `done`.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure; otherwise the loop might never end.
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    const int err = ok ? 0 : errno;
    // Synced before the rename, or a crash could leave the new name on data that never reached the
    // disk.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return "cannot write " + tmp.string() + ": " + std::strerror(err ? err : EIO);
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return "cannot replace " + file.string() + ": " + ec.message();
    }
    return "";
}

}  // namespace td
