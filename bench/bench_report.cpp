// The performance report: on the shipped levels, in one run and side by
// side,
//   - the renderer and the plain per-pixel form of the tests at twelve
//     cameras per level (the renderer should take at most a third);
//   - a whole game tick without presentation in a heavy scene (64 enemies,
//     32 gibs, 16 casings, the ring of eight firing; the set-up checks all
//     of them are there) and the render alone at the same camera (the tick
//     should take at most 1.5 renders);
//   - a level load, and a whole presented tick;
//   - the time from starting the real game to its first frame shown in an X
//     window (needs a display: run under xvfb-run);
//   - heap calls made during the timed frames (expected: none).
// After the usual benchmark output it prints a table of medians and ratios,
// and exits with status 1 if the heavy scene was not what it should be.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_report \
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ext/stdio_filebuf.h>
#include <ostream>
#include <map>
#include <new>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "alloc_count.h"
#include "audio.h"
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
// Heap calls made inside timed frames: operator new, and every C allocation
// of the process (SDL and the C library included).
long frameAllocations = 0;
long frameMallocs = 0;
long firstFrameMallocs = 0;  // the first presented frame of the process

struct HeapCalls {
    long news, mallocs;
};

HeapCalls heap_calls(void) {
    return HeapCalls{bench_allocation_count(), bench_malloc_count()};
}

// Adds what was allocated since `before` to `sum`.
void heap_add(HeapCalls* sum, HeapCalls before) {
    HeapCalls now = heap_calls();
    sum->news += now.news - before.news;
    sum->mallocs += now.mallocs - before.mallocs;
}

void heap_report(benchmark::State& state, HeapCalls sum) {
    frameAllocations += sum.news;
    frameMallocs += sum.mallocs;
    state.counters["allocations"] = static_cast<double>(sum.news);
    state.counters["mallocs"] = static_cast<double>(sum.mallocs);
}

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
    HeapCalls heap = {0, 0};
    for (auto _ : state) {
        HeapCalls before = heap_calls();
        for (const Camera& c : cameras[level]) {
            render(c);
        }
        heap_add(&heap, before);
        benchmark::ClobberMemory();
    }
    heap_report(state, heap);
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
// of eight spinning at full speed and firing, 64 enemies on the open tiles
// nearest the spawn in a fan in front (hardened so the ring cannot thin them
// out), 32 gibs in the air and 16 casings in flight.
constexpr int HEAVY_ENEMY_HEALTH = 1000000;
constexpr float RING_TOP_SPEED = 13.333333f;

// Open floor tiles within `range` of the spawn and within 60 degrees of the
// facing, nearest first; returns how many were written.
int heavy_fan_tiles(Vector2 at, float rotation, int range, Vector2* out, int capacity) {
    int count = 0;
    for (int ring = 2; ring <= range && count < capacity; ring++) {
        for (int dx = -ring; dx <= ring && count < capacity; dx++) {
            for (int dy = -ring; dy <= ring && count < capacity; dy++) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) {
                    continue;
                }
                int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
                Vector2 centre = {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                float angle = atan2f(centre.x - at.x, at.y - centre.y) - rotation;
                angle = remainderf(angle, 6.2831855f);
                if (tile_inside(x, y) && world.walls[tile_index(x, y)] == 0 && fabsf(angle) < 1.05f) {
                    out[count++] = centre;
                }
            }
        }
    }
    return count;
}

struct HeavyCounts {
    int enemies, enemiesInView, gibs, shells;
};

HeavyCounts heavy_count(void) {
    HeavyCounts c = {0, 0, 0, 0};
    for (const Enemy& e : enemies) {
        if (e.active && e.sprite != nullptr) {
            c.enemies++;
            c.enemiesInView += e.sprite->depth > 0.0f && e.sprite->screenWidth > 0.0f ? 1 : 0;
        }
    }
    for (const Gib& g : gibs) {
        c.gibs += g.active ? 1 : 0;
    }
    for (const Shell& shell : player_shell_fx) {
        c.shells += shell.frame >= 0 ? 1 : 0;
    }
    return c;
}

bool heavyBroken = false;

void heavy_fail(const char* what, int have, int want) {
    fprintf(stderr, "bench_report: heavy scene has %d %s, expected %d\n", have, what, want);
    heavyBroken = true;
}

void build_heavy_scene(void) {
    ensure_level(0);
    vantorline_load_level(0);
    Vector2 at = playerPosition;
    playerHealth = 1000000;
    blackoutSize = blackoutSizeTarget = 0.0f;
    player_current_hand_count = MAX_HANDS;
    playerHands = 2;
    playerRingVelocity = RING_TOP_SPEED;
    playerHandsActivation = 1.0f;
    static Vector2 tiles[MAX_ENEMIES];
    int open = heavy_fan_tiles(at, playerRotation, 24, tiles, MAX_ENEMIES);
    for (int i = 0; i < MAX_ENEMIES && open > 0; i++) {
        static const EnemyKind kinds[] = {ENEMY_MONK, ENEMY_DOG, ENEMY_ROCKETEER, ENEMY_FLOATER};
        Enemy* enemy = enemy_create(tiles[i % open].x, tiles[i % open].y, kinds[i % 4]);
        if (enemy != nullptr) {
            enemy->health = HEAVY_ENEMY_HEALTH;
        }
    }
    for (int i = 0; i < MAX_GIBS; i++) {
        gib_spawn(tiles[i % 8].x, tiles[i % 8].y);
    }
    for (int i = 0; i < MAX_SHELLS; i++) {
        player_shell_fx[i] = Shell{i % 10, 45.0f, static_cast<float>(i) * 20.0f, 160.0f, 1.0f, -2.0f};
    }
    platform_test_reset_input();
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    platform_test_key(KEY_LEFT_CONTROL, true);
    PlatformPollInput();
    PlatformPollInput();
    // One render so the counts below see the enemies' projection.
    raycaster_render(playerPosition.x, playerPosition.y, playerRotation);
    HeavyCounts c = heavy_count();
    if (c.enemies != MAX_ENEMIES)
        heavy_fail("enemies", c.enemies, MAX_ENEMIES);
    if (c.enemiesInView < MAX_ENEMIES / 2)
        heavy_fail("enemies in view", c.enemiesInView, MAX_ENEMIES / 2);
    if (c.gibs != MAX_GIBS)
        heavy_fail("gibs", c.gibs, MAX_GIBS);
    if (c.shells != MAX_SHELLS)
        heavy_fail("casings", c.shells, MAX_SHELLS);
}

// One tick as vantorline_tick runs it, without the presentation: the game's
// own steps up to the rendered view, the input read the presentation makes,
// and the music update.
void game_tick(void) {
    // The ring turns in the overlay drawing, which is left out here; turn it
    // as that drawing would, so that its guns pass the bottom and fire.
    playerRingRotation += playerRingVelocity;
    while (playerRingRotation > 360.0f) {
        playerRingRotation -= 360.0f;
    }
    vantorline_update();
    PlatformPollInput();
    audio_tick();
}

constexpr int SCENE_TICKS = 60;  // the scene is rebuilt after this many ticks

void BM_HeavyTick(benchmark::State& state) {
    build_heavy_scene();
    HeapCalls heap = {0, 0};
    long shots = 0;
    int ticks = 0;
    HeavyCounts least = heavy_count();
    for (auto _ : state) {
        if (++ticks % SCENE_TICKS == 0) {
            state.PauseTiming();
            HeavyCounts c = heavy_count();
            least.enemies = std::min(least.enemies, c.enemies);
            least.enemiesInView = std::min(least.enemiesInView, c.enemiesInView);
            least.gibs = std::min(least.gibs, c.gibs);
            build_heavy_scene();
            state.ResumeTiming();
        }
        HeapCalls before = heap_calls();
        game_tick();
        heap_add(&heap, before);
        shots += playerLightEmission == 255.0f ? 1 : 0;
        benchmark::ClobberMemory();
    }
    heap_report(state, heap);
    state.counters["enemies"] = least.enemies;
    state.counters["in_view"] = least.enemiesInView;
    state.counters["gibs"] = least.gibs;
    state.counters["shots_per_tick"] = static_cast<double>(shots) / static_cast<double>(ticks);
    // Every scene must still hold all its enemies and gibs when it is rebuilt,
    // and the ring must have fired (a gun passes the bottom every 3.4 ticks).
    if (least.enemies != MAX_ENEMIES)
        heavy_fail("enemies left after a scene", least.enemies, MAX_ENEMIES);
    if (least.gibs != MAX_GIBS)
        heavy_fail("gibs left after a scene", least.gibs, MAX_GIBS);
    if (ticks >= SCENE_TICKS && shots < ticks / 5)
        heavy_fail("shots", static_cast<int>(shots), ticks / 4);
    loadedLevel = -1;
}

// The render alone, of the same scene as it evolves: each iteration plays a
// tick untimed (the enemies walk, the gibs fly, the ring fires), then times
// one more render from the player's camera.
void BM_HeavyRenderOnly(benchmark::State& state) {
    build_heavy_scene();
    int ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++ticks % SCENE_TICKS == 0) {
            build_heavy_scene();
        }
        game_tick();
        state.ResumeTiming();
        raycaster_render(playerPosition.x, playerPosition.y, playerRotation);
        benchmark::ClobberMemory();
    }
    state.counters["in_view"] = heavy_count().enemiesInView;
    loadedLevel = -1;
}

// A whole tick as the game runs it, presentation included (overlays, the
// picture enlarged into the window, the input read; SDL's dummy video
// driver), on the first level with the pistol firing. Timed for the heap
// count; its time is not one of the report's ratios.
void BM_WholeTick(benchmark::State& state) {
    quiet_load_level(0);
    vantor_game_in_progress = true;
    platform_test_reset_input();
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    PlatformPollInput();
    // SDL sets up its side of the window in the first frame it shows; that
    // frame is left out and its C allocations noted apart.
    HeapCalls first = heap_calls();
    vantorline_tick();
    firstFrameMallocs = std::max(firstFrameMallocs, bench_malloc_count() - first.mallocs);
    HeapCalls heap = {0, 0};
    for (auto _ : state) {
        HeapCalls before = heap_calls();
        vantorline_tick();
        heap_add(&heap, before);
    }
    heap_report(state, heap);
    platform_test_reset_input();
    PlatformPollInput();
    loadedLevel = -1;
}

void BM_LevelLoad(benchmark::State& state) {
    int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        vantorline_load_level(level);
    }
    loadedLevel = level;
}

// Start-up of the real game: from just before the process is started to the
// moment it has shown its first frame in a real X window (--first-frame
// prints that moment on the monotonic clock and quits). Needs a display:
// run the report under xvfb-run.
double monotonic_seconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Starts the game from the repository root; its standard error comes back
// through the pipe. Returns the process id, or -1.
pid_t launch_game(int* errorPipe) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        int nullFd = open("/dev/null", O_WRONLY);
        dup2(nullFd, STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        if (chdir(TOLVE_SOURCE_DIR) != 0) {
            _exit(126);
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        execl(TOLVE_BINARY, TOLVE_BINARY, "--first-frame", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    *errorPipe = fds[0];
    return pid;
}

// The monotonic time the game printed, or NAN when it printed none or failed.
double first_frame_shown(pid_t pid, int errorPipe) {
    char text[4096];
    size_t length = 0;
    ssize_t n;
    while (length + 1 < sizeof(text) && (n = read(errorPipe, text + length, sizeof(text) - 1 - length)) > 0) {
        length += static_cast<size_t>(n);
    }
    text[length] = '\0';
    close(errorPipe);
    int status = 0;
    waitpid(pid, &status, 0);
    const char* line = strstr(text, "(monotonic clock ");
    double shown = NAN;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line == nullptr ||
        sscanf(line, "(monotonic clock %lf s)", &shown) != 1) {
        fprintf(stderr, "bench_report: the game's start-up run failed: %s\n", text);
        return NAN;
    }
    return shown;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display: run the report under xvfb-run -a");
        return;
    }
    for (auto _ : state) {
        double start = monotonic_seconds();
        int errorPipe = -1;
        pid_t pid = launch_game(&errorPipe);
        double shown = pid > 0 ? first_frame_shown(pid, errorPipe) : NAN;
        if (std::isnan(shown)) {
            state.SkipWithError("the game did not report its first frame");
            return;
        }
        state.SetIterationTime(shown - start);
    }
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
            std::string name = run.run_name.str();
            // The start-up is waited for, not computed: its figure is the
            // time on the clock.
            bool wall = name.rfind("BM_StartToFirstFrame", 0) == 0;
            double ns =
                (wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) * unit_to_ns(run.time_unit);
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

// printf into the report stream.
__attribute__((format(printf, 2, 3))) void report_line(std::ostream& stream, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    stream << line;
}

void print_table(const MedianReporter& r, std::ostream& stream) {
    report_line(stream, "\n| measure (processor time) | median | ratio | bound |\n|---|---|---|---|\n");
    for (int level = 0; level < VANTOR_LEVEL_COUNT; level++) {
        std::string arg = "/" + std::to_string(level);
        double game = r.get("BM_Render12Cameras" + arg) / CAMERAS;
        double plain = r.get("BM_PlainForm12Cameras" + arg) / CAMERAS;
        report_line(
            stream,
            "| %s: render, per frame (12 cameras) | %.3f ms | %.2f of the plain form (%.3f ms) | at most "
            "0.33 |\n",
            vantor_levels[level].title, game / 1e6, game / plain, plain / 1e6);
    }
    double tick = r.get("BM_HeavyTick"), render = r.get("BM_HeavyRenderOnly");
    report_line(
        stream,
        "| heavy scene: tick without presentation | %.3f ms | %.2f of the render alone (%.3f ms) | at "
        "most 1.5 |\n",
        tick / 1e6, tick / render, render / 1e6);
    for (int level = 0; level < VANTOR_LEVEL_COUNT; level++) {
        report_line(stream, "| %s: level load | %.2f ms | | |\n", vantor_levels[level].title,
                    r.get("BM_LevelLoad/" + std::to_string(level)) / 1e6);
    }
    double startup = r.get("BM_StartToFirstFrame/iterations:5/manual_time");
    if (std::isnan(startup)) {
        report_line(stream,
                    "| start-up to the first frame shown (clock time) | not measured: no X display | | |\n");
    } else {
        report_line(stream,
                    "| start-up to the first frame shown in an X window (clock time) | %.0f ms | | |\n",
                    startup / 1e6);
    }
    report_line(stream, "| whole presented tick (dummy video driver) | %.3f ms | | |\n",
                r.get("BM_WholeTick") / 1e6);
    report_line(stream, "| heap allocations in timed frames: operator new, malloc | %ld, %ld | | 0 |\n",
                frameAllocations, frameMallocs);
    report_line(stream,
                "| C allocations inside the first presented frame (SDL's window set-up) | %ld | | |\n",
                firstFrameMallocs);
}

}  // namespace

BENCHMARK(BM_Render12Cameras)->DenseRange(0, VANTOR_LEVEL_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainForm12Cameras)->DenseRange(0, VANTOR_LEVEL_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyRenderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelLoad)->DenseRange(0, VANTOR_LEVEL_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    platform_use_headless(PLATFORM_HEADLESS_UNLESS_NAMED);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Without the levels every level would time the same empty world and
    // the report would look like one; say so and stop instead.
    char looked[2048];
    if (!platform_data_find(nullptr, looked, sizeof(looked))) {
        fprintf(stderr, "bench_report: no Assets/ folder with the levels (looked in %s)\n", looked);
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
    return heavyBroken ? 1 : 0;
}
