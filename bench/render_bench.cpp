// Frame time of a mission-sized frame at 1280x720: a 256x256 height-field island, the sea,
// 200 box and cylinder scenery objects, 30 UI quads and 10 texts. Needs a display (run under
// xvfb-run -a -s "-screen 0 1280x720x24" for Mesa's llvmpipe).
//
// TD_BENCH_SHOT=file.png writes the last frame, to look at.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchFixture.h"
#include "platform/math/Mathf.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "tests/support/OffscreenGl.h"

namespace td {
namespace {

using bench::island_height;
using bench::kCell;
using bench::kGrid;
using bench::kH;
using bench::kW;

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct MissionScene {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    SceneFrame frame;
    std::vector<UiCommand> ui;
    std::string error;

    bool build() {
        window = testing::open_hidden_window(kW, kH, error, "render bench");
        if (!window) return false;
        renderer = testing::offscreen_renderer(error);
        if (!renderer) return false;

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
        bench::Lcg rnd;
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

void BM_MissionFrame(benchmark::State& state) {
    MissionScene* s = bench::built_once<MissionScene>(state);
    if (!s) return;
    int n = 0;
    for (auto _ : state) {
        s->frame_at(n++);
        s->renderer->end_frame();
        s->renderer->finish();
    }
    bench::report_frame_stats(state, *s->renderer);
}
BENCHMARK(BM_MissionFrame)->Unit(benchmark::kMillisecond);

// 300 frames timed one by one, for the median and the 99th percentile.
void BM_MissionFramePercentiles(benchmark::State& state) {
    MissionScene* s = bench::built_once<MissionScene>(state);
    if (!s) return;
    for (auto _ : state)
        bench::time_frames(state, *s->renderer, 300, [&](int n) { s->frame_at(n); });
    bench::write_shot_if_asked(state, *s->renderer, [&] { s->frame_at(300); });
}
BENCHMARK(BM_MissionFramePercentiles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace td
