// The content catalogue: every fact about the game's things that the game
// modules and the tools share, in one place. Which atlas cell shows what,
// which walls stop a ray, block a step or break in a trap, every enemy kind
// with its cells, statistics, sounds and flags, the names level sources give
// spawns and triggers, and the event texts. A new kind or trigger type is a
// row here (and its enumerator in tolve.h); the readers follow.
//
// This header needs nothing but tolve.h, so tools that do not link the game
// (assetgen) can still take the cell numbers from it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "tolve.h"

// ---------------------------------------------------------------------------
// Atlas cells: a cell number has the same role on every level sheet
// ---------------------------------------------------------------------------

// Walls 1..63 are opaque and end a ray; 64..255 are see-through.
inline constexpr int CELL_SOLID_WALL_FIRST = 1;
inline constexpr int CELL_SOLID_WALL_LAST = 63;
inline constexpr int CELL_SEE_THROUGH_FIRST = CELL_SOLID_WALL_LAST + 1;

// Breakable trap walls: nailed boards and stacked crates.
inline constexpr int CELL_TRAP_BOARDS = 50;
inline constexpr int CELL_TRAP_CRATES = 51;

inline constexpr int CELL_GIB_FIRST = 144;  // chunks flung by a dying enemy
inline constexpr int CELL_GIB_COUNT = 8;
inline constexpr int CELL_DEBRIS_FIRST = 152;  // splinters of a broken trap wall
inline constexpr int CELL_DEBRIS_COUNT = 3;

// A creature block: idle cells at +0 (facing f, phase p at +2f + p), moving
// cells at +8, two attack cells at +16, the remains at +18.
inline constexpr int CELL_BLOCK_MOVING = 8;
inline constexpr int CELL_BLOCK_ATTACK = 16;
inline constexpr int CELL_BLOCK_REMAINS = 18;
inline constexpr int CELL_BLOCK_SIZE = 19;

inline constexpr int CELL_MONK = 160;  // the floater wears the monk's cells
inline constexpr int CELL_MONK_REMAINS = CELL_MONK + CELL_BLOCK_REMAINS;
inline constexpr int CELL_DOG = 192;  // the rocketeer wears the dog's cells
inline constexpr int CELL_DOG_REMAINS = CELL_DOG + CELL_BLOCK_REMAINS;
// Two-phase cells, not directional.
inline constexpr int CELL_FIREBALL = 180;
inline constexpr int CELL_IDOL = 182;  // the static kind
inline constexpr int CELL_IDOL_REMAINS = 186;
inline constexpr int CELL_ROCKET = 212;

inline constexpr int FRAME_GUN_PICKUP = 216;
inline constexpr int FRAME_HEALTH_PICKUP = 217;
// A sprite of one of these frames is a pickup: the level load lists it, the
// player walks over it to take it.
inline constexpr bool content_frame_is_pickup(int frame) {
    return frame == FRAME_GUN_PICKUP || frame == FRAME_HEALTH_PICKUP;
}

static_assert(CELL_MONK_REMAINS == 178 && CELL_DOG_REMAINS == 210, "the sheets keep the remains there");

// Props: sprites that levels place (docs/cells.md shows each on every sheet).
inline constexpr int CELL_PROP_TALL_LIGHT = 155;
inline constexpr int CELL_PROP_HANGING_LIGHT = 156;
inline constexpr int CELL_PROP_BARREL = 157;
inline constexpr int CELL_PROP_TABLE = 158;
inline constexpr int CELL_PROP_PLANT = 159;
inline constexpr int CELL_PROP_HANGING_CHAIN = 179;
inline constexpr int CELL_PROP_CRATE = 184;
inline constexpr int CELL_PROP_BONES = 185;
inline constexpr int CELL_PROP_BUCKET = 187;
inline constexpr int CELL_PROP_CHAIR = 188;
inline constexpr int CELL_PROP_BED = 189;
inline constexpr int CELL_PROP_COLUMN = 190;
inline constexpr int CELL_PROP_CANDLES = 191;
inline constexpr int CELL_PROP_SACK = 211;
inline constexpr int CELL_PROP_RUBBLE = 214;
inline constexpr int CELL_PROP_BLOOD_POOL = 215;
inline constexpr int CELL_PROP_BRAZIER = 218;
inline constexpr int CELL_PROP_BENCH = 219;
inline constexpr int CELL_PROP_PILLORY = 220;  // an anchor on the dock and the ship
inline constexpr int CELL_PROP_LAMP_POST = 221;
inline constexpr int CELL_PROP_BODY = 222;
inline constexpr int CELL_PROP_BARREL_PILE = 223;

// Every prop with the sprite `light` it is drawn to be placed with: a light
// source glows (64 or 32), anything else is 0.
struct ContentProp {
    int cell;
    int light;
};

inline constexpr ContentProp content_props[] = {
    {CELL_PROP_TALL_LIGHT, 64}, {CELL_PROP_HANGING_LIGHT, 32},
    {CELL_PROP_BARREL, 0},      {CELL_PROP_TABLE, 0},
    {CELL_PROP_PLANT, 0},       {CELL_PROP_HANGING_CHAIN, 0},
    {CELL_PROP_CRATE, 0},       {CELL_PROP_BONES, 0},
    {CELL_PROP_BUCKET, 0},      {CELL_PROP_CHAIR, 0},
    {CELL_PROP_BED, 0},         {CELL_PROP_COLUMN, 0},
    {CELL_PROP_CANDLES, 32},    {CELL_PROP_SACK, 0},
    {CELL_PROP_RUBBLE, 0},      {CELL_PROP_BLOOD_POOL, 0},
    {CELL_PROP_BRAZIER, 64},    {CELL_PROP_BENCH, 0},
    {CELL_PROP_PILLORY, 0},     {CELL_PROP_LAMP_POST, 64},
    {CELL_PROP_BODY, 0},        {CELL_PROP_BARREL_PILE, 0},
};

// The light a prop cell is drawn for; 0 for a cell that is no light.
inline constexpr int content_prop_light(int cell) {
    for (const ContentProp& prop : content_props) {
        if (prop.cell == cell) {
            return prop.light;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Walls and the grid rules that the game and the level compiler share
// ---------------------------------------------------------------------------

inline constexpr bool content_wall_stops_rays(int wall) {
    return wall >= CELL_SOLID_WALL_FIRST && wall <= CELL_SOLID_WALL_LAST;
}

inline constexpr bool content_wall_is_trap(int wall) {
    return wall == CELL_TRAP_BOARDS || wall == CELL_TRAP_CRATES;
}

// Every wall, see-through ones too, stops a step; so does the map's border.
inline constexpr bool content_tile_blocks(const World& w, int x, int y) {
    return !tile_inside(x, y) || w.walls[tile_index(x, y)] != 0;
}

// A thin edge stops a step only when its solid flag is set; edges of tiles
// outside the grid never do. `solidLayer` is eastEdgeSolid or southEdgeSolid.
inline constexpr bool content_edge_blocks(const uint8_t* solidLayer, int x, int y) {
    return tile_inside(x, y) && solidLayer[tile_index(x, y)] != 0;
}

// Tile number of a coordinate, truncated toward zero (-0.4 is tile 0). A
// coordinate that is not finite or lies far off the map gives a number
// outside the grid, so it blocks instead of overflowing the conversion.
inline int content_tile_of(float coordinate) {
    constexpr float limit = 1000000.0f;
    if (!(coordinate > -limit && coordinate < limit)) {
        return -1000000;
    }
    return static_cast<int>(coordinate);
}

// The one collision test against the grid, for every mover (the player,
// enemies, projectiles, gibs) and for the level compiler's walk from the
// start to the exit: each axis is tested along the origin row or column,
// half a tile ahead of the target in the direction of motion, and never
// sees the other's result. The position actually reached.
inline Vector2 content_move_from_to(const World& w, Vector2 from, Vector2 to) {
    float sx = to.x - from.x > 0.0f ? 0.5f : -0.5f;
    float sy = to.y - from.y > 0.0f ? 0.5f : -0.5f;
    int tx = content_tile_of(to.x + sx);
    int ty = content_tile_of(to.y + sy);
    int fx = content_tile_of(from.x);
    int fy = content_tile_of(from.y);

    Vector2 result = from;
    int edgeX = sx > 0.0f ? tx - 1 : tx;
    bool blockedX =
        (tx != fx && content_edge_blocks(w.eastEdgeSolid, edgeX, fy)) || content_tile_blocks(w, tx, fy);
    if (!blockedX) {
        result.x = to.x;
    }
    int edgeY = sy > 0.0f ? ty - 1 : ty;
    bool blockedY =
        (ty != fy && content_edge_blocks(w.southEdgeSolid, fx, edgeY)) || content_tile_blocks(w, fx, ty);
    if (!blockedY) {
        result.y = to.y;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Solid sprites: what stops the player besides the grid
// ---------------------------------------------------------------------------

// A point of the player within this distance of a solid sprite's centre (or
// exactly at it) is pushed out to CONTENT_SOLID_PUSH from the centre. The
// player is a point here: a sprite only closes the middle of its tile, and
// the player walks round it where the grid leaves room.
inline constexpr float CONTENT_SOLID_RADIUS = 0.25f;
inline constexpr float CONTENT_SOLID_PUSH = 0.275f;

// Whether a sprite record stops the player at all.
inline constexpr bool content_sprite_blocks(const Sprite& sprite) {
    return sprite.active != 0 && sprite.solid != 0;
}

// Distance of (x, y) from a sprite's centre, as the push measures it.
inline float content_sprite_distance(const Sprite& sprite, float x, float y) {
    float dx = x - sprite.x;
    float dy = y - sprite.y;
    return sqrtf(dx * dx + dy * dy);
}

// Nearer a sprite's centre than this, the push measures from this far, so
// a point on the centre itself is pushed along +x and +y.
inline constexpr float CONTENT_SOLID_NEAREST = 0.01f;

// The push of one solid sprite on the point (x, y) the player steps to: a
// point within its reach goes out to CONTENT_SOLID_PUSH from its centre,
// along the line from the centre. False, and `pushed` untouched, when the
// sprite does not reach the point. Each sprite measures the point as it
// was stepped to, so of several that reach it the last one's push stands.
inline bool content_sprite_push(const Sprite& sprite, float x, float y, Vector2* pushed) {
    float d = content_sprite_distance(sprite, x, y);
    if (!(d <= CONTENT_SOLID_RADIUS)) {
        return false;
    }
    float m = d >= CONTENT_SOLID_NEAREST ? d : CONTENT_SOLID_NEAREST;
    pushed->x = sprite.x + (x - sprite.x) / m * CONTENT_SOLID_PUSH;
    pushed->y = sprite.y + (y - sprite.y) / m * CONTENT_SOLID_PUSH;
    return true;
}

// A "TRAP" event fired on tile (x, y) breaks every trap wall in the square
// reaching this many tiles each way, clamped to the map.
inline constexpr int CONTENT_TRAP_REACH = 10;
// What stands in each opening a trap breaks.
inline constexpr EnemyKind CONTENT_TRAP_GUARD = ENEMY_ROCKETEER;

struct ContentSquare {
    int x0, y0, x1, y1;  // inclusive
};

inline constexpr int content_clamp_to_map(int64_t value) {
    return value < 0 ? 0 : (value > MAP_SIZE - 1 ? MAP_SIZE - 1 : static_cast<int>(value));
}

inline constexpr ContentSquare content_trap_square(int32_t x, int32_t y) {
    return ContentSquare{content_clamp_to_map(int64_t{x} - CONTENT_TRAP_REACH),
                         content_clamp_to_map(int64_t{y} - CONTENT_TRAP_REACH),
                         content_clamp_to_map(int64_t{x} + CONTENT_TRAP_REACH),
                         content_clamp_to_map(int64_t{y} + CONTENT_TRAP_REACH)};
}

inline constexpr bool content_square_holds(const ContentSquare& s, int x, int y) {
    return x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1;
}

// ---------------------------------------------------------------------------
// Enemy kinds: the table of things
// ---------------------------------------------------------------------------

enum ContentAttack : int32_t {
    ATTACK_NONE,
    ATTACK_BITE,    // bite when within reach, every 40 ticks
    ATTACK_BURST,   // four projectiles at the end of the attack
    ATTACK_SINGLE,  // one projectile at the end of the attack
};

struct ContentKind {
    EnemyKind kind;     // its own row number (the catalogue test checks each)
    const char* name;   // the spawn name in level sources; nullptr when never placed
    const char* label;  // what reports call it
    SpawnType spawn;    // its spawner value in map files, SPAWN_NONE when never placed

    bool hostile;     // fights the player: what a player sets out to kill
    bool projectile;  // flies at the player and strikes
    bool shootable;   // the player's weapons can hit it

    int32_t baseCell;     // first cell of its pictures
    bool directional;     // a creature block with four facings
    int32_t remainsCell;  // left where it died; 0 for none

    float speed;     // tiles per tick
    bool hasHealth;  // projectiles have none
    int32_t health;  // hits it takes
    EnemyAction firstAction;
    bool wakesOnAlert;
    ContentAttack attack;
    EnemyKind shot;   // what a ranged attacker fires
    int attackSound;  // when an attack begins; 0 none
    int shootSound;   // with a shot (the first of a burst)
    int sightSound;   // on spotting the player while idle
    int fleeSound;    // when flight begins
    int deathSound;
    int strikeDamage;  // a projectile striking the player

    // What sets it apart within the actions every creature shares.
    bool looksAround;      // while idle, now and then turns and looks for the player;
                           // one that does not stays put and draws no random numbers
    bool attacksFromAfar;  // while approaching, opens its attack at random wherever it stands
    bool fleesWhenHit;     // every hit it survives, whatever it is doing, sends it
                           // fleeing or strafing (others react only while idle)
    // While approaching it speeds up by speedStep a tick as long as it is
    // slower than topSpeed (speedStep 0: it keeps its speed), and slows to
    // blockedSpeed when a wall stops a step (0: it keeps its speed). Every
    // change of action starts it again from `speed`.
    float topSpeed;
    float speedStep;
    float blockedSpeed;
};

inline constexpr int CONTENT_KIND_COUNT = ENEMY_FLOATER + 1;
extern const ContentKind content_kinds[CONTENT_KIND_COUNT];

inline bool content_kind_valid(int kind) {
    return kind >= 0 && kind < CONTENT_KIND_COUNT;
}

// The row of `kind`; anything outside the table reads as the static kind,
// which does nothing. Inline: the enemy tick asks for a row several times
// per enemy.
inline const ContentKind& content_kind(int kind) {
    return content_kinds[content_kind_valid(kind) ? kind : ENEMY_STATIC];
}

// The kind a map spawner value creates; false for an unknown value.
bool content_kind_for_spawn(int32_t spawn, EnemyKind* kind);
// The spawner value of a spawn name; SPAWN_NONE for an unknown name.
SpawnType content_spawn_by_name(const char* name);

// ---------------------------------------------------------------------------
// Triggers
// ---------------------------------------------------------------------------

// The texts that give a trigger's tile its meaning.
inline constexpr char CONTENT_EVENT_NEXTMAP[] = "NEXTMAP";     // an event: on to the next level
inline constexpr char CONTENT_EVENT_TRAP[] = "TRAP";           // an event: breaks the trap walls
inline constexpr char CONTENT_PLAYER_SPAWN[] = "PLAYERSPAWN";  // any type: where the player starts

// How a level source names a trigger's type and when it fires, in the order
// its messages list them.
struct ContentName {
    const char* name;
    int32_t value;
    char letter;  // the level preview's one-letter label
};

inline constexpr ContentName content_trigger_types[] = {
    {"alarm", TRIGGER_ALARM, 'A'},
    {"message", TRIGGER_MESSAGE, 'M'},
    {"event", TRIGGER_EVENT, 'E'},
    {"none", TRIGGER_NONE, '-'},
};

inline constexpr ContentName content_trigger_activables[] = {
    {"once", TRIGGER_ONCE, 'o'},
    {"repeat", TRIGGER_REPEAT, 'r'},
    {"never", TRIGGER_NEVER, 'n'},
};

// The row of a name or of a value in one of the tables above; nullptr when
// there is none.
template <size_t N>
const ContentName* content_name_find(const ContentName (&table)[N], const char* name) {
    for (const ContentName& row : table) {
        if (strcmp(row.name, name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

template <size_t N>
const ContentName* content_value_find(const ContentName (&table)[N], int32_t value) {
    for (const ContentName& row : table) {
        if (row.value == value) {
            return &row;
        }
    }
    return nullptr;
}

// Whether a trigger is the event `text` (CONTENT_EVENT_NEXTMAP, CONTENT_EVENT_TRAP).
bool content_trigger_is_event(const Trigger& trigger, const char* text);

// ---------------------------------------------------------------------------
// Looks: the sprite sheet and music a level source can ask for
// ---------------------------------------------------------------------------

// `theme NAME` in a level source plays it with the sheet and music of the
// cycle's level at NAME's index; the level cycle holds one level per look.
inline constexpr const char* CONTENT_THEME_NAMES[] = {"prison", "dock", "ship"};
inline constexpr int CONTENT_THEME_COUNT = 3;
