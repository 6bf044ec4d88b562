/*
 * Runs the program: parses the command line, refuses combinations that make no sense, then hands
 * over to exactly one mode and returns its exit code. The modes kept here are the asset check, the
 * headless run and the monkey soak; the others are called from elsewhere. The check and the soak
 * print their results on stdout, while errors go to stderr. In those two, exit code 2 means the
 * work could not be done, 1 that it found something wrong, and 0 that it found nothing.
 */
#include "app/Program.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/Describe.h"
#include "app/Desktop.h"
#include "app/Game.h"
#include "app/Monkey.h"
#include "app/Options.h"
#include "app/ReplayViewer.h"
#include "app/Session.h"
#include "app/Video.h"
#include "platform/render/MediaCheck.h"

namespace td {

namespace {

// Returns the exit code so that callers can write "return fail(...)".
int fail(const std::string& msg) {
    std::fprintf(stderr, "touchdown: %s\n", msg.c_str());
    return 2;
}

// The list goes to stdout, one problem a line, and the count to stderr, so piped output holds
// problems alone. An empty list prints nothing and gives 0, which lets run_check go on to its
// success line.
int report_problems(const std::vector<std::string>& problems) {
    for (auto& p : problems)
        std::printf("%s\n", p.c_str());
    if (problems.empty()) return 0;
    std::fprintf(stderr, "touchdown: %zu problem(s) in the assets\n", problems.size());
    return 1;
}

// Works in two stages: an existing missions.json that cannot be read ends the check at once, and
// only then is a game started to look at the rest. A failing init returns 2 through fail, not 1.
int run_check(const Options& opt) {
    // The catalogue first: the game does not start on a broken one, and its problems are the
    // assets' problems, not the program's.
    const std::filesystem::path dir = assets_of(opt);
    const std::string catalogue_file = (dir / "missions.json").string();
    std::vector<std::string> problems;
    Catalogue catalogue;
    if (std::filesystem::exists(dir / "missions.json") &&
        !Catalogue::read(catalogue_file, catalogue, problems))
        return report_problems(problems);

    Game game;
    GameConfig cfg;
    cfg.assets_dir = dir;
    cfg.echo_log = false;
    if (auto e = game.init(cfg); !e.empty()) return fail(e);
    problems = check_all_assets(*game.runtime);
    // Catalogue and media problems join the same list before anything is printed, so one run shows
    // them all.
    for (auto& p : game.catalogue.check(*game.assets, "missions.json"))
        problems.push_back(p);
    for (auto& p : check_media(*game.assets))
        problems.push_back(p);
    if (int status = report_problems(problems); status != 0) return status;
    std::printf("all scenes, prefabs, media and the catalogue are fine\n");
    return 0;
}

int run_headless(const Options& opt) {
    HeadlessResult r = run_headless_session(opt);
    // stdout carries the summary and nothing else; the log went to stderr as it happened.
    if (!r.summary.is_null()) std::cout << r.summary.dump(2) << std::endl;
    for (auto& e : r.errors)
        std::fprintf(stderr, "touchdown: %s\n", e.c_str());
    if (!r.closing_line.empty()) std::fprintf(stderr, "%s\n", r.closing_line.c_str());
    return r.exit_code;
}

int run_monkey_soak(const Options& opt) {
    // These refusals come before any session starts. The seed is dereferenced below without a test
    // because run_program calls this only when it is set.
    if (!opt.headless) return fail("--monkey runs headless only (add --headless)");
    if (!opt.frames && !opt.seconds) return fail("--monkey needs --frames N or --seconds S");
    if (!opt.script.empty() || !opt.replay.empty() || !opt.record.empty() || !opt.profile.empty())
        return fail(
            "--monkey makes its own input and profile: no --script, --replay, --record "
            "or --profile");
    MonkeyOptions m;
    m.seed = *opt.monkey;
    // --frames wins when both are given. Otherwise seconds become frames at 60 a second, rounded
    // to the nearest: 1.01 s gives 60.6, plus 0.5 is 61.1, cut to 61.
    m.frames = opt.frames ? *opt.frames : int64_t(*opt.seconds * 60.0 + 0.5);
    m.scene = opt.scene;
    m.assets = opt.assets;
    MonkeyResult r = run_monkey(m);
    nlohmann::json out = {{"seed", m.seed},       {"frames", r.frames},
                          {"starts", r.starts},   {"scenes", r.scenes},
                          {"skipped", r.skipped}, {"violations", r.violations}};
    std::cout << out.dump(2) << std::endl;
    for (auto& p : r.problems)
        std::fprintf(stderr, "touchdown: %s\n", p.c_str());
    for (auto& v : r.violations)
        std::fprintf(stderr, "touchdown: %s\n", v.c_str());
    // Problems outrank violations: a soak with both exits 2. They are also missing from the JSON,
    // so stderr is where they show.
    if (!r.problems.empty()) return 2;
    return r.violations.empty() ? 0 : 1;
}

}  // namespace

int run_program(int argc, char** argv) {
    Options opt;
    if (auto e = parse_options(argc, argv, opt); !e.empty()) return fail(e);
    // Help comes after parsing, so a bad option beside --help is still an error, but before the
    // combination checks, which it skips.
    if (opt.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (!opt.frame_times.empty() && (opt.headless || opt.monkey))
        return fail(
            "--frame-times measures the window and the screenshot; a headless run draws "
            "nothing (drop --headless, or use the benchmarks)");
    if (opt.unpaced && (opt.headless || opt.monkey || !opt.screenshot.empty()))
        return fail(
            "--unpaced works only in the window: headless runs and screenshots are never paced");
    // The order of these tests is the precedence between modes. The soak, for one, must be tested
    // before the headless run, because it requires --headless too and would otherwise never be
    // reached.
    if (opt.check) return run_check(opt);
    if (!opt.describe.empty()) return run_describe(opt);
    if (opt.monkey) return run_monkey_soak(opt);
    if (!opt.video.empty()) return run_video(opt);
    if (!opt.screenshot.empty()) return run_screenshot(opt);
    if (opt.headless) return run_headless(opt);
    // The frame-time log measures the window's own loop, which plays the replay as it was.
    if (!opt.replay.empty() && opt.frame_times.empty() && !opt.unpaced)
        return run_replay_window(opt);
    return run_desktop(opt);
}

}  // namespace td
