// The costs behind first-use hitches and screenshots: baking a font's atlas at one size (what
// the first frame showing a new text size pays unless prepared at load), and writing a
// 1280x720 screenshot. Neither needs a display.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/Image.h"

namespace td {
namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A fresh font each time, so every iteration bakes.
void BM_FontAtlasBake(benchmark::State& state) {
    const float size = float(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        std::unique_ptr<Font> font = Font::load(kFont, error);
        if (!font) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(font->atlas(size).coverage.data());
    }
}
BENCHMARK(BM_FontAtlasBake)->Arg(14)->Arg(26)->Arg(48)->Unit(benchmark::kMillisecond);

// Sky-like gradients with a sea of small waves and flat HUD panels: about what a screenshot
// holds.
Bitmap screenshot_like() {
    Bitmap img;
    img.width = 1280;
    img.height = 720;
    img.rgba.resize(size_t(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            const bool panel = (x / 160) % 3 == 0 && (y / 120) % 2 == 0;
            const float wave = y > 300 ? 12.0f * std::sin(x * 0.37f + y * 0.11f) : 0.0f;
            p[0] = panel ? 30 : uint8_t(120 + y / 8 + int(wave));
            p[1] = panel ? 40 : uint8_t(150 + y / 10 + int(wave));
            p[2] = panel ? 60 : uint8_t(200 + int(wave));
            p[3] = 255;
        }
    }
    return img;
}

void BM_WriteScreenshotPng(benchmark::State& state) {
    const Bitmap img = screenshot_like();
    const std::string path =
        (std::filesystem::temp_directory_path() / "td_draw_bench_shot.png").string();
    for (auto _ : state) {
        std::string error;
        if (!write_png(path, img, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteScreenshotPng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace td
