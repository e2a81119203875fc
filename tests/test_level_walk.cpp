// The shipped levels, walked by the level compiler's own walk (the one mapc
// and a reload refuse a level by): the exit is reached, every place it
// reaches leads on to an exit, no solid prop cuts off a part of the level;
// then the player walks its way to the exit through the controls, as a
// person holding keys would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content.h"
#include "controls.h"
#include "enemy.h"
#include "platform/platform_test.h"
#include "player.h"
#include "test_support.h"
#include "vantorline.h"
#include "walk.h"
#include "world.h"

namespace {

std::unique_ptr<MapcWalk> walk_from_start(bool props, bool everywhere, bool trace) {
    auto walk = std::make_unique<MapcWalk>();
    walk->props = props;
    walk->everywhere = everywhere;
    walk->trace = trace;
    std::vector<int> spawn = mapc_event_tiles(world, CONTENT_PLAYER_SPAWN);
    EXPECT_EQ(spawn.size(), 1u);
    if (!spawn.empty())
        mapc_walk(*walk, world, spawn[0]);
    return walk;
}

// Where a player heads for a point of the walk: a position its point stands
// for (the eighth of a tile from it toward +x and +y, which the grid treats
// as one) that no solid sprite's reach holds, as near the middle of that
// eighth as there is one. The middle keeps off the tile edges, where a
// player a hair short of the point would stand in the tile before.
Vector2 aim_for(int point) {
    constexpr int SAMPLES = 9;
    auto sample = [](int i) {
        return i < SAMPLES - 1 ? (i + 0.5f) / (SAMPLES - 1) / WALK_STEPS : (1.0f - 1.0f / 128) / WALK_STEPS;
    };
    Vector2 base = mapc_walk_position(point), best = base;
    float bestFromMiddle = 1.0f;
    for (int i = 0; i < SAMPLES; i++) {
        for (int j = 0; j < SAMPLES; j++) {
            Vector2 at = {base.x + sample(i), base.y + sample(j)};
            bool held = false;
            for (const Sprite& sprite : world.sprites) {
                held = held || (content_sprite_blocks(sprite) && !content_frame_is_pickup(sprite.frame) &&
                                content_sprite_distance(sprite, at.x, at.y) <= CONTENT_SOLID_RADIUS);
            }
            float fromMiddle = hypotf(sample(i) - 0.5f / WALK_STEPS, sample(j) - 0.5f / WALK_STEPS);
            if (!held && fromMiddle < bestFromMiddle) {
                best = at;
                bestFromMiddle = fromMiddle;
            }
        }
    }
    return best;
}

std::string tiles_text(const std::vector<int>& tiles) {
    std::string text;
    for (size_t i = 0; i < tiles.size() && i < 40; i++)
        text += " (" + std::to_string(tiles[i] / MAP_SIZE) + ", " + std::to_string(tiles[i] % MAP_SIZE) + ")";
    return text;
}

class LevelWalk : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        test_fresh_game();
        test_console_begin();
        vantorline_load_level(GetParam());
        test_console_end();
        // The geometry alone: no enemies appear on the way.
        memset(world_untriggered_spawners, 0, sizeof(world_untriggered_spawners));
        is_needing_next_map = false;
    }
    void TearDown() override {
        release_all();
        PlatformPollInput();
        is_needing_next_map = false;
        vantor_game_in_progress = false;
    }
    void set_key(int key, bool down) {
        if (held[key] != down) {
            platform_test_key(key, down);
            held[key] = down;
        }
    }
    void release_all() {
        set_key(KEY_W, false);
        platform_test_gamepad(false, 0.0f);
    }
    // One frame of the player: the stick turned and W held as a walker
    // toward `goal` would, walking only once facing it.
    void steer_toward(Vector2 goal) {
        float want = atan2f(goal.x - playerPosition.x, -(goal.y - playerPosition.y));
        float error = remainderf(want - playerRotation, 6.2831855f);
        platform_test_gamepad(true, error / PLAYER_TURN_RATE);
        set_key(KEY_W, fabsf(error) < PLAYER_TURN_RATE);
        PlatformPollInput();
        controls_tick();
        player_move();
        enemy_despawn_all();
        playerHealth = 100;
    }
    bool held[PLATFORM_KEY_COUNT] = {};
};

// The walk's way to the exit as places to head for. A diagonal step of the
// walk is an eighth of a tile on each axis, and the grid tests each axis
// along the row or column the mover starts in; a player, a sixteenth a
// step, makes the same move by first taking the axis that stays in its
// tile (when both cross into other tiles, the step goes straight through
// the corner).
std::vector<Vector2> places_on_the_way(const std::vector<int>& way) {
    std::vector<Vector2> places;
    for (size_t i = 1; i < way.size(); i++) {
        int px = way[i - 1] / WALK_SIZE, py = way[i - 1] % WALK_SIZE;
        int qx = way[i] / WALK_SIZE, qy = way[i] % WALK_SIZE;
        bool diagonal = abs(qx - px) == 1 && abs(qy - py) == 1;
        bool crossesX = px / WALK_STEPS != qx / WALK_STEPS, crossesY = py / WALK_STEPS != qy / WALK_STEPS;
        if (diagonal && crossesX && !crossesY)
            places.push_back(aim_for(mapc_walk_point(px, qy)));
        if (diagonal && crossesY && !crossesX)
            places.push_back(aim_for(mapc_walk_point(qx, py)));
        places.push_back(aim_for(way[i]));
    }
    return places;
}

// The walk's way to the exit, held to by a player who turns toward each
// place with the stick and counts it passed once within a step of it.
TEST_P(LevelWalk, FromTheStartToTheExitThroughTheControls) {
    auto walk = walk_from_start(true, false, true);
    ASSERT_GE(walk->arrival, 0) << "no way from the start to an exit";
    std::vector<int> way = mapc_walk_route(*walk, walk->arrival);
    ASSERT_GE(way.size(), 2u);
    ASSERT_EQ(way[0], walk->start);
    std::vector<Vector2> places = places_on_the_way(way);

    size_t next = 0;
    int sinceProgress = 0;
    for (int frame = 0; frame < 40000 && next < places.size(); frame++) {
        for (size_t k = next; k < places.size() && k < next + 4; k++) {
            if (hypotf(places[k].x - playerPosition.x, places[k].y - playerPosition.y) < 0.04f) {
                next = k + 1;
                sinceProgress = 0;
            }
        }
        if (next >= places.size())
            break;
        ASSERT_LT(++sinceProgress, 600)
            << "stuck at (" << playerPosition.x << ", " << playerPosition.y << ") on the way to ("
            << places[next].x << ", " << places[next].y << ")";
        steer_toward(places[next]);
    }
    EXPECT_EQ(next, places.size()) << "the walk ran out of frames";
    EXPECT_TRUE(is_needing_next_map) << "the exit tile asks for the next level";
}

// No tile the player can get to is a dead end: from some point of every
// tile the walk reaches (every trap it springs on the way sprung), steps
// lead on to an exit. Where the walk's steps go is asked of the walk
// itself; only the walking back from the exits is done here. (Single
// points can be: the walk keeps a player out of a prop's reach, and the
// pocket between a prop and two solid edges that meet, slipped into at
// their corner, has no step out that keeps out of it, while the game's
// push lets a player out there.)
TEST_P(LevelWalk, EveryTileItReachesLeadsOnToAnExit) {
    auto walk = walk_from_start(true, true, false);
    ASSERT_GE(walk->arrival, 0);
    // Per point, the steps' ends as a bit per neighbour (3 * (dx + 1) + dy + 1).
    std::vector<uint16_t> ends(WALK_POINTS, 0);
    std::vector<int> queue;
    std::vector<uint8_t> leads(WALK_POINTS, 0);
    for (int p = 0; p < WALK_POINTS; p++) {
        if (!mapc_walk_reached(*walk, p))
            continue;
        for (int dx = -1; dx <= 1; dx++) {
            for (int dy = -1; dy <= 1; dy++) {
                int q = mapc_walk_step(*walk, p, dx, dy);
                if (q >= 0 && q != p) {
                    int ex = q / WALK_SIZE - p / WALK_SIZE, ey = q % WALK_SIZE - p % WALK_SIZE;
                    ends[p] |= static_cast<uint16_t>(1 << (3 * (ex + 1) + ey + 1));
                }
            }
        }
        if (walk->goal[mapc_walk_tile(p)]) {
            leads[p] = 1;
            queue.push_back(p);
        }
    }
    for (size_t next = 0; next < queue.size(); next++) {
        int q = queue[next];
        for (int ex = -1; ex <= 1; ex++) {
            for (int ey = -1; ey <= 1; ey++) {
                int px = q / WALK_SIZE - ex, py = q % WALK_SIZE - ey;
                if (px < 0 || py < 0 || px >= WALK_SIZE || py >= WALK_SIZE)
                    continue;
                int p = mapc_walk_point(px, py);
                if (!leads[p] && (ends[p] >> (3 * (ex + 1) + ey + 1) & 1)) {
                    leads[p] = 1;
                    queue.push_back(p);
                }
            }
        }
    }
    // A tile is a dead end when no point of it the walk reaches leads on.
    std::vector<uint8_t> reachedTile(MAP_TILES, 0), leadsOn(MAP_TILES, 0);
    for (int p = 0; p < WALK_POINTS; p++) {
        if (mapc_walk_reached(*walk, p)) {
            reachedTile[mapc_walk_tile(p)] = 1;
            leadsOn[mapc_walk_tile(p)] |= leads[p];
        }
    }
    std::vector<int> deadEnds;
    for (int t = 0; t < MAP_TILES; t++) {
        if (reachedTile[t] && !leadsOn[t])
            deadEnds.push_back(t);
    }
    EXPECT_TRUE(deadEnds.empty()) << deadEnds.size()
                                  << " tiles hold places that lead to no exit:" << tiles_text(deadEnds);
}

// Everything the level lets a player reach, it lets them reach past its
// solid props too: no barrel or table closes a corridor or a doorway. Tiles
// holding a prop themselves are left out (a player walks round it).
TEST_P(LevelWalk, SolidPropsCutOffNoPartOfTheLevel) {
    auto withProps = walk_from_start(true, true, false);
    auto withoutProps = walk_from_start(false, true, false);
    std::vector<uint8_t> holdsProp(MAP_TILES, 0);
    for (const Sprite& sprite : world.sprites) {
        int x = content_tile_of(sprite.x), y = content_tile_of(sprite.y);
        if (content_sprite_blocks(sprite) && tile_inside(x, y))
            holdsProp[tile_index(x, y)] = 1;
    }
    std::vector<int> cutOff;
    for (int t = 0; t < MAP_TILES; t++) {
        if (withoutProps->seen[t] && !withProps->seen[t] && !holdsProp[t])
            cutOff.push_back(t);
    }
    EXPECT_TRUE(cutOff.empty()) << cutOff.size()
                                << " tiles only reachable through solid props:" << tiles_text(cutOff);
}

// Each level opens on a view with somewhere to go: holding W from the start
// walks a full tile, not into a wall or a prop at arm's length.
TEST_P(LevelWalk, TheStartLeavesRoomToWalkForward) {
    Vector2 start = playerPosition;
    ASSERT_EQ(playerRotation, 0.0f);
    set_key(KEY_W, true);
    for (int frame = 0; frame < 20; frame++) {
        PlatformPollInput();
        controls_tick();
        player_move();
    }
    EXPECT_LE(playerPosition.y, start.y - 1.0f)
        << "held back at (" << playerPosition.x << ", " << playerPosition.y << ")";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelWalk, testing::Values(0, 1, 2));

}  // namespace
