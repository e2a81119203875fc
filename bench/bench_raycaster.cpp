// Times one frame of the 3D view: the open-sky arena with 100 sprites (20 of
// them lit) and the dense see-through maze, from several camera poses each;
// an indoor corridor without sprites and with 256 sprites hidden in the
// rooms beside it (the two should cost about the same), and an open field
// of 512 sprites all in view.
//
//   build/bench/bench_raycaster --benchmark_repetitions=9 \
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "alloc_count.h"
#include "raycaster.h"
#include "scenes.h"
#include "world.h"

namespace {

// Times drawing the 3D view into an in-memory frame, and the sprite lighting pass by itself. Each
// benchmark builds its scene once, outside the timed loop; the two view benchmarks then share
// render_poses, which draws one camera pose over and over and totals the heap allocations made
// while drawing.
uint32_t framePixels[SCREEN_WIDTH * SCREEN_HEIGHT];

template <size_t N>
void render_poses(benchmark::State& state, const scenes::CameraPose (&poses)[N]) {
    const PixelFrame frame{framePixels, SCREEN_WIDTH, SCREEN_HEIGHT, true};
    // The benchmark argument picks the pose and must be below N. The registrations below pass 0 to
    // 4, so each pose table needs at least five entries.
    const scenes::CameraPose& pose = poses[state.range(0)];
    long allocations = 0;
    for (auto _ : state) {
        long before = bench_allocation_count();
        raycaster_draw_view(Vector2{pose.x, pose.y}, pose.rotation, frame);
        allocations += bench_allocation_count() - before;
        // Marks a pixel as used so that the compiler cannot discard the drawing as having no
        // effect.
        benchmark::DoNotOptimize(framePixels[SCREEN_WIDTH * 120]);
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}

void BM_Arena(benchmark::State& state) {
    scenes::build_arena();
    render_poses(state, scenes::ARENA_POSES);
}

void BM_Maze(benchmark::State& state) {
    scenes::build_maze();
    render_poses(state, scenes::MAZE_POSES);
}

// Argument: the pose, and how many sprites stand hidden in the rooms.
void BM_Corridor(benchmark::State& state) {
    scenes::build_corridors(static_cast<int>(state.range(1)));
    render_poses(state, scenes::CORRIDOR_POSES);
}

void BM_SpriteField(benchmark::State& state) {
    scenes::build_sprite_field();
    render_poses(state, scenes::SPRITE_FIELD_POSES);
}

void BM_SpriteLighting(benchmark::State& state) {
    scenes::build_arena();
    for (auto _ : state) {
        world_calculate_sprite_lighting(Vector2{45.5f, 45.5f}, 255.0f);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_Arena)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Maze)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Corridor)
    ->ArgsProduct({{0, 1, 2}, {0, 256}})
    ->ArgNames({"pose", "hidden"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteField)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteLighting)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
