// The shipped levels, walked. A tile graph built from the movement rules
// (steps of the walking speed from each tile's centre toward a neighbour,
// pushed by solid props, stopped by the grid) finds a way from the start to
// the exit and the tiles that would trap a player; then the player walks
// that way through the controls, as a person holding keys would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "controls.h"
#include "enemy.h"
#include "platform/platform_test.h"
#include "player.h"
#include "sprite.h"
#include "test_support.h"
#include "vantorline.h"
#include "world.h"

namespace {

constexpr int DIRECTIONS = 4;
constexpr int STEP_X[DIRECTIONS] = {1, -1, 0, 0};
constexpr int STEP_Y[DIRECTIONS] = {0, 0, 1, -1};

struct Tile {
    int x;
    int y;
};

int tile_of(float coordinate) {
    return static_cast<int>(floorf(coordinate));
}

// Close enough to a tile's centre to count as standing on it.
constexpr float CENTRE_REACH = 0.2f;

bool near_centre(Vector2 at, int x, int y) {
    return tile_of(at.x) == x && tile_of(at.y) == y &&
           hypotf(at.x - (x + 0.5f), at.y - (y + 0.5f)) < CENTRE_REACH;
}

// Walks straight from the centre of tile (x, y) toward the centre of the
// next tile in direction d with the player's step, pushed by solid props
// and stopped by the grid; true once the player stands near that centre.
bool can_step(int x, int y, int d) {
    Vector2 at = {x + 0.5f, y + 0.5f};
    at = world_move_from_to(at, sprite_collision(at.x, at.y));
    Vector2 goal = {x + STEP_X[d] + 0.5f, y + STEP_Y[d] + 0.5f};
    for (int step = 0; step < 32; step++) {
        if (near_centre(at, x + STEP_X[d], y + STEP_Y[d])) {
            return true;
        }
        float dx = goal.x - at.x;
        float dy = goal.y - at.y;
        float length = hypotf(dx, dy);
        Vector2 target = sprite_collision(at.x + dx / length * 0.0625f, at.y + dy / length * 0.0625f);
        at = world_move_from_to(at, target);
    }
    return false;
}

bool trigger_is(int x, int y, const char* text) {
    int id = world.triggerIds[tile_index(x, y)];
    return id != 0 && strcmp(world.triggers[id].data, text) == 0;
}

// The trap walls a "TRAP" tile breaks open.
void open_trap_walls(int x, int y) {
    for (int i = x - 10; i <= x + 10; i++) {
        for (int j = y - 10; j <= y + 10; j++) {
            int cx = i < 0 ? 0 : (i > MAP_SIZE - 1 ? MAP_SIZE - 1 : i);
            int cy = j < 0 ? 0 : (j > MAP_SIZE - 1 ? MAP_SIZE - 1 : j);
            uint8_t& wall = world.walls[tile_index(cx, cy)];
            if (wall == 50 || wall == 51) {
                wall = 0;
            }
        }
    }
}

struct LevelGraph {
    std::vector<uint8_t> moves = std::vector<uint8_t>(MAP_TILES, 0);  // bit d: can step in direction d
    std::vector<int> from = std::vector<int>(MAP_TILES, -1);          // breadth-first parent, -2 the start
    Tile start{};
    Tile exit{-1, -1};

    uint8_t probe(int x, int y) const {
        uint8_t bits = 0;
        for (int d = 0; d < DIRECTIONS; d++) {
            if (tile_inside(x + STEP_X[d], y + STEP_Y[d]) && can_step(x, y, d)) {
                bits |= 1 << d;
            }
        }
        return bits;
    }

    // Breadth-first from the start, probing each tile reached; true when a
    // trap was sprung on the way (its walls are then open: search again).
    bool search() {
        std::fill(from.begin(), from.end(), -1);
        std::vector<Tile> queue = {start};
        from[tile_index(start.x, start.y)] = -2;
        bool sprung = false;
        for (size_t next = 0; next < queue.size(); next++) {
            Tile t = queue[next];
            moves[tile_index(t.x, t.y)] = probe(t.x, t.y);
            if (trigger_is(t.x, t.y, "TRAP") &&
                world.triggers[world.triggerIds[tile_index(t.x, t.y)]].activationCount == 0) {
                world.triggers[world.triggerIds[tile_index(t.x, t.y)]].activationCount = 1;
                open_trap_walls(t.x, t.y);
                sprung = true;
            }
            if (trigger_is(t.x, t.y, "NEXTMAP") && exit.x < 0) {
                exit = t;
            }
            for (int d = 0; d < DIRECTIONS; d++) {
                Tile n = {t.x + STEP_X[d], t.y + STEP_Y[d]};
                if ((moves[tile_index(t.x, t.y)] & (1 << d)) && from[tile_index(n.x, n.y)] == -1) {
                    from[tile_index(n.x, n.y)] = tile_index(t.x, t.y);
                    queue.push_back(n);
                }
            }
        }
        return sprung;
    }

    // Reachable tiles from which no way leads to an exit.
    std::vector<Tile> traps() const {
        std::vector<uint8_t> leads(MAP_TILES, 0);
        std::vector<Tile> queue;
        for (int x = 0; x < MAP_SIZE; x++) {
            for (int y = 0; y < MAP_SIZE; y++) {
                if (from[tile_index(x, y)] != -1 && trigger_is(x, y, "NEXTMAP")) {
                    leads[tile_index(x, y)] = 1;
                    queue.push_back({x, y});
                }
            }
        }
        for (size_t next = 0; next < queue.size(); next++) {
            Tile t = queue[next];
            for (int d = 0; d < DIRECTIONS; d++) {
                Tile p = {t.x - STEP_X[d], t.y - STEP_Y[d]};
                if (tile_inside(p.x, p.y) && !leads[tile_index(p.x, p.y)] &&
                    (moves[tile_index(p.x, p.y)] & (1 << d))) {
                    leads[tile_index(p.x, p.y)] = 1;
                    queue.push_back(p);
                }
            }
        }
        std::vector<Tile> trapped;
        for (int x = 0; x < MAP_SIZE; x++) {
            for (int y = 0; y < MAP_SIZE; y++) {
                if (from[tile_index(x, y)] != -1 && !leads[tile_index(x, y)]) {
                    trapped.push_back({x, y});
                }
            }
        }
        return trapped;
    }

    std::vector<Tile> route() const {
        std::vector<Tile> way;
        for (int i = tile_index(exit.x, exit.y); i >= 0; i = from[i]) {
            way.insert(way.begin(), Tile{i / MAP_SIZE, i % MAP_SIZE});
        }
        return way;
    }
};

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
        for (int key : {KEY_W, KEY_Q, KEY_E}) {
            set_key(key, false);
        }
    }
    // One frame of the player: the keys a walker toward `goal` would hold.
    void steer_toward(Vector2 goal) {
        float want = atan2f(goal.x - playerPosition.x, -(goal.y - playerPosition.y));
        float error = remainderf(want - playerRotation, 6.2831855f);
        set_key(KEY_E, error > 0.03f);
        set_key(KEY_Q, error < -0.03f);
        set_key(KEY_W, fabsf(error) < 0.35f);
        PlatformPollInput();
        controls_tick();
        player_move();
        enemy_despawn_all();
        playerHealth = 100;
    }
    bool held[PLATFORM_KEY_COUNT] = {};
};

std::string tiles_text(const std::vector<Tile>& tiles) {
    std::string text;
    for (size_t i = 0; i < tiles.size() && i < 40; i++) {
        text += " (" + std::to_string(tiles[i].x) + ", " + std::to_string(tiles[i].y) + ")";
    }
    return text;
}

TEST_P(LevelWalk, FromTheStartToTheExitThroughTheControls) {
    LevelGraph graph;
    graph.start = {tile_of(playerPosition.x), tile_of(playerPosition.y)};
    // The analysis springs traps in the record; walk a fresh copy after it.
    static World saved;
    memcpy(&saved, &world, sizeof(World));
    while (graph.search()) {
    }
    ASSERT_GE(graph.exit.x, 0) << "no way from the start to an exit";
    std::vector<Tile> trapped = graph.traps();
    EXPECT_TRUE(trapped.empty()) << trapped.size()
                                 << " reachable tiles lead to no exit:" << tiles_text(trapped);
    std::vector<Tile> way = graph.route();
    memcpy(&world, &saved, sizeof(World));

    size_t next = 1;
    int sinceProgress = 0;
    for (int frame = 0; frame < 40000 && next < way.size(); frame++) {
        Tile goal = way[next];
        Vector2 centre = {goal.x + 0.5f, goal.y + 0.5f};
        bool inside = tile_of(playerPosition.x) == goal.x && tile_of(playerPosition.y) == goal.y;
        if (inside && (next + 1 == way.size() || near_centre(playerPosition, goal.x, goal.y))) {
            next++;
            sinceProgress = 0;
            continue;
        }
        ASSERT_LT(++sinceProgress, 600) << "stuck at (" << playerPosition.x << ", " << playerPosition.y
                                        << ") on the way to tile (" << goal.x << ", " << goal.y << ")";
        steer_toward(centre);
    }
    EXPECT_EQ(next, way.size()) << "the walk ran out of frames";
    EXPECT_TRUE(is_needing_next_map) << "the exit tile asks for the next level";
}

// Everything the level lets a player reach, it lets them reach past its
// solid props too: no barrel or table closes a corridor or a doorway. Tiles
// holding a prop themselves are left out (a player walks round it).
TEST_P(LevelWalk, SolidPropsCutOffNoPartOfTheLevel) {
    static World saved;
    memcpy(&saved, &world, sizeof(World));
    Tile start = {tile_of(playerPosition.x), tile_of(playerPosition.y)};
    LevelGraph withProps;
    withProps.start = start;
    while (withProps.search()) {
    }
    memcpy(&world, &saved, sizeof(World));
    std::vector<uint8_t> holdsProp(MAP_TILES, 0);
    for (Sprite& sprite : world.sprites) {
        if (sprite.active && sprite.solid) {
            holdsProp[tile_index(tile_of(sprite.x) & (MAP_SIZE - 1), tile_of(sprite.y) & (MAP_SIZE - 1))] = 1;
            sprite.solid = 0;
        }
    }
    LevelGraph withoutProps;
    withoutProps.start = start;
    while (withoutProps.search()) {
    }
    memcpy(&world, &saved, sizeof(World));

    std::vector<Tile> cutOff;
    for (int i = 0; i < MAP_TILES; i++) {
        if (withoutProps.from[i] != -1 && withProps.from[i] == -1 && !holdsProp[i]) {
            cutOff.push_back({i / MAP_SIZE, i % MAP_SIZE});
        }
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
