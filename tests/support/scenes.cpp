/*
 * Fills the renderer's global texture, sky and map data with content computed by fixed formulas
 * from coordinates, so a scene comes out the same each time it is built. A scene builder first
 * resets those globals through start_scene, then writes tile layers and sprites, and ends with
 * finish_world, because light is worked out from what is already in place. The builders share one
 * world record, so building a scene replaces the one before it.
 */
#include "scenes.h"

#include <algorithm>
#include <cstring>

#include "world.h"

namespace scenes {

namespace {

constexpr int SKY_WIDTH = 1280;
constexpr int SKY_HEIGHT = 160;
// The sky global is pointed at this array, so it must outlive build_sky.
uint32_t skyPixels[SKY_WIDTH * SKY_HEIGHT];

}  // namespace

void build_atlas(void) {
    for (int cell = 0; cell < ATLAS_CELLS; cell++) {
        for (int v = 0; v < TEXTURE_SIZE; v++) {
            for (int u = 0; u < TEXTURE_SIZE; u++) {
                // From cell 64 up, holes are diagonal bands of 4 x 4 blocks plus the two left
                // columns: u = 4, v = 8 gives 1 + 2 = 3, a hole, while u = 4, v = 4 gives 2 and is
                // solid.
                bool hole = cell >= 64 && ((u / 4 + v / 4) % 3 == 0 || u < 2);
                bool blackFloor = cell == 0 && u == v;
                // The | 1 keeps blue odd even after rgba masks it to a byte, so a texel meant to
                // be solid never turns black by accident.
                uint32_t texel = rgba(cell * 37 + u * 7 + 20, cell * 11 + v * 7 + 20, (cell * 53 + u * v) | 1,
                                      200 + (u + v) % 56);
                // Black texels get an alpha that changes with u (u = 5 gives 40), so black has to
                // be judged by colour and not by the whole value being 0.
                worldTextureColours[cell * CELL_TEXELS + v * TEXTURE_SIZE + u] =
                    hole || blackFloor ? rgba(0, 0, 0, (u * 8) & 255) : texel;
            }
        }
    }
}

void build_sky(void) {
    for (int y = 0; y < SKY_HEIGHT; y++) {
        for (int x = 0; x < SKY_WIDTH; x++) {
            // Red climbs one step per 5 columns, from 0 to 255 across the sky. Green reaches 256
            // at y = 156, where the mask wraps it to 0.
            skyPixels[y * SKY_WIDTH + x] = rgba(x / 5, 100 + y, 255 - y, 255);
        }
    }
    worldSkyColours = skyPixels;
    worldSkyWidth = SKY_WIDTH;
    worldSkyHeight = SKY_HEIGHT;
    world_has_sky = true;
}

void clear_world(void) {
    memset(&world, 0, sizeof(world));
    // Sprite light is stored outside the world record, so clearing the record alone would leave it
    // as it was.
    memset(worldSpriteLight, 0, sizeof(worldSpriteLight));
}

void set_tile(uint8_t* layer, int x, int y, int value) {
    // The value is cut to a byte and the position is not checked here.
    layer[tile_index(x, y)] = static_cast<uint8_t>(value);
}

// The shared start of a scene: the test atlas and sky, an empty map.
void start_scene(void) {
    build_atlas();
    build_sky();
    clear_world();
}

// The look of the `i`th sprite of a crowded scene: heights, frames, facings,
// lights and flashes varied across the crowd.
void dress_sprite(Sprite& sprite, int i) {
    // z takes -16, -8, 0, 8 or 16. The light below uses the same i % 5, so the lit sprites are
    // those at z = -16: i = 0 gives 32, i = 5 gives 64.
    sprite.z = static_cast<float>((i % 5) * 8 - 16);
    sprite.frame = 100 + (i % 8) * 8;
    sprite.directional = static_cast<uint8_t>(i % 3 == 0);
    sprite.angle = static_cast<float>(i) * 0.37f;
    sprite.light = i % 5 == 0 ? 32 + (i % 2) * 32 : 0;
    sprite.flash = static_cast<uint8_t>(i % 17 == 0);
}

void finish_world(void) {
    world_calculate_light();
    world_calculate_sprite_lighting(Vector2{0.0f, 0.0f}, 0.0f);
}

void build_arena(void) {
    start_scene();
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            set_tile(world.floors, x, y, (x * 3 + y * 5) % 24);
            bool border = x == 0 || y == 0 || x == MAP_SIZE - 1 || y == MAP_SIZE - 1;
            // Pillars stand at 6, 18, 30 and so on in both directions, also inside the high-roofed
            // hall, for example at (42, 42).
            bool pillar = x % 12 == 6 && y % 12 == 6;
            if (border || pillar) {
                set_tile(world.walls, x, y, 1 + (x + y) % 15);
            }
            if (x >= 40 && x < 56 && y >= 30 && y < 50) {
                set_tile(world.highCeilings, x, y, 26 + (x + y) % 4);
                if (x == 40 || x == 55) {
                    set_tile(world.highWalls, x, y, 32 + y % 2);
                }
            }
            if (x >= 60 && x < 66 && y >= 60 && y < 66) {
                set_tile(world.ceilings, x, y, 24 + x % 2);
            }
        }
    }
    for (int i = 0; i < 100; i++) {
        // Using each third slot leaves inactive slots between the active ones. Positions repeat
        // after 40 sprites, so i = 1, 41 and 81 all stand at (67.3, 38.6), at equal distance from
        // a camera.
        Sprite& sprite = world.sprites[i * 3];
        sprite.active = 1;
        sprite.x = 30.0f + static_cast<float>((i * 37) % 40) + 0.3f;
        sprite.y = 25.0f + static_cast<float>((i * 53) % 40) + 0.6f;
        dress_sprite(sprite, i);
    }
    finish_world();
}

void build_maze(void) {
    start_scene();
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            set_tile(world.floors, x, y, (x + y) % 16);
            // Each third column is see-through wall, cells 64 to 99, with a gap where y % 4 is 1.
            // Opaque walls go just where this test fails: (10, 4) gets cell 15, and (3, 13) fills
            // a gap.
            if (x % 3 == 0 && y % 4 != 1) {
                set_tile(world.walls, x, y, 64 + (x * 7 + y) % 36);
            } else if (x % 7 == 3 && y % 9 == 4) {
                set_tile(world.walls, x, y, 1 + (x + y) % 15);
            }
            if (y % 5 == 2) {
                set_tile(world.eastEdges, x, y, 34 + x % 4);
            }
            if (x % 4 == 1) {
                set_tile(world.southEdges, x, y, 36 + y % 4);
            }
            if ((x + y) % 6 == 0) {
                set_tile(world.highWalls, x, y, 32 + x % 2);
            }
            // Blocks of 8 x 8 tiles take turns along the diagonals: low ceiling, high ceiling,
            // open sky.
            if ((x / 8 + y / 8) % 3 == 0) {
                set_tile(world.ceilings, x, y, 24 + (x + y) % 8);
            } else if ((x / 8 + y / 8) % 3 == 1) {
                set_tile(world.highCeilings, x, y, 26);
            }
        }
    }
    for (int i = 0; i < 24; i++) {
        Sprite& sprite = world.sprites[i];
        sprite.active = 1;
        sprite.x = 50.0f + static_cast<float>(i % 6) * 1.7f + 0.4f;
        sprite.y = 50.0f + static_cast<float>(i / 6) * 2.3f + 0.5f;
        sprite.frame = 100 + i % 8;
        sprite.light = i % 4 == 0 ? 64 : 0;
    }
    finish_world();
}

void build_corridors(int hiddenSprites) {
    start_scene();
    constexpr int WEST = 8, EAST = 120, CORRIDOR = 64;
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            set_tile(world.floors, x, y, (x + y) % 16);
            set_tile(world.ceilings, x, y, 24 + (x + 2 * y) % 8);
            // Rooms 7 tiles deep either side of the corridor, 7 tiles long.
            bool inside = x > WEST && x < EAST && y > CORRIDOR - 9 && y < CORRIDOR + 9;
            bool roomWall = (x - WEST) % 8 == 0 || y == CORRIDOR - 1 || y == CORRIDOR + 1;
            // The corridor row is open even where a cross wall would stand, such as x = 16, so the
            // walls between rooms do not cut the corridor.
            bool open = inside && (y == CORRIDOR || !roomWall);
            if (!open) {
                set_tile(world.walls, x, y, 1 + (x * 3 + y) % 15);
            }
        }
    }
    // Sprites take each second slot, so 256 is the most that fit: i = 255 uses slot 510.
    int count = std::min(hiddenSprites, 256);
    for (int i = 0; i < count; i++) {
        Sprite& sprite = world.sprites[i * 2];
        sprite.active = 1;
        // Spread over the rooms 20 tiles and more from either end.
        sprite.x = static_cast<float>(WEST + 20 + (i * 37) % 72) + 0.5f;
        float across = 2.5f + static_cast<float>(i % 5);
        // The side switches after each five sprites: i = 0 lands at y = 67 and i = 5 at y = 62,
        // both within the rows of the rooms.
        sprite.y = static_cast<float>(CORRIDOR) + ((i / 5) % 2 == 0 ? across : -across) + 0.5f;
        sprite.z = static_cast<float>((i % 3) * 8 - 8);
        sprite.frame = 100 + (i % 8) * 8;
        sprite.directional = static_cast<uint8_t>(i % 3 == 0);
        sprite.angle = static_cast<float>(i) * 0.37f;
        sprite.light = i % 7 == 0 ? 32 : 0;
    }
    finish_world();
}

void build_sprite_field(void) {
    start_scene();
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            set_tile(world.floors, x, y, (x * 3 + y * 5) % 24);
            if (x == 0 || y == 0 || x == MAP_SIZE - 1 || y == MAP_SIZE - 1) {
                set_tile(world.walls, x, y, 1 + (x + y) % 15);
            }
        }
    }
    // Rows of sprites from 4 to 35 tiles ahead (south of the cameras), as
    // wide as the view is at each row.
    for (int i = 0; i < MAX_SPRITES; i++) {
        Sprite& sprite = world.sprites[i];
        int row = i / 16;
        int place = i % 16;
        float ahead = 4.0f + static_cast<float>(row);
        sprite.active = 1;
        // The spread grows with distance: the outermost sprite is 2.25 tiles to the side at 4
        // tiles ahead and about 19.7 at 35.
        sprite.x = 64.5f + (static_cast<float>(place) - 7.5f) * ahead * 0.075f;
        sprite.y = 10.5f + ahead;
        dress_sprite(sprite, i);
    }
    finish_world();
}

}  // namespace scenes
