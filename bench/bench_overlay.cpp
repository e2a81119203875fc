// Times the player's overlay for one frame: guns, casings, health read-out
// and black bars drawn into the view-sized render texture (320 x 240 unless
// the build chose another view), and a two-line message over it, shown
// whole and fading. Run from the repository root so Assets/ is found.
//
//   build/bench/bench_overlay --benchmark_repetitions=9 \
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "messagePopup.h"
#include "player.h"

namespace {

RenderTexture2D& overlay() {
    static RenderTexture2D target = [] {
        platform_use_headless(PLATFORM_HEADLESS_UNLESS_NAMED);
        InitWindow(1280, 960, "TOLVE");
        SetTargetFPS(0);
        player_ui_texture_elements = LoadTexture("Assets/ui.png");
        player_hand_texture_sheet_pistol = LoadTexture("Assets/pistol.png");
        vantor_font_ui = LoadFont("Assets/YoungSerif-Regular.otf");
        return LoadRenderTexture(SCREEN_WIDTH, SCREEN_HEIGHT);
    }();
    return target;
}

// Sixteen casings in flight that never land, each at its own turn.
void keep_casings_flying(void) {
    for (int i = 0; i < MAX_SHELLS; i++) {
        player_shell_fx[i] =
            Shell{i % 10, static_cast<float>(i % 8) * 45.0f, 150.0f + 8.0f * i, 100.0f, 0.0f, -0.5f};
    }
}

void draw_overlay(void) {
    BeginTextureMode(overlay());
    player_render_hands();
    player_render_ui();
    player_render_blackout();
    EndTextureMode();
}

void run(benchmark::State& state, int hands, int count, bool casings) {
    overlay();
    playerHands = hands;
    player_current_hand_count = count;
    playerHandsActivation = 1.0f;
    playerHandsSwingEnergy = 0.6f;
    playerRingVelocity = 13.333333f;
    playerUI = 1;
    blackoutSize = 0.0f;
    blackoutSizeTarget = 0.0f;
    for (auto _ : state) {
        if (casings) {
            keep_casings_flying();
        } else {
            for (Shell& shell : player_shell_fx) {
                shell.frame = -1;
            }
        }
        draw_overlay();
    }
}

void BM_OnePistol(benchmark::State& state) {
    run(state, 1, 1, false);
}
BENCHMARK(BM_OnePistol)->Unit(benchmark::kMicrosecond);

void BM_SixPistolsAndCasings(benchmark::State& state) {
    run(state, 1, 6, true);
}
BENCHMARK(BM_SixPistolsAndCasings)->Unit(benchmark::kMicrosecond);

void BM_RingAndCasings(benchmark::State& state) {
    run(state, 2, 8, true);
}
BENCHMARK(BM_RingAndCasings)->Unit(benchmark::kMicrosecond);

// A message as long as the levels' own, drawn with its shadow: `remaining`
// seconds left on its clock (1 or more: opaque; below: fading).
void run_message(benchmark::State& state, float remaining) {
    overlay();
    const char* text = "The south gate is barred from outside.\nTry the door in the east wall.";
    for (auto _ : state) {
        messagepopup_show_message(text);
        messageTimeRemaining = remaining;
        BeginTextureMode(overlay());
        messagepopup_render();
        EndTextureMode();
    }
}

void BM_Message(benchmark::State& state) {
    run_message(state, 2.0f);
}
BENCHMARK(BM_Message)->Unit(benchmark::kMicrosecond);

void BM_MessageFading(benchmark::State& state) {
    run_message(state, 0.5f);
}
BENCHMARK(BM_MessageFading)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
