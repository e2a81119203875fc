// The line-of-sight query the game asks of the map: what stops a ray (walls,
// solid edges from either side), what lets it through, exact corners, and
// starts or directions that are not numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "raycaster.h"
#include "scenes.h"
#include "world.h"

namespace {

class RayQuery : public ::testing::Test {
protected:
    void SetUp() override { scenes::clear_world(); }

    static void solid_east_edge(int x, int y) {
        world.eastEdges[tile_index(x, y)] = 34;
        world.eastEdgeSolid[tile_index(x, y)] = 1;
    }
};

TEST_F(RayQuery, SolidEdgeStopsTheRayOnTheEdgeFromBothSides) {
    solid_east_edge(11, 4);
    int32_t tx = 0, ty = 0;
    Vector2 p = raycaster_get_ray_hitpoint_extended(10.5f, 4.5f, 1.0f, 0.0f, tx, ty);
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    EXPECT_FLOAT_EQ(p.y, 4.5f);
    EXPECT_EQ(tx, 11);
    EXPECT_EQ(ty, 4);
    p = raycaster_get_ray_hitpoint_extended(13.5f, 4.5f, -1.0f, 0.0f, tx, ty);
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    EXPECT_EQ(tx, 11);
    // A south edge, travelling north.
    world.southEdges[tile_index(3, 9)] = 34;
    world.southEdgeSolid[tile_index(3, 9)] = 1;
    p = raycaster_get_ray_hitpoint_extended(3.5f, 14.5f, 0.0f, -2.0f, tx, ty);
    EXPECT_FLOAT_EQ(p.y, 10.0f);
    EXPECT_EQ(tx, 3);
    EXPECT_EQ(ty, 9);
}

TEST_F(RayQuery, WhatBlocksAndWhatDoesNot) {
    int32_t tx = 0, ty = 0;
    world.eastEdges[tile_index(11, 4)] = 34;  // drawn edge without its solid flag
    world.walls[tile_index(15, 4)] = 90;      // see-through wall still blocks
    Vector2 p = raycaster_get_ray_hitpoint_extended(10.5f, 4.5f, 1.0f, 0.0f, tx, ty);
    EXPECT_FLOAT_EQ(p.x, 15.0f);
    EXPECT_EQ(tx, 15);
    // Entering the wall from the east stops on its east face.
    p = raycaster_get_ray_hitpoint_extended(20.5f, 4.5f, -1.0f, 0.0f, tx, ty);
    EXPECT_FLOAT_EQ(p.x, 16.0f);
    // The start tile never blocks, even when it is a wall.
    p = raycaster_get_ray_hitpoint_extended(15.5f, 4.5f, 1.0f, 0.0f, tx, ty);
    EXPECT_FLOAT_EQ(p.x, 128.0f);
    EXPECT_EQ(tx, 128);
    // Leaving the map toward -x.
    p = raycaster_get_ray_hitpoint_extended(10.5f, 40.25f, -1.0f, 0.5f, tx, ty);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 45.5f);
    EXPECT_EQ(tx, -1);
}

// A diagonal ray through an exact grid corner steps in y first, so it meets
// the wall just south of its tile; stepping in x first would slip past the
// corner and run on to the far corner of the map.
TEST_F(RayQuery, TieAtAnExactCornerStepsInY) {
    world.walls[tile_index(10, 11)] = 5;
    int32_t tx = 0, ty = 0;
    Vector2 p = raycaster_get_ray_hitpoint_extended(10.5f, 10.5f, 1.0f, 1.0f, tx, ty);
    EXPECT_FLOAT_EQ(p.x, 11.0f);
    EXPECT_FLOAT_EQ(p.y, 11.0f);
    EXPECT_EQ(tx, 10);
    EXPECT_EQ(ty, 11);
}

TEST_F(RayQuery, NoDirectionOrNoNumbersGivesTheStartPoint) {
    int32_t tx = 0, ty = 0;
    Vector2 p = raycaster_get_ray_hitpoint_extended(7.25f, 9.5f, 0.0f, 0.0f, tx, ty);
    EXPECT_FLOAT_EQ(p.x, 7.25f);
    EXPECT_FLOAT_EQ(p.y, 9.5f);
    EXPECT_EQ(tx, 7);
    EXPECT_EQ(ty, 9);
    p = raycaster_get_ray_hitpoint_extended(NAN, 9.5f, 1.0f, 0.0f, tx, ty);
    EXPECT_TRUE(std::isnan(p.x));
    raycaster_get_ray_hitpoint_extended(7.25f, 9.5f, INFINITY, 1.0f, tx, ty);
    // A start far off the map ends at once, on the first line crossed.
    p = raycaster_get_ray_hitpoint_extended(-1e30f, 5.5f, 1.0f, 0.0f, tx, ty);
    EXPECT_TRUE(std::isfinite(p.y));
    // An edge owned by a tile west of the map cannot be read.
    solid_east_edge(0, 5);
    p = raycaster_get_ray_hitpoint_extended(-1.5f, 5.5f, 1.0f, 0.0f, tx, ty);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_EQ(tx, 0);
}

}  // namespace
