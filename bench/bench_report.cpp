// The performance report: on the shipped levels, in one run and side by
// side,
//   - the renderer and the plain per-pixel form of the tests at twelve
//     cameras per level (the renderer should take at most a third);
//   - a whole game tick without presentation in a heavy scene (64 enemies,
//     32 gibs, 16 casings, the ring of eight firing) and the render alone at
//     the same camera (the tick should take at most 1.5 renders);
//   - a level load;
//   - heap allocations made during the timed frames (expected: none).
// After the usual benchmark output it prints a table of medians and ratios.
//
//   build/bench/bench_report --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ext/stdio_filebuf.h>
#include <ostream>
#include <map>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "alloc_count.h"
#include "controls.h"
#include "enemy.h"
#include "gib.h"
#include "platform/platform_test.h"
#include "player.h"
#include "raycaster.h"
#include "render_reference.h"
#include "vantorline.h"
#include "world.h"

namespace {

constexpr int CAMERAS = 12;

struct Camera {
    float x, y, rotation;
};

Camera cameras[VANTOR_LEVEL_COUNT][CAMERAS];
int loadedLevel = -1;
long frameAllocations = 0;

void quiet_load_level(int level) {
    vantor_current_level_index = level;
    vantorline_load_level(level);
    loadedLevel = level;
}

// Twelve cameras: the spawn looking four ways, then eight open tiles spread
// over the map (the first open tile at or after each of eight evenly spaced
// tile numbers), each looking a different way.
void choose_cameras(int level) {
    quiet_load_level(level);
    Camera* out = cameras[level];
    for (int i = 0; i < 4; i++) {
        out[i] = Camera{playerPosition.x, playerPosition.y, static_cast<float>(i) * 1.5707964f};
    }
    for (int i = 0; i < 8; i++) {
        int tile = (i * 2 + 1) * MAP_TILES / 16;
        while (tile < MAP_TILES - 1 && (world.walls[tile] != 0 || world.floors[tile] == 0)) {
            tile++;
        }
        out[4 + i] =
            Camera{tile / MAP_SIZE + 0.5f, tile % MAP_SIZE + 0.5f, 0.4f + static_cast<float>(i) * 0.785f};
    }
}

void ensure_level(int level) {
    if (loadedLevel != level) {
        quiet_load_level(level);
    }
}

template <typename Render>
void render_cameras(benchmark::State& state, Render render) {
    int level = static_cast<int>(state.range(0));
    ensure_level(level);
    long allocations = 0;
    for (auto _ : state) {
        long before = bench_allocation_count();
        for (const Camera& c : cameras[level]) {
            render(c);
        }
        allocations += bench_allocation_count() - before;
        benchmark::ClobberMemory();
    }
    frameAllocations += allocations;
    state.counters["allocations"] = static_cast<double>(allocations);
}

uint32_t framePixels[SCREEN_WIDTH * SCREEN_HEIGHT];
const PixelFrame frame = {framePixels, SCREEN_WIDTH, SCREEN_HEIGHT, true};

void BM_Render12Cameras(benchmark::State& state) {
    render_cameras(state, [](const Camera& c) { raycaster_draw_view(Vector2{c.x, c.y}, c.rotation, frame); });
}

void BM_PlainForm12Cameras(benchmark::State& state) {
    render_cameras(state, [](const Camera& c) { reference_render(c.x, c.y, c.rotation, frame); });
}

// The heavy scene on the first level: the player at the spawn with the ring
// of eight firing, 64 enemies in a fan in front, 32 gibs and 16 casings.
void build_heavy_scene(void) {
    ensure_level(0);
    vantorline_load_level(0);
    Vector2 at = playerPosition;
    playerHealth = 1000000;
    player_current_hand_count = MAX_HANDS;
    playerHands = 2;
    for (int i = 0; i < MAX_ENEMIES; i++) {
        float angle = -0.6f + 1.2f * static_cast<float>(i % 16) / 15.0f;
        float distance = 2.0f + static_cast<float>(i / 16) * 1.5f;
        EnemyKind kind = static_cast<EnemyKind>(1 + i % 3);
        enemy_create(at.x + sinf(angle) * distance, at.y - cosf(angle) * distance,
                     kind == 3 ? ENEMY_FLOATER : kind);
    }
    for (int i = 0; i < MAX_GIBS; i++) {
        gib_spawn(at.x + static_cast<float>(i % 8) * 0.2f - 0.7f, at.y - 1.5f);
    }
    for (int i = 0; i < MAX_SHELLS; i++) {
        player_shell_fx[i] = Shell{i, static_cast<float>(i) * 20.0f, 160.0f, 200.0f, 1.0f, -2.0f};
    }
    platform_test_reset_input();
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    platform_test_key(KEY_LEFT_CONTROL, true);
    PlatformPollInput();
    PlatformPollInput();
}

// One tick as vantorline_tick runs it, up to the rendered view; the
// presentation (overlays, scaling into the window) is left out.
void game_tick(void) {
    controls_tick();
    gib_tick_all();
    enemy_tick_all();
    player_move();
    world_calculate_sprite_lighting(playerPosition, playerLightEmission);
    raycaster_render(playerPosition.x, playerPosition.y, playerRotation);
}

constexpr int SCENE_TICKS = 60;  // the scene is rebuilt after this many ticks

void BM_HeavyTick(benchmark::State& state) {
    build_heavy_scene();
    long allocations = 0;
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks % SCENE_TICKS == 0) {
            state.PauseTiming();
            build_heavy_scene();
            state.ResumeTiming();
        }
        long before = bench_allocation_count();
        game_tick();
        allocations += bench_allocation_count() - before;
        benchmark::ClobberMemory();
    }
    frameAllocations += allocations;
    state.counters["allocations"] = static_cast<double>(allocations);
    loadedLevel = -1;
}

void BM_HeavyRenderOnly(benchmark::State& state) {
    build_heavy_scene();
    world_calculate_sprite_lighting(playerPosition, playerLightEmission);
    for (auto _ : state) {
        raycaster_render(playerPosition.x, playerPosition.y, playerRotation);
        benchmark::ClobberMemory();
    }
    loadedLevel = -1;
}

void BM_LevelLoad(benchmark::State& state) {
    int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        vantorline_load_level(level);
    }
    loadedLevel = level;
}

// Keeps the median of every aggregate for the table at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // run name -> processor nanoseconds per iteration (the machines these run
    // on are shared, so processor time is the steadier figure)
    std::map<std::string, double> medians;
    std::map<std::string, double> means;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            double ns = run.GetAdjustedCPUTime() * unit_to_ns(run.time_unit);
            std::string name = run.run_name.str();
            if (run.aggregate_name == "median") {
                medians[name] = ns;
            } else if (run.aggregate_name.empty() && medians.find(name) == medians.end()) {
                means[name] = ns;  // single runs without repetitions
            }
        }
    }

    double get(const std::string& name) const {
        auto m = medians.find(name);
        if (m != medians.end())
            return m->second;
        auto s = means.find(name);
        return s != means.end() ? s->second : NAN;
    }

private:
    static double unit_to_ns(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
};

void print_table(const MedianReporter& r, std::ostream& stream) {
    char line[256];
    auto fprintf = [&](std::ostream*, const char* format, auto... args) {
        snprintf(line, sizeof(line), format, args...);
        stream << line;
    };
    std::ostream* out = &stream;
    fprintf(out, "\n| measure (processor time) | median | ratio | bound |\n|---|---|---|---|\n");
    for (int level = 0; level < VANTOR_LEVEL_COUNT; level++) {
        std::string arg = "/" + std::to_string(level);
        double game = r.get("BM_Render12Cameras" + arg) / CAMERAS;
        double plain = r.get("BM_PlainForm12Cameras" + arg) / CAMERAS;
        fprintf(out,
                "| %s: render, per frame (12 cameras) | %.3f ms | %.2f of the plain form (%.3f ms) | at most "
                "0.33 |\n",
                vantor_levels[level].title, game / 1e6, game / plain, plain / 1e6);
    }
    double tick = r.get("BM_HeavyTick"), render = r.get("BM_HeavyRenderOnly");
    fprintf(out,
            "| heavy scene: tick without presentation | %.3f ms | %.2f of the render alone (%.3f ms) | at "
            "most 1.5 |\n",
            tick / 1e6, tick / render, render / 1e6);
    for (int level = 0; level < VANTOR_LEVEL_COUNT; level++) {
        fprintf(out, "| %s: level load | %.2f ms | | |\n", vantor_levels[level].title,
                r.get("BM_LevelLoad/" + std::to_string(level)) / 1e6);
    }
    fprintf(out, "| heap allocations in timed frames | %ld | | 0 |\n", frameAllocations);
}

}  // namespace

BENCHMARK(BM_Render12Cameras)->DenseRange(0, VANTOR_LEVEL_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainForm12Cameras)->DenseRange(0, VANTOR_LEVEL_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyRenderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelLoad)->DenseRange(0, VANTOR_LEVEL_COUNT - 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The game prints a line per map load; the report goes to the real
    // standard output and the game's lines to /dev/null.
    fflush(stdout);
    int reportFd = dup(STDOUT_FILENO);
    int nullFd = open("/dev/null", O_WRONLY);
    if (reportFd < 0 || nullFd < 0 || dup2(nullFd, STDOUT_FILENO) < 0) {
        return 1;
    }
    close(nullFd);
    __gnu_cxx::stdio_filebuf<char> reportBuffer(reportFd, std::ios::out);
    std::ostream report(&reportBuffer);
    vantorline_init();
    SetTargetFPS(0);
    for (int level = 0; level < VANTOR_LEVEL_COUNT; level++) {
        choose_cameras(level);
    }
    loadedLevel = -1;
    MedianReporter reporter;
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_table(reporter, report);
    report.flush();
    return 0;
}
