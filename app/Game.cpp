#include "app/Game.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "app/Links.h"
#include "game/register.h"
#include "platform/ads/Ads.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"

#ifndef TD_ASSETS_DIR
#define TD_ASSETS_DIR "assets"
#endif
#ifndef TD_INSTALLED_ASSETS
#define TD_INSTALLED_ASSETS "../share/touchdown"
#endif

namespace td {

std::filesystem::path default_assets_dir() {
    if (const char* env = std::getenv("TOUCHDOWN_ASSETS"); env && *env) return env;
    // Installed, the assets sit beside the program in its prefix (<prefix>/bin/touchdown and
    // <prefix>/share/touchdown), wherever that prefix was put; from the build tree there is no
    // such folder and the source tree's assets are the ones.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = (exe.parent_path() / TD_INSTALLED_ASSETS).lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return TD_ASSETS_DIR;
}

Game::~Game() {
    runtime.reset();  // destroyed() hooks may still write to the profile
    if (prefs) prefs->flush();
    if (Catalogue::current == &catalogue) Catalogue::current = nullptr;
}

namespace {

// The file of an optional asset: true with `file` empty when it is absent, false with `error`
// set when it is refused (outside assets/, or its place cannot be looked up).
bool optional_asset(const Assets& assets, const std::string& rel,
                    std::optional<std::filesystem::path>& file, std::string& error) {
    file.reset();
    std::string why;
    auto f = assets.file(rel, &why);
    if (!f) {
        error = why;
        return false;
    }
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(*f, ec);
    if (st.type() == std::filesystem::file_type::not_found) return true;
    if (ec) {
        error = "'" + rel + "' cannot be looked up: " + ec.message();
        return false;
    }
    file = *f;
    return true;
}

}  // namespace

std::string Game::init(const GameConfig& cfg) {
    config = cfg;
    log.set_echo(cfg.echo_log);
    // Nothing here may throw: a link loop or an overlong name is a message, not an abort.
    std::error_code ec;
    if (!std::filesystem::is_directory(cfg.assets_dir, ec)) {
        if (ec && ec != std::errc::no_such_file_or_directory)
            return "the assets folder " + cfg.assets_dir.string() +
                   " cannot be looked up: " + ec.message();
        return "the assets folder " + cfg.assets_dir.string() + " does not exist";
    }
    assets = std::make_unique<Assets>(cfg.assets_dir);

    if (cfg.profile.empty()) {
        prefs = Prefs::in_memory();
    } else {
        std::string err;
        prefs = Prefs::open(cfg.profile, log, &err);
        if (!prefs) return "cannot open the profile " + cfg.profile.string() + ": " + err;
    }

    std::string err;
    std::filesystem::path user_settings =
        cfg.user_settings.empty() ? user_settings_path() : cfg.user_settings;
    // The game's own files are assets like any other: inside assets/, links included.
    std::optional<std::filesystem::path> settings_file;
    if (!optional_asset(*assets, "settings.json", settings_file, err))
        return "the settings are broken:\n" + err;
    if (settings_file) {
        auto loaded = load_settings(*settings_file, user_settings, log, &err);
        if (!loaded) return "the settings are broken:\n" + err;
        settings = *loaded;
    }  // an assets folder without settings (test fixtures) runs on the built-in defaults

    // An assets folder without a catalogue (test fixtures) has no missions and no airplanes.
    std::optional<std::filesystem::path> catalogue_file;
    if (!optional_asset(*assets, "missions.json", catalogue_file, err))
        return "the catalogue is broken:\n" + err;
    if (catalogue_file && !Catalogue::read(catalogue_file->string(), catalogue, &err))
        return "the catalogue is broken:\n" + err;
    Catalogue::current = &catalogue;

    std::string culture_name = !cfg.culture.empty()        ? cfg.culture
                               : !settings.culture.empty() ? settings.culture
                                                           : culture_from_environment();
    culture = Culture::make(culture_name, clock, &err);
    if (!culture) {
        log.warning("culture '" + culture_name + "' is not known (" + err + "); using en-US");
        culture = Culture::make("en-US", clock, &err);
    }
    random.seed(cfg.seed);

    runtime = std::make_unique<Runtime>(registry, log, *prefs, clock, *assets, random);
    runtime->time().screen_width = cfg.width;
    runtime->time().screen_height = cfg.height;
    runtime->set_service<Culture>(culture.get());
    runtime->set_service<Settings>(&settings);
    const StoreLinks& sl = settings.store_links;
    Links::Opener opener;
    if (!cfg.headless) opener = [this](const std::string& url) { return open_link(url, log); };
    links = std::make_unique<Links>(
        std::vector<std::string>{sl.more_games, sl.developer, sl.airplane_game, sl.sibling_game},
        std::move(opener));
    runtime->set_service<Links>(links.get());

    register_shipped(registry);
    install_modules();

    scenes = std::make_shared<SceneList>();
    std::vector<std::string> errors;
    if (!load_scene_list(*assets, *scenes, errors)) {
        std::string all;
        for (auto& e : errors)
            all += "\n  " + e;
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
    add_clip_loader(*assets);
    runtime->add_module(std::make_unique<AnimSystem>());
    add_audio_loader(*assets);
    std::unique_ptr<AudioBackend> backend;
    if (config.headless) {
        auto rec = std::make_unique<RecordingAudioBackend>();
        if (config.mix_audio) rec->start_mix();
        // Taken before the backend is moved into Audio. The pointer doesn't own it, so it is good
        // only while the runtime keeps that module.
        recorded_audio_ = rec.get();
        backend = std::move(rec);
    } else {
        backend = make_openal_backend(settings.audio_device, log);
    }
    runtime->add_module(std::make_unique<Audio>(std::move(backend)));
    install_render(*runtime);
    runtime->add_module(std::make_unique<Ads>(
        std::make_unique<HouseAdNetwork>(settings.advertising.house_ads, config.seed)));
}

std::string Game::start(const std::string& scene) {
    SceneRequest req;
    // No name means the first entry, index 0.
    if (scene.empty())
        req.index = 0;
    else
        req.name = scene;
    if (!runtime->load_scene_now(req)) {
        std::string msg =
            "scene '" + (scene.empty() ? std::string("0") : scene) + "' did not start";
        // Adds every error logged so far, including any from init(), since the loader itself
        // returns only true or false.
        for (auto& l : log.lines())
            if (l.level == LogLevel::Error) msg += "\n  " + l.text;
        return msg;
    }
    return "";
}

void Game::step(float real_dt) {
    runtime->step(real_dt);
}

void Game::flush() {
    // May be called before init(), when there is no profile yet.
    if (prefs) prefs->flush();
}

}  // namespace td
