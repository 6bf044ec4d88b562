// A loose guard on the headless frame: each mission's frame (behaviours, physics, animation,
// sound, drawing lists; no drawing) must stay under 50 µs, a small share of the 16,667 µs a
// frame has at 60 Hz, and Level2's frame must stay flat from 0 to 4000 static props (scenery
// that only exists costs nothing per frame). A run that breaks either is marked as an error.
// No display needed: touchdown_bench --benchmark_filter='HeadlessMission|StaticProps'
//
// Counters: frame_us (one headless frame), x_0_props (the frame over Level2's frame without
// props).
//
// Where it stands (RelWithDebInfo, one core of the shared dev machine, µs, two runs; runs vary
// by about 25% with the machine's load):
//
//                         frame_us   x_0_props
//   missions 1-9          2.6-4.7
//   Level2 + 0 props      3.3        1
//   Level2 + 1000 props   3.2        0.97
//   Level2 + 4000 props   3.2        0.97
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "app/Game.h"
#include "bench/BenchFixture.h"
#include "platform/physics/Collider.h"

namespace td {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmFrames = 120;
constexpr double kFrameGuardUs = 50;    // a headless mission frame stays under this
constexpr double kPropsGuardRatio = 2;  // 4000 props cost less than a second frame
// The guards weigh only runs this long: the library's first short runs, which size the real
// one, can hold a single slow frame.
constexpr int64_t kGuardedFrames = 1000;

// A headless game in one mission, built once per (scene, props) and kept for the run.
struct MissionRun {
    Game game;
    std::string error;

    bool build(const std::string& scene, int props) {
        GameConfig cfg;
        cfg.assets_dir = default_assets_dir();
        cfg.echo_log = false;
        if (error = game.init(cfg); !error.empty()) return false;
        if (error = game.start(scene); !error.empty()) return false;
        if (props > 0) add_props(props);
        for (int i = 0; i < kWarmFrames; ++i)
            game.step(kFrame);
        return true;
    }

    // Boxes in a grid below the sea, where nothing flies into them: scenery that only exists.
    void add_props(int n) {
        auto root = std::make_unique<Object>("BenchProps");
        bench::Lcg rnd;
        for (int i = 0; i < n; ++i) {
            auto o = std::make_unique<Object>("Prop" + std::to_string(i));
            o->set_local_position({float(i % 64) * 12.0f - 384.0f, -60.0f - rnd() * 10.0f,
                                   float(i / 64) * 12.0f - 384.0f});
            o->add_component<BoxCollider>().size = {4, 2 + rnd() * 6, 4};
            root->add_child(std::move(o));
        }
        game.runtime->add_root(std::move(root));
    }
};

MissionRun* run_of(benchmark::State& state, const std::string& scene, int props) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<MissionRun>> runs;
    auto& slot = runs[{scene, props}];
    if (!slot) {
        slot = std::make_unique<MissionRun>();
        if (!slot->build(scene, props)) {
            state.SkipWithError((scene + ": " + slot->error).c_str());
            return nullptr;
        }
    }
    return slot->error.empty() ? slot.get() : nullptr;
}

// The frame in µs, timed over the benchmark's iterations (0 for a run too short to weigh); an
// error past the guard.
double measure(benchmark::State& state, const std::string& scene, int props) {
    MissionRun* run = run_of(state, scene, props);
    if (!run) return 0;
    int64_t frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run->game.step(kFrame);
        ++frames;
    }
    const double frame_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
        double(frames);
    state.counters["frame_us"] = frame_us;
    if (frames < kGuardedFrames) return 0;
    if (frame_us > kFrameGuardUs)
        state.SkipWithError((scene + ": a headless frame over 50 us").c_str());
    return frame_us;
}

void BM_HeadlessMission(benchmark::State& state) {
    measure(state, "Level" + std::to_string(state.range(0)), 0);
}
BENCHMARK(BM_HeadlessMission)->DenseRange(1, 9)->Unit(benchmark::kMicrosecond);

// Runs in the order given, so the frame without props is there to compare with.
void BM_StaticProps(benchmark::State& state) {
    static double without_props = 0;
    const int props = int(state.range(0));
    const double frame_us = measure(state, "Level2", props);
    if (props == 0) without_props = frame_us;
    if (without_props <= 0 || frame_us <= 0) return;
    const double ratio = frame_us / without_props;
    state.counters["x_0_props"] = ratio;
    if (ratio > kPropsGuardRatio) state.SkipWithError("the frame grows with static props");
}
BENCHMARK(BM_StaticProps)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace td
