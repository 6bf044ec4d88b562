#include "app/Game.h"

#include <cstdlib>

#include "app/Samples.h"
#include "game/register.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/register.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/register.h"

#ifndef TD_ASSETS_DIR
#define TD_ASSETS_DIR "assets"
#endif

namespace td {

std::filesystem::path default_assets_dir() {
    if (const char* env = std::getenv("TOUCHDOWN_ASSETS"); env && *env) return env;
    return TD_ASSETS_DIR;
}

Game::~Game() {
    runtime.reset();  // destroyed() hooks may still write to the profile
    if (prefs) prefs->flush();
}

std::string Game::init(const GameConfig& cfg) {
    config = cfg;
    log.set_echo(cfg.echo_log);
    if (!std::filesystem::is_directory(cfg.assets_dir))
        return "the assets folder " + cfg.assets_dir.string() + " does not exist";
    assets = std::make_unique<Assets>(cfg.assets_dir);

    if (cfg.profile.empty()) {
        prefs = Prefs::in_memory();
    } else {
        std::string err;
        prefs = Prefs::open(cfg.profile, log, &err);
        if (!prefs) return "cannot open the profile " + cfg.profile.string() + ": " + err;
    }

    std::string culture_name = cfg.culture.empty() ? culture_from_environment() : cfg.culture;
    std::string err;
    culture = Culture::make(culture_name, &err);
    if (!culture) {
        log.warning("culture '" + culture_name + "' is not known (" + err + "); using en-US");
        culture = Culture::make("en-US", &err);
    }
    random.seed(cfg.seed);

    runtime = std::make_unique<Runtime>(registry, log, *prefs, clock, *assets, random);
    runtime->time().screen_width = cfg.width;
    runtime->time().screen_height = cfg.height;
    runtime->set_service<Culture>(culture.get());

    register_ui(registry);
    register_physics(registry);
    register_samples(registry);
    register_game(registry);
    install_modules();

    scenes = std::make_shared<SceneList>();
    std::vector<std::string> errors;
    if (!load_scene_list(*assets, *scenes, errors)) {
        std::string all;
        for (auto& e : errors) all += "\n  " + e;
        return "the scene list is broken:" + all;
    }
    install_scenes(*runtime, scenes);
    // Remember every load for the summary; the scene module does the work.
    auto inner = runtime->scene_loader;
    runtime->scene_loader = [this, inner](Runtime& rt, const SceneRequest& req) {
        bool ok = inner(rt, req);
        if (ok) loads_.push_back({rt.time().frame, rt.scene_name});
        return ok;
    };
    return "";
}

void Game::install_modules() {
    install_ui(*runtime);  // input first, then the widgets it feeds
    install_physics(*runtime);
}

std::string Game::start(const std::string& scene) {
    SceneRequest req;
    if (scene.empty())
        req.index = 0;
    else
        req.name = scene;
    if (!runtime->load_scene_now(req)) {
        std::string msg = "scene '" + (scene.empty() ? std::string("0") : scene) + "' did not start";
        for (auto& l : log.lines())
            if (l.level == LogLevel::Error) msg += "\n  " + l.text;
        return msg;
    }
    return "";
}

void Game::step(float real_dt) { runtime->step(real_dt); }

void Game::flush() {
    if (prefs) prefs->flush();
}

}  // namespace td
