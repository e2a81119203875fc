// The 3D view: the frame's set-up and the order of the passes. The passes
// live in raycaster_walls.cpp, raycaster_sprites.cpp and
// raycaster_planes.cpp, the line-of-sight query in raycaster_query.cpp.
//
// Choices of our own, beside the exact arithmetic of the view:
// - texture rows of walls and bands are step * k for row k of the span (not
//   a running sum); a sprite's row is the running sum, clamped to 31;
// - a ray component of exactly 0 never steps along that axis;
// - the last row above the horizon has no ceiling point (infinitely far)
//   and is left to the other passes;
// - a sky shorter than the upper half repeats its last row, a narrow one
//   wraps; a view taller than 240 rows shows the sky enlarged as much;
// - every float-to-int conversion is clamped first, entries at distance 0 or
//   less draw nothing, sprites at depth 0 get clamped (never drawn) squares;
// - sprites whose frame lands outside the atlas, or whose position is not
//   finite, are not drawn (the latter get depth 0); one off the grid takes
//   the light of the nearest tile;
// - a light level below 0 shades to black;
// - a view from a non-finite or absurdly far camera shows only the sky.
#include "raycaster.h"

#include "raycaster_internal.h"

float raycaster_centre_column_distance = 0.0f;

namespace raycaster_internal {

uint32_t* viewRow0 = nullptr;
ptrdiff_t viewRowStep = 0;
uint8_t shadeTable[101][256];
bool shadeTableReady = false;
#ifdef RAYCASTER_FOUR_LANES
alignas(16) float shadeFactors[101][4];
#endif
Camera camera;
uint8_t frameLight[MAP_TILES];
uint64_t covered[SCREEN_WIDTH][COVER_WORDS];
uint64_t fullRows[COVER_WORDS];
TileBox mainBox;
TileBox highWallBox;
TileBox ceilingBox;
TileBox highCeilingBox;
bool blockBusy[BLOCKS][BLOCKS];
bool anyBlockEmpty;

bool processor_has_eight_lanes(void) {
#ifdef RAYCASTER_EIGHT_LANES
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

bool forceFourLanes = false;

void build_shade_table(void) {
    for (int level = 0; level <= 100; level++) {
        float factor = static_cast<float>(level) / 100.0f;
        for (int channel = 0; channel < 256; channel++) {
            shadeTable[level][channel] = static_cast<uint8_t>(static_cast<float>(channel) * factor);
        }
#ifdef RAYCASTER_FOUR_LANES
        shadeFactors[level][0] = shadeFactors[level][1] = shadeFactors[level][2] = factor;
        shadeFactors[level][3] = 1.0f;
#endif
    }
    shadeTableReady = true;
}

static void camera_setup(float x, float y, float rotation) {
    camera.px = x;
    camera.py = y;
    camera.rotation = rotation;
    camera.sinT = static_cast<float>(std::sin(static_cast<double>(rotation)));
    camera.cosT = static_cast<float>(std::cos(static_cast<double>(rotation)));
    camera.planeX = static_cast<float>(0.66 * std::cos(static_cast<double>(rotation)));
    camera.planeY = static_cast<float>(0.66 * std::sin(static_cast<double>(rotation)));
    float offset = -1.0f;
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        camera.rayX[column] = camera.sinT + camera.planeX * offset;
        camera.rayY[column] = camera.planeY * offset - camera.cosT;
        offset += COLUMN_OFFSET_STEP;
    }
}

// Each tile's level for this frame, clamped to 0..100. Sixteen tiles at a
// time where SSE2 is there: the sums are saturated to 16 bits, then to
// 0..255, then held to 100, which is the same clamp for every int.
void frame_light_setup(void) {
    int i = 0;
#ifdef __SSE2__
    const __m128i most = _mm_set1_epi8(100);
    auto sums = [](int at) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(worldSpriteLight + at));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(world.lightMap + at));
        return _mm_add_epi32(a, b);
    };
    for (; i + 16 <= MAP_TILES; i += 16) {
        __m128i low = _mm_packs_epi32(sums(i), sums(i + 4)),
                high = _mm_packs_epi32(sums(i + 8), sums(i + 12));
        __m128i levels = _mm_min_epu8(_mm_packus_epi16(low, high), most);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frameLight + i), levels);
    }
#endif
    for (; i < MAP_TILES; i++) {
        int light = worldSpriteLight[i] + world.lightMap[i];
        frameLight[i] = static_cast<uint8_t>(clamp_int(light, 0, 100));
    }
}

void full_rows_update(void) {
    uint64_t all[COVER_WORDS];
    memset(all, 0xFF, sizeof(all));
    for (const uint64_t* bits : covered) {
        for (int word = 0; word < COVER_WORDS; word++) {
            all[word] &= bits[word];
        }
    }
    memcpy(fullRows, all, sizeof(fullRows));
}

// Widens the box by the tiles of nonzero entries of a layer, shifted by
// (growX, growY) as well when those are not 0. Works on a column of tiles
// at a time: 16 tiles at once where SSE2 is there, else 8.
static void box_add_layer(TileBox& box, const uint8_t* layer, int growX, int growY) {
    uint8_t rowsUsed[MAP_SIZE];
#ifdef __SSE2__
    constexpr int LANES = MAP_SIZE / 16;
    __m128i rows[LANES];
    for (__m128i& r : rows) {
        r = _mm_setzero_si128();
    }
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < MAP_SIZE; x++) {
        const __m128i* column = reinterpret_cast<const __m128i*>(layer + tile_index(x, 0));
        __m128i any = zero;
        for (int k = 0; k < LANES; k++) {
            __m128i tiles = _mm_loadu_si128(column + k);
            rows[k] = _mm_or_si128(rows[k], tiles);
            any = _mm_or_si128(any, tiles);
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) {
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x + growX);
        }
    }
    for (int k = 0; k < LANES; k++) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rowsUsed + 16 * k), rows[k]);
    }
#else
    memset(rowsUsed, 0, sizeof(rowsUsed));
    for (int x = 0; x < MAP_SIZE; x++) {
        uint64_t any = 0;
        for (int k = 0; k < MAP_SIZE; k += 8) {
            uint64_t word, used;
            memcpy(&word, layer + tile_index(x, k), sizeof(word));
            memcpy(&used, rowsUsed + k, sizeof(used));
            used |= word;
            memcpy(rowsUsed + k, &used, sizeof(used));
            any |= word;
        }
        if (any != 0) {
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x + growX);
        }
    }
#endif
    for (int y = 0; y < MAP_SIZE; y++) {
        if (rowsUsed[y] != 0) {
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y + growY);
        }
    }
}

void boxes_setup(void) {
    mainBox = TileBox{MAP_SIZE, -1, MAP_SIZE, -1};
    box_add_layer(mainBox, world.walls, 0, 0);
    box_add_layer(mainBox, world.eastEdges, 1, 0);
    box_add_layer(mainBox, world.southEdges, 0, 1);
    highWallBox = TileBox{MAP_SIZE, -1, MAP_SIZE, -1};
    box_add_layer(highWallBox, world.highWalls, 0, 0);
    ceilingBox = TileBox{MAP_SIZE, -1, MAP_SIZE, -1};
    box_add_layer(ceilingBox, world.ceilings, 0, 0);
    highCeilingBox = TileBox{MAP_SIZE, -1, MAP_SIZE, -1};
    box_add_layer(highCeilingBox, world.highCeilings, 0, 0);
}

void blocks_setup(void) {
    memset(blockBusy, 0, sizeof(blockBusy));
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int block = 0; block < BLOCKS; block++) {
            int first = tile_index(x, block << BLOCK_SHIFT);
            uint64_t wall, east, south;
            memcpy(&wall, world.walls + first, sizeof(wall));
            memcpy(&east, world.eastEdges + first, sizeof(east));
            memcpy(&south, world.southEdges + first, sizeof(south));
            blockBusy[x >> BLOCK_SHIFT][block] |= (wall | east | south) != 0;
            // An east edge is met entering the tile east of it too, a south
            // edge entering the tile below.
            if (east != 0 && x + 1 < MAP_SIZE) {
                blockBusy[(x + 1) >> BLOCK_SHIFT][block] = true;
            }
            if (world.southEdges[first + 7] != 0 && block + 1 < BLOCKS) {
                blockBusy[x >> BLOCK_SHIFT][block + 1] = true;
            }
        }
    }
    anyBlockEmpty = memchr(blockBusy, 0, sizeof(blockBusy)) != nullptr;
}

}  // namespace raycaster_internal

using namespace raycaster_internal;

// The view is composed nearest first (see `covered`): walls, edges and
// sprites; the ceiling; the high walls; the high ceiling and the floor; the
// sky. Each pixel keeps the first surface that is not transparent there,
// which is what drawing the passes the other way round, far to near, leaves.
void raycaster_render(float x, float y, float rotation) {
    raycaster_draw_view(Vector2{x, y}, rotation, vantor_screen_frame());
}

void raycaster_draw_view(Vector2 position, float rotation, const PixelFrame& frame) {
    // A frame too small for the view (or without pixels) gets nothing.
    if (frame.pixels == nullptr || frame.width < SCREEN_WIDTH || frame.height < SCREEN_HEIGHT) {
        return;
    }
    float x = position.x;
    float y = position.y;
    viewRow0 = pixelframe_row(frame, 0);
    viewRowStep = pixelframe_row_step(frame);
    if (!shadeTableReady) {
        build_shade_table();
    }
    memset(covered, 0, sizeof(covered));
    memset(fullRows, 0, sizeof(fullRows));
    bool rotationUsable = std::isfinite(rotation);
    camera_setup(x, y, rotationUsable ? rotation : 0.0f);
    if (!(rotationUsable && std::fabs(x) < CAMERA_LIMIT && std::fabs(y) < CAMERA_LIMIT)) {
        hide_all_sprites();
        raycaster_centre_column_distance = NO_HIT_DISTANCE;
        if (rotationUsable) {
            draw_sky();
        }
        return;
    }
    frame_light_setup();
    boxes_setup();
    blocks_setup();
    project_sprites();
    StartTile start = camera_start_tile();
    PlaneRays rays = plane_rays();
    main_pass(start);
    full_rows_update();
    draw_ceiling(rays);
    high_wall_pass(start);
    full_rows_update();
    draw_high_ceiling_and_floor(rays);
    full_rows_update();
    draw_sky();
}
