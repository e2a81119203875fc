// Maps with the worst values every field can hold, legal and illegal: they
// must load, play and render without a fault (the sanitizer build turns any
// out-of-range read, overflowing conversion or undefined shift into a
// failure) and leave the game in a sane state.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/platform_test.h"
#include "player.h"
#include "raycaster.h"
#include "test_support.h"
#include "vantorline.h"
#include "world.h"

namespace {

const float HOSTILE_FLOATS[] = {NAN,    -NAN,    INFINITY, -INFINITY, 1e30f,
                                -1e30f, FLT_MAX, -FLT_MAX, FLT_MIN,   -0.0f};
const int32_t HOSTILE_INTS[] = {INT_MIN, INT_MIN + 1, -255, -1, 0,   1,   2,   3,   4,   5,   6,     7,
                                8,       63,          64,   65, 128, 216, 217, 248, 255, 256, 65535, INT_MAX};

std::unique_ptr<World> shipped_map(int level) {
    auto map = std::make_unique<World>();
    unsigned int size = 0;
    unsigned char* data = LoadFileData(vantor_levels[level].map, &size);
    EXPECT_EQ(size, WORLD_FILE_SIZE);
    if (data != nullptr && size == WORLD_FILE_SIZE) {
        memcpy(map.get(), data, WORLD_FILE_SIZE);
    }
    UnloadFileData(data);
    return map;
}

// The tile of the map's "PLAYERSPAWN" trigger.
void spawn_of(const World& map, int* x, int* y) {
    *x = 8;
    *y = 8;
    for (int id = 1; id < MAX_TRIGGERS; id++) {
        if (strcmp(map.triggers[id].data, "PLAYERSPAWN") != 0) {
            continue;
        }
        for (int i = 0; i < MAP_TILES; i++) {
            if (map.triggerIds[i] == id) {
                *x = i / MAP_SIZE;
                *y = i % MAP_SIZE;
                return;
            }
        }
    }
}

Sprite lit_sprite(float x, float y, int32_t frame) {
    Sprite s = {};
    s.active = 1;
    s.solid = 1;
    s.directional = 1;
    s.frame = frame;
    s.x = x;
    s.y = y;
    s.light = 64;
    s.flash = 255;
    s.priority = INT_MAX;
    return s;
}

// Every sprite active and lit; frames 255 (and beyond) with the directional
// offset; positions cycling through the non-finite and huge values, a third
// of them scattered in front of the spawn, and one exactly on a tile centre.
void hostile_sprites(World& map) {
    int sx = 0, sy = 0;
    spawn_of(map, &sx, &sy);
    for (int i = 0; i < MAX_SPRITES; i++) {
        float x, y;
        if (i % 3 == 0) {
            x = HOSTILE_FLOATS[i % 10];
            y = HOSTILE_FLOATS[(i / 10) % 10];
        } else {
            x = sx + 0.5f + static_cast<float>(i % 7 - 3) * 0.4f;
            y = sy + 0.5f - static_cast<float>(i % 11) * 0.3f;
        }
        map.sprites[i] = lit_sprite(x, y, i % 2 == 0 ? 255 : HOSTILE_INTS[i % 24]);
        map.sprites[i].z = HOSTILE_FLOATS[(i / 3) % 10];
        if (i % 5 == 0) {
            map.sprites[i].z = 0.25f;
        }
        map.sprites[i].light = i % 4 == 1 ? HOSTILE_INTS[(i / 4) % 24] : 64;
    }
    map.sprites[1] = lit_sprite(sx + 0.5f, sy - 1.5f, 255);  // a light on a tile centre
}

// Every spawn type value on the tiles around the spawn.
void hostile_spawners(World& map) {
    int sx = 0, sy = 0;
    spawn_of(map, &sx, &sy);
    int n = 0;
    for (int dx = -3; dx <= 3; dx++) {
        for (int dy = -3; dy <= 3; dy++) {
            if (tile_inside(sx + dx, sy + dy)) {
                map.spawnerTypes[tile_index(sx + dx, sy + dy)] = HOSTILE_INTS[n++ % 24];
            }
        }
    }
}

// Trigger numbers 255 and 0 next to the spawn, and every trigger record with
// out-of-range kinds and unterminated texts (the spawn marker is kept).
void hostile_triggers(World& map) {
    int sx = 0, sy = 0;
    spawn_of(map, &sx, &sy);
    for (int id = 0; id < MAX_TRIGGERS; id++) {
        Trigger& t = map.triggers[id];
        if (strcmp(t.data, "PLAYERSPAWN") == 0) {
            continue;
        }
        t.activable = HOSTILE_INTS[id % 24];
        t.type = HOSTILE_INTS[(id / 24 + id) % 24];
        memset(t.data, id % 2 == 0 ? 'W' : '\n', sizeof(t.data));
        t.activationCount = 255;
    }
    for (int d = 1; d <= 4; d++) {
        if (tile_inside(sx, sy - d)) {
            map.triggerIds[tile_index(sx, sy - d)] = d % 2 == 0 ? 255 : 254;
        }
    }
}

// Every byte layer at 255 away from the spawn's neighbourhood: see-through
// walls, bands, edges and ceilings everywhere, all with the last atlas cell.
void hostile_layers(World& map) {
    int sx = 0, sy = 0;
    spawn_of(map, &sx, &sy);
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            int i = tile_index(x, y);
            bool near = std::abs(x - sx) <= 2 && std::abs(y - sy) <= 2;
            map.walls[i] = near ? 0 : 255;
            map.floors[i] = map.ceilings[i] = map.highCeilings[i] = map.highWalls[i] = 255;
            map.eastEdges[i] = map.southEdges[i] = 255;
            map.eastEdgeSolid[i] = map.southEdgeSolid[i] = 255;
            map.lightMap[i] = INT_MIN;
        }
    }
}

void load_map(const World& map, const char* name) {
    std::string path = test_write_map(map, name);
    testing::internal::CaptureStdout();
    player_reset();
    world_load(path.c_str());
    playerPosition = Vector2{8.0f, 8.0f};
    player_teleport_to_spawn();
    playerRotation = 0.0f;
    vantor_game_in_progress = true;
    is_needing_next_map = false;
    testing::internal::GetCapturedStdout();
}

// Walks forward firing and turning for `ticks` ticks, staying on this map.
void play(int ticks) {
    platform_test_reset_input();
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    platform_test_key(KEY_W, true);
    platform_test_key(KEY_LEFT_CONTROL, true);
    PlatformPollInput();
    testing::internal::CaptureStdout();
    for (int t = 0; t < ticks; t++) {
        platform_test_mouse_move(t % 20 < 10 ? 31 : -29, 0);
        vantorline_tick();
        is_needing_next_map = false;
    }
    testing::internal::GetCapturedStdout();
    platform_test_reset_input();
    vantor_quit = false;
}

void expect_sane_state(void) {
    EXPECT_TRUE(std::isfinite(playerPosition.x) && std::isfinite(playerPosition.y));
    EXPECT_TRUE(std::isfinite(playerRotation));
    for (int x = 0; x < MAP_SIZE; x += 9) {
        for (int y = 0; y < MAP_SIZE; y += 7) {
            EXPECT_LE(world_get_light(x, y), 100);
        }
    }
}

struct HostileCase {
    const char* name;
    int level;
    std::function<void(World&)> spoil;
};

TEST(HostileMaps, WorstValuesLoadPlayAndRender) {
    test_init_game_once();
    const HostileCase cases[] = {
        {"sprites", 0, hostile_sprites},
        {"spawners", 1, hostile_spawners},
        {"triggers", 2, hostile_triggers},
        {"layers", 0, hostile_layers},
        {"everything", 1,
         [](World& m) {
             hostile_layers(m);
             hostile_spawners(m);
             hostile_triggers(m);
             hostile_sprites(m);
         }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = shipped_map(c.level);
        c.spoil(*map);
        load_map(*map, "hostile.map");
        int sx = static_cast<int>(playerPosition.x), sy = static_cast<int>(playerPosition.y);
        play(40);
        expect_sane_state();
        // The camera on every hostile position and around the spawn.
        for (float f : HOSTILE_FLOATS) {
            raycaster_render(f, sy + 0.5f, f);
            raycaster_render(sx + 0.5f, f, 1.0f);
        }
        for (int turn = 0; turn < 8; turn++) {
            raycaster_render(sx + 0.5f, sy + 0.5f, turn * 0.785398f);
        }
        expect_sane_state();
    }
}

}  // namespace
