// The shipped levels, walked by the level compiler's own walk (the one mapc
// and a reload refuse a level by): the exit is reached, every place it
// reaches leads on to an exit, no solid prop cuts off a part of the level;
// then the player walks its way to the exit through the controls, as a
// person holding keys would.
#include <gtest/gtest.h>

#include <algorithm>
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
    void release_all() { set_key(KEY_W, false); }
    // One frame of the player facing `heading` with W held.
    void walk_facing(float heading) {
        playerRotation = heading < 0.0f ? heading + 6.2831855f : heading;
        set_key(KEY_W, true);
        PlatformPollInput();
        controls_tick();
        player_move();
        enemy_despawn_all();
        playerHealth = 100;
    }
    bool held[PLATFORM_KEY_COUNT] = {};
};

// The walk's way to the exit, walked by the player: each step of the walk
// taken as the walk took it, facing its heading with W held for as many
// frames as the walk took steps of the player's length. Where the way
// crosses a tile open all round (which the walk takes whole), or the player
// ends a step off the walk's point, it heads for the middle of that point.
TEST_P(LevelWalk, FromTheStartToTheExitThroughTheControls) {
    auto walk = walk_from_start(true, false, true);
    ASSERT_GE(walk->arrival, 0) << "no way from the start to an exit";
    std::vector<int> way = mapc_walk_route(*walk, walk->arrival);
    ASSERT_GE(way.size(), 2u);
    ASSERT_EQ(way[0], walk->start);
    int frames = 0;
    for (size_t i = 1; i < way.size() && frames < 40000; i++) {
        // The heading the walk took (straight ones first: a slant the grid
        // cut to one axis ends where the straight step does).
        int heading = -1;
        for (int d : {1, 3, 5, 7, 0, 2, 6, 8}) {
            if (heading < 0 && mapc_walk_step(*walk, way[i - 1], d / 3 - 1, d % 3 - 1) == way[i])
                heading = d;
        }
        Vector2 goal = mapc_walk_at(*walk, way[i]);
        if (heading >= 0 && walk->filled[mapc_walk_tile(way[i - 1])] == 0) {
            int dx = heading / 3 - 1, dy = heading % 3 - 1;
            for (int k = 0; k < (dx != 0 && dy != 0 ? 3 : 2); k++, frames++)
                walk_facing(atan2f(static_cast<float>(dx), static_cast<float>(-dy)));
        }
        // Off the walk's point (after crossing an open tile, or pushed a
        // little differently), head for the middle of that point's eighth of
        // a tile, which the grid treats as the walk's place.
        Vector2 middle = mapc_walk_position(way[i]);
        middle = {middle.x + 0.5f / WALK_STEPS, middle.y + 0.5f / WALK_STEPS};
        auto off = [&] {
            return content_tile_of(playerPosition.x * WALK_STEPS) != way[i] / WALK_SIZE ||
                   content_tile_of(playerPosition.y * WALK_STEPS) != way[i] % WALK_SIZE;
        };
        for (int k = 0; k < 200 && off(); k++, frames++)
            walk_facing(atan2f(middle.x - playerPosition.x, -(middle.y - playerPosition.y)));
        // A hair off the walk's place is no matter, a tile off is.
        ASSERT_LT(hypotf(goal.x - playerPosition.x, goal.y - playerPosition.y), 0.5f)
            << "at (" << playerPosition.x << ", " << playerPosition.y << ") instead of (" << goal.x << ", "
            << goal.y << ")";
    }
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
    // Per point, the steps' ends as a bit per neighbour (3 * (dx + 1) + dy + 1);
    // the few that a prop's push carries further, as (end, start) pairs.
    std::vector<uint16_t> ends(WALK_POINTS, 0);
    std::vector<std::pair<int, int>> far;
    std::vector<int> queue;
    std::vector<uint8_t> leads(WALK_POINTS, 0);
    for (int p = 0; p < WALK_POINTS; p++) {
        if (!mapc_walk_reached(*walk, p))
            continue;
        for (int d = 0; d < 9; d++) {
            int q = d == 4 ? p : mapc_walk_step(*walk, p, d / 3 - 1, d % 3 - 1);
            int ex = q / WALK_SIZE - p / WALK_SIZE, ey = q % WALK_SIZE - p % WALK_SIZE;
            if (q == p)
                continue;
            if (abs(ex) <= 1 && abs(ey) <= 1)
                ends[p] |= static_cast<uint16_t>(1 << (3 * (ex + 1) + ey + 1));
            else
                far.push_back({q, p});
        }
        if (walk->goal[mapc_walk_tile(p)]) {
            leads[p] = 1;
            queue.push_back(p);
        }
    }
    std::sort(far.begin(), far.end());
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
        for (auto it = std::lower_bound(far.begin(), far.end(), std::make_pair(q, -1));
             it != far.end() && it->first == q; ++it) {
            if (!leads[it->second]) {
                leads[it->second] = 1;
                queue.push_back(it->second);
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
// holding a prop themselves are left out (a player walks round it), and so
// are walls, whose corners a player can cut into.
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
        if (withoutProps->seen[t] && !withProps->seen[t] && !holdsProp[t] && world.walls[t] == 0)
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
