#include "world.h"

#include <cstdio>
#include <cstring>

#include "enemy.h"
#include "gib.h"
#include "spawner.h"
#include "vantorline.h"

World world;
int32_t world_untriggered_spawners[MAP_TILES];
Sprite* world_pickup_sprites[MAX_PICKUPS];

uint32_t worldTextureColours[ATLAS_CELLS * CELL_TEXELS];
uint32_t* worldSkyColours = nullptr;
int worldSkyWidth = 0;
int worldSkyHeight = 0;
bool world_has_sky = false;

int32_t worldSpriteLight[MAP_TILES];

// The file as read, before the copying rules pick what the level keeps.
static World world_file_image;

// ---------------------------------------------------------------------------
// Map loading
// ---------------------------------------------------------------------------

int world_init(void) {
    gib_remove_all();
    enemy_despawn_all();
    world_load_textures();
    for (Sprite*& pickup : world_pickup_sprites) {
        pickup = nullptr;
    }
    return world_load(vantor_map_filepath);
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
        bool isPickup = sprite.frame == FRAME_GUN_PICKUP || sprite.frame == FRAME_HEALTH_PICKUP;
        // The list has room for 48; a map with more keeps the first 48.
        if (sprite.active && isPickup && pickups < MAX_PICKUPS) {
            world_pickup_sprites[pickups++] = &sprite;
        }
    }
    return pickups;
}

int world_load(const char* path) {
    enemy_despawn_all();
    if (path == nullptr || !FileExists(path)) {
        world_apply_defaults();
        return 0;
    }
    unsigned int size = 0;
    unsigned char* data = LoadFileData(path, &size);
    if (data == nullptr || size != WORLD_FILE_SIZE) {
        UnloadFileData(data);
        puts("ERROR: Bad map data");
        return 0;
    }
    memcpy(&world_file_image, data, WORLD_FILE_SIZE);
    UnloadFileData(data);

    world_copy_layers(world_file_image);
    world_copy_triggers(world_file_image);
    int pickups = world_copy_sprites(world_file_image);
    printf("Found %d pickups\n", pickups);
    world_calculate_light();
    return 1;
}

// ---------------------------------------------------------------------------
// Atlas and sky
// ---------------------------------------------------------------------------

void world_load_textures(void) {
}

// ---------------------------------------------------------------------------
// Light
// ---------------------------------------------------------------------------

void world_calculate_light(void) {
}

void world_calculate_sprite_lighting(void) {
}

int world_get_light(int x, int y) {
    int light = worldSpriteLight[tile_index(x, y)] + world.lightMap[tile_index(x, y)];
    return light < 100 ? light : 100;
}

// ---------------------------------------------------------------------------
// Movement and area queries
// ---------------------------------------------------------------------------

Vector2 world_move_from_to(Vector2 from, Vector2 to) {
    (void)to;
    return from;
}

void world_activate_spawners_in_rectangle(int x, int y, int w, int h) {
    (void)x;
    (void)y;
    (void)w;
    (void)h;
}

void world_collect_pickups(Vector2 position, float reachSquared, int* guns, int* healths) {
    (void)position;
    (void)reachSquared;
    (void)guns;
    (void)healths;
}
