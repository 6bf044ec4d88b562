#pragma once
// A headless runtime for tests and benchmarks: everything a Runtime needs, owned in one place,
// with the log kept quiet and the profile in memory. Modules and objects are added by the test.
#include <filesystem>
#include <memory>

#include "platform/clock/Clock.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/prefs/Prefs.h"

namespace td::testing {

#ifndef TD_ASSETS_DIR
#define TD_ASSETS_DIR "assets"
#endif

struct TestWorld {
    Registry registry;
    Log log;
    std::unique_ptr<Prefs> prefs = Prefs::in_memory();
    Clock clock;
    Assets assets{TD_ASSETS_DIR};
    Random random{7};
    Runtime runtime{registry, log, *prefs, clock, assets, random};

    TestWorld() { log.set_echo(false); }
    // The same on another assets folder.
    explicit TestWorld(std::filesystem::path assets_root) : assets(std::move(assets_root)) {
        log.set_echo(false);
    }

    // A new root object named `name`.
    Object& make(const std::string& name) {
        return runtime.add_root(std::make_unique<Object>(name));
    }
    // A new child of `parent`.
    Object& make(Object& parent, const std::string& name) {
        return parent.add_child(std::make_unique<Object>(name));
    }
    // Steps frames of 1/60 s.
    void step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i)
            runtime.step(dt);
    }
    void step_seconds(double s, float dt = 1.0f / 60.0f) {
        int n = int(s / dt + 0.5);
        step(n, dt);
    }
};

}  // namespace td::testing
