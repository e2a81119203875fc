// Times one tick of the actors: 48 enemies of every kind around a still
// player in a walled room with pillars (looking, walking, biting, firing, and
// their projectiles in flight), and 32 gibs in the air.
//
//   build/bench/bench_actors --benchmark_repetitions=9 \
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "alloc_count.h"
#include "enemy.h"
#include "gib.h"
#include "player.h"
#include "sprite.h"
#include "world.h"

namespace {

// Measures one enemy tick and one gib tick in a fixed scene. Each benchmark builds its scene with
// timing paused, then times a single tick per iteration and counts the heap allocations made
// inside it. After SCENE_TICKS ticks the scene is built anew, because the ticks keep changing the
// global state it lives in.
constexpr int SCENE_TICKS = 600;  // the scene is rebuilt this often
constexpr float CENTRE = 64.5f;

// The actors are removed before the world they were created in is zeroed. sprite_init has to
// follow the memset, which would wipe anything it sets in world.
void build_room(void) {
    gib_remove_all();
    enemy_despawn_all();
    memset(&world, 0, sizeof(world));
    sprite_init();
    for (int i = 40; i < 90; i++) {
        world.walls[tile_index(i, 40)] = 1;
        world.walls[tile_index(i, 89)] = 1;
        world.walls[tile_index(40, i)] = 1;
        world.walls[tile_index(89, i)] = 1;
    }
    for (int x = 46; x < 86; x += 6) {
        for (int y = 46; y < 86; y += 6) {
            world.walls[tile_index(x, y)] = 1;
        }
    }
}

void build_enemies(void) {
    static const EnemyKind kinds[] = {ENEMY_MONK, ENEMY_DOG, ENEMY_ROCKETEER, ENEMY_FLOATER, ENEMY_STATIC};
    build_room();
    prng_seed(7);
    playerPosition = Vector2{CENTRE, CENTRE};
    playerHealth = 1 << 30;
    playerScene = 0;
    for (int i = 0; i < 48; i++) {
        float angle = static_cast<float>(i) * 0.7f;
        // Kind and radius both follow i, so each kind gets two rings: dogs (i % 5 == 1) stand at 4
        // and 9 tiles. Even i approaches, here the ring at 9, and odd i keeps its initial action.
        float radius = 3.0f + static_cast<float>(i % 10);
        Enemy* enemy =
            enemy_create(CENTRE + radius * sinf(angle), CENTRE - radius * cosf(angle), kinds[i % 5]);
        if (enemy != nullptr && i % 2 == 0) {
            enemy_set_action(enemy, ACTION_APPROACH);
        }
    }
}

void BM_EnemyTick(benchmark::State& state) {
    long allocations = 0;
    // Starting at the limit makes the first iteration build the scene through the same untimed
    // branch as later rebuilds.
    int ticks = SCENE_TICKS;
    for (auto _ : state) {
        if (ticks == SCENE_TICKS) {
            state.PauseTiming();
            build_enemies();
            ticks = 0;
            state.ResumeTiming();
        }
        long before = bench_allocation_count();
        enemy_tick_all();
        allocations += bench_allocation_count() - before;
        ticks++;
        benchmark::ClobberMemory();
    }
    // A total over all iterations, not a figure per tick.
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_EnemyTick)->Unit(benchmark::kMicrosecond);

void BM_GibTick(benchmark::State& state) {
    long allocations = 0;
    int ticks = SCENE_TICKS;
    for (auto _ : state) {
        if (ticks == SCENE_TICKS) {
            state.PauseTiming();
            build_room();
            prng_seed(11);
            ticks = 0;
            state.ResumeTiming();
        }
        // ticks restarts at 0 with the scene, so the refills fall at 0, 180, 360 and 540, four per
        // scene.
        if (ticks % 180 == 0) {
            // Keep the table full: chunks of the last batch expire by now.
            state.PauseTiming();
            for (int i = 0; i < MAX_GIBS; i++) {
                gib_spawn(CENTRE, CENTRE);
            }
            state.ResumeTiming();
        }
        long before = bench_allocation_count();
        gib_tick_all();
        allocations += bench_allocation_count() - before;
        ticks++;
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_GibTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
