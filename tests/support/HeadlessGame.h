#pragma once
// The game in the test's own process, set up as the program sets it up (app/Session), on
// fixture scenes read through the real loader: a fixture is JSON text or a file with its
// references written as paths, placed in a temporary assets folder beside the shipped
// prefabs, textures, clips and sounds.
//
//   HeadlessGame g;
//   ASSERT_EQ(g.load_text(R"({"objects": [{"name": "Lamp", ...}]})"), "");
//   g.step(30);
//   g.find("/Lamp") ...; g.summary({"/Lamp"}) ...
//
// run_in_process() is a whole headless run (the program's, without its process) returning the
// summary, for runs that need classes the game does not ship (the samples).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Session.h"
#include "app/Summary.h"
#include "platform/input/Script.h"
#include "tests/support/TempFiles.h"

namespace td::testing {

#ifndef TD_ASSETS_DIR
#define TD_ASSETS_DIR "assets"
#endif
#ifndef TD_TEST_DATA_DIR
#define TD_TEST_DATA_DIR "tests/data"
#endif

struct GameSetup {
    std::filesystem::path base_assets = TD_ASSETS_DIR;  // prefabs, textures, ... come from here
    std::function<void(Registry&)> register_classes;    // classes the game does not ship
    nlohmann::json script;                              // an input script (null: none)
    nlohmann::json settings;  // merged over the base's settings.json (null: the base's as is)
};

// A temporary assets folder: `scenes` (name → scene file text; the first starts) in scenes/,
// every other folder and file of `base` hard-linked in (symbolic links would lead outside the
// folder, which the asset paths refuse), or copied where the two lie on different file systems.
class FixtureAssets {
public:
    FixtureAssets(const std::vector<std::pair<std::string, std::string>>& scenes,
                  const std::filesystem::path& base) {
        namespace fs = std::filesystem;
        for (auto& e : fs::directory_iterator(base))
            if (e.path().filename() != "scenes") {
                const fs::path to = dir_.path / e.path().filename();
                std::error_code ec;
                fs::copy(e.path(), to,
                         fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
                if (ec)
                    fs::copy(e.path(), to,
                             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            }
        nlohmann::json names = nlohmann::json::array();
        for (auto& [name, text] : scenes) {
            dir_.write("scenes/" + name + ".json", text);
            names.push_back(name);
        }
        dir_.write("scenes/scenes.json", nlohmann::json{{"scenes", names}}.dump());
    }
    const std::filesystem::path& path() const { return dir_.path; }

    // settings.json as the base has it with `patch` merged over it (the link replaced, so the
    // base's file is never written through).
    void patch_settings(const std::filesystem::path& base, const nlohmann::json& patch) {
        nlohmann::json s =
            nlohmann::json::parse(slurp(base / "settings.json"), nullptr, false, true);
        s.merge_patch(patch);
        std::filesystem::remove(dir_.path / "settings.json");
        dir_.write("settings.json", s.dump(2));
    }

private:
    TempDir dir_{"td-fixture"};
};

class HeadlessGame {
public:
    // Starts the scene file `json` (named "Fixture"); "" or the loader's problems.
    std::string load_text(const std::string& json, const GameSetup& setup = {}) {
        return load({{"Fixture", json}}, setup);
    }
    // Starts a copy of the scene file at `file` (named after it).
    std::string load_file(const std::filesystem::path& file, const GameSetup& setup = {}) {
        return load({{file.stem().string(), slurp(file)}}, setup);
    }
    // Several scenes, for loads from one to the next; the first starts.
    std::string load(const std::vector<std::pair<std::string, std::string>>& scenes,
                     const GameSetup& setup = {}) {
        assets_ = std::make_unique<FixtureAssets>(scenes, setup.base_assets);
        if (!setup.settings.is_null()) assets_->patch_settings(setup.base_assets, setup.settings);
        Options opt;
        opt.assets = assets_->path().string();
        SessionSetup s;
        s.echo_log = false;
        s.register_classes = setup.register_classes;
        if (!setup.script.is_null()) {
            ScriptParse p = parse_script(setup.script.dump(), "script.json");
            if (!p.ok()) return p.errors.front();
            s.script = std::move(p.script);
            s.script_name = "script.json";
        }
        session_ = std::make_unique<Session>();
        return session_->open(opt, s);
    }

    // Frames of 1/60 s, with the script's events and the keys' controls as a headless run.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            session_->step(1.0f / 60.0f, double(session_->frames()) / 60.0);
    }
    Object* find(const std::string& path) { return runtime().find_path(path); }
    Runtime& runtime() { return session_->runtime(); }
    Session& session() { return *session_; }
    Game& game() { return session_->game; }

    // The headless summary as it would be now, reporting `report`.
    nlohmann::json summary(const std::vector<std::string>& report = {}) {
        RunInfo run;
        run.frames = session_->frames();
        run.seconds = double(run.frames) / 60.0;
        run.report = report;
        return make_summary(game(), run);
    }

private:
    std::unique_ptr<FixtureAssets> assets_;
    std::unique_ptr<Session> session_;
};

// A headless run of `script` on the assets folder `assets`, in this process.
inline HeadlessResult run_in_process(const nlohmann::json& script,
                                     const std::filesystem::path& assets,
                                     std::function<void(Registry&)> register_classes = {}) {
    Options opt;
    opt.assets = assets.string();
    SessionSetup s;
    s.echo_log = false;
    s.register_classes = std::move(register_classes);
    ScriptParse p = parse_script(script.dump(), "script.json");
    if (!p.ok()) {
        HeadlessResult r;
        r.exit_code = 2;
        r.errors = p.errors;
        return r;
    }
    s.script = std::move(p.script);
    s.script_name = "script.json";
    return run_headless_session(opt, std::move(s));
}

}  // namespace td::testing
