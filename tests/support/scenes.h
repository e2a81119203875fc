// Synthetic worlds for timing and checking the renderer: a test atlas with
// distinctive texels, an open-sky arena full of sprites and a dense maze of
// see-through walls, edges and high walls. Shared by the benchmarks and the
// tests (the test-support library).
#pragma once

#include <cstdint>

#include "tolve.h"

namespace scenes {

struct CameraPose {
    float x, y, rotation;
};

inline uint32_t rgba(int r, int g, int b, int a = 255) {
    return static_cast<uint32_t>(r & 255) | static_cast<uint32_t>(g & 255) << 8 |
           static_cast<uint32_t>(b & 255) << 16 | static_cast<uint32_t>(a & 255) << 24;
}

// Every cell gets its own colours, varied by texel so mirrored or shifted
// columns and rows show. Cells 64 and up (see-through walls and sprites)
// have black holes; cell 0 has black texels that floors must still draw.
void build_atlas(void);

// A 1280 x 160 sky owned by this library, made the level's sky.
void build_sky(void);

// An all-zero world record with no dynamic light.
void clear_world(void);

void set_tile(uint8_t* layer, int x, int y, int value);

// Static light from the layers; dynamic light from the lit sprites only.
void finish_world(void);

// Open-sky arena: border walls, pillars, a high-roofed hall with high walls,
// a low-roofed corner, and 100 sprites of which 20 give light.
void build_arena(void);

// Dense maze: see-through walls in rows, edges between tiles, high walls,
// low ceilings and a few opaque walls, with a handful of sprites.
void build_maze(void);

// Indoor corridor running east and west under a low roof, with closed rooms
// of solid walls either side; `hiddenSprites` sprites (at most 256) stand in
// those rooms, all in front of the cameras but never in sight of them.
void build_corridors(int hiddenSprites);

// Open sky without pillars and every sprite slot in use, all 512 in front of
// the cameras in a field ahead of them.
void build_sprite_field(void);

inline constexpr CameraPose CORRIDOR_POSES[] = {
    {12.5f, 64.5f, 1.5707964f},
    {40.3f, 64.4f, 1.65f},
    {110.5f, 64.6f, 4.712389f},
};

inline constexpr CameraPose SPRITE_FIELD_POSES[] = {
    {64.5f, 10.5f, 3.1415927f},
    {64.5f, 6.5f, 3.3f},
};

inline constexpr CameraPose ARENA_POSES[] = {
    {45.5f, 45.5f, 0.0f}, {35.2f, 30.7f, 2.2f}, {50.5f, 40.25f, 2.4f},
    {62.3f, 62.8f, 5.5f}, {20.5f, 45.5f, 1.5f},
};

inline constexpr CameraPose MAZE_POSES[] = {
    {50.5f, 50.5f, 0.3f}, {52.2f, 49.9f, 1.7f}, {40.5f, 70.3f, 3.1f},
    {64.8f, 33.4f, 4.4f}, {55.5f, 55.5f, 6.0f},
};

}  // namespace scenes
