// Shared types of TOLVE: the level record (which is also the map file's
// byte layout), sprites, triggers, enemies, gibs, casings and the renderer's
// column entries, plus the sizes of every fixed table.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "platform/prng.h"

static_assert(std::endian::native == std::endian::little,
              "map files are little-endian images of the World record");

// ---------------------------------------------------------------------------
// Sizes
// ---------------------------------------------------------------------------

// The view in pixels: the 3D view, the overlay drawn over it and the window
// all follow these two. The build chooses them (TOLVE_VIEW_SIZE); the game
// as shipped is 320 x 240.
#ifndef TOLVE_VIEW_WIDTH
#define TOLVE_VIEW_WIDTH 320
#endif
#ifndef TOLVE_VIEW_HEIGHT
#define TOLVE_VIEW_HEIGHT 240
#endif
// "320 x 240", for texts written at compile time (a tool's usage).
#define TOLVE_VIEW_TEXT(n) #n
#define TOLVE_VIEW_NUMBER(n) TOLVE_VIEW_TEXT(n)
#define TOLVE_VIEW_SIZE_TEXT TOLVE_VIEW_NUMBER(TOLVE_VIEW_WIDTH) " x " TOLVE_VIEW_NUMBER(TOLVE_VIEW_HEIGHT)
inline constexpr int SCREEN_WIDTH = TOLVE_VIEW_WIDTH;
inline constexpr int SCREEN_HEIGHT = TOLVE_VIEW_HEIGHT;
// The renderer draws four columns at a time and splits the rows into two
// halves at the horizon.
static_assert(SCREEN_WIDTH >= 4 && SCREEN_WIDTH % 4 == 0, "the view's width must be a multiple of 4");
static_assert(SCREEN_HEIGHT >= 4 && SCREEN_HEIGHT % 2 == 0, "the view's height must be even");

// The overlay (guns, casings, HUD, messages) is laid out on a 320 x 240
// grid. A larger view draws that grid VIEW_SCALE times larger, in whole
// pixels so its pictures stay sharp, centred in the view.
inline constexpr int LAYOUT_WIDTH = 320;
inline constexpr int LAYOUT_HEIGHT = 240;
inline constexpr int VIEW_SCALE = SCREEN_HEIGHT / LAYOUT_HEIGHT;
static_assert(VIEW_SCALE >= 1 && SCREEN_WIDTH >= LAYOUT_WIDTH * VIEW_SCALE,
              "the view must hold the overlay's 320 x 240 layout at least once");
inline constexpr float LAYOUT_SCALE = static_cast<float>(VIEW_SCALE);
inline constexpr float LAYOUT_LEFT = static_cast<float>((SCREEN_WIDTH - LAYOUT_WIDTH * VIEW_SCALE) / 2);
inline constexpr float LAYOUT_TOP = static_cast<float>((SCREEN_HEIGHT - LAYOUT_HEIGHT * VIEW_SCALE) / 2);

// Layout coordinates to view pixels: at scale 1 and no margin the very same
// numbers (no addition of 0, which would turn -0 into +0).
inline constexpr float layout_x(float x) {
    if constexpr (LAYOUT_LEFT == 0.0f) {
        return x * LAYOUT_SCALE;
    } else {
        return x * LAYOUT_SCALE + LAYOUT_LEFT;
    }
}
inline constexpr float layout_y(float y) {
    if constexpr (LAYOUT_TOP == 0.0f) {
        return y * LAYOUT_SCALE;
    } else {
        return y * LAYOUT_SCALE + LAYOUT_TOP;
    }
}

// The window shows the view enlarged by whole pixels to about 1280 x 960.
inline constexpr int WINDOW_SCALE = 1280 / SCREEN_WIDTH > 1 ? 1280 / SCREEN_WIDTH : 1;

inline constexpr int MAP_SIZE = 128;                   // tiles per side
inline constexpr int MAP_TILES = MAP_SIZE * MAP_SIZE;  // entry x * 128 + y

inline constexpr int TEXTURE_SIZE = 32;  // an atlas cell is 32 x 32 texels
inline constexpr int ATLAS_CELLS = 256;
inline constexpr int CELL_TEXELS = TEXTURE_SIZE * TEXTURE_SIZE;

inline constexpr int MAX_TRIGGERS = 255;
inline constexpr int TRIGGER_DATA_SIZE = 128;
inline constexpr int MAX_SPRITES = 512;
inline constexpr int MAX_PICKUPS = 48;
inline constexpr int MAX_ENEMIES = 64;
inline constexpr int MAX_GIBS = 32;
inline constexpr int MAX_SHELLS = 16;
inline constexpr int MAX_HANDS = 8;
inline constexpr int COLUMN_HITS = 32;

// Index of tile (x, y) in every 128 x 128 layer.
inline constexpr int tile_index(int x, int y) {
    return x * MAP_SIZE + y;
}

inline constexpr bool tile_inside(int x, int y) {
    return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE;
}

// Float to int, toward zero, defined for every input: NaN gives 0 and the
// value is clamped to [-limit, limit] first. Files from outside (maps,
// pictures) can hold any float, so conversions of their values go through
// here.
inline int32_t trunc_clamped(float value, int32_t limit) {
    if (value != value) {
        return 0;
    }
    float bound = static_cast<float>(limit);
    if (value > bound) {
        return limit;
    }
    if (value < -bound) {
        return -limit;
    }
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------------------
// Triggers
// ---------------------------------------------------------------------------

enum TriggerActivable : int32_t {
    TRIGGER_NEVER = 0,
    TRIGGER_ONCE = 1,
    TRIGGER_REPEAT = 2,
};

enum TriggerType : int32_t {
    TRIGGER_NONE = 0,
    TRIGGER_ALARM = 1,
    TRIGGER_MESSAGE = 2,
    TRIGGER_EVENT = 3,
};

struct Trigger {
    int32_t activable;             // TriggerActivable
    int32_t type;                  // TriggerType
    char data[TRIGGER_DATA_SIZE];  // NUL-terminated text
    uint8_t activationCount;       // run-time only, 0 after every load
    uint8_t padding[3];
};
static_assert(sizeof(Trigger) == 140);
static_assert(offsetof(Trigger, activable) == 0);
static_assert(offsetof(Trigger, type) == 4);
static_assert(offsetof(Trigger, data) == 8);
static_assert(offsetof(Trigger, activationCount) == 136);

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------

struct Sprite {
    uint8_t active;
    uint8_t solid;
    uint8_t directional;
    uint8_t padding0;
    float angle;    // radians; facing (sin a, -cos a)
    int32_t frame;  // atlas cell
    float x;
    float y;
    float z;
    int32_t light;  // 0, 32 or 64
    uint8_t flash;
    uint8_t padding1[3];
    float screenX;  // written by the renderer every frame
    float screenY;
    float screenWidth;
    float screenHeight;
    float depth;
    int32_t priority;
};
static_assert(sizeof(Sprite) == 56);
static_assert(offsetof(Sprite, active) == 0);
static_assert(offsetof(Sprite, solid) == 1);
static_assert(offsetof(Sprite, directional) == 2);
static_assert(offsetof(Sprite, angle) == 4);
static_assert(offsetof(Sprite, frame) == 8);
static_assert(offsetof(Sprite, x) == 12);
static_assert(offsetof(Sprite, y) == 16);
static_assert(offsetof(Sprite, z) == 20);
static_assert(offsetof(Sprite, light) == 24);
static_assert(offsetof(Sprite, flash) == 28);
static_assert(offsetof(Sprite, screenX) == 32);
static_assert(offsetof(Sprite, screenY) == 36);
static_assert(offsetof(Sprite, screenWidth) == 40);
static_assert(offsetof(Sprite, screenHeight) == 44);
static_assert(offsetof(Sprite, depth) == 48);
static_assert(offsetof(Sprite, priority) == 52);

// ---------------------------------------------------------------------------
// The level record: byte for byte the map file
// ---------------------------------------------------------------------------

struct World {
    uint8_t walls[MAP_TILES];  // 1..63 opaque, 64..255 see-through
    uint8_t floors[MAP_TILES];
    uint8_t ceilings[MAP_TILES];      // ceiling at height 1
    uint8_t highCeilings[MAP_TILES];  // ceiling at height 2
    uint8_t highWalls[MAP_TILES];     // band between heights 1 and 2
    uint8_t eastEdges[MAP_TILES];     // thin wall between (x, y) and (x + 1, y)
    uint8_t southEdges[MAP_TILES];    // thin wall between (x, y) and (x, y + 1)
    uint8_t eastEdgeSolid[MAP_TILES];
    uint8_t southEdgeSolid[MAP_TILES];
    uint8_t triggerIds[MAP_TILES];    // 1..254 index triggers, 0 none
    int32_t spawnerTypes[MAP_TILES];  // SpawnType
    int32_t lightMap[MAP_TILES];      // static light, recomputed at load
    Trigger triggers[MAX_TRIGGERS];
    Sprite sprites[MAX_SPRITES];
};
inline constexpr size_t WORLD_FILE_SIZE = 359284;
static_assert(sizeof(World) == WORLD_FILE_SIZE);
static_assert(offsetof(World, walls) == 0x00000);
static_assert(offsetof(World, floors) == 0x04000);
static_assert(offsetof(World, ceilings) == 0x08000);
static_assert(offsetof(World, highCeilings) == 0x0C000);
static_assert(offsetof(World, highWalls) == 0x10000);
static_assert(offsetof(World, eastEdges) == 0x14000);
static_assert(offsetof(World, southEdges) == 0x18000);
static_assert(offsetof(World, eastEdgeSolid) == 0x1C000);
static_assert(offsetof(World, southEdgeSolid) == 0x20000);
static_assert(offsetof(World, triggerIds) == 0x24000);
static_assert(offsetof(World, spawnerTypes) == 0x28000);
static_assert(offsetof(World, lightMap) == 0x38000);
static_assert(offsetof(World, triggers) == 0x48000);
static_assert(offsetof(World, sprites) == 0x50B74);

// ---------------------------------------------------------------------------
// The settings record: byte for byte the settings file "config.cc"
// ---------------------------------------------------------------------------

inline constexpr int CONFIG_BINDINGS = 13;  // one key code per control slot

#pragma pack(push, 1)
struct ConfigFile {
    int32_t bindings[CONFIG_BINDINGS];
    float mouseSensitivity;
    float musicVolume;
    float sfxVolume;
};
#pragma pack(pop)
inline constexpr size_t CONFIG_FILE_SIZE = 64;
static_assert(sizeof(ConfigFile) == CONFIG_FILE_SIZE);
static_assert(offsetof(ConfigFile, bindings) == 0);
static_assert(offsetof(ConfigFile, mouseSensitivity) == 52);
static_assert(offsetof(ConfigFile, musicVolume) == 56);
static_assert(offsetof(ConfigFile, sfxVolume) == 60);

// ---------------------------------------------------------------------------
// Enemies and spawners
// ---------------------------------------------------------------------------

enum EnemyKind : int32_t {
    ENEMY_STATIC = 0,
    ENEMY_MONK = 1,
    ENEMY_DOG = 2,
    ENEMY_ROCKETEER = 3,
    ENEMY_UNGUIDED_PROJECTILE = 4,
    ENEMY_GUIDED_PROJECTILE = 5,
    ENEMY_FLOATER = 6,
};

enum EnemyAction : int32_t {
    ACTION_IDLE = 0,
    ACTION_APPROACH = 1,
    ACTION_STRAFE = 2,
    ACTION_BACKOFF = 3,
    ACTION_FLEE = 4,
    ACTION_STANDGROUND = 5,
    ACTION_ATTACK = 6,
    ACTION_UNGUIDED_PROJECTILE = 7,
    ACTION_GUIDED_PROJECTILE = 8,
};

// Spawner values of the map; numbered differently from EnemyKind.
enum SpawnType : int32_t {
    SPAWN_NONE = 0,
    SPAWN_MONK = 1,
    SPAWN_DOG = 2,
    SPAWN_STATIC = 3,
    SPAWN_ROCKETEER = 4,
    SPAWN_FLOATER = 5,
};

struct Enemy {
    Sprite* sprite;  // null only while the slot is free
    uint8_t active;
    EnemyKind kind;
    int32_t ticks;      // ticks lived
    int32_t frame;      // first cell of the current action's animation
    int32_t baseFrame;  // first cell of the kind
    int32_t animPhase;  // 0 or 1
    float speed;
    float velocityX;
    float velocityY;
    EnemyAction action;
    int32_t flashTicks;
    int32_t health;
    int32_t timer;
};

// ---------------------------------------------------------------------------
// Gibs, casings, renderer column entries
// ---------------------------------------------------------------------------

struct Gib {
    uint8_t active;
    Sprite* sprite;
    int32_t life;  // frames left
    float vz;      // up is positive, in units of the sprite's z
    float vx;      // tiles per frame
    float vy;
};

// A spent casing flying through the overlay; free when frame < 0.
struct Shell {
    int32_t frame;
    float rotation;  // degrees
    float x;
    float y;
    float vx;
    float vy;
};

enum ColumnHitKind : int32_t {
    HIT_X_SIDE = 0,
    HIT_Y_SIDE = 1,
    HIT_SPRITE = 2,
};

struct ColumnHit {
    int32_t kind;    // ColumnHitKind
    float distance;  // perpendicular distance from the camera plane
    int32_t texture;
    int32_t unmirrored;  // 1: texture column as computed; 0: 31 minus it
    int32_t light;
    Sprite* sprite;  // HIT_SPRITE only
};
