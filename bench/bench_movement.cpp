// Times the per-frame movement queries: one move against the grid (run for
// every moving enemy, projectile and gib each frame), the solid-sprite push
// over a full table of 512 solid sprites (the worst case of the player's
// once-per-frame test), and one 64 x 64 spawner sweep.
//
//   build/bench/bench_movement --benchmark_repetitions=9 \
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstring>

#include "sprite.h"
#include "world.h"

namespace {

// A walled maze of open 3 x 3 rooms with solid edges on some boundaries.
void build_level(void) {
    memset(&world, 0, sizeof(World));
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            bool wall = x % 4 == 0 || y % 4 == 0;
            world.walls[tile_index(x, y)] = wall && (x * 7 + y * 3) % 5 != 0 ? 1 : 0;
            if ((x + y) % 9 == 0) {
                world.eastEdges[tile_index(x, y)] = 9;
                world.eastEdgeSolid[tile_index(x, y)] = 1;
            }
        }
    }
}

void BM_MoveFromTo(benchmark::State& state) {
    build_level();
    Vector2 movers[64];
    for (int i = 0; i < 64; i++) {
        movers[i] = Vector2{2.5f + (i % 8) * 15.0f, 2.5f + (i / 8) * 15.0f};
    }
    int frame = 0;
    for (auto _ : state) {
        float dx = (frame & 64) ? 0.05f : -0.05f;
        float dy = (frame & 32) ? 0.04f : -0.04f;
        for (Vector2& at : movers) {
            at = world_move_from_to(at, Vector2{at.x + dx, at.y + dy});
        }
        benchmark::DoNotOptimize(movers);
        frame++;
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_MoveFromTo);

void BM_SpriteCollisionFullTable(benchmark::State& state) {
    build_level();
    for (int i = 0; i < MAX_SPRITES; i++) {
        Sprite& sprite = world.sprites[i];
        sprite.active = 1;
        sprite.solid = 1;
        sprite.x = 0.5f + (i % 32) * 3.0f;
        sprite.y = 0.5f + (i / 32) * 3.0f;
    }
    float x = 10.3f;
    for (auto _ : state) {
        Vector2 pushed = sprite_collision(x, 9.6f);
        benchmark::DoNotOptimize(pushed);
        x = x > 90.0f ? 10.3f : x + 0.0625f;
    }
}
BENCHMARK(BM_SpriteCollisionFullTable);

// Every entry of the square is armed with a type that names no enemy, so
// each sweep reads all 4096 entries; re-armed entries are cleared again.
void BM_SpawnerSweep(benchmark::State& state) {
    build_level();
    for (auto _ : state) {
        state.PauseTiming();
        for (int x = 30; x < 94; x++) {
            for (int y = 30; y < 94; y++) {
                world_untriggered_spawners[tile_index(x, y)] = (x + y) % 13 == 0 ? 9 : 0;
            }
        }
        state.ResumeTiming();
        world_activate_spawners_in_rectangle(30, 30, 64, 64);
    }
}
BENCHMARK(BM_SpawnerSweep);

}  // namespace

BENCHMARK_MAIN();
