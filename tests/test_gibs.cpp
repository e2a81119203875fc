// Gibs and debris: the draws of a spawn, flight, the bounce, expiry and the
// limits of both tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gib.h"
#include "sprite.h"
#include "test_support.h"
#include "world.h"

namespace {

void queue_draws(const std::vector<int>& draws) {
    prng_queue(draws.data(), static_cast<int>(draws.size()));
}

int active_gibs(void) {
    int count = 0;
    for (const Gib& gib : gibs) {
        count += gib.active;
    }
    return count;
}

class Gibs : public testing::Test {
protected:
    // The gib and sprite tables, the map and the random draws are all the
    // module reads: no window, no game.
    void SetUp() override {
        gib_remove_all();
        memset(&world, 0, sizeof(world));
        sprite_init();
        prng_clear_queue();
    }
    void TearDown() override { prng_clear_queue(); }
};

TEST_F(Gibs, SpawnDrawsLifeSpeedsAndCellInOrder) {
    queue_draws({99, 0, 99, 39, 7});
    gib_spawn(10.5f, 12.5f);
    const Gib& gib = gibs[0];
    ASSERT_EQ(gib.active, 1);
    EXPECT_EQ(gib.life, 180 + 35);
    EXPECT_FLOAT_EQ(gib.vx, -0.1f);
    EXPECT_FLOAT_EQ(gib.vy, 0.098f);
    EXPECT_EQ(gib.vz, 49.0f);
    const Sprite* sprite = gib.sprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->frame, 151);
    EXPECT_EQ(sprite->x, 10.5f);
    EXPECT_EQ(sprite->y, 12.5f);
    EXPECT_EQ(sprite->z, 0.0f);
    EXPECT_EQ(sprite->active, 1);
    EXPECT_EQ(sprite->solid, 0);
    EXPECT_EQ(sprite->priority, 0);

    queue_draws({0, 0, 0, 0, 5});
    gib_spawn_debris(3.5f, 3.5f);
    EXPECT_EQ(gibs[1].sprite->frame, 152 + 2);
}

TEST_F(Gibs, LivesItsLifeAndRetiresOnTheNextTick) {
    queue_draws({0, 50, 50, 0, 0});  // life 180, standing still
    gib_spawn(10.5f, 10.5f);
    Sprite* sprite = gibs[0].sprite;
    for (int tick = 1; tick <= 180; tick++) {
        gib_tick_all();
        ASSERT_EQ(gibs[0].active, 1) << tick;
    }
    EXPECT_EQ(gibs[0].life, 0);
    gib_tick_all();
    EXPECT_EQ(gibs[0].active, 0);
    EXPECT_EQ(gibs[0].sprite, nullptr);
    EXPECT_EQ(sprite->active, 0);
}

TEST_F(Gibs, BouncesOnlyBelowTheFloorLevel) {
    queue_draws({0, 99, 50, 0, 0});
    gib_spawn(10.5f, 10.5f);
    Gib& gib = gibs[0];
    gib.sprite->z = -91.0f;
    gib.vz = 0.0f;
    gib_tick_all();  // lands exactly on -96: no bounce
    EXPECT_EQ(gib.sprite->z, -96.0f);
    EXPECT_EQ(gib.vz, -5.0f);
    EXPECT_FLOAT_EQ(gib.vx, 0.098f);
    gib_tick_all();  // would reach -106: bounces
    EXPECT_EQ(gib.sprite->z, -96.0f);
    EXPECT_FLOAT_EQ(gib.vz, 7.0f);
    EXPECT_FLOAT_EQ(gib.vx, 0.049f);
    EXPECT_EQ(gib.vy, 0.0f);

    // Thrown up at 10: rises 5, then falls 5 per tick.
    queue_draws({0, 50, 50, 0, 0});
    gib_spawn(20.5f, 10.5f);
    std::vector<float> heights;
    for (int tick = 0; tick < 3; tick++) {
        gib_tick_all();
        heights.push_back(gibs[1].sprite->z);
    }
    EXPECT_EQ(heights, (std::vector<float>{5.0f, 5.0f, 0.0f}));
}

TEST_F(Gibs, SlidesAlongWalls) {
    world.walls[tile_index(11, 10)] = 1;
    queue_draws({0, 99, 99, 0, 0});  // (0.098, 0.098) per tick
    gib_spawn(10.45f, 10.1f);
    Gib& gib = gibs[0];
    for (int tick = 0; tick < 5; tick++) {
        gib_tick_all();
    }
    EXPECT_EQ(gib.sprite->x, 10.45f) << "x is refused at the wall";
    EXPECT_GT(gib.sprite->y, 10.5f) << "y slides on";
    EXPECT_FLOAT_EQ(gib.vx, 0.098f);
}

TEST_F(Gibs, ThirtyThirdSpawnWaitsForAFreeRecord) {
    for (int i = 0; i < MAX_GIBS; i++) {
        queue_draws({i == 0 ? 0 : 63, 50, 50, 0, 0});
        gib_spawn(10.5f, 10.5f);
    }
    ASSERT_EQ(active_gibs(), MAX_GIBS);
    prng_reset_draw_count();
    gib_spawn(10.5f, 10.5f);
    gib_spawn_debris(10.5f, 10.5f);
    EXPECT_EQ(active_gibs(), MAX_GIBS);
    EXPECT_EQ(prng_draw_count(), 0u);
    for (int tick = 0; tick <= 180; tick++) {
        gib_tick_all();
    }
    EXPECT_EQ(active_gibs(), MAX_GIBS - 1);
    gib_spawn(10.5f, 10.5f);
    EXPECT_EQ(gibs[0].active, 1);
}

TEST_F(Gibs, RemoveAllFreesEveryChunkAndSprite) {
    for (int i = 0; i < 5; i++) {
        gib_spawn(10.5f, 10.5f);
        gib_tick_all();
    }
    gib_remove_all();
    EXPECT_EQ(active_gibs(), 0);
    for (const Sprite& sprite : world.sprites) {
        EXPECT_EQ(sprite.active, 0);
    }
}

TEST_F(Gibs, OnlyDebrisTakesASpriteFromAnotherOwner) {
    // A full table whose record 7 has a priority below a gib's.
    for (Sprite& sprite : world.sprites) {
        sprite.active = 1;
        sprite.priority = 5;
    }
    world.sprites[7].priority = -1;
    gib_spawn(10.5f, 10.5f);
    EXPECT_EQ(active_gibs(), 0);
    // The refused request has already prepared the record (priority 0);
    // give it back its low priority for the debris.
    world.sprites[7].priority = -1;
    gib_spawn_debris(10.5f, 10.5f);
    ASSERT_EQ(active_gibs(), 1);
    EXPECT_EQ(gibs[0].sprite, &world.sprites[7]);

    // Taken in turn by a stronger owner, the chunk still moves the record
    // and frees it when its life ends.
    gibs[0].life = 0;
    gib_tick_all();
    EXPECT_EQ(world.sprites[7].active, 0);
}

}  // namespace
