// Fuzz target, structure-aware: edits fields of the shipped maps. Mutating a
// whole 359,284-byte map rarely reaches the trigger and sprite tables at its
// end, so here the input is a short list of edits:
//
//   byte 0      base map (level 0, 1 or 2)
//   byte 1      held input: bit 0 forward, 1 back, 2 step left, 3 step
//               right, 4 turn left, 5 turn right, 6 fire, 7 ring (left Ctrl)
//   then 8-byte edits: field, index (u16), value choice, raw value (u32)
//
// A value choice below the size of the extremes table picks NaN, the
// infinities, +-1e30, 255, INT_MIN and so on; any other choice uses the raw
// 32 bits. The edited map goes through a real map file, then is played and
// rendered from the spawn, the placed player and the chosen cameras.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "fuzz_support.h"
#include "player.h"
#include "world.h"

namespace {

constexpr size_t EDIT_BYTES = 8;
constexpr int EDITS_MAX = 64;
constexpr int CAMERAS_MAX = 6;

const float FLOAT_EXTREMES[] = {
    NAN,   -NAN,          INFINITY,       -INFINITY,   1e30f,      -1e30f, FLT_MAX,  -FLT_MAX,
    0.0f,  -0.0f,         FLT_MIN,        1e-40f,      -1.0f,      0.5f,   127.999f, 128.0f,
    64.5f, 2147483648.0f, -2147483904.0f, 3.14159265f, 6.2831855f, 1e7f,
};
const int32_t INT_EXTREMES[] = {
    INT_MIN, INT_MAX, -1,  0,   1,   2,   3,   4,   5,   6,   7,   8,    31,    32,   63,          64,
    65,      127,     128, 215, 216, 217, 248, 249, 254, 255, 256, 1023, 65535, -255, INT_MIN + 1,
};
const char* const TEXTS[] = {
    "NEXTMAP",
    "TRAP",
    "WINGAME",
    "PLAYERSPAWN",
    "",
    "%s%s%s%n",
    "\n\n\n\n",
    "\xff\xfe\x80\xc3",
    "YOU DIED\nPRESS SPACE TO RESTART",
    "\t\r\v\f",
    "PLAYERSPAWN ",
    "nextmap",
};
constexpr int FLOAT_COUNT = sizeof(FLOAT_EXTREMES) / sizeof(FLOAT_EXTREMES[0]);
constexpr int INT_COUNT = sizeof(INT_EXTREMES) / sizeof(INT_EXTREMES[0]);
constexpr int TEXT_COUNT = sizeof(TEXTS) / sizeof(TEXTS[0]);

struct Edit {
    uint8_t field;
    uint16_t index;
    uint8_t choice;
    uint32_t raw;
};

enum Field {
    F_SPRITE_X,
    F_SPRITE_Y,
    F_SPRITE_Z,
    F_SPRITE_ANGLE,
    F_SPRITE_FRAME,
    F_SPRITE_LIGHT,
    F_SPRITE_ACTIVE,
    F_SPRITE_SOLID,
    F_SPRITE_DIRECTIONAL,
    F_SPRITE_FLASH,
    F_SPRITE_PRIORITY,
    F_SPRITE_NEAR_SPAWN,
    F_TRIGGER_ACTIVABLE,
    F_TRIGGER_TYPE,
    F_TRIGGER_TEXT,
    F_TRIGGER_ID,
    F_SPAWNER,
    F_WALL,
    F_FLOOR,
    F_CEILING,
    F_HIGH_CEILING,
    F_HIGH_WALL,
    F_EAST_EDGE,
    F_SOUTH_EDGE,
    F_EAST_SOLID,
    F_SOUTH_SOLID,
    F_CAMERA,
    F_PLAYER_AT,
    F_COUNT
};

float edit_float(const Edit& e) {
    return e.choice < FLOAT_COUNT ? FLOAT_EXTREMES[e.choice] : fuzz_float_from_bits(e.raw);
}

int32_t edit_int(const Edit& e) {
    return e.choice < INT_COUNT ? INT_EXTREMES[e.choice] : static_cast<int32_t>(e.raw);
}

uint8_t edit_byte(const Edit& e) {
    return static_cast<uint8_t>(edit_int(e));
}

// Text of the trigger: a table entry, or `raw` bytes repeated over the whole
// field without a terminating NUL.
void edit_text(Trigger& trigger, const Edit& e) {
    if (e.choice < TEXT_COUNT) {
        memset(trigger.data, 0, sizeof(trigger.data));
        strncpy(trigger.data, TEXTS[e.choice], sizeof(trigger.data));
        return;
    }
    for (size_t i = 0; i < sizeof(trigger.data); i++) {
        uint8_t byte = static_cast<uint8_t>(e.raw >> (8 * (i % 4)));
        trigger.data[i] = static_cast<char>(byte == 0 ? 'A' + e.choice % 26 : byte);
    }
}

void edit_sprite(World& map, const Edit& e) {
    Sprite& s = map.sprites[e.index % MAX_SPRITES];
    switch (e.field) {
    case F_SPRITE_X: s.x = edit_float(e); break;
    case F_SPRITE_Y: s.y = edit_float(e); break;
    case F_SPRITE_Z: s.z = edit_float(e); break;
    case F_SPRITE_FRAME: s.frame = edit_int(e); break;
    case F_SPRITE_LIGHT: s.light = edit_int(e); break;
    case F_SPRITE_ACTIVE: s.active = edit_byte(e); break;
    case F_SPRITE_SOLID: s.solid = edit_byte(e); break;
    case F_SPRITE_DIRECTIONAL: s.directional = edit_byte(e); break;
    case F_SPRITE_FLASH: s.flash = edit_byte(e); break;
    case F_SPRITE_PRIORITY: s.priority = edit_int(e); break;
    case F_SPRITE_NEAR_SPAWN: {
        // Into the view: a step or so in front of the spawn.
        int tile = fuzz_spawn_tile(map);
        s.active = 1;
        s.x = static_cast<float>(tile / MAP_SIZE) + static_cast<float>(e.raw & 0xFF) / 64.0f - 1.5f;
        s.y = static_cast<float>(tile % MAP_SIZE) - static_cast<float>((e.raw >> 8) & 0xFF) / 64.0f;
        break;
    }
    default: break;
    }
}

void edit_tile(World& map, const Edit& e) {
    int i = e.index % MAP_TILES;
    uint8_t value = edit_byte(e);
    switch (e.field) {
    case F_TRIGGER_ID: map.triggerIds[i] = value; break;
    case F_SPAWNER: map.spawnerTypes[i] = edit_int(e); break;
    case F_WALL: map.walls[i] = value; break;
    case F_FLOOR: map.floors[i] = value; break;
    case F_CEILING: map.ceilings[i] = value; break;
    case F_HIGH_CEILING: map.highCeilings[i] = value; break;
    case F_HIGH_WALL: map.highWalls[i] = value; break;
    case F_EAST_EDGE: map.eastEdges[i] = value; break;
    case F_SOUTH_EDGE: map.southEdges[i] = value; break;
    case F_EAST_SOLID: map.eastEdgeSolid[i] = value; break;
    case F_SOUTH_SOLID: map.southEdgeSolid[i] = value; break;
    default: break;
    }
}

void edit_trigger(World& map, const Edit& e) {
    Trigger& t = map.triggers[e.index % MAX_TRIGGERS];
    switch (e.field) {
    case F_TRIGGER_ACTIVABLE: t.activable = edit_int(e); break;
    case F_TRIGGER_TYPE: t.type = edit_int(e); break;
    case F_TRIGGER_TEXT: edit_text(t, e); break;
    default: break;
    }
}

void edit_map(World& map, const Edit& e) {
    if (e.field <= F_SPRITE_NEAR_SPAWN) {
        edit_sprite(map, e);
    } else if (e.field <= F_TRIGGER_TEXT) {
        edit_trigger(map, e);
    } else if (e.field <= F_SOUTH_SOLID) {
        edit_tile(map, e);
    }
}

// Edits that act on the loaded level rather than the file.
void edit_after_load(const Edit& e) {
    int tile = e.index % MAP_TILES;
    float cx = static_cast<float>(tile / MAP_SIZE) + 0.5f;
    float cy = static_cast<float>(tile % MAP_SIZE) + 0.5f;
    switch (e.field) {
    case F_SPRITE_ANGLE:
        // Not read from the file: the slot keeps its angle, so set it here.
        world.sprites[e.index % MAX_SPRITES].angle = edit_float(e);
        break;
    case F_PLAYER_AT:
        playerPosition = Vector2{cx, cy};
        playerRotation = fmodf(static_cast<float>(e.raw % 6284) / 1000.0f, 6.2831855f);
        break;
    default: break;
    }
}

World fuzz_map;
Edit fuzz_edits[EDITS_MAX];

int read_edits(const uint8_t* data, size_t size) {
    int count = 0;
    for (size_t at = 2; at + EDIT_BYTES <= size && count < EDITS_MAX; at += EDIT_BYTES) {
        Edit& e = fuzz_edits[count++];
        e.field = static_cast<uint8_t>(data[at] % F_COUNT);
        e.index = static_cast<uint16_t>(data[at + 1] | (data[at + 2] << 8));
        e.choice = data[at + 3];
        memcpy(&e.raw, data + at + 4, sizeof(e.raw));
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_game();
    if (size < 2) {
        return 0;
    }
    fuzz_map = fuzz_shipped_map(data[0]);
    int count = read_edits(data, size);
    for (int i = 0; i < count; i++) {
        edit_map(fuzz_map, fuzz_edits[i]);
    }
    fuzz_load_map(fuzz_map);
    for (int i = 0; i < count; i++) {
        edit_after_load(fuzz_edits[i]);
    }
    fuzz_render(playerPosition.x, playerPosition.y, playerRotation);

    uint8_t held = data[1];
    FuzzInput input = {(held & 1) != 0,  (held & 2) != 0,   (held & 4) != 0,
                       (held & 8) != 0,  (held & 16) != 0,  (held & 32) != 0,
                       (held & 64) != 0, (held & 128) != 0, (held & 16) ? -23 : 0};
    fuzz_play(4, input);

    int cameras = 0;
    for (int i = 0; i < count && cameras < CAMERAS_MAX; i++) {
        const Edit& e = fuzz_edits[i];
        if (e.field != F_CAMERA) {
            continue;
        }
        int tile = e.index % MAP_TILES;
        float x = static_cast<float>(tile / MAP_SIZE) + static_cast<float>(e.raw & 0xFF) / 256.0f;
        float y = static_cast<float>(tile % MAP_SIZE) + static_cast<float>((e.raw >> 8) & 0xFF) / 256.0f;
        float facing =
            e.choice < FLOAT_COUNT ? FLOAT_EXTREMES[e.choice] : static_cast<float>(e.raw >> 16) / 10000.0f;
        fuzz_render(x, y, facing);
        cameras++;
    }
    return 0;
}
