// Spawners: which types create what, and when the sweep around the player's
// last tile fires them.
#include <gtest/gtest.h>

#include "enemy.h"
#include "gib.h"
#include "spawner.h"
#include "sprite.h"
#include "test_support.h"
#include "world.h"

namespace {

class Spawners : public testing::Test {
protected:
    // The spawners, the enemy, gib and sprite tables and the map are all
    // these tests read, and each is reset here: no window, no game.
    void SetUp() override { test_clear_world(); }

    // The sweep the player's move makes on leaving tile (tx, ty).
    void leave_tile(int tx, int ty) { world_activate_spawners_in_rectangle(tx - 32, ty - 32, 64, 64); }

    // Both tables are written because they are separate: the checks read
    // world_untriggered_spawners, whose entry drops to 0 once the spawner is used up.
    void place(int x, int y, int type) {
        world.spawnerTypes[tile_index(x, y)] = type;
        world_untriggered_spawners[tile_index(x, y)] = type;
    }
};

TEST_F(Spawners, EachTypeCreatesItsKind) {
    struct Row {
        int type;
        EnemyKind kind;
    };
    const Row rows[] = {
        {SPAWN_MONK, ENEMY_MONK},           {SPAWN_DOG, ENEMY_DOG},         {SPAWN_STATIC, ENEMY_STATIC},
        {SPAWN_ROCKETEER, ENEMY_ROCKETEER}, {SPAWN_FLOATER, ENEMY_FLOATER},
    };
    for (const Row& row : rows) {
        enemy_despawn_all();
        EXPECT_TRUE(spawner_activate(row.type, 4.5f, 6.5f));
        EXPECT_EQ(enemies[0].active, 1);
        EXPECT_EQ(enemies[0].kind, row.kind) << row.type;
        EXPECT_EQ(enemies[0].sprite->x, 4.5f);
        EXPECT_EQ(enemies[0].sprite->y, 6.5f);
    }
    // Unknown types are used up and create nothing.
    enemy_despawn_all();
    for (int type : {6, 9, -1}) {
        EXPECT_TRUE(spawner_activate(type, 4.5f, 6.5f));
    }
    EXPECT_EQ(enemies[0].active, 0);
}

TEST_F(Spawners, DogSpawnerFiresFromTheSquareAroundTheTileLeft) {
    place(40, 40, SPAWN_DOG);
    // The sweep starts at 8 - 32 = -24 and is 64 wide, so it ends at tile 39, one short of the
    // dog. Leaving (9, 9) moves the end to 40.
    leave_tile(8, 8);
    EXPECT_EQ(enemies[0].active, 0);
    EXPECT_EQ(world_untriggered_spawners[tile_index(40, 40)], SPAWN_DOG);
    leave_tile(9, 9);
    ASSERT_EQ(enemies[0].active, 1);
    EXPECT_EQ(enemies[0].kind, ENEMY_DOG);
    EXPECT_EQ(enemies[0].sprite->x, 40.5f);
    EXPECT_EQ(enemies[0].sprite->y, 40.5f);
    EXPECT_EQ(world_untriggered_spawners[tile_index(40, 40)], 0);
    // Coming back does not fire it again.
    leave_tile(40, 40);
    EXPECT_EQ(enemies[1].active, 0);
    // The far corner of the square: 31 tiles after the tile left.
    place(72, 72, SPAWN_MONK);
    // This sweep covers tiles 9 to 72. The dog still holds record 0, so the monk must appear in
    // record 1.
    leave_tile(41, 41);
    EXPECT_EQ(enemies[1].active, 1);
}

TEST_F(Spawners, FullEnemyTableKeepsTheSpawnerArmed) {
    for (int i = 0; i < MAX_ENEMIES; i++) {
        ASSERT_NE(enemy_create(100.5f, 100.5f, ENEMY_STATIC), nullptr);
    }
    place(20, 20, SPAWN_MONK);
    // Type 9 creates nothing and needs no enemy record, so it is used up even while the table is
    // full.
    place(21, 20, 9);
    leave_tile(20, 21);
    EXPECT_EQ(world_untriggered_spawners[tile_index(20, 20)], SPAWN_MONK);
    EXPECT_EQ(world_untriggered_spawners[tile_index(21, 20)], 0);
    // One hit has to free record 5, since the next sweep puts the monk there.
    enemy_hit(&enemies[5]);
    leave_tile(20, 22);
    EXPECT_EQ(world_untriggered_spawners[tile_index(20, 20)], 0);
    EXPECT_EQ(enemies[5].kind, ENEMY_MONK);
    EXPECT_EQ(enemies[5].active, 1);
}

TEST_F(Spawners, OneSweepCreatesInXThenYOrder) {
    // The spawners are placed in reverse of the expected order. Column 20 comes first, with y 12
    // before y 25, then column 30. A sweep by rows would start with the dog at y 10.
    place(30, 10, SPAWN_DOG);
    place(20, 25, SPAWN_MONK);
    place(20, 12, SPAWN_FLOATER);
    leave_tile(25, 20);
    EXPECT_EQ(enemies[0].kind, ENEMY_FLOATER);
    EXPECT_EQ(enemies[1].kind, ENEMY_MONK);
    EXPECT_EQ(enemies[2].kind, ENEMY_DOG);
}

}  // namespace
