// Times the software presentation of one frame: the 320 x 240 upload, a
// line of overlay text, the x4 tinted blit to the 1280 x 960 window frame
// and the present itself (headless: SDL's dummy video driver).
//
//   build/bench/bench_platform --benchmark_repetitions=9 \
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/platform.h"

namespace {

struct Screen {
    RenderTexture2D target;
    Font font;
    std::vector<Color> pixels;
};

Screen& screen() {
    static Screen s = [] {
        platform_use_headless(PLATFORM_HEADLESS_UNLESS_NAMED);
        InitWindow(1280, 960, "TOLVE");
        SetTargetFPS(0);
        Screen made{LoadRenderTexture(320, 240),
                    LoadFont("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf"),
                    std::vector<Color>(320 * 240)};
        for (size_t i = 0; i < made.pixels.size(); i++) {
            made.pixels[i] =
                Color{static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 77, 255};
        }
        return made;
    }();
    return s;
}

void present(Color tint) {
    Screen& s = screen();
    UpdateTexture(s.target.texture, s.pixels.data());
    BeginTextureMode(s.target);
    DrawTextEx(s.font, "PRISON BREAK", Vector2{110, 112}, 16, 1, WHITE);
    EndTextureMode();
    BeginDrawing();
    DrawTexturePro(s.target.texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960}, Vector2{0, 0}, 0,
                   tint);
    EndDrawing();
}

void BM_PresentFrame(benchmark::State& state) {
    for (auto _ : state)
        present(WHITE);
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMillisecond);

void BM_PresentFrameTinted(benchmark::State& state) {
    for (auto _ : state)
        present(Color{255, 128, 128, 255});
}
BENCHMARK(BM_PresentFrameTinted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
