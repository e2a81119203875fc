#include "world.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "content.h"
#include "enemy.h"
#include "gib.h"
#include "spawner.h"

World world;
int32_t world_untriggered_spawners[MAP_TILES];
Sprite* world_pickup_sprites[MAX_PICKUPS];

uint32_t worldTextureColours[ATLAS_CELLS * CELL_TEXELS];
uint32_t* worldSkyColours = nullptr;
int worldSkyWidth = 0;
int worldSkyHeight = 0;
bool world_has_sky = false;

int32_t worldSpriteLight[MAP_TILES];

const char* vantor_spritesheet_filepath = nullptr;
const char* vantor_map_filepath = nullptr;

// The file as read, before the copying rules pick what the level keeps.
static World world_file_image;
// A level held in memory for the map file of that name.
static const char* world_image_path = nullptr;
static const World* world_image = nullptr;

void world_set_map_image(const char* path, const World* image) {
    world_image_path = image != nullptr ? path : nullptr;
    world_image = path != nullptr ? image : nullptr;
}

// ---------------------------------------------------------------------------
// Map loading
// ---------------------------------------------------------------------------

int world_init(void) {
    return world_init_from(vantor_spritesheet_filepath, vantor_map_filepath);
}

int world_init_from(const char* sheetPath, const char* mapPath) {
    gib_remove_all();
    enemy_despawn_all();
    world_load_textures_from(sheetPath);
    for (Sprite*& pickup : world_pickup_sprites) {
        pickup = nullptr;
    }
    return world_load(mapPath);
}

// A missing map leaves an open level: striped floors under a high roof.
static void world_apply_defaults(void) {
    memset(world.walls, 0, sizeof(world.walls));
    memset(world.highWalls, 0, sizeof(world.highWalls));
    memset(world.eastEdges, 0, sizeof(world.eastEdges));
    memset(world.southEdges, 0, sizeof(world.southEdges));
    memset(world.triggerIds, 0, sizeof(world.triggerIds));
    memset(world.ceilings, 0, sizeof(world.ceilings));
    memset(world.highCeilings, 240, sizeof(world.highCeilings));
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            world.floors[tile_index(x, y)] = static_cast<uint8_t>(240 + (x + y) % 3);
        }
    }
    memset(world.spawnerTypes, 0, sizeof(world.spawnerTypes));
    memset(world_untriggered_spawners, 0, sizeof(world_untriggered_spawners));
    world.sprites[0].active = 0;
}

static void world_copy_layers(const World& file) {
    memcpy(world.walls, file.walls, sizeof(world.walls));
    memcpy(world.floors, file.floors, sizeof(world.floors));
    memcpy(world.ceilings, file.ceilings, sizeof(world.ceilings));
    memcpy(world.highCeilings, file.highCeilings, sizeof(world.highCeilings));
    memcpy(world.highWalls, file.highWalls, sizeof(world.highWalls));
    memcpy(world.eastEdges, file.eastEdges, sizeof(world.eastEdges));
    memcpy(world.southEdges, file.southEdges, sizeof(world.southEdges));
    memcpy(world.triggerIds, file.triggerIds, sizeof(world.triggerIds));
    for (int i = 0; i < MAP_TILES; i++) {
        // A solid flag only means something where there is an edge.
        world.eastEdgeSolid[i] = world.eastEdges[i] != 0 ? file.eastEdgeSolid[i] : 0;
        world.southEdgeSolid[i] = world.southEdges[i] != 0 ? file.southEdgeSolid[i] : 0;
        world.spawnerTypes[i] = file.spawnerTypes[i];
        world_untriggered_spawners[i] = file.spawnerTypes[i];
    }
}

static void world_copy_triggers(const World& file) {
    for (int i = 0; i < MAX_TRIGGERS; i++) {
        Trigger& trigger = world.triggers[i];
        trigger.activable = file.triggers[i].activable;
        trigger.type = file.triggers[i].type;
        // At most 127 characters survive, so the text is always terminated.
        strncpy(trigger.data, file.triggers[i].data, TRIGGER_DATA_SIZE - 1);
        trigger.data[TRIGGER_DATA_SIZE - 1] = '\0';
        trigger.activationCount = 0;
    }
}

// Copies the placed sprites and lists the pickups; returns how many.
static int world_copy_sprites(const World& file) {
    int pickups = 0;
    for (Sprite& sprite : world.sprites) {
        sprite.depth = 0.0f;
    }
    for (int i = 0; i < MAX_SPRITES; i++) {
        const Sprite& stored = file.sprites[i];
        Sprite& sprite = world.sprites[i];
        sprite.z = stored.z;
        sprite.active = stored.active;
        sprite.solid = stored.solid;
        sprite.light = stored.light;
        sprite.x = stored.x;
        sprite.frame = stored.frame;
        sprite.y = stored.y;
        sprite.priority = stored.priority;
        sprite.flash = stored.flash;
        sprite.directional = stored.directional;
        bool isPickup = content_frame_is_pickup(sprite.frame);
        // The list has room for 48; a map with more keeps the first 48.
        if (sprite.active && isPickup && pickups < MAX_PICKUPS) {
            world_pickup_sprites[pickups++] = &sprite;
        }
    }
    return pickups;
}

static int world_load_image(void);

// The line beside "Bad map data" that names the file and says what is wrong.
static void world_warn_bad_map(const char* path, long long size) {
    if (size < 0) {
        platform_warn("TOLVE: map file \"%s\" cannot be read; the level keeps the previous map\n", path);
    } else {
        platform_warn(
            "TOLVE: map file \"%s\" holds %lld bytes, not the %zu of a map; the level keeps the "
            "previous map\n",
            path, size, WORLD_FILE_SIZE);
    }
}

const World* world_map_image(const char* path) {
    return world_image != nullptr && path != nullptr && strcmp(path, world_image_path) == 0 ? world_image
                                                                                            : nullptr;
}

int world_load(const char* path) {
    enemy_despawn_all();
    if (const World* image = world_map_image(path)) {
        memcpy(&world_file_image, image, WORLD_FILE_SIZE);
        return world_load_image();
    }
    if (path == nullptr || !FileExists(path)) {
        // Said once, plainly; the level is then open and empty.
        if (path != nullptr) {
            platform_warn_missing("MAP", path);
        }
        world_apply_defaults();
        return 0;
    }
    // The size is checked before reading, so a huge file is never read.
    long long fileSize = 0;
    unsigned char* data = platform_load_file_of_size(path, WORLD_FILE_SIZE, &fileSize);
    if (data == nullptr) {
        platform_print("ERROR: Bad map data\n");
        world_warn_bad_map(path, fileSize);
        return 0;
    }
    memcpy(&world_file_image, data, WORLD_FILE_SIZE);
    UnloadFileData(data);
    return world_load_image();
}

// Puts the record in world_file_image into play.
static int world_load_image(void) {
    world_copy_layers(world_file_image);
    world_copy_triggers(world_file_image);
    int pickups = world_copy_sprites(world_file_image);
    platform_print("Found %d pickups\n", pickups);
    world_calculate_light();
    return 1;
}

static constexpr const char* WORLD_SPAWN_MARKER = CONTENT_PLAYER_SPAWN;

// First tile (x, then y) carrying trigger number `id`, or false.
static bool world_find_trigger_tile(int id, int* tileX, int* tileY) {
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            if (world.triggerIds[tile_index(x, y)] == id) {
                *tileX = x;
                *tileY = y;
                return true;
            }
        }
    }
    return false;
}

bool world_find_spawn_tile(int* tileX, int* tileY) {
    for (int id = 0; id < MAX_TRIGGERS; id++) {
        if (TextIsEqual(world.triggers[id].data, WORLD_SPAWN_MARKER) &&
            world_find_trigger_tile(id, tileX, tileY)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Atlas and sky
// ---------------------------------------------------------------------------

static const char* const WORLD_SKY_PATH = "Assets/sky.png";

// Copies one block of the sheet into an atlas cell. A block cut short by the
// sheet's right or bottom border keeps what exists; the rest of the cell is
// transparent black.
static void world_copy_sheet_block(Image sheet, int column, int row, int cell) {
    Rectangle block = {static_cast<float>(column * TEXTURE_SIZE), static_cast<float>(row * TEXTURE_SIZE),
                       static_cast<float>(TEXTURE_SIZE), static_cast<float>(TEXTURE_SIZE)};
    Image part = ImageFromImage(sheet, block);
    Color* colours = LoadImageColors(part);
    uint32_t* target = &worldTextureColours[cell * CELL_TEXELS];
    memset(target, 0, CELL_TEXELS * sizeof(uint32_t));
    if (colours != nullptr) {
        int width = part.width < TEXTURE_SIZE ? part.width : TEXTURE_SIZE;
        int height = part.height < TEXTURE_SIZE ? part.height : TEXTURE_SIZE;
        for (int v = 0; v < height; v++) {
            memcpy(target + v * TEXTURE_SIZE, colours + static_cast<size_t>(v) * part.width,
                   static_cast<size_t>(width) * sizeof(uint32_t));
        }
    }
    UnloadImageColors(colours);
    UnloadImage(part);
}

// Cuts the sheet into 32 x 32 cells, numbered left to right, top to bottom.
// Cells past the atlas's 256 are ignored.
static void world_load_sheet(const char* path) {
    Image sheet = path != nullptr ? LoadImage(path) : Image{nullptr, 0, 0, 0, 0};
    if (sheet.width > 0 && sheet.height > 0 && sheet.data != nullptr) {
        int64_t columns = (static_cast<int64_t>(sheet.width) + TEXTURE_SIZE - 1) / TEXTURE_SIZE;
        for (int64_t row = 0; row * TEXTURE_SIZE < sheet.height && row * columns < ATLAS_CELLS; row++) {
            for (int64_t column = 0; column * TEXTURE_SIZE < sheet.width; column++) {
                int64_t cell = row * columns + column;
                if (cell >= ATLAS_CELLS) {
                    break;
                }
                world_copy_sheet_block(sheet, static_cast<int>(column), static_cast<int>(row),
                                       static_cast<int>(cell));
            }
        }
    }
    UnloadImage(sheet);
}

static void world_load_sky(void) {
    world_has_sky = true;
    Image sky = LoadImage(WORLD_SKY_PATH);
    if (sky.data == nullptr) {
        platform_print("ERROR: Failed to open sky image :(\n");
        world_has_sky = false;
    }
    Color* colours = LoadImageColors(sky);
    UnloadImageColors(reinterpret_cast<Color*>(worldSkyColours));
    worldSkyColours = reinterpret_cast<uint32_t*>(colours);
    worldSkyWidth = colours != nullptr ? sky.width : 0;
    worldSkyHeight = colours != nullptr ? sky.height : 0;
    UnloadImage(sky);
}

void world_load_textures(void) {
    world_load_textures_from(vantor_spritesheet_filepath);
}

void world_load_textures_from(const char* sheetPath) {
    world_load_sheet(sheetPath);
    world_load_sky();
}

// ---------------------------------------------------------------------------
// Light
// ---------------------------------------------------------------------------

// How open a tile is to the sky: 0 for a wall under a low roof up to 11 for
// a floor under the open sky.
static int world_openness(int x, int y) {
    int i = tile_index(x & (MAP_SIZE - 1), y & (MAP_SIZE - 1));
    int openness = world.walls[i] == 0 ? 1 : 0;
    if (world.ceilings[i] == 0) {
        openness += world.highCeilings[i] == 0 ? 10 : 3;
    }
    return openness;
}

void world_calculate_light(void) {
    static int openness[MAP_TILES];
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            openness[tile_index(x, y)] = world_openness(x, y);
        }
    }
    // Neighbours wrap around the map's borders.
    auto at = [](int x, int y) { return openness[tile_index(x & (MAP_SIZE - 1), y & (MAP_SIZE - 1))]; };
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            world.lightMap[tile_index(x, y)] =
                32 + 2 * at(x, y) + at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) +
                at(x - 1, y - 1) / 2 + at(x + 1, y - 1) / 2 + at(x - 1, y + 1) / 2 + at(x + 1, y + 1) / 2;
        }
    }
}

// A light source at d = 0 (exactly on a tile centre) or with an absurd
// strength from a corrupt map would make the sum infinite or overflow an int;
// the stored level is kept within this bound instead.
static constexpr int32_t WORLD_LIGHT_LIMIT = 1000000;
// How far a light's window reaches each way: 11 x 11 tiles around a lamp,
// 7 x 7 around the player's muzzle.
static constexpr int WORLD_LAMP_REACH = 5;
static constexpr int WORLD_MUZZLE_REACH = 3;

// The light added to one column of a light's window: `n` tiles from
// `column` down, at sideways distance `ax` from the light and `ay[k]` along
// the column. Every tile gets trunc(level + strength * (1 / d)) with
// d = ax + ay[k], in single precision as written; where SSE2 is there four
// tiles at a time, each lane doing exactly the scalar arithmetic (the
// division, the product and the sum rounded alike, the clamp and the
// truncation alike).
static void world_light_column(int32_t* column, float ax, const float* ay, int n, float strength) {
#ifdef __SSE2__
    if (n >= 4) {
        // Every group reads its tiles before any is written, so the last
        // group may overlap the one before it: both work out the same values.
        int32_t sums[2 * WORLD_LAMP_REACH + 1];
        const __m128 side = _mm_set1_ps(ax), by = _mm_set1_ps(strength), one = _mm_set1_ps(1.0f);
        const __m128 high = _mm_set1_ps(static_cast<float>(WORLD_LIGHT_LIMIT)),
                     low = _mm_set1_ps(-static_cast<float>(WORLD_LIGHT_LIMIT));
        for (int from = 0; from < n; from += 4) {
            int at = from + 4 <= n ? from : n - 4;
            __m128 d = _mm_add_ps(side, _mm_loadu_ps(ay + at));
            __m128i level = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + at));
            __m128 sum = _mm_add_ps(_mm_cvtepi32_ps(level), _mm_mul_ps(by, _mm_div_ps(one, d)));
            __m128i whole = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(sum, low), high));
            whole = _mm_and_si128(whole, _mm_castps_si128(_mm_cmpord_ps(sum, sum)));  // NaN: 0
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + at), whole);
        }
        memcpy(column, sums, static_cast<size_t>(n) * sizeof(int32_t));
        return;
    }
#endif
    for (int k = 0; k < n; k++) {
        float sum = static_cast<float>(column[k]) + strength * (1.0f / (ax + ay[k]));
        column[k] = trunc_clamped(sum, WORLD_LIGHT_LIMIT);
    }
}

// Adds a light of strength `strength` at (x, y) to the tiles of the window
// reaching `radius` tiles around it. Positions that are not finite or lie so
// far off the map that the window misses it are skipped before any
// conversion to int. The window's part off the map is cut, not wrapped.
static void world_add_light(float x, float y, int strength, int radius) {
    static_assert(WORLD_MUZZLE_REACH <= WORLD_LAMP_REACH, "the column buffers hold a lamp's window");
    float reach = static_cast<float>(radius + 2);
    if (!(x > -reach && x < MAP_SIZE + reach && y > -reach && y < MAP_SIZE + reach)) {
        return;
    }
    int cx = static_cast<int>(x);
    int cy = static_cast<int>(y);
    int x0 = cx - radius < 0 ? 0 : cx - radius, x1 = cx + radius >= MAP_SIZE ? MAP_SIZE - 1 : cx + radius;
    int y0 = cy - radius < 0 ? 0 : cy - radius, y1 = cy + radius >= MAP_SIZE ? MAP_SIZE - 1 : cy + radius;
    if (x0 > x1 || y0 > y1) {
        return;
    }
    // d = |x - X - 0.5| + |y - Y - 0.5|: the two halves worked out once each.
    float ay[2 * WORLD_LAMP_REACH + 1];
    for (int ty = y0; ty <= y1; ty++) {
        ay[ty - y0] = fabsf(y - static_cast<float>(ty) - 0.5f);
    }
    for (int tx = x0; tx <= x1; tx++) {
        float ax = fabsf(x - static_cast<float>(tx) - 0.5f);
        world_light_column(&worldSpriteLight[tile_index(tx, y0)], ax, ay, y1 - y0 + 1,
                           static_cast<float>(strength));
    }
}

static int world_player_light_strength(float emission) {
    if (!(emission > static_cast<float>(-WORLD_LIGHT_LIMIT) &&
          emission < static_cast<float>(WORLD_LIGHT_LIMIT))) {
        return 0;
    }
    return static_cast<int>(emission);
}

void world_calculate_sprite_lighting(Vector2 playerAt, float playerEmission) {
    memset(worldSpriteLight, 0, sizeof(worldSpriteLight));
    for (const Sprite& sprite : world.sprites) {
        if (sprite.active && sprite.light != 0) {
            world_add_light(sprite.x, sprite.y, sprite.light, WORLD_LAMP_REACH);
        }
    }
    int muzzle = world_player_light_strength(playerEmission);
    if (muzzle != 0) {
        world_add_light(playerAt.x, playerAt.y, muzzle, WORLD_MUZZLE_REACH);
    }
}

int world_get_light(int x, int y) {
    // Callers pass tiles of the map; clamp so a stray one cannot read past it.
    x = x < 0 ? 0 : (x >= MAP_SIZE ? MAP_SIZE - 1 : x);
    y = y < 0 ? 0 : (y >= MAP_SIZE ? MAP_SIZE - 1 : y);
    int light = worldSpriteLight[tile_index(x, y)] + world.lightMap[tile_index(x, y)];
    return light < 100 ? light : 100;
}

// ---------------------------------------------------------------------------
// Movement and area queries
// ---------------------------------------------------------------------------

// The grid rule lives in the catalogue, which the level compiler's walk
// from the start to the exit shares.
Vector2 world_move_from_to(Vector2 from, Vector2 to) {
    return content_move_from_to(world, from, to);
}

// The rectangle is clipped to the grid first; the order of the offers
// (x, then y within one x) is the order enemies are created in.
void world_activate_spawners_in_rectangle(int x, int y, int w, int h) {
    int64_t x0 = x > 0 ? x : 0;
    int64_t y0 = y > 0 ? y : 0;
    int64_t x1 = static_cast<int64_t>(x) + w < MAP_SIZE ? static_cast<int64_t>(x) + w : MAP_SIZE;
    int64_t y1 = static_cast<int64_t>(y) + h < MAP_SIZE ? static_cast<int64_t>(y) + h : MAP_SIZE;
    for (int64_t i = x0; i < x1; i++) {
        for (int64_t j = y0; j < y1; j++) {
            int32_t& entry = world_untriggered_spawners[tile_index(static_cast<int>(i), static_cast<int>(j))];
            if (entry == 0) {
                continue;
            }
            if (spawner_activate(entry, static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f)) {
                entry = 0;
            }
        }
    }
}

void world_collect_pickups(Vector2 position, float reachSquared, int* guns, int* healths) {
    for (Sprite*& pickup : world_pickup_sprites) {
        if (pickup == nullptr || !pickup->active) {
            continue;
        }
        float dx = position.x - pickup->x;
        float dy = position.y - pickup->y;
        if (!(dx * dx + dy * dy < reachSquared)) {
            continue;
        }
        if (pickup->frame == FRAME_GUN_PICKUP) {
            *guns += 1;
        } else if (pickup->frame == FRAME_HEALTH_PICKUP) {
            *healths += 1;
        }
        pickup->active = 0;
        pickup = nullptr;
    }
}
