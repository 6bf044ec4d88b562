#pragma once
// What the frame benchmarks share: the mission-sized island they draw, a fixture built once per
// run, and the timing of frames one by one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/Renderer.h"

namespace td::bench {

constexpr int kW = 1280, kH = 720;
constexpr int kGrid = 256;  // height-field samples a side
constexpr float kCell = 4.0f;

// An island that falls into the sea towards its rim, with hills and a ridge.
inline float island_height(float x, float z) {
    const float r = std::sqrt(x * x + z * z) / (kGrid * kCell * 0.45f);
    const float shape = 1.0f - r * r;
    const float hills = 18.0f * std::sin(x * 0.011f) * std::cos(z * 0.013f) +
                        9.0f * std::sin(x * 0.031f + 1.3f) * std::sin(z * 0.027f) +
                        40.0f * std::exp(-std::pow((x - 150.0f) / 90.0f, 2.0f));
    return shape * 25.0f + std::max(shape, 0.0f) * hills - 6.0f;
}

// A fixed sequence of numbers in [0, 1), so that every run places the scenery alike.
struct Lcg {
    uint32_t seed = 12345;
    float operator()() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    }
};

// The fixture, built on first use and kept for the whole run (it holds the one GL window);
// nullptr, with the benchmark skipped, where it cannot be built. F has bool build() and a
// std::string error.
template <class F>
F* built_once(benchmark::State& state) {
    static F* fixture = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto* candidate = new F;
        if (candidate->build()) {
            fixture = candidate;
        } else {
            state.SkipWithError(("no GL window: " + candidate->error).c_str());
            delete candidate;
        }
    }
    if (!fixture && !state.error_occurred()) state.SkipWithError("no GL window");
    return fixture;
}

// Draws `frames` frames with draw(n), each timed to the end of the GPU's work, and reports the
// median, the 99th percentile and the slowest in milliseconds.
template <class Draw>
void time_frames(benchmark::State& state, Renderer& renderer, int frames, Draw&& draw) {
    std::vector<double> ms;
    for (int n = 0; n < frames; ++n) {
        const auto t0 = std::chrono::steady_clock::now();
        draw(n);
        renderer.end_frame();
        renderer.finish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[size_t(double(ms.size()) * 0.99)];
    state.counters["max_ms"] = ms.back();
}

inline void report_frame_stats(benchmark::State& state, const Renderer& renderer) {
    const FrameStats st = renderer.stats();
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["triangles"] = st.triangles;
}

// TD_BENCH_SHOT=file.png writes the frame that draw() makes, to look at.
template <class Draw>
void write_shot_if_asked(benchmark::State& state, Renderer& renderer, Draw&& draw) {
    const char* shot = std::getenv("TD_BENCH_SHOT");
    if (!shot) return;
    draw();
    std::string error;
    if (!write_png(shot, renderer.read_pixels(), error)) state.SkipWithError(error.c_str());
    renderer.end_frame();
}

}  // namespace td::bench
