// Fuzz target: a shipped map edited around the player's spawn, then played
// from the spawn through the game's tick, so the edits are walked into,
// shot at and triggered rather than left far away. The input is
//
//   byte 0      base map (level 0, 1 or 2)
//   byte 1      edit count (at most EDITS_MAX)
//   then 4-byte edits: what, dx, dy (signed tiles from the spawn, within
//               REACH), value
//   then 1 byte per leg of LEG_TICKS ticks (at most LEGS_MAX): bit 0
//               forward, 1 back, 2 step left, 3 step right, 4 turn left,
//               5 turn right, 6 fire, 7 ring (left Ctrl)
//
// A trigger edit also writes its record: how often it fires and what it
// does (a message, an alarm, "NEXTMAP", "TRAP", a spawn marker); a pickup
// or prop edit places a sprite of the map's own table on the tile.
#include <cstring>

#include "content.h"
#include "fuzz_support.h"
#include "player.h"
#include "world.h"

namespace {

constexpr int REACH = 8;
constexpr int EDITS_MAX = 48;
constexpr size_t EDIT_BYTES = 4;
constexpr int LEGS_MAX = 6;
constexpr int LEG_TICKS = 10;

enum What {
    EDIT_WALL,
    EDIT_TRAP_WALL,
    EDIT_FLOOR,
    EDIT_CEILING,
    EDIT_HIGH_CEILING,
    EDIT_HIGH_WALL,
    EDIT_EAST_EDGE,
    EDIT_SOUTH_EDGE,
    EDIT_TRIGGER,
    EDIT_SPAWNER,
    EDIT_PICKUP,
    EDIT_PROP,
    EDIT_CLEAR,
    EDIT_COUNT
};

const char* const TEXTS[] = {"NEXTMAP", "TRAP", "PLAYERSPAWN", "WINGAME", "A MESSAGE\nOF TWO LINES", ""};
constexpr int TEXT_COUNT = sizeof(TEXTS) / sizeof(TEXTS[0]);

World fuzz_map;

// A sprite record of the map: the first inactive one, or the last.
Sprite& free_sprite(World& map) {
    for (Sprite& sprite : map.sprites) {
        if (!sprite.active) {
            return sprite;
        }
    }
    return map.sprites[MAX_SPRITES - 1];
}

void edit_tile(World& map, int what, int tile, uint8_t value) {
    int x = tile / MAP_SIZE;
    int y = tile % MAP_SIZE;
    switch (what) {
    case EDIT_WALL: map.walls[tile] = value; break;
    case EDIT_TRAP_WALL: map.walls[tile] = static_cast<uint8_t>(50 + (value & 1)); break;
    case EDIT_FLOOR: map.floors[tile] = value; break;
    case EDIT_CEILING: map.ceilings[tile] = value; break;
    case EDIT_HIGH_CEILING: map.highCeilings[tile] = value; break;
    case EDIT_HIGH_WALL: map.highWalls[tile] = value; break;
    case EDIT_EAST_EDGE:
        map.eastEdges[tile] = value;
        map.eastEdgeSolid[tile] = value & 1;
        break;
    case EDIT_SOUTH_EDGE:
        map.southEdges[tile] = value;
        map.southEdgeSolid[tile] = value & 1;
        break;
    case EDIT_TRIGGER: {
        int id = 1 + value % (MAX_TRIGGERS - 1);
        Trigger& trigger = map.triggers[id];
        trigger.activable = value % 3;
        trigger.type = value / 3 % 4;
        memset(trigger.data, 0, sizeof(trigger.data));
        strncpy(trigger.data, TEXTS[value / 12 % TEXT_COUNT], sizeof(trigger.data) - 1);
        map.triggerIds[tile] = static_cast<uint8_t>(id);
        break;
    }
    case EDIT_SPAWNER: map.spawnerTypes[tile] = value % 8; break;
    case EDIT_PICKUP:
    case EDIT_PROP: {
        Sprite& sprite = free_sprite(map);
        sprite = Sprite{};
        sprite.active = 1;
        sprite.x = static_cast<float>(x) + 0.5f;
        sprite.y = static_cast<float>(y) + 0.5f;
        if (what == EDIT_PICKUP) {
            sprite.frame = value & 1 ? FRAME_GUN_PICKUP : FRAME_HEALTH_PICKUP;
        } else {
            sprite.frame = value;
            sprite.solid = value & 1;
            sprite.light = (value >> 1) % 3 * 32;
        }
        break;
    }
    case EDIT_CLEAR:
        map.walls[tile] = map.highWalls[tile] = map.eastEdges[tile] = map.southEdges[tile] = 0;
        map.eastEdgeSolid[tile] = map.southEdgeSolid[tile] = map.triggerIds[tile] = 0;
        map.spawnerTypes[tile] = 0;
        break;
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_game();
    if (size < 2) {
        return 0;
    }
    fuzz_map = fuzz_shipped_map(data[0]);
    int spawn = fuzz_spawn_tile(fuzz_map);
    int sx = spawn / MAP_SIZE;
    int sy = spawn % MAP_SIZE;
    size_t at = 2;
    for (int i = 0; i < data[1] % (EDITS_MAX + 1) && at + EDIT_BYTES <= size; i++, at += EDIT_BYTES) {
        int what = data[at] % EDIT_COUNT;
        int x = sx + static_cast<int8_t>(data[at + 1]) % (REACH + 1);
        int y = sy + static_cast<int8_t>(data[at + 2]) % (REACH + 1);
        if (tile_inside(x, y)) {
            edit_tile(fuzz_map, what, tile_index(x, y), data[at + 3]);
        }
    }
    fuzz_fresh_start(data[0], 1);
    fuzz_load_map(fuzz_map);
    for (int leg = 0; leg < LEGS_MAX && at < size; leg++, at++) {
        uint8_t held = data[at];
        FuzzInput input = {(held & 1) != 0,  (held & 2) != 0,   (held & 4) != 0,
                           (held & 8) != 0,  (held & 16) != 0,  (held & 32) != 0,
                           (held & 64) != 0, (held & 128) != 0, (held & 16) ? -17 : ((held & 32) ? 13 : 0)};
        fuzz_play(LEG_TICKS, input);
    }
    return 0;
}
