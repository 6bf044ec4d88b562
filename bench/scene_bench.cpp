// Frame time of a mission-sized scene drawn through the scene components at 1280x720: a
// 256x256 terrain (TerrainRenderer), the sea (WaterRenderer), 200 scenery objects
// (MeshRenderer), smoke particles and the HUD (a canvas of 30 images and 10 labels, and the
// joystick's screen image). Each frame steps the runtime and draws it, as the window's loop does.
// Needs a display: xvfb-run -a -s "-screen 0 1280x720x24" touchdown_bench --benchmark_filter=Scene
//
// TD_BENCH_SHOT=file.png writes the last frame, to look at.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "app/Game.h"
#include "bench/BenchFixture.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SceneComponents.h"
#include "platform/render/SceneDrawer.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "tests/support/DrawingWorld.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/UiChild.h"

namespace td {
namespace {

using bench::kCell;
using bench::kGrid;
using bench::kH;
using bench::kW;

struct MissionWorld : testing::DrawingWorld {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SceneDrawer> drawer;
    Object* camera = nullptr;
    std::string error;

    MissionWorld() : DrawingWorld(default_assets_dir(), kW, kH) {}

    bool build() {
        window = testing::open_hidden_window(kW, kH, error);
        if (!window) return false;
        renderer = testing::offscreen_renderer(
            error, (default_assets_dir() / "fonts" / "DejaVuSans.ttf").string());
        if (!renderer) return false;
        drawer = std::make_unique<SceneDrawer>(*renderer);

        camera = &make("Camera");
        auto& cam = camera->add_component<Camera>();
        cam.farClipPlane = 2500;
        make("Sun").set_euler({50, 30, 0});
        runtime.find_path("/Sun")->add_component<Light>();
        make("Settings").add_component<RenderSettings>();

        const float half = (kGrid - 1) * kCell * 0.5f;
        auto field = std::make_shared<HeightField>();
        field->cols = field->rows = kGrid;
        field->cell = kCell;
        for (int row = 0; row < kGrid; ++row)
            for (int col = 0; col < kGrid; ++col)
                field->heights.push_back(
                    bench::island_height(col * kCell - half, row * kCell - half));
        Object& terrain = make("Terrain");
        terrain.set_position({-half, 0, -half});
        auto& tr = terrain.add_component<TerrainRenderer>();
        tr.heightField = field;
        tr.cellSize = kCell;
        make("Sea").add_component<WaterRenderer>();

        bench::Lcg rnd;
        Object& scenery = make("Scenery");
        for (int n = 0; n < 200;) {
            const float x = (rnd() - 0.5f) * 2 * half * 0.8f, z = (rnd() - 0.5f) * 2 * half * 0.8f;
            const float y = bench::island_height(x, z);
            if (y < 1.0f) continue;
            const bool tall = rnd() < 0.4f;
            const Vec3 size = tall ? Vec3{3, 6 + rnd() * 10, 3}
                                   : Vec3{6 + rnd() * 8, 4 + rnd() * 5, 6 + rnd() * 8};
            Object& o = make(scenery, "Prop" + std::to_string(n++));
            o.set_local_position({x, y + size.y * 0.5f, z});
            o.set_local_euler({0, rnd() * 360, 0});
            o.set_local_scale(size);
            auto& mr = o.add_component<MeshRenderer>();
            mr.mesh = tall ? "cylinder" : "box";
            mr.color = tall ? Color{0.25f, 0.45f, 0.2f, 1} : Color{0.8f, 0.75f, 0.7f, 1};
        }
        Object& smoke = make("Smoke");
        smoke.set_position({150, 60, 0});
        smoke.set_euler({-90, 0, 0});
        auto& pe = smoke.add_component<ParticleEmitter>();
        pe.rate = 60;
        pe.lifetime = 3;
        pe.speed = 6;
        pe.sizeStart = 3;
        pe.sizeEnd = 12;

        Object& hud = make("HUD");
        hud.add_component<Canvas>();
        std::string err;
        auto ring = assets.get<Texture>("textures/ring.png", &err);
        for (int i = 0; i < 30; ++i) {
            Object& o =
                testing::ui_child(hud, "Panel" + std::to_string(i),
                                  {float(20 + (i % 10) * 120), float(20 + (i / 10) * 80), 100, 60});
            auto& img = o.add_component<Image>();
            img.color = {0.1f, 0.1f, 0.15f, 0.6f};
            if (i % 7 == 0) {
                img.sprite = ring;
                img.fillMethod = ImageFill::Radial360;
                img.fillAmount = 0.7f;
            }
        }
        for (int i = 0; i < 10; ++i) {
            Object& o = testing::ui_child(
                hud, "Label" + std::to_string(i),
                {float(20 + (i % 5) * 250), float(kH - 60 - (i / 5) * 50), 240, 40});
            auto& t = o.add_component<Text>();
            t.text = i % 2 ? "SPEED 123" : "Follow the route line";
            t.fontSize = i % 3 ? 22 : 32;
            t.color = Color::white();
            t.alignment = TextAnchor::MiddleCenter;
        }
        auto& stick = make(hud, "Joystick").add_component<ScreenImage>();
        stick.texture = assets.resource<Texture>("handle", &err);
        stick.pixelInset = {0.78f * kW, 0.11f * kH, 0.15f * kW, 0.15f * kW};
        // One frame first, so that the uploads are not timed.
        frame(0);
        renderer->end_frame();
        renderer->finish();
        return true;
    }

    // A slow circle round the island at 60 units, looking inwards and a little down.
    void frame(int n) {
        const float a = float(n) * 0.3f * 3.14159265f / 180.0f;
        const Vec3 pos{std::sin(a) * 450, 60, -std::cos(a) * 450};
        camera->set_position(pos);
        camera->set_rotation(Quat::look_rotation(Vec3{0, 10, 0} - pos));
        runtime.step(1.0f / 60.0f);
        drawer->draw(runtime, kW, kH);
    }
};

// 300 frames timed one by one (step and draw), for the median and the 99th percentile.
void BM_SceneFramePercentiles(benchmark::State& state) {
    MissionWorld* w = bench::built_once<MissionWorld>(state);
    if (!w) return;
    for (auto _ : state)
        bench::time_frames(state, *w->renderer, 300, [&](int n) { w->frame(n); });
    bench::report_frame_stats(state, *w->renderer);
    bench::write_shot_if_asked(state, *w->renderer, [&] { w->frame(300); });
    for (auto& l : w->log.lines())
        state.SkipWithError(l.text.c_str());
}
BENCHMARK(BM_SceneFramePercentiles)->Iterations(1)->Unit(benchmark::kMillisecond);

// The CPU side alone: stepping the runtime and turning the scene and UI into the renderer's data.
void BM_SceneBuildOnly(benchmark::State& state) {
    MissionWorld* w = bench::built_once<MissionWorld>(state);
    if (!w) return;
    SceneFrame f;
    std::vector<UiCommand> ui;
    for (auto _ : state) {
        w->runtime.step(1.0f / 60.0f);
        w->drawer->build_scene(w->runtime, f);
        ui.clear();
        w->drawer->build_ui(w->runtime, ui);
        benchmark::DoNotOptimize(f.items.data());
    }
    state.counters["items"] = double(f.items.size());
    state.counters["ui_commands"] = double(ui.size());
}
BENCHMARK(BM_SceneBuildOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace td
