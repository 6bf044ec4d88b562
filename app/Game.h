#pragma once
// The whole game in one owner: registry, log, profile, clock, culture, assets, runtime with its
// modules, and the scene list. The program (window or headless) and end-to-end tests drive it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/state/Catalogue.h"
#include "platform/ads/Settings.h"
#include "platform/clock/Clock.h"
#include "platform/core/Links.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scenes.h"

namespace td {

struct GameConfig {
    std::filesystem::path assets_dir;
    std::filesystem::path profile;  // empty: in memory (headless runs and tests)
    int width = 1280;
    int height = 720;
    bool headless = true;
    std::string culture;                  // empty: from the settings, then the environment
    std::filesystem::path user_settings;  // empty: the player's settings file (XDG)
    uint64_t seed = 0;
    bool echo_log = true;
    bool mix_audio = false;  // headless: the recording backend also mixes what it plays
};

// The default assets folder: $TOUCHDOWN_ASSETS, else <prefix>/share/touchdown beside the
// installed program, else the one the build was made from.
std::filesystem::path default_assets_dir();

class Game {
public:
    Game() = default;
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Sets everything up; returns "" or what went wrong (a clear message for the player).
    std::string init(const GameConfig& config);
    // Loads the first scene; "" or what went wrong.
    std::string start(const std::string& scene);
    void step(float real_dt);
    // Flushes the profile (quit, pause).
    void flush();

    struct Load {
        int64_t frame;
        std::string scene;
    };
    const std::vector<Load>& loads() const { return loads_; }
    // What the recording audio backend heard (headless runs); null with a real device.
    const class RecordingAudioBackend* recorded_audio() const { return recorded_audio_; }

    Registry registry;
    Log log;
    std::unique_ptr<Prefs> prefs;
    Clock clock;
    std::unique_ptr<Culture> culture;
    std::unique_ptr<Assets> assets;
    Random random;
    Settings settings;
    Catalogue catalogue;  // the missions and airplanes; Catalogue::current while this game runs
    std::unique_ptr<Links> links;  // the store links of the settings; headless only records
    std::unique_ptr<Runtime> runtime;
    std::shared_ptr<SceneList> scenes;
    GameConfig config;

private:
    void install_modules();
    std::vector<Load> loads_;
    const RecordingAudioBackend* recorded_audio_ = nullptr;
};

}  // namespace td
