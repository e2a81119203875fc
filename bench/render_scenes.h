// Synthetic worlds for timing and checking the renderer: a test atlas with
// distinctive texels, an open-sky arena full of sprites and a dense maze of
// see-through walls, edges and high walls. Shared by the benchmark and the
// test that compares the renderer with a plain per-pixel form.
#pragma once

#include <cmath>
#include <cstring>

#include "player.h"
#include "tolve.h"
#include "world.h"

namespace scenes {

struct CameraPose {
    float x, y, rotation;
};

inline constexpr int SKY_WIDTH = 1280;
inline constexpr int SKY_HEIGHT = 160;
inline uint32_t skyPixels[SKY_WIDTH * SKY_HEIGHT];

inline uint32_t rgba(int r, int g, int b, int a = 255) {
    return static_cast<uint32_t>(r & 255) | static_cast<uint32_t>(g & 255) << 8 |
           static_cast<uint32_t>(b & 255) << 16 | static_cast<uint32_t>(a & 255) << 24;
}

// Every cell gets its own colours, varied by texel so mirrored or shifted
// columns and rows show. Cells 64 and up (see-through walls and sprites)
// have black holes; cell 0 has black texels that floors must still draw.
inline void build_atlas(void) {
    for (int cell = 0; cell < ATLAS_CELLS; cell++) {
        for (int v = 0; v < TEXTURE_SIZE; v++) {
            for (int u = 0; u < TEXTURE_SIZE; u++) {
                bool hole = cell >= 64 && ((u / 4 + v / 4) % 3 == 0 || u < 2);
                bool blackFloor = cell == 0 && u == v;
                uint32_t texel = rgba(cell * 37 + u * 7 + 20, cell * 11 + v * 7 + 20, (cell * 53 + u * v) | 1,
                                      200 + (u + v) % 56);
                worldTextureColours[cell * CELL_TEXELS + v * TEXTURE_SIZE + u] =
                    hole || blackFloor ? rgba(0, 0, 0, (u * 8) & 255) : texel;
            }
        }
    }
}

inline void build_sky(void) {
    for (int y = 0; y < SKY_HEIGHT; y++) {
        for (int x = 0; x < SKY_WIDTH; x++) {
            skyPixels[y * SKY_WIDTH + x] = rgba(x / 5, 100 + y, 255 - y, 255);
        }
    }
    worldSkyColours = skyPixels;
    worldSkyWidth = SKY_WIDTH;
    worldSkyHeight = SKY_HEIGHT;
    world_has_sky = true;
}

inline void clear_world(void) {
    memset(&world, 0, sizeof(world));
    memset(worldSpriteLight, 0, sizeof(worldSpriteLight));
    playerLightEmission = 0.0f;
}

inline void set_tile(uint8_t* layer, int x, int y, int value) {
    layer[tile_index(x, y)] = static_cast<uint8_t>(value);
}

inline void finish_world(void) {
    world_calculate_light();
    world_calculate_sprite_lighting();
}

// Open-sky arena: border walls, pillars, a high-roofed hall with high walls,
// a low-roofed corner, and 100 sprites of which 20 give light.
inline void build_arena(void) {
    build_atlas();
    build_sky();
    clear_world();
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            set_tile(world.floors, x, y, (x * 3 + y * 5) % 24);
            bool border = x == 0 || y == 0 || x == MAP_SIZE - 1 || y == MAP_SIZE - 1;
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
        Sprite& sprite = world.sprites[i * 3];
        sprite.active = 1;
        sprite.x = 30.0f + static_cast<float>((i * 37) % 40) + 0.3f;
        sprite.y = 25.0f + static_cast<float>((i * 53) % 40) + 0.6f;
        sprite.z = static_cast<float>((i % 5) * 8 - 16);
        sprite.frame = 100 + (i % 8) * 8;
        sprite.directional = static_cast<uint8_t>(i % 3 == 0);
        sprite.angle = static_cast<float>(i) * 0.37f;
        sprite.light = i % 5 == 0 ? 32 + (i % 2) * 32 : 0;
        sprite.flash = static_cast<uint8_t>(i % 17 == 0);
    }
    finish_world();
}

// Dense maze: see-through walls in rows, edges between tiles, high walls,
// low ceilings and a few opaque walls, with a handful of sprites.
inline void build_maze(void) {
    build_atlas();
    build_sky();
    clear_world();
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            set_tile(world.floors, x, y, (x + y) % 16);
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

inline constexpr CameraPose ARENA_POSES[] = {
    {45.5f, 45.5f, 0.0f}, {35.2f, 30.7f, 2.2f}, {50.5f, 40.25f, 2.4f}, {62.3f, 62.8f, 5.5f}, {20.5f, 45.5f, 1.5f},
};

inline constexpr CameraPose MAZE_POSES[] = {
    {50.5f, 50.5f, 0.3f}, {52.2f, 49.9f, 1.7f}, {40.5f, 70.3f, 3.1f}, {64.8f, 33.4f, 4.4f}, {55.5f, 55.5f, 6.0f},
};

}  // namespace scenes
