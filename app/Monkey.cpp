/*
 * Plays the game with random input and checks after each frame that its state still keeps a set of
 * rules. run_monkey opens one Session after another on a shared temporary profile; in each, Hands
 * sends input, the session steps, and ProfileInvariants::check and non_finite_transforms examine
 * the result. The first frame that breaks a rule ends the run, and the message names the seed and
 * frame. Input, start lengths and session seeds all derive from that one seed, so the order in
 * which random numbers are drawn is part of what a seed means.
 */
#include "app/Monkey.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <system_error>

#include "app/Options.h"
#include "app/Session.h"
#include "game/state/MissionFlags.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace td {

namespace fs = std::filesystem;

namespace {

constexpr float kStep = 1.0f / 60.0f;

const char* const kKeys[] = {"Escape", "P",      "G",        "B", "C", "Space", "Left",
                             "Right",  "Up",     "Down",     "W", "A", "S",     "D",
                             "PageUp", "Return", "PageDown", "R", "F", "Tab"};
const char* const kPadAxes[] = {"LeftX", "LeftY", "LeftTrigger", "RightTrigger"};
const char* const kPadButtons[] = {"A", "B", "X", "Y"};

template <class T, size_t N>
const T& pick(Random& r, const T (&items)[N]) {
    // The integer range leaves out its upper bound, so N itself is never used as an index.
    return items[size_t(r.range(0, int(N)))];
}

bool chance(Random& r, float p) {
    return r.value() < p;
}

// A profile file of its own in the temporary folder, removed afterwards.
struct ProfileFolder {
    fs::path dir;
    // mkdtemp replaces the X's in place with a unique name and creates the folder. If it fails,
    // dir stays empty, which run_monkey checks before going on.
    ProfileFolder() {
        std::string tmpl = (fs::temp_directory_path() / "td-monkey-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~ProfileFolder() {
        // The error code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

// The random player's hands: three fingers, held keys, the pad and the phone's clock.
class Hands {
public:
    explicit Hands(uint64_t seed) : rnd_(seed) {}

    // Plays one frame's worth of input. Each decision draws from the same generator, and a branch
    // taken or skipped changes how many draws follow, so adding, removing or reordering a draw
    // gives every existing seed a different run.
    void play(Session& s, int64_t frame) {
        Runtime& rt = s.runtime();
        Input& in = *s.input;
        const float w = float(rt.time().screen_width), h = float(rt.time().screen_height);
        for (int id = 0; id < kFingers; ++id) {
            Finger& f = fingers_[id];
            if (!f.down) {
                // A raised finger comes down with a chance of 4% per frame, so after about 25
                // frames on average.
                if (!chance(rnd_, 0.04f)) continue;
                f.pos = target(rt, w, h);
                f.down = true;
                in.press_finger(id, f.pos);
                continue;
            }
            // One draw decides what a lowered finger does: 50% drag, 2% jump, 8% lift, 0.5%
            // cancel, and in the remaining 39.5% it rests where it is.
            float r = rnd_.value();
            if (r < 0.5f) {  // a drag
                f.pos += Vec2{rnd_.range(-40.0f, 40.0f), rnd_.range(-40.0f, 40.0f)};
                in.move_finger(id, f.pos);
            } else if (r < 0.52f) {  // a jump across the screen
                f.pos = anywhere(w, h);
                in.move_finger(id, f.pos);
            } else if (r < 0.6f) {
                f.down = false;
                in.release_finger(id);
            } else if (r < 0.605f) {
                f.down = false;
                in.cancel_finger(id);
            }
        }

        // Releases the keys whose frame has come; the others now and then send a repeat. erase
        // returns the next entry, so the iterator moves on without an increment there.
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->second > frame) {
                if (chance(rnd_, 0.05f)) s.key(it->first, true, /*repeat=*/true);
                ++it;
                continue;
            }
            s.key(it->first, false);
            it = held_.erase(it);
        }
        if (chance(rnd_, 0.04f)) {
            std::string k = pick(rnd_, kKeys);
            // A key that is still held is not pressed anew, so each press has one release. The
            // hold lasts 1 to 89 frames: pressed at frame 100 with a draw of 30, the key is
            // released at frame 130.
            if (!held_.count(k)) {
                s.key(k, true);
                held_[k] = frame + rnd_.range(1, 90);
            }
        }

        if (chance(rnd_, 0.01f)) in.wheel(rnd_.range(-5.0f, 5.0f));
        if (chance(rnd_, 0.01f))
            in.set_acceleration(
                {rnd_.range(-1.5f, 1.5f), rnd_.range(-1.5f, 1.5f), rnd_.range(-1.5f, 1.5f)});
        if (chance(rnd_, 0.01f))
            s.controls.gamepad_axis(pick(rnd_, kPadAxes), rnd_.range(-1.0f, 1.0f));
        if (chance(rnd_, 0.005f))
            s.controls.gamepad_button(pick(rnd_, kPadButtons), rnd_.value() < 0.5f);

        // The phone's clock: mostly forward (minutes to days), sometimes back.
        if (chance(rnd_, 0.002f)) {
            // 40% of the changes go forward by 1 to 600 seconds, 45% by an hour to three days, and
            // 15% go back by a minute to a day.
            float r = rnd_.value();
            double secs = r < 0.4f    ? rnd_.range(1.0f, 600.0f)
                          : r < 0.85f ? rnd_.range(3600.0f, 3 * 86400.0f)
                                      : -double(rnd_.range(60.0f, 86400.0f));
            s.game.clock.advance(secs);
        }
    }

private:
    static constexpr int kFingers = 3;
    struct Finger {
        bool down = false;
        Vec2 pos;
    };

    // A little beyond the screen's edges too.
    Vec2 anywhere(float w, float h) {
        return {rnd_.range(-20.0f, w + 20.0f), rnd_.range(-20.0f, h + 20.0f)};
    }

    // Half the presses land on a shown control, so that menus are left and dialogs answered.
    Vec2 target(Runtime& rt, float w, float h) {
        if (chance(rnd_, 0.5f)) return anywhere(w, h);
        std::vector<Object*> controls;
        for (auto* b : rt.find_all<Button>())
            controls.push_back(&b->object());
        for (auto* sl : rt.find_all<Slider>())
            controls.push_back(&sl->object());
        if (controls.empty()) return anywhere(w, h);
        auto rect = UiSystem::rect_of(*controls[size_t(rnd_.range(0, int(controls.size())))]);
        // A control without a rectangle gets a random point instead, as does a scene without
        // controls.
        if (!rect) return anywhere(w, h);
        // Stays in the middle 80% of the control, clear of its edges: x = 200 with a width of 100
        // gives 210 to 290.
        return {rect->x + rect->width * rnd_.range(0.1f, 0.9f),
                rect->y + rect->height * rnd_.range(0.1f, 0.9f)};
    }

    Random rnd_;
    Finger fingers_[kFingers];
    std::map<std::string, int64_t> held_;  // key → frame of its release
};

// Scrambles two numbers into one seed, so that neighbouring starts do not get similar random
// sequences. Unsigned arithmetic wraps by definition, so the result is the same on each platform.
uint64_t mix(uint64_t a, uint64_t b) {
    uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Returns one line per broken rule, none when all hold. A missing key is fine unless health_Index
// or level_played was there at the previous check. Those two last values live in the object, so
// one object has to follow the profile through the whole run.
std::vector<std::string> ProfileInvariants::check(const Prefs& prefs, int missions) {
    std::vector<std::string> out;
    auto value = [&](const char* key) -> std::optional<int32_t> {
        auto v = prefs.get(key);
        if (!v) return std::nullopt;
        if (auto* i = std::get_if<int32_t>(&*v)) return *i;
        out.push_back(std::string(key) + ": holds the text '" + std::get<std::string>(*v) +
                      "', not a number");
        return std::nullopt;
    };
    auto never_lowered = [&](const char* key, std::optional<int32_t>& last) {
        auto now = value(key);
        if (last && !now)
            out.push_back(std::string(key) + ": was " + std::to_string(*last) + ", now gone");
        else if (last && *now < *last)
            out.push_back(std::string(key) + ": lowered from " + std::to_string(*last) + " to " +
                          std::to_string(*now));
        // The new value becomes the reference even after a breach: 5 followed by 3 is reported
        // once, and the next check compares with 3.
        last = now;
    };

    if (auto cash = value("p_Cash"); cash && *cash < 0)
        out.push_back("p_Cash: " + std::to_string(*cash) + " is below 0");
    never_lowered("health_Index", health_);
    never_lowered("level_played", played_);
    // Both ends are allowed: with 10 missions, 1 and 10 pass, while 0 and 11 are reported.
    if (auto u = value("level_Unlocked"); u && (*u < 1 || *u > missions))
        out.push_back("level_Unlocked: " + std::to_string(*u) + " is outside 1.." +
                      std::to_string(missions));
    std::vector<std::string> flags = {"Failed", "Demo"};
    for (int i = 1; i <= 6; ++i)
        flags.push_back("plane_" + std::to_string(i));
    for (auto& key : flags)
        if (auto v = value(key.c_str()); v && *v != 0 && *v != 1)
            out.push_back(key + ": " + std::to_string(*v) + " is neither 0 nor 1");
    return out;
}

// A single NaN or infinite component is enough for a line, and one object can give up to three:
// position, rotation and scale.
std::vector<std::string> non_finite_transforms(const Runtime& rt) {
    std::vector<std::string> out;
    rt.for_each_object([&](Object& o) {
        Quat q = o.local_rotation();
        if (!finite(o.local_position())) out.push_back(o.path() + ": the position is not finite");
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
            !std::isfinite(q.w))
            out.push_back(o.path() + ": the rotation is not finite");
        if (!finite(o.local_scale())) out.push_back(o.path() + ": the scale is not finite");
    });
    return out;
}

// Trouble in setting up goes to `problems`, a broken rule to `violations`; either one ends the run
// early with what was gathered so far.
MonkeyResult run_monkey(const MonkeyOptions& opt) {
    MonkeyResult result;
    Options base;
    base.assets = opt.assets.string();
    const fs::path assets = assets_of(base);

    // The starting scenes: the given one, or those of the list that have a file.
    std::vector<std::string> starts;
    // A scene given by name is taken as it is; if it cannot be opened, that shows as a problem
    // when its session starts.
    if (!opt.scene.empty()) {
        starts.push_back(opt.scene);
    } else {
        Assets a(assets);
        SceneList list;
        std::vector<std::string> errors;
        if (!load_scene_list(a, list, errors)) {
            result.problems = errors;
            return result;
        }
        for (auto& name : list.names) {
            auto file = a.file("scenes/" + name + ".json");
            if (file && fs::exists(*file))
                starts.push_back(name);
            else
                result.skipped.push_back(name);
        }
    }
    if (starts.empty()) {
        result.problems.push_back("no scene to start in " + assets.string());
        return result;
    }
    // A minimum of 0 would permit starts without frames, which bring the loop below no nearer to
    // its end.
    if (opt.min_start_frames < 1 || opt.max_start_frames < opt.min_start_frames) {
        result.problems.push_back("the frames of a start need 1 <= min <= max");
        return result;
    }

    // Declared outside the loop, so the folder outlives each session that uses the profile in it
    // and is removed on whichever return is taken.
    ProfileFolder folder;
    if (folder.dir.empty()) {
        result.problems.push_back("cannot make a folder for the profile");
        return result;
    }
    const fs::path profile = folder.dir / "profile.sqlite";
    Random lengths(mix(opt.seed, 0));
    // Shared by all starts, like the profile file, so a value lowered between two sessions is
    // noticed too.
    ProfileInvariants rules;

    while (result.frames < opt.frames) {
        const int start = result.starts++;
        // The starts take the scenes in turn: with 3 scenes, start 4 uses index 1.
        const std::string& first = starts[size_t(start) % starts.size()];
        // Cut to the frames still owed: with 900 of 1000 done, a draw of 300 gives 100. The + 1
        // lets max_start_frames itself be drawn.
        const int64_t length = std::min<int64_t>(
            opt.frames - result.frames,
            lengths.range(int(opt.min_start_frames), int(opt.max_start_frames) + 1));

        Options o = base;
        o.scene = first;
        SessionSetup setup;
        setup.seed = mix(opt.seed, uint64_t(start) + 1);
        setup.profile = profile;
        setup.echo_log = false;
        setup.register_classes = opt.register_classes;
        Session session;
        if (auto e = session.open(o, setup); !e.empty()) {
            result.problems.push_back("start " + std::to_string(start) + " in " + first + ": " + e);
            return result;
        }
        // The offset gives the hands a seed other than the session's: start 0 mixes in 1000003
        // here and 1 above.
        Hands hands(mix(opt.seed, uint64_t(start) + 1000003));
        Runtime& rt = session.runtime();
        size_t loads_seen = 0;
        // A quit ends just this start; the outer loop opens another while frames are left.
        for (int64_t f = 0; f < length && !rt.quit_requested; ++f) {
            hands.play(session, f);
            session.step(kStep, double(f) / 60.0);
            ++result.frames;

            auto& loads = session.game.loads();
            // loads_seen carries over between frames, so each load is looked at once, and
            // result.scenes lists the scenes without repeats in the order of first sight.
            for (; loads_seen < loads.size(); ++loads_seen)
                if (std::find(result.scenes.begin(), result.scenes.end(),
                              loads[loads_seen].scene) == result.scenes.end())
                    result.scenes.push_back(loads[loads_seen].scene);

            auto broken = rules.check(*session.game.prefs, session.game.catalogue.mission_count());
            auto bad = non_finite_transforms(rt);
            broken.insert(broken.end(), bad.begin(), bad.end());
            // The first outcome decides: a mission never ends both ways.
            if (MissionFlags::isComplete && MissionFlags::isFailed)
                broken.push_back("Game_Manager: isComplete and isFailed are both set");
            if (broken.empty()) continue;
            // The count was already raised for this frame, hence the - 1. It runs from 0 across
            // all starts, not within this one.
            const std::string where = "seed " + std::to_string(opt.seed) + ", frame " +
                                      std::to_string(result.frames - 1) + " (start " +
                                      std::to_string(start) + " in " + first + ", scene " +
                                      rt.scene_name + "): ";
            // All rules broken in this frame are reported, not just the first.
            for (auto& b : broken)
                result.violations.push_back(where + b);
            return result;
        }
    }
    return result;
}

}  // namespace td
