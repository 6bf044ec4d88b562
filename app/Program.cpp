#include "app/Program.h"

#include <cstdio>
#include <iostream>

#include "app/Desktop.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/Recorder.h"
#include "app/Summary.h"
#include "platform/input/Input.h"
#include "platform/input/Script.h"
#include "platform/ui/ScriptPlayer.h"

namespace td {

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
// A headless run that gives no time bound of its own stops here.
constexpr int64_t kHeadlessFrameCap = 60 * 60 * 30;

int fail(const std::string& msg) {
    std::fprintf(stderr, "touchdown: %s\n", msg.c_str());
    return 2;
}

std::filesystem::path assets_of(const Options& opt) {
    return opt.assets.empty() ? default_assets_dir() : std::filesystem::path(opt.assets);
}

int run_check(const Options& opt) {
    Game game;
    GameConfig cfg;
    cfg.assets_dir = assets_of(opt);
    cfg.echo_log = false;
    if (auto e = game.init(cfg); !e.empty()) return fail(e);
    auto problems = check_all_assets(*game.runtime);
    for (auto& p : problems)
        std::printf("%s\n", p.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "touchdown: %zu problem(s) in the assets\n", problems.size());
        return 1;
    }
    std::printf("all scenes and prefabs are fine\n");
    return 0;
}

int run_headless(const Options& opt) {
    if (!opt.script.empty() && !opt.replay.empty())
        return fail("--script and --replay do not go together");
    // A replay is a script the recorder wrote.
    const std::string& script_file = opt.replay.empty() ? opt.script : opt.replay;
    Script script;
    if (!script_file.empty()) {
        ScriptParse parsed = load_script_file(script_file);
        if (!parsed.ok()) {
            for (auto& e : parsed.errors)
                std::fprintf(stderr, "%s\n", e.c_str());
            return fail("the script " + script_file + " has problems");
        }
        script = std::move(parsed.script);
    }
    if (!opt.frames && !opt.seconds && !script.until.any())
        return fail("--headless needs --frames N, --seconds S or a script with \"until\"");

    Game game;
    GameConfig cfg;
    cfg.assets_dir = assets_of(opt);
    cfg.profile = opt.profile;
    cfg.width = opt.width;
    cfg.height = opt.height;
    cfg.seed = script.seed.value_or(0);
    cfg.culture = script.culture;
    if (auto e = game.init(cfg); !e.empty()) return fail(e);
    if (!script.clock.empty()) {
        auto t = parse_iso(script.clock);
        if (!t)
            return fail("the script's clock '" + script.clock +
                        "' is not a date like 2026-12-23T10:00:00");
        game.clock.set(*t);
    }
    for (auto& [key, value] : script.profile) {
        if (auto* i = std::get_if<int>(&value))
            game.prefs->set_int(key, *i);
        else
            game.prefs->set_string(key, std::get<std::string>(value));
    }
    game.flush();
    if (auto e = game.start(opt.scene.empty() ? script.scene : opt.scene); !e.empty())
        return fail(e);

    Runtime& rt = *game.runtime;
    Input* input = rt.module<Input>();
    std::optional<ScriptPlayer> player;
    if (!script_file.empty())
        player.emplace(
            script, rt, *input, [&](double s) { game.clock.advance(s); }, script_file);
    RunInfo run;
    std::optional<Recorder> recorder;
    ReplayHeader header;
    if (!opt.record.empty()) {
        recorder.emplace(*input, [&] { return double(run.frames) / 60.0; });
        header.seed = cfg.seed;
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
    }

    int64_t max_frames = kHeadlessFrameCap;
    bool bounded = false;
    auto bound = [&](int64_t n) {
        max_frames = bounded ? std::min(max_frames, n) : n;
        bounded = true;
    };
    if (opt.frames) bound(*opt.frames);
    if (opt.seconds) bound(int64_t(*opt.seconds * 60.0 + 0.5));
    if (script.until.frames) bound(*script.until.frames);
    if (script.until.seconds) bound(int64_t(*script.until.seconds * 60.0 + 0.5));

    run.report = script.report;
    bool reached_scene = false;
    while (run.frames < max_frames && !rt.quit_requested) {
        if (player) player->update(double(run.frames) / 60.0);
        game.step(kHeadlessStep);
        ++run.frames;
        if (!script.until.scene.empty() && rt.scene_name == script.until.scene) {
            reached_scene = true;
            break;
        }
    }
    run.seconds = double(run.frames) / 60.0;
    if (recorder)
        if (auto e = recorder->write(opt.record, header, run.seconds); !e.empty()) return fail(e);
    std::cout << make_summary(game, run).dump(2) << std::endl;
    if (!script.until.scene.empty() && !reached_scene && !bounded) {
        std::fprintf(stderr, "touchdown: the scene '%s' was not reached in %lld frames\n",
                     script.until.scene.c_str(), (long long)run.frames);
        return 1;
    }
    return 0;
}

}  // namespace

int run_program(int argc, char** argv) {
    Options opt;
    if (auto e = parse_options(argc, argv, opt); !e.empty()) return fail(e);
    if (opt.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (opt.check) return run_check(opt);
    if (!opt.screenshot.empty()) return run_screenshot(opt);
    if (opt.headless) return run_headless(opt);
    return run_desktop(opt);
}

}  // namespace td
