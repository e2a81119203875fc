// Times the presentation of one game frame (upload, overlays, tinted x4 blit
// into the window, present; the same frame again, or one that changed in
// every row) and a whole tick (controls, actors, light,
// render, present), on the software surface path and on SDL's renderer,
// plus the fused blit alone.
//
// Headless by default (SDL's dummy video driver); with a display, as a
// player's machine sees it:
//   SDL_VIDEODRIVER=x11 DISPLAY=:1 build/bench/bench_present \
//       --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// Argument 0 is the software path, 1 SDL's renderer (whatever SDL picks:
// a GPU where there is one, else its own software renderer).
#include <benchmark/benchmark.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pixelbuffer.h"
#include "platform/present.h"
#include "player.h"
#include "vantorline.h"

namespace {

void start_game_once(void) {
    static bool started = false;
    if (started)
        return;
    started = true;
    platform_use_headless(PLATFORM_HEADLESS_UNLESS_NAMED);
    if (chdir(TOLVE_SOURCE_DIR) != 0)
        perror(TOLVE_SOURCE_DIR);
    vantorline_init();
    SetTargetFPS(0);
    vantorline_tick();  // loads the first level
}

void choose_path(benchmark::State& state) {
    start_game_once();
    platform_set_present_mode(state.range(0) == 0 ? PLATFORM_PRESENT_SOFTWARE : PLATFORM_PRESENT_ACCELERATED);
    state.SetLabel(platform_present_accelerated() ? "renderer" : "surface");
}

void BM_PresentFrame(benchmark::State& state) {
    choose_path(state);
    for (auto _ : state)
        vantorline_draw_to_window();
}
BENCHMARK(BM_PresentFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A picture that changes in every row each frame, as while walking: the
// window gets every row written (the frames above repeat one picture, whose
// unchanged rows are skipped).
void BM_PresentFrameMoving(benchmark::State& state) {
    choose_path(state);
    uint32_t colour = 0xFF000000u;
    for (auto _ : state) {
        colour ^= 0x00FFFFFFu;
        for (int y = 0; y < 240; y++)
            vantor_draw_pixel(160, y, colour);
        vantorline_draw_to_window();
    }
}
BENCHMARK(BM_PresentFrameMoving)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A picture at rest under a HUD bar and a gun, as while standing still in
// play: only the rows the overlays cover need writing again.
void BM_PresentFrameUnderOverlays(benchmark::State& state) {
    choose_path(state);
    static RenderTexture2D view = LoadRenderTexture(320, 240);
    std::vector<Color> picture(320 * 240);
    for (size_t i = 0; i < picture.size(); i++)
        picture[i] = Color{static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 77, 255};
    UpdateTexture(view.texture, picture.data());
    for (auto _ : state) {
        BeginDrawing();
        DrawTexturePro(view.texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960}, Vector2{0, 0}, 0,
                       WHITE);
        DrawRectangle(480, 640, 320, 320, Color{60, 60, 60, 255});  // the gun
        DrawRectangle(0, 880, 1280, 80, Color{0, 0, 0, 160});       // the HUD
        EndDrawing();
    }
}
BENCHMARK(BM_PresentFrameUnderOverlays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PresentFrameTinted(benchmark::State& state) {
    choose_path(state);
    playerDamageFlash = 0.5f;
    for (auto _ : state)
        vantorline_draw_to_window();
    playerDamageFlash = 0.0f;
}
BENCHMARK(BM_PresentFrameTinted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Tick(benchmark::State& state) {
    choose_path(state);
    for (auto _ : state)
        vantorline_tick();
}
BENCHMARK(BM_Tick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The blit alone, into plain memory laid out like an X11 window surface.
void BM_FusedBlit(benchmark::State& state) {
    std::vector<Color> source(320 * 240);
    for (size_t i = 0; i < source.size(); i++) {
        source[i] = Color{static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 77, 255};
    }
    const int scale = static_cast<int>(state.range(1));
    std::vector<uint32_t> window(320 * scale * 240 * scale);
    const PresentFormat xrgb = {16, 8, 0, 0};
    Color tint = state.range(0) ? Color{255, 128, 128, 255} : WHITE;
    for (auto _ : state) {
        present_blit(source.data(), 320, 240, true, tint, window.data(), 320 * scale * 4, 0, 0, scale, xrgb);
        benchmark::DoNotOptimize(window.data());
    }
}
// Untinted and tinted, at every whole-number scale a window takes.
BENCHMARK(BM_FusedBlit)->ArgsProduct({{0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}})->Unit(benchmark::kMicrosecond);

// The same blit as a paced frame meets it: the window's memory is shared
// memory in 4 KB pages (as the X11 surface is), and before each blit
// (untimed) the benchmark sleeps for a frame's time, as the game does, while
// the machine's other work takes the caches and address translations.
void BM_FusedBlitAfterSleep(benchmark::State& state) {
    std::vector<Color> source(320 * 240);
    for (size_t i = 0; i < source.size(); i++) {
        source[i] = Color{static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 77, 255};
    }
    const size_t bytes = size_t{1280} * 960 * 4;
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* window = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (id >= 0)
        shmctl(id, IPC_RMID, nullptr);  // freed when detached
    if (window == reinterpret_cast<void*>(-1)) {
        state.SkipWithError("no shared memory");
        return;
    }
    memset(window, 0, bytes);
    const PresentFormat xrgb = {16, 8, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        usleep(16000);
        state.ResumeTiming();
        present_blit(source.data(), 320, 240, true, WHITE, window, 1280 * 4, 0, 0, 4, xrgb);
        benchmark::DoNotOptimize(window);
    }
    shmdt(window);
}
BENCHMARK(BM_FusedBlitAfterSleep)->Iterations(60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
