// The script player's work for many gestures that share one time (a recorded or generated script
// can hold thousands at the same instant): the time per event should stay flat as their number
// grows. touchdown_bench --benchmark_filter=ScriptPlayer
#include <benchmark/benchmark.h>

#include <string>

#include "platform/input/Script.h"
#include "platform/ui/ScriptPlayer.h"
#include "tests/platform/ui/UiWorld.h"

namespace td {
namespace {

void BM_ScriptPlayerSimultaneousTaps(benchmark::State& state) {
    const int n = int(state.range(0));
    std::string text = R"({"events": [)";
    for (int i = 0; i < n; ++i)
        text += std::string(i ? "," : "") + R"({"at": 0.5, "tap": "/Canvas/Play"})";
    text += "]}";
    ScriptParse parsed = parse_script(text, "bench.json");
    if (!parsed.ok()) {
        state.SkipWithError(parsed.errors.front().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        testing::UiWorld w;
        w.button(*w.canvas, "Play", {500, 300, 200, 100}, 1);
        ScriptPlayer player(parsed.script, w.runtime, *w.input, {}, "bench.json");
        state.ResumeTiming();
        for (int frame = 0; frame < 240; ++frame) {
            player.update(double(w.runtime.time().frame) / 60.0);
            w.step();
        }
        benchmark::DoNotOptimize(w.handler->hits.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScriptPlayerSimultaneousTaps)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace td
