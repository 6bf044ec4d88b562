// Headless frame cost of each mission next to the cost of Bullet's step of the same world alone,
// and of Level2 with extra static props (the frame should not grow with scenery). No display
// needed: touchdown_bench --benchmark_filter='HeadlessMission|StaticProps'
//
// Counters: frame_us (one headless frame: behaviours, physics, animation, audio, drawing lists),
// bullet_us (Bullet's stepSimulation of one 0.02 s step of the same world), frame_per_bullet
// (their ratio), rest_us (the frame less the Bullet steps it holds: what is ours) and
// x_realtime (how many frames of 1/60 s fit in 1/60 s).
//
// Where it stands (RelWithDebInfo, one core of the 15-core dev machine, medians of three runs,
// µs; the frame holds 5/6 of a Bullet step on average; runs on this shared machine vary by
// about 25%, both parts alike, so the ratio is the steadier figure):
//
//                         frame_us   bullet_us  frame_per_bullet  rest_us
//   missions 1-9          2.3-4.6    1.2-3.0    1.56-2.16         1.3-2.1
//   Level2 + 0 props      2.7        1.35       2.0               1.5
//   Level2 + 250 props    2.6        1.3        2.0               1.5
//   Level2 + 1000 props   2.7        1.3        2.0               1.6
//   Level2 + 4000 props   2.7        1.45       1.85              1.5
//
// (A mission frame was 250 µs before per-class and per-hook component lists, 14-16 µs before the
// patrol boats became kinematic bodies, 11 µs before colliders on bodies were placed again only
// when they changed, Bullet's per-object passes visited only what can move, world versions were
// summed on read and a write of the value held stopped counting as a move; 4.2 µs before the
// colliders on bodies were checked in one pass, quaternions crossed calls in registers, the
// delayed calls went into a queue and the follow cameras skipped settled runs.)
//
// Neither part grows with static props. Bullet's step is about 42% of a Level2 frame; of the
// rest, the harbour buoys' bob is the largest (about 17%: it reads its Euler angles back and
// turns them into a rotation again every frame, mostly asin, sin and cos), then the physics
// world's per-step check of the colliders on bodies (6%), the delayed calls (4%), the sound step
// (4%), the propellers' rotation writes, the helicopter and the waypoint movers: the frame is
// about twice Bullet's step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "app/Game.h"
#include "bench/BenchFixture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace td {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmFrames = 120;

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

double micros_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void measure(benchmark::State& state, const std::string& scene, int props) {
    MissionRun* run = run_of(state, scene, props);
    if (!run) return;
    PhysicsWorld* physics = physics_of(*run->game.runtime);
    int64_t frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run->game.step(kFrame);
        ++frames;
    }
    const double frame_us = micros_since(t0) / double(frames);
    // Bullet alone, on the world as the frames left it.
    constexpr int kSteps = 200;
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps && physics; ++i)
        physics->step_bullet_only(PhysicsWorld::kStep);
    const double bullet_us = micros_since(t1) / kSteps;
    state.counters["frame_us"] = frame_us;
    state.counters["bullet_us"] = bullet_us;
    state.counters["frame_per_bullet"] = bullet_us > 0 ? frame_us / bullet_us : 0;
    state.counters["rest_us"] = frame_us - bullet_us * (kFrame / PhysicsWorld::kStep);
    state.counters["x_realtime"] = kFrame * 1e6 / frame_us;
}

void BM_HeadlessMission(benchmark::State& state) {
    measure(state, "Level" + std::to_string(state.range(0)), 0);
}
BENCHMARK(BM_HeadlessMission)->DenseRange(1, 9)->Unit(benchmark::kMicrosecond);

void BM_StaticProps(benchmark::State& state) {
    measure(state, "Level2", int(state.range(0)));
}
BENCHMARK(BM_StaticProps)->Arg(0)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace td
