// The walk from a level's start: where a player can get to by the game's
// own movement. The level compiler refuses a level whose exit it does not
// reach; the tests of the shipped levels ask it where a player can go.
//
// It moves as the player does, from real positions: from each place it has
// got to, eight ways, two steps of a sixteenth of a tile (the player's step
// along an axis), each step's target pushed by the solid sprites that reach
// it (content_sprite_push) and then judged by the game's grid rule
// (content_move_from_to). Places are told apart by the eighth of a tile
// they lie in (a point, numbered below): the first place the walk gets to
// in a point is the one it walks on from. The grid rule only looks at which
// half of a tile a target lies in, so away from solid sprites the points
// decide what the grid lets through exactly. Trap walls open once a "TRAP"
// tile within their reach has been reached.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tolve.h"

inline constexpr int WALK_STEPS = 8;  // points per tile along an axis
inline constexpr int WALK_SIZE = MAP_SIZE * WALK_STEPS;
inline constexpr int WALK_POINTS = WALK_SIZE * WALK_SIZE;
inline constexpr int WALK_TILE_POINTS = WALK_STEPS * WALK_STEPS;

struct MapcWalk {
    // What to walk. `props`: whether solid sprites push it. `everywhere`:
    // walk on past the exit to every point a player can get to. `trace`:
    // keep where each point was reached from (mapc_walk_route).
    bool props = true;
    bool everywhere = false;
    bool trace = false;

    std::unique_ptr<World> grid;  // the level, trap walls cleared as they open
    std::vector<uint64_t> reached = std::vector<uint64_t>(WALK_POINTS / 64, 0);  // one bit a point
    // The place walked on from, for each point reached near a prop (a block
    // of a tile's points for each tile `nearProp`; elsewhere the point itself).
    std::vector<int32_t> atBlock = std::vector<int32_t>(MAP_TILES, -1);
    std::vector<Vector2> atPoints;
    // The solid sprites whose reach meets each tile, in table order:
    // `propList[propFirst[t]]` on, `propCount[t]` of them.
    std::vector<int32_t> propFirst = std::vector<int32_t>(MAP_TILES, 0);
    std::vector<uint16_t> propCount = std::vector<uint16_t>(MAP_TILES, 0);
    std::vector<int16_t> propList;
    // Points from which a step can meet a prop's reach (one bit a point):
    // steps from them are taken from real places, a player's step at a
    // time, and pushed. `nearProp`: tiles holding such points.
    std::vector<uint64_t> nearPoints = std::vector<uint64_t>(WALK_POINTS / 64, 0);
    std::vector<uint8_t> nearProp = std::vector<uint8_t>(MAP_TILES, 0);
    std::vector<uint8_t> met = std::vector<uint8_t>(MAX_SPRITES, 0);   // sprites that pushed on a step
    std::vector<uint8_t> seen = std::vector<uint8_t>(MAP_TILES, 0);    // tiles with a point reached
    std::vector<uint8_t> goal = std::vector<uint8_t>(MAP_TILES, 0);    // exits that can fire
    std::vector<uint8_t> filled = std::vector<uint8_t>(MAP_TILES, 0);  // open tiles taken whole
    std::vector<int32_t> from;  // traced: the point each was reached from, -1 the start
    std::vector<int32_t> queue;
    size_t head = 0;
    int start = -1;
    int arrival = -1;  // the first exit point reached, -1 none
};

// Points are numbered x * WALK_SIZE + y, x and y in eighths of a tile.
inline constexpr int mapc_walk_point(int x, int y) {
    return x * WALK_SIZE + y;
}
inline constexpr int mapc_walk_tile(int point) {
    return tile_index(point / WALK_SIZE / WALK_STEPS, point % WALK_SIZE / WALK_STEPS);
}
inline Vector2 mapc_walk_position(int point) {
    return Vector2{static_cast<float>(point / WALK_SIZE) / WALK_STEPS,
                   static_cast<float>(point % WALK_SIZE) / WALK_STEPS};
}
inline bool mapc_walk_reached(const MapcWalk& walk, int point) {
    return (walk.reached[point >> 6] >> (point & 63) & 1) != 0;
}

// The tiles whose trigger is an event (or the start marker) with `text`.
std::vector<int> mapc_event_tiles(const World& level, const char* text);

// Walks `level` from the centre of tile `spawn`, where the player stands at
// the start, opening trap walls as their "TRAP" tiles are reached. True
// when a "NEXTMAP" tile that can fire is reached (walk.arrival).
bool mapc_walk(MapcWalk& walk, const World& level, int spawn);

// Where a step (dx, dy), each -1, 0 or 1 and not both 0, from a reached
// point ends in the walk's grid as it now stands (trap walls opened so
// far): the point the place it gets to lies in, which may be the point
// itself.
int mapc_walk_step(const MapcWalk& walk, int point, int dx, int dy);

// The place a reached point stands for: where the walk got to in it.
Vector2 mapc_walk_at(const MapcWalk& walk, int point);

// A traced walk's points from the start to `point`, the start first.
std::vector<int> mapc_walk_route(const MapcWalk& walk, int point);

// The solid sprite that keeps `walk` from points `free` (the same walk
// without props) reaches: one that pushed on a step and whose reach meets
// such a point; else any that pushed on a step; -1 when none did.
int mapc_walk_closing_sprite(const MapcWalk& walk, const MapcWalk& free);
