// Frame time of a mission-sized frame at 1280x720: a 256x256 height-field island, the sea,
// 200 box and cylinder scenery objects, 30 UI quads and 10 texts. Needs a display (run under
// xvfb-run -a -s "-screen 0 1280x720x24" for Mesa's llvmpipe).
//
// TD_BENCH_SHOT=file.png writes the last frame, to look at.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/math/Mathf.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace td {
namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kGrid = 256;
constexpr float kCell = 4.0f;
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

float island_height(float x, float z) {
    // An island that falls into the sea towards its rim, with hills and a ridge.
    const float r = std::sqrt(x * x + z * z) / (kGrid * kCell * 0.45f);
    const float shape = 1.0f - r * r;
    const float hills = 18.0f * std::sin(x * 0.011f) * std::cos(z * 0.013f) +
                        9.0f * std::sin(x * 0.031f + 1.3f) * std::sin(z * 0.027f) +
                        40.0f * std::exp(-std::pow((x - 150.0f) / 90.0f, 2.0f));
    return shape * 25.0f + std::max(shape, 0.0f) * hills - 6.0f;
}

struct MissionScene {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    SceneFrame frame;
    std::vector<UiCommand> ui;
    std::string error;

    bool build() {
        WindowOptions o;
        o.title = "render bench";
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.resizable = false;
        window = Window::open(o, error);
        if (!window) return false;
        renderer = make_gl_renderer();
        RendererOptions ro;
        ro.offscreen = true;
        if (!renderer->init(ro, error)) return false;

        const float half = (kGrid - 1) * kCell * 0.5f;
        std::vector<float> heights;
        heights.reserve(kGrid * kGrid);
        for (int row = 0; row < kGrid; ++row) {
            for (int col = 0; col < kGrid; ++col) {
                heights.push_back(island_height(col * kCell - half, row * kCell - half));
            }
        }
        const MeshHandle terrain = renderer->upload_height_field(heights, kGrid, kGrid, kCell);
        const MeshHandle box = renderer->upload_mesh(make_box());
        const MeshHandle cylinder = renderer->upload_mesh(make_cylinder(0.5f, 1.0f, 12));

        SceneFrame& f = frame;
        f.camera.sky_gradient = true;
        f.camera.far = 2500;
        f.fog = {true, {0.75f, 0.85f, 0.95f, 1}, 300, 1400};
        f.water.push_back({});
        f.items.push_back({terrain, Mat4::translation({-half, 0, -half}), {}});
        // Scenery on land, spread with a fixed pattern so every run draws the same frame.
        uint32_t seed = 12345;
        auto rnd = [&] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1 << 24);
        };
        while (f.items.size() < 201) {
            const float x = (rnd() - 0.5f) * 2 * half * 0.8f, z = (rnd() - 0.5f) * 2 * half * 0.8f;
            const float y = island_height(x, z);
            if (y < 1.0f) continue;
            const bool tall = rnd() < 0.4f;
            const Vec3 size = tall ? Vec3{3, 6 + rnd() * 10, 3}
                                   : Vec3{6 + rnd() * 8, 4 + rnd() * 5, 6 + rnd() * 8};
            Material m;
            m.colour = tall ? Color{0.25f, 0.45f, 0.2f, 1} : Color{0.8f, 0.75f, 0.7f, 1};
            f.items.push_back(
                {tall ? cylinder : box,
                 Mat4::trs({x, y + size.y * 0.5f, z}, Quat::from_euler(0, rnd() * 360, 0), size),
                 m});
        }

        // A HUD's worth of quads and labels.
        // Filled in place: growing a vector of these trips a false -Wrestrict in GCC 12.
        ui.resize(40);
        for (int i = 0; i < 30; ++i) {
            UiQuad q;
            q.rect = {float(20 + (i % 10) * 120), float(20 + (i / 10) * 80), 100, 60};
            q.colour = {0.1f, 0.1f, 0.15f, 0.6f};
            if (i % 7 == 0) {
                q.fill = FillMethod::Radial;
                q.fill_amount = 0.7f;
            }
            if (i % 5 == 1) q.rotation = 15, q.pivot = q.rect.center();
            ui[size_t(i)] = q;
        }
        for (int i = 0; i < 10; ++i) {
            UiText t;
            t.text = i % 2 ? "SPEED 123" : "Follow the route line";
            t.font = kFont;
            t.size = i % 3 ? 22.0f : 32.0f;
            t.rect = {float(20 + (i % 5) * 250), float(kH - 60 - (i / 5) * 50), 240, 40};
            t.halign = HAlign::Centre;
            ui[size_t(30 + i)] = t;
        }
        return true;
    }

    // A slow circle round the island at 60 units, looking inwards and a little down.
    void frame_at(int n) {
        const float a = float(n) * 0.3f * kDeg2Rad;
        const Vec3 pos{std::sin(a) * 450, 60, -std::cos(a) * 450};
        frame.camera.position = pos;
        frame.camera.rotation = Quat::look_rotation(Vec3{0, 10, 0} - pos);
        frame.water[0].centre = {pos.x, pos.z};
        renderer->begin_frame(kW, kH, n / 60.0);
        renderer->draw_scene(frame);
        renderer->draw_ui(ui);
    }
};

MissionScene* scene(benchmark::State& state) {
    static MissionScene* s = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto* candidate = new MissionScene;
        if (candidate->build()) {
            s = candidate;
        } else {
            state.SkipWithError(("no GL window: " + candidate->error).c_str());
            delete candidate;
        }
    }
    if (!s && !state.error_occurred()) state.SkipWithError("no GL window");
    return s;
}

void BM_MissionFrame(benchmark::State& state) {
    MissionScene* s = scene(state);
    if (!s) return;
    int n = 0;
    for (auto _ : state) {
        s->frame_at(n++);
        s->renderer->end_frame();
        s->renderer->finish();
    }
    const FrameStats st = s->renderer->stats();
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["triangles"] = st.triangles;
}
BENCHMARK(BM_MissionFrame)->Unit(benchmark::kMillisecond);

// 300 frames timed one by one, for the median and the 99th percentile.
void BM_MissionFramePercentiles(benchmark::State& state) {
    MissionScene* s = scene(state);
    if (!s) return;
    for (auto _ : state) {
        std::vector<double> ms;
        for (int n = 0; n < 300; ++n) {
            const auto t0 = std::chrono::steady_clock::now();
            s->frame_at(n);
            s->renderer->end_frame();
            s->renderer->finish();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[size_t(double(ms.size()) * 0.99)];
        state.counters["max_ms"] = ms.back();
    }
    if (const char* shot = std::getenv("TD_BENCH_SHOT")) {
        s->frame_at(300);
        std::string error;
        if (!write_png(shot, s->renderer->read_pixels(), error)) state.SkipWithError(error.c_str());
        s->renderer->end_frame();
    }
}
BENCHMARK(BM_MissionFramePercentiles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace td
