// Movement against the grid and the pickup query around the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "content.h"
#include "enemy.h"
#include "world.h"

namespace {

class GridMovement : public testing::Test {
protected:
    void SetUp() override {
        memset(&world, 0, sizeof(World));
        memset(world_untriggered_spawners, 0, sizeof(world_untriggered_spawners));
        for (Sprite*& pickup : world_pickup_sprites) {
            pickup = nullptr;
        }
    }
    static void wall(int x, int y) { world.walls[tile_index(x, y)] = 1; }
    static void solid_east_edge(int x, int y) {
        world.eastEdges[tile_index(x, y)] = 9;
        world.eastEdgeSolid[tile_index(x, y)] = 1;
    }
    static void solid_south_edge(int x, int y) {
        world.southEdges[tile_index(x, y)] = 9;
        world.southEdgeSolid[tile_index(x, y)] = 1;
    }
    // Walks in steps of (dx, dy) until the grid refuses to let it move on.
    static Vector2 walk_until_stopped(Vector2 at, float dx, float dy) {
        for (int step = 0; step < 1000; step++) {
            Vector2 next = world_move_from_to(at, Vector2{at.x + dx, at.y + dy});
            if (next.x == at.x && next.y == at.y) {
                break;
            }
            at = next;
        }
        return at;
    }
};

struct MoveCase {
    const char* what;
    Vector2 from;
    Vector2 to;
    Vector2 expected;
};

TEST_F(GridMovement, EachAxisIsTestedHalfATileAheadAlongTheOriginRowOrColumn) {
    wall(5, 2);
    solid_east_edge(3, 3);
    solid_south_edge(8, 8);
    wall(2, 11);
    const MoveCase cases[] = {
        {"4.6 + 0.5 reaches the wall's column", {4.2f, 2.5f}, {4.6f, 2.5f}, {4.2f, 2.5f}},
        {"4.95 still truncates to 4", {4.2f, 2.5f}, {4.45f, 2.5f}, {4.45f, 2.5f}},
        {"slides along a wall: x refused, y moves", {4.2f, 2.5f}, {4.6f, 2.7f}, {4.2f, 2.7f}},
        {"slides along a solid east edge", {3.5f, 3.5f}, {3.9f, 3.2f}, {3.5f, 3.2f}},
        {"the same edge seen from the east", {4.7f, 3.5f}, {4.4f, 3.5f}, {4.7f, 3.5f}},
        {"a solid edge only blocks its own row", {3.5f, 4.5f}, {3.9f, 4.5f}, {3.9f, 4.5f}},
        {"solid south edge from the north", {8.5f, 8.5f}, {8.5f, 8.9f}, {8.5f, 8.5f}},
        {"solid south edge from the south", {8.5f, 9.7f}, {8.5f, 9.4f}, {8.5f, 9.7f}},
        {"x is tested along the old row, not the new one", {1.5f, 11.8f}, {1.9f, 12.4f}, {1.5f, 12.4f}},
    };
    for (const MoveCase& c : cases) {
        Vector2 got = world_move_from_to(c.from, c.to);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
    }
}

// The corner case: x is tested along row 1 and y along column 1, so a
// diagonal step ends inside the wall tile's corner; from there moves that
// stay in the tile are refused on both axes and moves back out are allowed.
TEST_F(GridMovement, DiagonalStepPastACornerAndAMoverInsideAWall) {
    wall(2, 2);
    Vector2 inside = world_move_from_to(Vector2{1.96f, 1.96f}, Vector2{2.02f, 2.02f});
    EXPECT_EQ(inside.x, 2.02f);
    EXPECT_EQ(inside.y, 2.02f);

    Vector2 deeper = world_move_from_to(inside, Vector2{2.1f, 2.1f});
    EXPECT_EQ(deeper.x, inside.x);
    EXPECT_EQ(deeper.y, inside.y);

    Vector2 out = world_move_from_to(inside, Vector2{1.95f, 1.95f});
    EXPECT_EQ(out.x, 1.95f);
    EXPECT_EQ(out.y, 1.95f);

    Vector2 outOnY = world_move_from_to(inside, Vector2{2.05f, 1.9f});
    EXPECT_EQ(outOnY.x, inside.x) << "x stays: its target tile is the wall";
    EXPECT_EQ(outOnY.y, 1.9f);
}

TEST_F(GridMovement, WalkingStopsHalfATileBeforeWallsAndAtTheBorders) {
    wall(5, 2);
    Vector2 west = walk_until_stopped(Vector2{9.5f, 2.5f}, -0.0625f, 0.0f);
    EXPECT_GE(west.x, 6.5f);
    EXPECT_LT(west.x, 6.5f + 0.0625f);

    // trunc(x - 0.5) stays 0 down to just above -0.5.
    Vector2 border = walk_until_stopped(Vector2{0.5f, 40.5f}, -0.0625f, 0.0f);
    EXPECT_GT(border.x, -0.5f);
    EXPECT_LE(border.x, -0.4375f);

    Vector2 east = walk_until_stopped(Vector2{126.5f, 40.5f}, 0.0625f, 0.0f);
    EXPECT_LT(east.x, 127.5f);
    EXPECT_GE(east.x, 127.5f - 0.0625f);

    Vector2 north = walk_until_stopped(Vector2{60.5f, 0.5f}, 0.0f, -0.0625f);
    EXPECT_GT(north.y, -0.5f);
    Vector2 south = walk_until_stopped(Vector2{60.5f, 126.5f}, 0.0f, 0.0625f);
    EXPECT_LT(south.y, 127.5f);
}

// Edges of tiles outside the grid are never looked up, and positions that
// are not finite or far off the map are refused instead of being converted.
TEST_F(GridMovement, TargetsOffTheMapAreRefused) {
    solid_east_edge(127, 5);
    solid_south_edge(5, 127);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector2 from = {10.5f, 10.5f};
    const Vector2 targets[] = {{nan, nan}, {inf, -inf}, {1e30f, -1e30f}, {-3e9f, 3e9f}, {-1.2f, 128.4f}};
    for (Vector2 to : targets) {
        Vector2 got = world_move_from_to(from, to);
        EXPECT_EQ(got.x, from.x) << to.x;
        EXPECT_EQ(got.y, from.y) << to.y;
    }
    // A mover whose x is not a number takes a good target's x; its y is
    // tested along a column off the map and stays.
    Vector2 lost = world_move_from_to(Vector2{nan, 5.5f}, Vector2{3.5f, 5.6f});
    EXPECT_EQ(lost.x, 3.5f);
    EXPECT_EQ(lost.y, 5.5f);
}

TEST_F(GridMovement, PickupsWithinReachAreCollectedAndCounted) {
    struct Placed {
        float x, y;
        int frame;
        bool active;
    };
    const Placed placed[] = {
        {10.9f, 10.0f, FRAME_GUN_PICKUP, true},     // 0.81 away: collected
        {10.0f, 11.0f, FRAME_HEALTH_PICKUP, true},  // 1.0 away: not (strictly below)
        {10.0f, 10.5f, FRAME_HEALTH_PICKUP, true},  // collected
        {10.0f, 10.0f, FRAME_GUN_PICKUP, false},    // not active: skipped
        {9.5f, 9.5f, FRAME_GUN_PICKUP, true},       // collected
    };
    // Entries 0, 2, 4 ... of the list, with nulls between them.
    for (int i = 0; i < 5; i++) {
        Sprite& sprite = world.sprites[20 + i];
        sprite.x = placed[i].x;
        sprite.y = placed[i].y;
        sprite.frame = placed[i].frame;
        sprite.active = placed[i].active;
        world_pickup_sprites[2 * i] = &sprite;
    }
    int guns = 0;
    int healths = 0;
    world_collect_pickups(Vector2{10.0f, 10.0f}, 1.0f, &guns, &healths);
    EXPECT_EQ(guns, 2);
    EXPECT_EQ(healths, 1);
    const bool collected[] = {true, false, true, false, true};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(world_pickup_sprites[2 * i] == nullptr, collected[i]) << i;
        if (collected[i]) {
            EXPECT_EQ(world.sprites[20 + i].active, 0) << i;
        }
    }
    EXPECT_EQ(world.sprites[21].active, 1);

    guns = 0;
    healths = 0;
    world_collect_pickups(Vector2{10.0f, 10.0f}, 1.0f, &guns, &healths);
    EXPECT_EQ(guns + healths, 0) << "a collected pickup is gone";
}

// Type 9 names no enemy: its spawner is used up at its first offer, so the
// entries left show which tiles a sweep looked at.
TEST_F(GridMovement, ASweepOffersTheSpawnersOfItsRectangleInsideTheMap) {
    const int spawners[][2] = {{0, 0}, {41, 41}, {0, 41}, {42, 5}, {5, 42}, {127, 127}};
    for (const auto& at : spawners) {
        world_untriggered_spawners[tile_index(at[0], at[1])] = 9;
    }
    world_activate_spawners_in_rectangle(-22, -22, 64, 64);
    const bool offered[] = {true, true, true, false, false, false};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(world_untriggered_spawners[tile_index(spawners[i][0], spawners[i][1])] == 0, offered[i])
            << spawners[i][0] << ", " << spawners[i][1];
    }

    // Empty and absurd rectangles touch nothing outside the map.
    world_activate_spawners_in_rectangle(42, 5, 0, 10);
    world_activate_spawners_in_rectangle(42, 5, 10, -1);
    EXPECT_EQ(world_untriggered_spawners[tile_index(42, 5)], 9);
    world_activate_spawners_in_rectangle(2147483000, 0, 2147483000, 10);
    world_activate_spawners_in_rectangle(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647);
    EXPECT_EQ(world_untriggered_spawners[tile_index(127, 127)], 9);
    world_activate_spawners_in_rectangle(100, 100, 2147483647, 2147483647);
    EXPECT_EQ(world_untriggered_spawners[tile_index(127, 127)], 0);
}

// A monk that cannot be created leaves its spawner armed for the next sweep;
// spawners are offered by x, then by y within one x.
TEST_F(GridMovement, ASpawnerThatCannotCreateItsEnemyIsOfferedAgain) {
    enemy_init();
    for (Enemy& enemy : enemies) {
        enemy.active = 1;
        enemy.sprite = nullptr;
    }
    world_untriggered_spawners[tile_index(5, 7)] = SPAWN_MONK;
    world_activate_spawners_in_rectangle(0, 0, 64, 64);
    EXPECT_EQ(world_untriggered_spawners[tile_index(5, 7)], SPAWN_MONK) << "the enemy table is full";

    enemy_init();
    world_untriggered_spawners[tile_index(5, 3)] = SPAWN_DOG;
    world_untriggered_spawners[tile_index(4, 9)] = SPAWN_MONK;
    world_activate_spawners_in_rectangle(0, 0, 64, 64);
    for (int x : {4, 5}) {
        for (int y : {3, 7, 9}) {
            EXPECT_EQ(world_untriggered_spawners[tile_index(x, y)], 0) << x << ", " << y;
        }
    }
    const Vector2 order[] = {{4.5f, 9.5f}, {5.5f, 3.5f}, {5.5f, 7.5f}};
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(enemies[i].active, 1) << i;
        ASSERT_NE(enemies[i].sprite, nullptr) << i;
        EXPECT_EQ(enemies[i].sprite->x, order[i].x) << i;
        EXPECT_EQ(enemies[i].sprite->y, order[i].y) << i;
    }
    EXPECT_EQ(enemies[1].kind, ENEMY_DOG);
    enemy_despawn_all();
}

}  // namespace
