// What a save of the --map file costs the game once it has seen the change:
// reading and compiling the source (or reading the map) and loading the
// level again in place. The wait for the once-a-second look comes on top
// (bench/reload_latency.sh measures the two together from outside).
#include <benchmark/benchmark.h>

#include <string>

#include "levelsource.h"
#include "platform/platform.h"
#include "vantorline.h"

namespace {

void reload(benchmark::State& state, const char* source) {
    std::string path = std::string(TOLVE_SOURCE_DIR) + "/" + source;
    static std::string held;
    held = path;
    if (!levelsource_open(held.c_str(), stderr)) {
        state.SkipWithError("the source does not compile");
        return;
    }
    vantor_map_override = held.c_str();
    vantor_map_override_level = vantor_current_level_index = 0;
    vantorline_load_level(0);
    levelsource_watch(held.c_str(), false);
    int reloaded = 0;
    for (auto _ : state) {
        reloaded += levelsource_reload() ? 1 : 0;
    }
    if (reloaded != state.iterations()) {
        state.SkipWithError("a reload failed");
    }
    levelsource_watch(nullptr, false);
}

// Beside them, the shipped level's load from its map file, as at a level
// start: the part of a reload that is not the compile.
void BM_LoadPrisonBreakMap(benchmark::State& state) {
    vantor_map_override = nullptr;
    for (auto _ : state) {
        vantorline_load_level(0);
    }
}

void BM_ReloadExample(benchmark::State& state) {
    reload(state, "docs/example.lvl");
}
void BM_ReloadPrisonBreak(benchmark::State& state) {
    reload(state, "levels/prison.lvl");
}
void BM_ReloadShipShape(benchmark::State& state) {
    reload(state, "levels/ship.lvl");
}
BENCHMARK(BM_LoadPrisonBreakMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadPrisonBreak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadShipShape)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    platform_use_headless(PLATFORM_HEADLESS_UNLESS_NAMED);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    vantorline_init();
    SetTargetFPS(0);
    platform_console_quiet(true);  // a line per load and per reload
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
