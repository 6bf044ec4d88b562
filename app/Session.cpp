#include "app/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <chrono>

#include "app/Options.h"
#include "app/Recorder.h"
#include "app/SceneDrawAds.h"
#include "app/Summary.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/GhostSplits.h"
#include "game/state/Choices.h"
#include "platform/ads/Ads.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/core/JsonFile.h"
#include "platform/input/Input.h"

namespace td {

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
// A headless run that gives no time bound of its own stops here.
constexpr int64_t kHeadlessFrameCap = 60 * 60 * 30;
// 432000 frames, two hours of game time at 60 frames a second.
constexpr int64_t kAutopilotFrameCap = 60 * 60 * 120;

Controls make_controls(const std::filesystem::path& assets, Log& log) {
    ControlPaths paths;
    const auto file = assets / "controls.json";
    std::string error;
    std::error_code ec;  // a link loop or an overlong name is the loader's to report
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found)
        log.info(file.string() + ": missing; the keys use the standard control paths");
    else if (!load_control_paths(file, paths, error))
        log.error(error + "\n(the keys use the standard control paths)");
    return Controls(paths);
}

int64_t frames_of(double seconds) {
    // Rounds to the nearest frame: 1.01 seconds is 60.6 frames and gives 61.
    return int64_t(seconds * 60.0 + 0.5);
}

// The runtime's fixed steps as it takes them in a frame of `delta` seconds of game time.
void follow_fixed_steps(double& phase, float delta, float scale) {
    constexpr int kMaxSteps = 10;  // the runtime's own bound, past which it drops time
    phase += delta;
    int steps = 0;
    while (phase >= Time::kFixedStep - 1e-6 && scale > 0) {
        phase -= Time::kFixedStep;
        if (++steps > kMaxSteps) {
            phase = 0;
            break;
        }
    }
}

bool shown(const Ref<Object>& o) {
    return o && o->shown();
}

// A mission's result dialog is up (complete or failed).
bool result_shown(const Game_Manager& gm) {
    return shown(gm.completeDialogue) || shown(gm.failedDialogue);
}

// Where an interstitial may cover the game, as a real integration places them: outside a
// mission, or over its pause or result dialog. A crash is seen whole before any card.
bool at_a_break() {
    const Game_Manager* gm = Game_Manager::instance.get();
    return !gm || shown(gm->pauseDialogue) || result_shown(*gm);
}

}  // namespace

std::filesystem::path assets_of(const Options& opt) {
    return opt.assets.empty() ? default_assets_dir() : std::filesystem::path(opt.assets);
}

Session::~Session() {
    // The observer calls into controls, which is destroyed before game because it is declared
    // after it. Clearing the observer first keeps a late key event from reaching a dead object.
    // input is still null when open() failed early.
    if (input) input->observer = nullptr;
}

std::string Session::open(const Options& opt, const SessionSetup& setup) {
    if (!opt.script.empty() && !opt.replay.empty())
        return "--script and --replay do not go together";
    int width = setup.width, height = setup.height;
    Json replay_start;  // a mission replay's "start"
    if (setup.script) {
        script = *setup.script;
        script_file = setup.script_name;
    } else if (!opt.script.empty() || !opt.replay.empty()) {
        // A replay is a script the recorder wrote.
        script_file = opt.replay.empty() ? opt.script : opt.replay;
        // Read once: a replay's checks and size come from the same bytes as its events.
        std::string text;
        if (auto e = read_file_bytes(script_file, text); !e.empty())
            return "the script " + script_file + " has problems:\n  " + script_file + ": " + e;
        ScriptParse parsed = parse_script(text, script_file);
        if (!parsed.ok()) {
            std::string all = "the script " + script_file + " has problems:";
            for (auto& e : parsed.errors)
                all += "\n  " + e;
            return all;
        }
        script = std::move(parsed.script);
        if (!opt.replay.empty()) {
            Json doc;
            if (auto e = parse_json(text, script_file, doc); !e.empty()) return e;
            if (auto e = checks.emplace().load(doc, script_file); !e.empty()) return e;
            if (auto it = doc.find("start"); it != doc.end()) replay_start = *it;
            // The touches were made on the recorded screen; the window has its own.
            if (setup.headless)
                if (auto e = read_replay_size(doc, script_file, width, height); !e.empty())
                    return e;
        }
    }

    auto bound_frames = [&](int64_t n) { max_frames_ = std::min(max_frames_.value_or(n), n); };
    auto bound_seconds = [&](double s) { max_seconds_ = std::min(max_seconds_.value_or(s), s); };
    if (opt.frames) bound_frames(*opt.frames);
    if (opt.seconds) bound_seconds(*opt.seconds);
    if (script.until.frames) bound_frames(*script.until.frames);
    if (script.until.seconds) bound_seconds(*script.until.seconds);

    GameConfig cfg;
    cfg.assets_dir = assets_of(opt);
    cfg.profile = setup.profile;
    cfg.width = width;
    cfg.height = height;
    cfg.headless = setup.headless;
    cfg.mix_audio = setup.headless && !opt.record_audio.empty();
    cfg.seed = script.seed.value_or(setup.seed);
    cfg.culture = script.culture;
    // Every log line reaches stderr marked as one, the game's own lines too: stdout is kept
    // for what the run prints (the summary).
    cfg.echo_log = false;
    if (setup.echo_log)
        game.log.set_sink([](const LogLine& line) {
            std::fprintf(stderr, "[%s] %s\n", line.game ? "game" : to_string(line.level),
                         line.text.c_str());
        });
    if (auto e = game.init(cfg); !e.empty()) return e;
    if (setup.register_classes) setup.register_classes(game.registry);
    if (const auto& file = game.prefs->path(); !file.empty())
        best_runs = BestRuns(file.parent_path() / "best", &game.log);
    game.runtime->set_service<BestTimes>(&best_runs);
    wrap_scene_loads();
    if (!script.clock.empty()) {
        auto t = parse_iso(script.clock);
        if (!t)
            return script_file + ": clock: '" + script.clock +
                   "' is not a date like 2026-12-23T10:00:00";
        game.clock.set(*t);
    } else if (setup.headless) {
        // Read once: a headless run is the same however long it takes in real time.
        game.clock.set(game.clock.now());
    }
    for (auto& [key, value] : script.profile) {
        if (auto* i = std::get_if<int>(&value))
            game.prefs->set_int(key, *i);
        else
            game.prefs->set_string(key, std::get<std::string>(value));
    }
    game.flush();
    if (Ads* ads = game.runtime->module<Ads>()) {
        ads->set_off(opt.no_ads);
        ads->set_break_test(at_a_break);
    }
    if (!replay_start.is_null())
        if (auto e = apply_run_start(replay_start, game, script_file, fixed_phase_); !e.empty())
            return e;
    if (auto e = game.start(opt.scene.empty() ? script.scene : opt.scene); !e.empty()) return e;
    begin_mission_run();

    Runtime& rt = *game.runtime;
    input = rt.module<Input>();
    controls = make_controls(cfg.assets_dir, game.log);
    // Every key a backend feeds (the window, the script player, a replay) reaches the controls.
    input->observer = [this](const Input::Event& e) {
        if (e.kind == Input::Event::Kind::Key) controls.key(e.name, e.down);
        if (run_) run_->record(e);
    };
    if (!script_file.empty())
        player.emplace(
            script, rt, *input, [this](double s) { game.clock.advance(s); }, script_file);
    if (opt.autopilot) {
        AutopilotSettings bot;
        bot.trace = opt.autopilot_trace;
        autopilot.emplace(rt, *input, controls.paths(), bot);
    }
    return "";
}

void Session::key(const std::string& name, bool down, bool repeat) {
    // A repeat goes straight to the controls, so the observer on Input is not told of it.
    if (repeat)
        controls.key(name, down, true);
    else
        input->key_event(name, down);
}

void Session::step(float dt, double now) {
    if (player) player->update(now);
    if (autopilot) autopilot->update(dt);
    controls.update(runtime(), *input, dt);
    const float scale = runtime().time().time_scale;
    game.step(dt);
    follow_fixed_steps(fixed_phase_, dt * scale, scale);
    // A card left alone closes by itself, in the window as headless.
    if (Ads* ads = runtime().module<Ads>()) ad_card_tick(*ads);
    ++frames_;
    note_result();
    mission_frame(dt);
    if (checks) checks->after_frame(frames_, game);
}

// ---- the mission's run ----

void Session::wrap_scene_loads() {
    Runtime& rt = *game.runtime;
    auto inner = rt.scene_loader;
    rt.scene_loader = [this, inner](Runtime& r, const SceneRequest& req) {
        // The run of the scene that goes ends unfinished, and its ghost with it.
        run_.reset();
        if (ghost_) ghost_report_ = ghost_->report();
        ghost_.reset();
        run_start_.reset();
        mission_scene_.clear();
        const std::string name = !req.name.empty() ? req.name
                                 : req.index >= 0 && size_t(req.index) < game.scenes->names.size()
                                     ? game.scenes->names[size_t(req.index)]
                                     : std::string();
        // Each scene after the first starts its random draws from its own seed, so that a run
        // of it replays from its start whatever came before.
        uint64_t seed = game.config.seed;
        if (!game.loads().empty()) {
            seed = scene_seed(game.config.seed, name);
            r.random().seed(seed);
        }
        RunStart start = capture_run_start(game, seed);
        if (!inner(r, req)) return false;
        if (game.catalogue.mission(r.scene_name)) {
            mission_scene_ = r.scene_name;
            run_start_ = std::move(start);
        }
        return true;
    };
}

// Once the load's frame has ended: the recording, and the ghost of the kept best run.
void Session::begin_mission_run() {
    if (mission_scene_.empty() || !run_start_) return;
    capture_run_clocks(game, fixed_phase_, *run_start_);
    const Time& t = runtime().time();
    run_.emplace(mission_scene_, std::move(*run_start_), t.screen_width, t.screen_height);
    run_start_.reset();
    const auto on = game.prefs->get(kGhostsKey);
    const bool ghosts = !on || !std::holds_alternative<int32_t>(*on) || std::get<int32_t>(*on) != 0;
    if (const Json* best = best_runs.run(mission_scene_); ghosts && best) {
        ghost_.emplace();
        if (!ghost_->load(*best)) ghost_.reset();
    }
}

std::optional<Json> Session::ghost_report() const {
    if (ghost_) return ghost_->report();
    return ghost_report_;
}

void Session::mission_frame(float dt) {
    if (run_start_) return begin_mission_run();
    const Game_Manager* gm = Game_Manager::instance.get();
    const Object* airplane = gm ? gm->chosen_player() : nullptr;
    // The ghost flies its whole run, also past the player's result.
    if (ghost_) ghost_->after_frame(runtime(), airplane, gm ? &gm->Player_Collection : nullptr);
    if (!run_) return;
    const int before = run_->markers();
    run_->after_frame(game, airplane, Game_Manager::sprite_obj_count, dt);
    if (ghost_) {
        for (int n = before + 1; n <= run_->markers(); ++n)
            if (auto d = ghost_->split(n, run_->seconds()))
                for (GhostSplits* hud : runtime().find_all<GhostSplits>())
                    hud->show_split(*d);
    }
    if (mission_result_seconds()) end_mission_run();
}

void Session::end_mission_run() {
    const Game_Manager* gm = Game_Manager::instance.get();
    if (!gm || !run_) return;
    int stars = 0;
    for (auto& star : gm->stars_on_Complete)
        if (shown(star)) ++stars;
    Json run = run_->finish(game, gm->outcome, stars, chosen_airplane());
    if (gm->outcome == "complete") best_runs.offer(run_->scene(), run);
    last_run = std::move(run);
    run_.reset();
}

void Session::note_result() {
    const size_t loads = game.loads().size();
    if (result_ && result_->load == loads) return;
    result_.reset();
    const Game_Manager* gm = Game_Manager::instance.get();
    if (!gm || !result_shown(*gm) || loads == 0) return;
    const int64_t started = game.loads().back().frame;
    result_ = ResultSeen{loads, double(runtime().time().frame - started) / 60.0};
}

std::optional<double> Session::mission_result_seconds() const {
    if (result_ && result_->load == game.loads().size()) return result_->seconds;
    return std::nullopt;
}

bool Session::until_scene_reached() const {
    // Without the first test, a script that names no scene would match a runtime whose scene name
    // is empty.
    return !script.until.scene.empty() && game.runtime->scene_name == script.until.scene;
}

HeadlessResult run_headless_session(const Options& opt, SessionSetup setup) {
    HeadlessResult out;
    auto fail = [&](const std::string& e) {
        out.exit_code = 2;
        out.errors.push_back(e);
        return out;
    };
    setup.headless = true;
    setup.width = opt.width;
    setup.height = opt.height;
    if (setup.profile.empty()) setup.profile = opt.profile;
    Session session;
    if (auto e = session.open(opt, setup); !e.empty()) return fail(e);
    const Script& script = session.script;
    if (!session.max_frames() && !session.max_seconds() && script.until.scene.empty() &&
        !session.autopilot)
        return fail(
            "--headless needs --frames N, --seconds S, a script with \"until\" or --autopilot");

    Game& game = session.game;
    Runtime& rt = session.runtime();
    RunInfo run;
    std::optional<Recorder> recorder;
    ReplayHeader header;
    if (!opt.record.empty()) {
        recorder.emplace(*session.input, [&] { return double(session.frames()) / 60.0; });
        header.seed = game.config.seed;
        header.clock = format_iso(game.clock.now());
        header.culture = game.culture->name();
        header.scene = rt.scene_name;
        for (auto& [key, value] : script.profile) {
            if (auto* i = std::get_if<int>(&value))
                header.profile[key] = *i;
            else
                header.profile[key] = std::get<std::string>(value);
        }
        header.report = script.report;
        header.width = rt.time().screen_width;
        header.height = rt.time().screen_height;
    }

    int64_t max_frames = kHeadlessFrameCap;
    const bool bounded = session.max_frames() || session.max_seconds();
    // The bot's runs end with its result; a campaign of nine missions needs longer.
    if (session.autopilot && !bounded) max_frames = kAutopilotFrameCap;
    if (session.max_frames()) max_frames = *session.max_frames();
    if (session.max_seconds()) max_frames = std::min(max_frames, frames_of(*session.max_seconds()));

    const auto wall_start = std::chrono::steady_clock::now();
    bool reached_scene = false;
    while (session.frames() < max_frames && !rt.quit_requested) {
        session.step(kHeadlessStep, double(session.frames()) / 60.0);
        if (recorder) recorder->after_frame(session.frames(), game);
        if (session.until_scene_reached()) {
            reached_scene = true;
            break;
        }
        if (session.autopilot && session.autopilot->finished()) break;
    }
    run.frames = session.frames();
    run.seconds = double(run.frames) / 60.0;
    run.report = script.report;
    if (recorder) recorder->finish(session.frames(), game);
    if (recorder)
        if (auto e = recorder->write(opt.record, header, run.seconds); !e.empty()) return fail(e);
    if (!opt.record_audio.empty())
        if (auto* rec = game.recorded_audio())
            if (auto e = rec->write_wav(opt.record_audio); !e.empty()) return fail(e);
    out.summary = make_summary(game, run, &out.errors);
    // The ghost's own key: everything else is the same with or without it.
    if (auto ghost = session.ghost_report()) out.summary["ghost"] = std::move(*ghost);
    if (session.autopilot) {
        out.summary["autopilot"] = session.autopilot->report();
        if (session.autopilot->hidden_presses() > 0)
            out.errors.push_back("the autopilot pressed a control that was not shown");
    }
    RunEnd end;
    end.mission_seconds = session.mission_result_seconds();
    end.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    if (const Game_Manager* gm = Game_Manager::instance.get()) {
        end.mission = true;
        for (auto& star : gm->stars_on_Complete)
            if (shown(star)) ++end.stars;
    }
    end.missions_total = game.catalogue.mission_count();
    out.closing_line = closing_line(out.summary, end);
    if (session.player && session.player->error_count() > 0)
        out.errors.push_back(session.script_file + ": " +
                             std::to_string(session.player->error_count()) +
                             " event(s) found nothing to act on (see the log above)");
    if (const auto& checks = session.checks; checks && checks->failed()) {
        out.errors.push_back(checks->failure());
    } else if (checks && checks->count() > 0) {
        game.log.info(checks->passed_line(run.frames));
    }
    if (!script.until.scene.empty() && !reached_scene && !bounded)
        out.errors.push_back("the scene '" + script.until.scene + "' was not reached in " +
                             std::to_string(run.frames) + " frames");
    // A headless run is strict: an error line (an exception a behaviour's guard caught, a
    // broken reference met at run time) fails it, named, instead of scrolling past in the log.
    if (const size_t n = game.log.error_count(); n > 0)
        out.errors.push_back("the run logged " + std::to_string(n) +
                             " error line(s); the first: " + game.log.first_error());
    if (!out.errors.empty()) out.exit_code = 1;
    return out;
}

}  // namespace td
