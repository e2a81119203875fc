// A monk and a dog spawned beside a player who stands still in the first
// level, run through the real frame tick until the player dies; Space then
// restarts the level with every enemy gone and every spawner armed again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "controls.h"
#include "enemy.h"
#include "gib.h"
#include "platform/platform_test.h"
#include "player.h"
#include "raycaster.h"
#include "test_support.h"
#include "vantorline.h"
#include "world.h"

namespace {

void tick(void) {
    PlatformPollInput();
    test_console_begin();
    vantorline_tick();
    test_console_end();
}

// An open tile 2 to 4 tiles from the player's, in plain sight of it, and not
// `taken`; false when the start has none.
bool find_tile_in_sight(int* outX, int* outY, int takenX, int takenY) {
    int px = static_cast<int>(playerPosition.x);
    int py = static_cast<int>(playerPosition.y);
    for (int radius = 2; radius <= 4; radius++) {
        for (int x = px - radius; x <= px + radius; x++) {
            for (int y = py - radius; y <= py + radius; y++) {
                if (!tile_inside(x, y) || world.walls[tile_index(x, y)] != 0 ||
                    (x == takenX && y == takenY)) {
                    continue;
                }
                float sx = x + 0.5f;
                float sy = y + 0.5f;
                float dx = playerPosition.x - sx;
                float dy = playerPosition.y - sy;
                int32_t tileX;
                int32_t tileY;
                Vector2 hit = raycaster_get_ray_hitpoint_extended(sx, sy, dx, dy, tileX, tileY);
                float hx = hit.x - sx;
                float hy = hit.y - sy;
                if (hx * hx + hy * hy > dx * dx + dy * dy) {
                    *outX = x;
                    *outY = y;
                    return true;
                }
            }
        }
    }
    return false;
}

class EnemyScenario : public testing::Test {
protected:
    void SetUp() override {
        test_fresh_game();
        // The run is fixed by the seed. With this one both enemies notice
        // the player and attack; some seeds leave both facing away for all
        // 1,000 ticks, so a change in the order of draws anywhere in the
        // tick may call for another seed.
        prng_seed(12);
        player_hand_count_at_start_of_map = 1;
        vantor_game_in_progress = false;
        vantor_current_level_index = 0;
        tick();
    }
    void TearDown() override { test_release_input(); }
};

TEST_F(EnemyScenario, MonkAndDogWearDownAStillPlayerAndSpaceStartsAfresh) {
    ASSERT_EQ(playerScene, 0);
    // Only our two spawners, fired by the sweep a step off this tile makes.
    memset(world_untriggered_spawners, 0, sizeof(world_untriggered_spawners));
    int monkX = -1, monkY = -1, dogX = -1, dogY = -1;
    ASSERT_TRUE(find_tile_in_sight(&monkX, &monkY, -1, -1));
    ASSERT_TRUE(find_tile_in_sight(&dogX, &dogY, monkX, monkY));
    world_untriggered_spawners[tile_index(monkX, monkY)] = SPAWN_MONK;
    world_untriggered_spawners[tile_index(dogX, dogY)] = SPAWN_DOG;
    int tx = static_cast<int>(playerPosition.x);
    int ty = static_cast<int>(playerPosition.y);
    world_activate_spawners_in_rectangle(tx - 32, ty - 32, 64, 64);
    Enemy* monk = &enemies[monkX < dogX || (monkX == dogX && monkY < dogY) ? 0 : 1];
    Enemy* dog = monk == &enemies[0] ? &enemies[1] : &enemies[0];
    ASSERT_EQ(monk->active, 1);
    ASSERT_EQ(monk->kind, ENEMY_MONK);
    ASSERT_EQ(dog->kind, ENEMY_DOG);

    int lowest = playerHealth;
    int diedAt = -1;
    bool monkAttacked = false;
    bool dogAttacked = false;
    for (int t = 1; t <= 1000 && diedAt < 0; t++) {
        tick();
        lowest = playerHealth < lowest ? playerHealth : lowest;
        monkAttacked |= monk->active && monk->action == ACTION_ATTACK;
        dogAttacked |= dog->active && dog->action == ACTION_ATTACK;
        for (const Enemy& enemy : enemies) {
            if (enemy.active) {
                ASSERT_TRUE(std::isfinite(enemy.sprite->x) && std::isfinite(enemy.sprite->y)) << t;
            }
        }
        if (playerScene == 1) {
            diedAt = t;
        }
    }
    EXPECT_TRUE(monkAttacked);
    EXPECT_TRUE(dogAttacked);
    EXPECT_LT(lowest, 100);
    ASSERT_GT(diedAt, 0) << "the player should not outlive 1,000 ticks beside a dog";
    EXPECT_LE(playerHealth, 0);

    // Dead, the enemies go on; hits no longer count.
    int healthAtDeath = playerHealth;
    for (int t = 0; t < 100; t++) {
        tick();
    }
    EXPECT_EQ(playerHealth, healthAtDeath);

    platform_test_key(KEY_SPACE, true);
    tick();
    platform_test_key(KEY_SPACE, false);
    tick();
    EXPECT_EQ(playerScene, 0);
    EXPECT_EQ(playerHealth, 100);
    for (const Enemy& enemy : enemies) {
        EXPECT_EQ(enemy.active, 0);
    }
    for (const Gib& gib : gibs) {
        EXPECT_EQ(gib.active, 0);
    }
    EXPECT_EQ(memcmp(world_untriggered_spawners, world.spawnerTypes, sizeof(world_untriggered_spawners)), 0);
}

}  // namespace
