#include "app/Program.h"

#include <cstdio>
#include <iostream>

#include "app/Desktop.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/Summary.h"

namespace td {

namespace {

int fail(const std::string& msg) {
    std::fprintf(stderr, "touchdown: %s\n", msg.c_str());
    return 2;
}

int run_check(const Options& opt) {
    Game game;
    GameConfig cfg;
    cfg.assets_dir = opt.assets.empty() ? default_assets_dir() : std::filesystem::path(opt.assets);
    cfg.echo_log = false;
    if (auto e = game.init(cfg); !e.empty()) return fail(e);
    auto problems = check_all_assets(*game.runtime);
    for (auto& p : problems) std::printf("%s\n", p.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "touchdown: %zu problem(s) in the assets\n", problems.size());
        return 1;
    }
    std::printf("all scenes and prefabs are fine\n");
    return 0;
}

int run_headless(const Options& opt) {
    if (!opt.frames && !opt.seconds && opt.script.empty())
        return fail("--headless needs --frames N, --seconds S or a script with \"until\"");
    Game game;
    GameConfig cfg;
    cfg.assets_dir = opt.assets.empty() ? default_assets_dir() : std::filesystem::path(opt.assets);
    cfg.profile = opt.profile;
    cfg.width = opt.width;
    cfg.height = opt.height;
    if (auto e = game.init(cfg); !e.empty()) return fail(e);
    if (auto e = game.start(opt.scene); !e.empty()) return fail(e);

    constexpr float kStep = 1.0f / 60.0f;
    int64_t max_frames = opt.frames ? *opt.frames : INT64_MAX;
    if (opt.seconds) max_frames = std::min<int64_t>(max_frames, int64_t(*opt.seconds * 60.0 + 0.5));
    RunInfo run;
    while (run.frames < max_frames && !game.runtime->quit_requested) {
        game.step(kStep);
        ++run.frames;
    }
    run.seconds = double(run.frames) / 60.0;
    std::cout << make_summary(game, run).dump(2) << std::endl;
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
