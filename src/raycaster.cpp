// The 3D view and the line-of-sight query.
//
// Choices of our own, beside the exact arithmetic of the view:
// - texture rows of walls and bands are step * k for row k of the span (not
//   a running sum); a sprite's row is the running sum, clamped to 31;
// - a ray component of exactly 0 never steps along that axis;
// - row 119 of the ceiling pass (infinitely far) is left to the other passes;
// - a sky shorter than 120 rows repeats its last row, a narrow one wraps;
// - every float-to-int conversion is clamped first, entries at distance 0 or
//   less draw nothing, sprites at depth 0 get clamped (never drawn) squares;
// - sprites whose frame lands outside the atlas, or whose position is not
//   finite, are not drawn (the latter get depth 0); one off the grid takes
//   the light of the nearest tile;
// - a light level below 0 shades to black;
// - a view from a non-finite or absurdly far camera shows only the sky.
#include "raycaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "pixelbuffer.h"
#include "world.h"

// The picture must not depend on how the compiler fuses multiplies and adds:
// every product and sum below is rounded to single precision on its own.
#ifdef __clang__
#pragma clang fp contract(off)
#endif

float raycaster_centre_column_distance = 0.0f;

namespace {

constexpr int HORIZON = 120;                 // first row of the lower half
constexpr int WALL_HEIGHT_LIMIT = 1 << 24;   // 240 / distance is clamped to this
constexpr int SCREEN_COORD_LIMIT = 1 << 24;  // sprite rectangles are clamped to this
constexpr int CELL_ENTRY_LIMIT = 31;         // cells are examined while fewer entries are recorded
constexpr int SPRITE_ENTRY_LIMIT = 30;       // sprites join lists of at most this many entries
constexpr float SPRITE_MIN_DEPTH = 0.25f;
constexpr int SELF_LIT = 250;
constexpr float NO_HIT_DISTANCE = 10000.0f;
// A camera farther out than this (or not finite) cannot come from play; the
// view then shows only the sky rather than converting absurd coordinates.
constexpr float CAMERA_LIMIT = 1000000.0f;

inline int clamp_int(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

inline bool is_transparent(uint32_t texel) {
    return (texel & 0x00FFFFFFu) == 0;
}

// The frame being drawn: screen row 0 and the step from a row to the next.
uint32_t* viewRow0 = nullptr;
ptrdiff_t viewRowStep = 0;

inline uint32_t* screen_row(int y) {
    return viewRow0 + y * viewRowStep;
}

// Shading of one channel by a light level 0..100: trunc(channel * level / 100)
// computed in single precision, tabulated once.
uint8_t shadeTable[101][256];
bool shadeTableReady = false;
#ifdef __SSE2__
// The same products four channels at a time: (R, G, B) times the level's
// factor and alpha times 1, each rounded to single precision and truncated.
alignas(16) float shadeFactors[101][4];
#endif

void build_shade_table(void) {
    for (int level = 0; level <= 100; level++) {
        float factor = static_cast<float>(level) / 100.0f;
        for (int channel = 0; channel < 256; channel++) {
            shadeTable[level][channel] = static_cast<uint8_t>(static_cast<float>(channel) * factor);
        }
#ifdef __SSE2__
        shadeFactors[level][0] = shadeFactors[level][1] = shadeFactors[level][2] = factor;
        shadeFactors[level][3] = 1.0f;
#endif
    }
    shadeTableReady = true;
}

// A level below 0 (a map's negative light sources) darkens to black instead
// of wrapping the colour bytes; above 100 the texture's own colour is kept.
inline const uint8_t* shade_row(int light) {
    return shadeTable[clamp_int(light, 0, 100)];
}

#ifdef __SSE2__

inline uint32_t shade(uint32_t texel, const uint8_t* row) {
    const float* factor = shadeFactors[(row - shadeTable[0]) >> 8];
    __m128i zero = _mm_setzero_si128();
    __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(texel));
    __m128i lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
    __m128 product = _mm_mul_ps(_mm_cvtepi32_ps(lanes), _mm_load_ps(factor));
    __m128i whole = _mm_cvttps_epi32(product);
    __m128i packed = _mm_packus_epi16(_mm_packs_epi32(whole, zero), zero);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
}

// The same for a light level 0..100 (level 100 keeps the colour as it is).
inline uint32_t shade_level(uint32_t texel, int level) {
    __m128i zero = _mm_setzero_si128();
    __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(texel));
    __m128i lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
    __m128 product = _mm_mul_ps(_mm_cvtepi32_ps(lanes), _mm_load_ps(shadeFactors[level]));
    __m128i whole = _mm_cvttps_epi32(product);
    __m128i packed = _mm_packus_epi16(_mm_packs_epi32(whole, zero), zero);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
}
#else
inline uint32_t shade(uint32_t texel, const uint8_t* row) {
    return static_cast<uint32_t>(row[texel & 0xFF]) | static_cast<uint32_t>(row[(texel >> 8) & 0xFF]) << 8 |
           static_cast<uint32_t>(row[(texel >> 16) & 0xFF]) << 16 | (texel & 0xFF000000u);
}

inline uint32_t shade_level(uint32_t texel, int level) {
    return shade(texel, shadeTable[level]);
}
#endif

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------

struct Camera {
    float px, py, rotation;
    float sinT, cosT;
    float planeX, planeY;
    float rayX[SCREEN_WIDTH];
    float rayY[SCREEN_WIDTH];
};

Camera camera;

void camera_setup(float x, float y, float rotation) {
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
        offset += 0.00625f;
    }
}

// Light of every tile for this frame, clamped to 0..100 for shading.
uint8_t frameLight[MAP_TILES];

void frame_light_setup(void) {
    for (int i = 0; i < MAP_TILES; i++) {
        int light = worldSpriteLight[i] + world.lightMap[i];
        frameLight[i] = static_cast<uint8_t>(clamp_int(light, 0, 100));
    }
}

// Every pass only ever replaces a pixel or leaves it, so the passes can run
// in reverse order (nearest surface first) with each pixel taken by the first
// pass that writes it: the picture is the same, and hidden texels are never
// fetched. One bit per screen row and column says "already final".
uint64_t covered[SCREEN_WIDTH][4];
uint64_t fullRows[4];              // rows final in every column (may lag behind)

inline bool is_covered(int column, int y) {
    return (covered[column][y >> 6] >> (y & 63)) & 1u;
}

// Bits of rows first..last (inclusive) that fall in 64-row word `word`.
inline uint64_t row_mask(int word, int first, int last) {
    int low = word * 64;
    uint64_t mask = ~uint64_t{0};
    if (first > low) {
        mask &= ~uint64_t{0} << (first - low);
    }
    if (last < low + 63) {
        mask &= ~uint64_t{0} >> (low + 63 - last);
    }
    return mask;
}

// Writes colour into the rows from..to (inclusive) of the column that are not
// final yet, and makes them final.
inline void fill_free_rows(int column, int from, int to, uint32_t colour) {
    uint64_t* bits = covered[column];
    uint32_t* base = screen_row(0) + column;
    for (int word = from >> 6; word <= (to >> 6); word++) {
        uint64_t free = row_mask(word, from, to) & ~bits[word];
        bits[word] |= free;
        while (free != 0) {
            int y = word * 64 + __builtin_ctzll(free);
            free &= free - 1;
            base[y * viewRowStep] = colour;
        }
    }
}

// Notes the rows that no column can take any more; an AND over the columns
// is cheaper than counting every pixel as it is drawn.
void full_rows_update(void) {
    uint64_t all[4] = {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};
    for (const uint64_t* bits : covered) {
        for (int word = 0; word < 4; word++) {
            all[word] &= bits[word];
        }
    }
    memcpy(fullRows, all, sizeof(fullRows));
}

inline bool has_free_rows(int column, int first, int last) {
    uint64_t free = 0;
    for (int word = first >> 6; word <= (last >> 6); word++) {
        free |= row_mask(word, first, last) & ~covered[column][word];
    }
    return free != 0;
}

// The shaded colour of a wall texel; false for a black one (left undrawn).
// Full light (all open sky) keeps the texel as it is: no products needed.
inline bool shaded_texel(uint32_t texel, const uint8_t* light, uint32_t& colour) {
    if (is_transparent(texel)) {
        return false;
    }
    colour = light == shadeTable[100] ? texel : shade(texel, light);
    return true;
}

// The first row of from..last in the column that is not final, or -1.
inline int next_free_row(int column, int from, int last) {
    for (int word = from >> 6; word <= (last >> 6); word++) {
        uint64_t free = row_mask(word, from, last) & ~covered[column][word];
        if (free != 0) {
            return word * 64 + __builtin_ctzll(free);
        }
    }
    return -1;
}

// Draws the free rows of first..last of a column span in stretches that read
// one texel: rawRow(y) never decreases as y grows, so a tall span costs one
// texel fetch and one shade per stretch instead of per row. colourOf(raw,
// colour) gives false for a texel that leaves the pixel. `minRun` is about
// how many rows each texel covers; a leap that far is checked before it is
// taken, so it only saves work.
template <class RawRow, class ColourOf>
inline void draw_texel_runs(int column, int first, int last, int minRun, RawRow&& rawRow, ColourOf&& colourOf) {
    // Short spans change texel almost every row: walk their free rows singly.
    if (minRun < 6) {
        uint32_t* base = screen_row(0) + column;
        uint64_t* bits = covered[column];
        for (int word = first >> 6; word <= (last >> 6); word++) {
            uint64_t free = row_mask(word, first, last) & ~bits[word];
            while (free != 0) {
                int bit = __builtin_ctzll(free);
                free &= free - 1;
                uint32_t colour;
                if (colourOf(rawRow(word * 64 + bit), colour)) {
                    base[(word * 64 + bit) * viewRowStep] = colour;
                    bits[word] |= uint64_t{1} << bit;
                }
            }
        }
        return;
    }
    int leap = minRun - 1;
    for (int y = first; (y = next_free_row(column, y, last)) >= 0;) {
        int value = rawRow(y);
        int end = y;
        if (leap > 1 && end + leap <= last && rawRow(end + leap) == value) {
            end += leap;
        }
        while (end < last && rawRow(end + 1) == value) {
            end++;
        }
        uint32_t colour;
        if (colourOf(value, colour)) {
            fill_free_rows(column, y, end, colour);
        }
        y = end + 1;
        if (y > last) {
            break;
        }
    }
}

// True when rows 0..last of the column are all final.
inline bool column_covered_to(int column, int last) {
    const uint64_t* bits = covered[column];
    for (int word = 0; word <= (last >> 6); word++) {
        uint64_t need = (last >> 6) > word ? ~uint64_t{0} : ~uint64_t{0} >> (63 - (last & 63));
        if ((bits[word] & need) != need) {
            return false;
        }
    }
    return true;
}

// Tiles a traversal can still record something on; a ray that has left this
// box in its direction of travel cannot find anything more.
struct TileBox {
    int minX, maxX, minY, maxY;
};

TileBox mainBox;
TileBox highWallBox;
TileBox ceilingBox;
TileBox highCeilingBox;

// Widens the box by the tiles of nonzero entries of a layer, shifted by
// (growX, growY) as well when those are not 0. Works on 8 tiles at a time.
void box_add_layer(TileBox& box, const uint8_t* layer, int growX, int growY) {
    constexpr int WORDS = MAP_SIZE / 8;
    uint64_t rowsUsed[WORDS] = {};
    for (int x = 0; x < MAP_SIZE; x++) {
        uint64_t any = 0;
        for (int k = 0; k < WORDS; k++) {
            uint64_t word;
            memcpy(&word, layer + tile_index(x, 0) + k * 8, sizeof(word));
            rowsUsed[k] |= word;
            any |= word;
        }
        if (any != 0) {
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x + growX);
        }
    }
    for (int y = 0; y < MAP_SIZE; y++) {
        if (((rowsUsed[y / 8] >> (8 * (y % 8))) & 0xFF) != 0) {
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

// 8 x 8-tile blocks in which no cell holds a wall or an edge on a side a ray
// can enter it by: view rays step through those without looking at cells.
constexpr int BLOCK_SHIFT = 3;
constexpr int BLOCKS = MAP_SIZE >> BLOCK_SHIFT;
bool blockBusy[BLOCKS][BLOCKS];
bool anyBlockEmpty;   // false in dense maps: rays then skip the block test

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

inline bool in_empty_block(int x, int y) {
    return tile_inside(x, y) && !blockBusy[x >> BLOCK_SHIFT][y >> BLOCK_SHIFT];
}

// Whether the span [low, high] of a row's points (in one axis) can reach a
// copy of the tiles first..last repeated every 128 tiles. Two tiles of
// margin cover truncation toward zero and the rounding of the running sum.
bool span_meets_tiles(float low, float high, int first, int last) {
    low -= 2.0f;
    high += 2.0f;
    if (high - low >= static_cast<float>(MAP_SIZE)) {
        return true;
    }
    float lowestCopy = std::ceil((low - static_cast<float>(last + 1)) / static_cast<float>(MAP_SIZE));
    float highestCopy = std::floor((high - static_cast<float>(first)) / static_cast<float>(MAP_SIZE));
    return lowestCopy <= highestCopy;
}

// ---------------------------------------------------------------------------
// Grid traversal shared by the view rays and the ray query
// ---------------------------------------------------------------------------

struct Traversal {
    int mapX, mapY;
    int stepX, stepY;
    int adjX, adjY;
    float deltaX, deltaY;
    float sideX, sideY;
};

// A zero (or vanishing) ray component gives an infinite delta: the side
// distance along that axis is made infinite so the ray never steps along it.
inline float axis_delta(float along, float across) {
    if (along == 0.0f) {
        return INFINITY;
    }
    return std::sqrt(1.0f + across * across / (along * along));
}

inline void axis_setup(float position, int tile, float ray, float delta, int& step, int& adj, float& side) {
    if (ray < 0.0f) {
        step = -1;
        adj = 1;
        side = (position - static_cast<float>(tile)) * delta;
    } else {
        step = 1;
        adj = 0;
        side = (static_cast<float>(tile + 1) - position) * delta;
    }
    if (!(delta < INFINITY)) {
        side = INFINITY;
    }
}

inline void traversal_setup(Traversal& t, float px, float py, int startX, int startY, float rayX, float rayY) {
    t.mapX = startX;
    t.mapY = startY;
    t.deltaX = axis_delta(rayX, rayY);
    t.deltaY = axis_delta(rayY, rayX);
    axis_setup(px, startX, rayX, t.deltaX, t.stepX, t.adjX, t.sideX);
    axis_setup(py, startY, rayY, t.deltaY, t.stepY, t.adjY, t.sideY);
}

inline bool traversal_left_box(const Traversal& t, const TileBox& box) {
    return (t.stepX > 0 ? t.mapX > box.maxX : t.mapX < box.minX) ||
           (t.stepY > 0 ? t.mapY > box.maxY : t.mapY < box.minY);
}

// One step; returns the kind of side crossed. Ties step in y.
inline int traversal_step(Traversal& t) {
    if (t.sideY <= t.sideX) {
        t.sideY += t.deltaY;
        t.mapY += t.stepY;
        return HIT_Y_SIDE;
    }
    t.sideX += t.deltaX;
    t.mapX += t.stepX;
    return HIT_X_SIDE;
}

// ---------------------------------------------------------------------------
// Column lists and wall drawing
// ---------------------------------------------------------------------------

struct ColumnList {
    ColumnHit entries[COLUMN_HITS];
    int count;
};

inline void list_record(ColumnList& list, int kind, float distance, int texture, int unmirrored, int light) {
    list.entries[list.count++] = ColumnHit{kind, distance, texture, unmirrored, light, nullptr};
}

// trunc(240 / distance); an entry at distance 0 or less counts as infinitely
// near, so the clamp keeps the row arithmetic inside int.
inline int wall_height(float distance) {
    if (!(distance > 0.0f)) {
        return WALL_HEIGHT_LIMIT;
    }
    return trunc_clamped(240.0f / distance, WALL_HEIGHT_LIMIT);
}

// Texture column of a wall or edge entry in a column whose ray is (rayX, rayY).
inline int wall_texture_column(const ColumnHit& hit, float rayX, float rayY) {
    float q = hit.kind == HIT_X_SIDE ? camera.py + hit.distance * rayY : camera.px + hit.distance * rayX;
    float s = q - static_cast<float>(trunc_clamped(q, WALL_HEIGHT_LIMIT));
    int u = clamp_int(trunc_clamped(32.0f * s, 64), 0, TEXTURE_SIZE - 1);
    bool flip = (hit.kind == HIT_X_SIDE && rayX > 0.0f) || (hit.kind == HIT_Y_SIDE && rayY < 0.0f);
    int c = flip ? 31 - u : u;
    return hit.unmirrored ? c : 31 - c;
}

void draw_wall_entry(int column, const ColumnHit& hit, float rayX, float rayY) {
    if (!(hit.distance > 0.0f)) {
        return;
    }
    int h = wall_height(hit.distance);
    int half = h / 2;
    int top = 119 - half > 0 ? 119 - half : 0;
    int bottom = 119 + half < 239 ? 119 + half : 239;
    if (!has_free_rows(column, top, bottom)) {
        return;
    }
    float step = 32.0f / static_cast<float>(h);
    const uint32_t* texels = &worldTextureColours[hit.texture * CELL_TEXELS + wall_texture_column(hit, rayX, rayY)];
    const uint8_t* light = shade_row(hit.light);
    int rowBase = half - HORIZON;
    // Row k of the span reads step * k, recomputed per row (not summed), so
    // clipped spans need no walk through their hidden rows. |t| stays
    // within about 33, so the conversion is always defined.
    draw_texel_runs(
        column, top, bottom, h / TEXTURE_SIZE,
        [&](int y) { return static_cast<int>(step * static_cast<float>(y + rowBase)); },
        [&](int raw, uint32_t& colour) { return shaded_texel(texels[(raw & 31) * TEXTURE_SIZE], light, colour); });
}

// Kept out of line: inlined into the high-wall cast it slows the traversal.
__attribute__((noinline)) void draw_high_wall_entry(int column, const ColumnHit& hit, float rayX, float rayY) {
    if (!(hit.distance > 0.0f)) {
        return;
    }
    int h = wall_height(hit.distance);
    if (h <= 0) {
        return;
    }
    int half = h / 2;
    int top = 120 - h - half > 0 ? 120 - h - half : 0;
    int bottom = 121 - h + half < 239 ? 121 - h + half : 239;
    if (bottom < top || !has_free_rows(column, top, bottom)) {
        return;
    }
    float step = 31.0f / static_cast<float>(h);
    float start = 32.0f * (1.0f - static_cast<float>(bottom - top) / static_cast<float>(h));
    if (start < 0.0f) {
        start = 0.0f;
    }
    const uint32_t* texels = &worldTextureColours[hit.texture * CELL_TEXELS + wall_texture_column(hit, rayX, rayY)];
    const uint8_t* light = shade_row(hit.light);
    // t stays within 0..64: the conversion is always defined.
    draw_texel_runs(
        column, top, bottom, h / TEXTURE_SIZE,
        [&](int y) { return static_cast<int>(start + step * static_cast<float>(y - top)); },
        [&](int raw, uint32_t& colour) { return shaded_texel(texels[(raw & 31) * TEXTURE_SIZE], light, colour); });
}

// Distance of the crossing just made into (mapX, mapY).
inline float crossing_distance(const Traversal& t, int side, float rayX, float rayY) {
    if (side == HIT_X_SIDE) {
        return (static_cast<float>(t.mapX) - camera.px + static_cast<float>(t.adjX)) / rayX;
    }
    return (static_cast<float>(t.mapY) - camera.py + static_cast<float>(t.adjY)) / rayY;
}

// The edge texture on the boundary just crossed (0 when there is none or its
// owner tile lies off the map, which happens only for a camera off the map).
inline int crossed_edge(const Traversal& t, int side, float rayX, float rayY) {
    if (side == HIT_X_SIDE) {
        int owner = rayX > 0.0f ? t.mapX - 1 : t.mapX;
        return owner >= 0 && owner < MAP_SIZE ? world.eastEdges[tile_index(owner, t.mapY)] : 0;
    }
    int owner = rayY > 0.0f ? t.mapY - 1 : t.mapY;
    return owner >= 0 && owner < MAP_SIZE ? world.southEdges[tile_index(t.mapX, owner)] : 0;
}

struct StartTile {
    int x, y;
};

StartTile camera_start_tile(void) {
    return StartTile{trunc_clamped(camera.px, WALL_HEIGHT_LIMIT), trunc_clamped(camera.py, WALL_HEIGHT_LIMIT)};
}

// Rows a wall or edge entry at this distance spans (rows 0..239 when it is
// at distance 0 or less).
inline bool wall_span_finished(int column, float distance) {
    int half = wall_height(distance) / 2;
    return !has_free_rows(column, 119 - half > 0 ? 119 - half : 0, 119 + half < 239 ? 119 + half : 239);
}

// With `drawNow` (a column no sprite reaches, other than the centre column)
// each entry is drawn as soon as it is recorded, nearest first as the list
// would be; farther wall and edge spans lie inside nearer ones, so once an
// entry's rows are all final the rest of the ray cannot show and the cast
// stops there.
void cast_main_column(ColumnList& list, int column, StartTile start, bool drawNow) {
    float rayX = camera.rayX[column];
    float rayY = camera.rayY[column];
    Traversal t;
    traversal_setup(t, camera.px, camera.py, start.x, start.y, rayX, rayY);
    list.count = 0;
    while (list.count < CELL_ENTRY_LIMIT) {
        int side = traversal_step(t);
        while (anyBlockEmpty && in_empty_block(t.mapX, t.mapY)) {
            side = traversal_step(t);
        }
        if (!tile_inside(t.mapX, t.mapY) || traversal_left_box(t, mainBox)) {
            break;
        }
        int wall = world.walls[tile_index(t.mapX, t.mapY)];
        int edge = crossed_edge(t, side, rayX, rayY);
        if ((wall | edge) == 0) {
            continue;
        }
        float distance = crossing_distance(t, side, rayX, rayY);
        int light = frameLight[tile_index(t.mapX, t.mapY)];
        int first = list.count;
        if (wall != 0) {
            list_record(list, side, distance, wall, 0, light);
        }
        if (edge != 0) {
            float across = side == HIT_X_SIDE ? rayX : rayY;
            list_record(list, side, distance, edge, across < 0.0f ? 1 : 0, light);
        }
        if (drawNow) {
            for (int i = first; i < list.count; i++) {
                draw_wall_entry(column, list.entries[i], rayX, rayY);
            }
            if (wall_span_finished(column, distance)) {
                break;
            }
        }
        if (wall >= 1 && wall <= 63) {
            break;
        }
    }
}

void cast_high_wall_column(ColumnList& list, int column, StartTile start) {
    float rayX = camera.rayX[column];
    float rayY = camera.rayY[column];
    Traversal t;
    traversal_setup(t, camera.px, camera.py, start.x, start.y, rayX, rayY);
    list.count = 0;
    while (list.count < CELL_ENTRY_LIMIT) {
        int side = traversal_step(t);
        if (!tile_inside(t.mapX, t.mapY) || traversal_left_box(t, highWallBox)) {
            break;
        }
        int band = world.highWalls[tile_index(t.mapX, t.mapY)];
        if (band == 0) {
            continue;
        }
        float distance = crossing_distance(t, side, rayX, rayY);
        list_record(list, side, distance, band, 0, frameLight[tile_index(t.mapX, t.mapY)]);
        // Nearest first, as the list would be drawn; so the checks below
        // see this band's rows final and can end the cast early.
        draw_high_wall_entry(column, list.entries[list.count - 1], rayX, rayY);
        // Once a band's base reaches the horizon, every farther one lies below it.
        int h = wall_height(distance);
        if (HORIZON - h / 2 >= 119) {
            break;
        }
        // Farther bands lie within rows (top of this band)..121: when those
        // are all final already, nothing farther can show.
        int top = 120 - h - h / 2;
        if (!has_free_rows(column, top > 0 ? top : 0, 121)) {
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------

// A sprite that passed the projection and can be drawn this frame.
struct VisibleSprite {
    Sprite* sprite;
    int texture;
    int light;
    float left;    // screenX
    float right;   // screenX + screenWidth
};

VisibleSprite visibleSprites[MAX_SPRITES];
int visibleSpriteCount = 0;

// Where each texture row of a sprite starts: row k of the square reads
// trunc(t) with t a running single-precision sum (0, then + step per row),
// so texture row v covers rows start[v] .. start[v + 1] - 1 (none when the
// sum leaps over v). Rows the sum takes past 31 keep row 31. Worked out
// once per sprite and frame, when the sprite is first drawn.
struct SpriteRows {
    int start[TEXTURE_SIZE + 1];
};
SpriteRows spriteRows[MAX_SPRITES];
bool spriteRowsReady[MAX_SPRITES];

// Frame of a sprite after its directional offset (64-bit so no map value
// can overflow it).
int64_t sprite_texture(const Sprite& sprite) {
    int64_t texture = sprite.frame;
    if (sprite.directional) {
        float a = sprite.angle - camera.rotation;
        if (a < 0.0f) {
            a += 6.2831855f;
        }
        // The first bound is a float; the others are compared in double, so
        // a = 2.3561945f (just below 3/4 pi as a double) still counts as +2.
        double wide = a;
        if (a < 0.7853982f) {
            texture += 0;
        } else if (wide < 2.35619455575943) {
            texture += 2;
        } else if (wide < 3.9269909262657166) {
            texture += 4;
        } else if (wide < 5.497787296772003) {
            texture += 6;
        }
    }
    return texture;
}

// A sprite whose position is not finite is not projected: its rectangle
// and depth are zeroed so neither the drawing nor the weapons see it. One
// off the grid is drawn like any other; its light comes from the nearest
// tile of the map.
bool sprite_is_placeable(const Sprite& sprite) {
    return std::isfinite(sprite.x) && std::isfinite(sprite.y) && std::isfinite(sprite.z);
}

void project_sprite(Sprite& sprite) {
    float dx = sprite.x - camera.px;
    float dy = sprite.y - camera.py;
    float invDet = 1.0f / (camera.planeX * -camera.cosT - camera.planeY * camera.sinT);
    float tX = invDet * (-camera.cosT * dx - camera.sinT * dy);
    float depth = invDet * (camera.planeX * dy - camera.planeY * dx);
    int size;
    int half;
    if (depth > 0.0f && depth < 0.1f) {
        depth = 0.1f;
        size = 2400;
        half = 1200;
    } else {
        // At depth exactly 0 the clamps give a huge square; it is never drawn.
        size = depth != 0.0f ? trunc_clamped(std::fabs(240.0f / depth), SCREEN_COORD_LIMIT) : SCREEN_COORD_LIMIT;
        half = size / 2;
    }
    sprite.screenX = static_cast<float>(trunc_clamped((tX / depth + 1.0f) * 160.0f, SCREEN_COORD_LIMIT) - half);
    sprite.screenY = static_cast<float>(120 - trunc_clamped(sprite.z / depth, SCREEN_COORD_LIMIT) - half);
    sprite.screenWidth = static_cast<float>(size);
    sprite.screenHeight = static_cast<float>(size);
    sprite.depth = depth;
}

void project_sprites(void) {
    visibleSpriteCount = 0;
    memset(spriteRowsReady, 0, sizeof(spriteRowsReady));
    for (Sprite& sprite : world.sprites) {
        if (!sprite.active) {
            continue;
        }
        if (!sprite_is_placeable(sprite)) {
            sprite.screenX = sprite.screenY = sprite.screenWidth = sprite.screenHeight = 0.0f;
            sprite.depth = 0.0f;
            continue;
        }
        project_sprite(sprite);
        int64_t texture = sprite_texture(sprite);
        float right = sprite.screenX + sprite.screenWidth;
        // Frames outside the atlas are not drawn.
        if (!(sprite.depth > SPRITE_MIN_DEPTH) || texture < 0 || texture >= ATLAS_CELLS || right <= 0.0f ||
            sprite.screenX > static_cast<float>(SCREEN_WIDTH - 1)) {
            continue;
        }
        int light = sprite.light > 0 ? SELF_LIT
                                     : world_get_light(trunc_clamped(sprite.x, SCREEN_COORD_LIMIT),
                                                       trunc_clamped(sprite.y, SCREEN_COORD_LIMIT));
        visibleSprites[visibleSpriteCount++] =
            VisibleSprite{&sprite, static_cast<int>(texture), light, sprite.screenX, right};
    }
}

inline void insert_sprite(ColumnList& list, const VisibleSprite& visible) {
    float depth = visible.sprite->depth;
    int slot = 0;
    while (slot < list.count && list.entries[slot].distance < depth) {
        slot++;
    }
    for (int k = list.count; k > slot; k--) {
        list.entries[k] = list.entries[k - 1];
    }
    list.entries[slot] = ColumnHit{HIT_SPRITE, depth, visible.texture, 0, visible.light, visible.sprite};
    list.count++;
}

// Per column, one bit per visible sprite that reaches it, in table order:
// a column finds its sprites without testing every one of them.
constexpr int SPRITE_WORDS = MAX_SPRITES / 64;
uint64_t spritesInColumn[SCREEN_WIDTH][SPRITE_WORDS];
int spriteWordsUsed = 0;

// Sprites go in table order, each before the first entry at the same or a
// greater distance, while the list holds at most 30 entries.
void insert_sprites(ColumnList& list, int column) {
    for (int word = 0; word < spriteWordsUsed; word++) {
        for (uint64_t bits = spritesInColumn[column][word]; bits != 0 && list.count <= SPRITE_ENTRY_LIMIT;
             bits &= bits - 1) {
            insert_sprite(list, visibleSprites[word * 64 + __builtin_ctzll(bits)]);
        }
    }
}

const SpriteRows& sprite_rows(const Sprite& sprite, int rows) {
    size_t index = static_cast<size_t>(&sprite - world.sprites);
    SpriteRows& table = spriteRows[index];
    if (spriteRowsReady[index]) {
        return table;
    }
    float step = 32.0f / sprite.screenHeight;
    float t = 0.0f;
    int v = 0;
    table.start[0] = 0;
    for (int k = 0; k < rows && v < TEXTURE_SIZE - 1; k++, t += step) {
        int reached = std::min(static_cast<int>(t), TEXTURE_SIZE - 1);
        while (v < reached) {
            table.start[++v] = k;
        }
    }
    while (v < TEXTURE_SIZE) {
        table.start[++v] = rows;
    }
    spriteRowsReady[index] = true;
    return table;
}

void draw_sprite_entry(int column, const ColumnHit& hit) {
    const Sprite& sprite = *hit.sprite;
    int col = trunc_clamped(static_cast<float>(column) - sprite.screenX, SCREEN_COORD_LIMIT);
    int u = clamp_int(trunc_clamped(static_cast<float>(col * 32) / sprite.screenWidth, 64), 0, TEXTURE_SIZE - 1);
    int top = trunc_clamped(sprite.screenY, SCREEN_COORD_LIMIT);
    int end = trunc_clamped(sprite.screenY + sprite.screenHeight, SCREEN_COORD_LIMIT);
    int first = top > 0 ? top : 0;
    int last = end < SCREEN_HEIGHT ? end : SCREEN_HEIGHT;
    if (last <= first || !has_free_rows(column, first, last - 1)) {
        return;
    }
    // Rows off the screen are not drawn but still advance the texture row.
    const SpriteRows& rows = sprite_rows(sprite, end - top);
    const uint32_t* texels = &worldTextureColours[hit.texture * CELL_TEXELS + u];
    bool selfLit = hit.light > 100;
    const uint8_t* light = shade_row(hit.light);
    bool flash = sprite.flash != 0;
    for (int v = 0; v < TEXTURE_SIZE; v++) {
        int from = std::max(top + rows.start[v], first);
        int to = std::min(top + rows.start[v + 1], last) - 1;
        uint32_t texel = texels[v * TEXTURE_SIZE];
        if (from > to || is_transparent(texel)) {
            continue;
        }
        uint32_t colour = flash ? 0xFFFFFFFFu : texel;
        colour = selfLit || light == shadeTable[100] ? colour : shade(colour, light);
        fill_free_rows(column, from, to, colour);
    }
}

void draw_column_list(const ColumnList& list, int column) {
    float rayX = camera.rayX[column];
    float rayY = camera.rayY[column];
    // Nearest first: coverage keeps what a nearer entry already drew. Once
    // a wall or edge span is all final, the farther ones (inside it) cannot
    // show; only sprites can still reach other rows.
    bool wallsHidden = false;
    for (int i = 0; i < list.count && !column_covered_to(column, SCREEN_HEIGHT - 1); i++) {
        const ColumnHit& hit = list.entries[i];
        if (hit.kind == HIT_SPRITE) {
            draw_sprite_entry(column, hit);
        } else if (!wallsHidden) {
            draw_wall_entry(column, hit, rayX, rayY);
            wallsHidden = wall_span_finished(column, hit.distance);
        }
    }
}

// ---------------------------------------------------------------------------
// Sky, floors and ceilings
// ---------------------------------------------------------------------------

void draw_sky(void) {
    if (!world_has_sky || worldSkyColours == nullptr || worldSkyWidth <= 0 || worldSkyHeight <= 0) {
        return;
    }
    int offset = trunc_clamped(camera.rotation / 1.5707964f * 320.0f, SCREEN_COORD_LIMIT);
    static int skyColumn[SCREEN_WIDTH];
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        // A non-negative remainder, so a turn below 0 cannot index before the row.
        int wrapped = (column + offset) % worldSkyWidth;
        skyColumn[column] = wrapped < 0 ? wrapped + worldSkyWidth : wrapped;
    }
    for (int y = 0; y < HORIZON; y++) {
        // A sky shorter than the band repeats its last row downward.
        int skyRow = y < worldSkyHeight ? y : worldSkyHeight - 1;
        const uint32_t* source = worldSkyColours + static_cast<size_t>(skyRow) * worldSkyWidth;
        uint32_t* row = screen_row(y);
        int word = y >> 6;
        uint64_t bit = uint64_t{1} << (y & 63);
        for (int column = 0; column < SCREEN_WIDTH; column += 4) {
            uint64_t taken =
                (covered[column][word] | covered[column + 1][word] | covered[column + 2][word] | covered[column + 3][word]) &
                bit;
            // Four free pixels over four neighbouring sky texels: one copy.
            if (taken == 0 && skyColumn[column + 3] == skyColumn[column] + 3) {
                memcpy(row + column, source + skyColumn[column], 4 * sizeof(uint32_t));
                continue;
            }
            for (int k = column; k < column + 4; k++) {
                if (!is_covered(k, y)) {
                    row[k] = source[skyColumn[k]];
                }
            }
        }
    }
}

// The edge rays of the view: L (offset -1) and the step across to Rr (+1).
struct PlaneRays {
    float leftX, leftY;
    float spanX, spanY;
};

PlaneRays plane_rays(void) {
    float leftX = camera.sinT - camera.planeX;
    float leftY = -camera.cosT - camera.planeY;
    float rightX = camera.sinT + camera.planeX;
    float rightY = camera.planeY - camera.cosT;
    return PlaneRays{leftX, leftY, rightX - leftX, rightY - leftY};
}

// Screen row y of a plane at `distance`: the map point under each column,
// its layer value and texel. `solid` draws black texels too (the floor).
// Neighbouring columns mostly fall on the same tile, so the tile's texture
// and shading are looked up again only when the tile changes.
// A ceiling layer's row that cannot reach any of its tiles draws nothing.
bool plane_row_may_draw(const TileBox* box, float x, float y, float stepX, float stepY) {
    if (box == nullptr) {
        return true;
    }
    float endX = x + stepX * static_cast<float>(SCREEN_WIDTH);
    float endY = y + stepY * static_cast<float>(SCREEN_WIDTH);
    return box->maxX >= 0 && span_meets_tiles(std::min(x, endX), std::max(x, endX), box->minX, box->maxX) &&
           span_meets_tiles(std::min(y, endY), std::max(y, endY), box->minY, box->maxY);
}

// Tile and texel of a plane point by the general rule: the tile wraps every
// 128, the texel comes from the point's offset into its tile.
struct PlainPoint {
    static void at(float x, float y, int& tile, int& texel) {
        int tx = static_cast<int>(x) & (MAP_SIZE - 1);
        int ty = static_cast<int>(y) & (MAP_SIZE - 1);
        int u = static_cast<int>(32.0f * (x - static_cast<float>(tx))) & 31;
        int v = static_cast<int>(32.0f * (y - static_cast<float>(ty))) & 31;
        tile = tile_index(tx, ty);
        texel = v * TEXTURE_SIZE + u;
    }
};

// The same for points at 0 or beyond in both axes, where x - tx is exact:
// one conversion of 32 x gives the tile (high bits) and the column (low five).
struct NonNegativePoint {
    static void at(float x, float y, int& tile, int& texel) {
        int fx = static_cast<int>(32.0f * x);
        int fy = static_cast<int>(32.0f * y);
        tile = tile_index((fx >> 5) & (MAP_SIZE - 1), (fy >> 5) & (MAP_SIZE - 1));
        texel = (fy & 31) * TEXTURE_SIZE + (fx & 31);
    }
};

// Whether every point of a row's walk along one axis stays at 0 or beyond
// (and small enough for 32 x to fit an int), with room for the rounding of
// the running sum.
bool walk_stays_non_negative(float start, float step) {
    float end = start + step * static_cast<float>(SCREEN_WIDTH);
    float margin = 1.0f + std::fabs(start) * 0.001f;
    return std::min(start, end) >= margin && std::max(start, end) < 1.0e7f;
}

struct PlaneWalk {
    float x, y, stepX, stepY;
};

// The points of up to eight plane rows, column by column. Each row's point
// is a running single-precision sum; summing eight rows side by side keeps
// the additions of one row from waiting on each other.
constexpr int PLANE_BATCH = 8;
struct PlanePoints {
    float x[SCREEN_WIDTH][PLANE_BATCH];
    float y[SCREEN_WIDTH][PLANE_BATCH];
};
alignas(16) PlanePoints planePoints;

void plane_points_walk(const PlaneWalk (&walks)[PLANE_BATCH]) {
    float x[PLANE_BATCH], y[PLANE_BATCH], stepX[PLANE_BATCH], stepY[PLANE_BATCH];
    for (int lane = 0; lane < PLANE_BATCH; lane++) {
        x[lane] = walks[lane].x;
        y[lane] = walks[lane].y;
        stepX[lane] = walks[lane].stepX;
        stepY[lane] = walks[lane].stepY;
    }
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        for (int lane = 0; lane < PLANE_BATCH; lane++) {
            planePoints.x[column][lane] = x[lane];
            planePoints.y[column][lane] = y[lane];
            x[lane] += stepX[lane];
            y[lane] += stepY[lane];
        }
    }
}

// One point of a plane row. Neighbouring points near the horizon fall on
// different tiles, so the tile is looked up for every point and the result
// selected instead of branched on: a mispredicted branch costs more than two
// byte loads.
template <class Point, bool SOLID>
inline void plane_pixel(uint32_t* row, int column, int lane, const uint8_t* layer, int word, uint64_t bit,
                        bool keepCoverage) {
    if (covered[column][word] & bit) {
        return;
    }
    // Points beyond the map repeat its layers every 128 tiles.
    int tile;
    int texel;
    Point::at(planePoints.x[column][lane], planePoints.y[column][lane], tile, texel);
    int texture = layer[tile];
    // A ceiling layer is mostly 0 in long stretches: there a branch pays.
    if (!SOLID && texture == 0) {
        return;
    }
    uint32_t colour = worldTextureColours[texture * CELL_TEXELS + texel];
    uint32_t shaded = shade_level(colour, frameLight[tile]);
    if (SOLID) {
        row[column] = shaded;
        if (keepCoverage) {
            covered[column][word] |= bit;
        }
    } else {
        // Black texels leave the pixel.
        bool opaque = !is_transparent(colour);
        row[column] = opaque ? shaded : row[column];
        covered[column][word] |= opaque ? bit : 0;
    }
}

#ifdef __SSE2__
// Four floor points whose pixels are all free, fetched and then shaded
// together: the same products as shade_level, four pixels per multiply run.
template <class Point>
inline void floor_four(uint32_t* row, int column, int lane) {
    alignas(16) uint32_t colours[4];
    int levels[4];
    for (int k = 0; k < 4; k++) {
        int tile;
        int texel;
        Point::at(planePoints.x[column + k][lane], planePoints.y[column + k][lane], tile, texel);
        colours[k] = worldTextureColours[world.floors[tile] * CELL_TEXELS + texel];
        levels[k] = frameLight[tile];
    }
    __m128i zero = _mm_setzero_si128();
    __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(colours));
    __m128i low = _mm_unpacklo_epi8(bytes, zero);
    __m128i high = _mm_unpackhi_epi8(bytes, zero);
    __m128i whole[4];
    __m128i lanes[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                        _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    for (int k = 0; k < 4; k++) {
        whole[k] = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(lanes[k]), _mm_load_ps(shadeFactors[levels[k]])));
    }
    __m128i packed = _mm_packus_epi16(_mm_packs_epi32(whole[0], whole[1]), _mm_packs_epi32(whole[2], whole[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + column), packed);
}
#endif

// Draws screen row y from the points of batch lane `lane`.
template <class Point, bool SOLID>
void walk_plane_row(int y, const uint8_t* layer, int lane) {
    uint32_t* row = screen_row(y);
    int word = y >> 6;
    uint64_t bit = uint64_t{1} << (y & 63);
    // Only the sky comes after the floor, and it keeps above row 120.
    bool keepCoverage = y <= HORIZON;
    for (int column = 0; column < SCREEN_WIDTH; column += 4) {
#ifdef __SSE2__
        bool fourFree =
            ((covered[column][word] | covered[column + 1][word] | covered[column + 2][word] | covered[column + 3][word]) &
             bit) == 0;
        if (SOLID && !keepCoverage && fourFree) {
            floor_four<Point>(row, column, lane);
            continue;
        }
#endif
        for (int k = column; k < column + 4; k++) {
            plane_pixel<Point, SOLID>(row, k, lane, layer, word, bit, keepCoverage);
        }
    }
}

// One plane row to draw: its screen row and the distance of its points.
struct PlaneRow {
    int y;
    float distance;
};

// Draws the rows of one plane layer, eight at a time. `box`, when given,
// bounds the nonzero tiles of a layer with transparent 0.
void draw_plane_rows(const PlaneRow* rows, int count, const uint8_t* layer, const TileBox* box, const PlaneRays& rays,
                     bool solid) {
    for (int first = 0; first < count; first += PLANE_BATCH) {
        PlaneWalk walks[PLANE_BATCH] = {};
        bool live[PLANE_BATCH] = {};
        bool any = false;
        for (int lane = 0; lane < PLANE_BATCH && first + lane < count; lane++) {
            const PlaneRow& row = rows[first + lane];
            walks[lane] = PlaneWalk{camera.px + row.distance * rays.leftX, camera.py + row.distance * rays.leftY,
                                    row.distance * rays.spanX / 320.0f, row.distance * rays.spanY / 320.0f};
            // A finished row or one that cannot reach the layer's tiles is skipped whole.
            live[lane] = !((fullRows[row.y >> 6] >> (row.y & 63)) & 1u) &&
                         plane_row_may_draw(box, walks[lane].x, walks[lane].y, walks[lane].stepX, walks[lane].stepY);
            any = any || live[lane];
        }
        if (!any) {
            continue;
        }
        plane_points_walk(walks);
        for (int lane = 0; lane < PLANE_BATCH; lane++) {
            if (!live[lane]) {
                continue;
            }
            int y = rows[first + lane].y;
            const PlaneWalk& walk = walks[lane];
            bool nonNegative =
                walk_stays_non_negative(walk.x, walk.stepX) && walk_stays_non_negative(walk.y, walk.stepY);
            if (solid) {
                nonNegative ? walk_plane_row<NonNegativePoint, true>(y, layer, lane)
                            : walk_plane_row<PlainPoint, true>(y, layer, lane);
            } else {
                nonNegative ? walk_plane_row<NonNegativePoint, false>(y, layer, lane)
                            : walk_plane_row<PlainPoint, false>(y, layer, lane);
            }
        }
    }
}

// High ceiling before the floor: on row 120 the high ceiling covers the floor.
void draw_high_ceiling_and_floor(const PlaneRays& rays) {
    PlaneRow rows[HORIZON + 1];
    if (highCeilingBox.maxX >= 0) {
        for (int i = 0; i <= HORIZON; i++) {
            rows[i] = PlaneRow{HORIZON - i, 360.0f / static_cast<float>(i > 1 ? i : 1)};
        }
        draw_plane_rows(rows, HORIZON + 1, world.highCeilings, &highCeilingBox, rays, false);
    }
    // Row 240 (i = 120) lies below the screen.
    for (int i = 0; i < HORIZON; i++) {
        rows[i] = PlaneRow{HORIZON + i, 120.0f / static_cast<float>(i > 1 ? i : 1)};
    }
    draw_plane_rows(rows, HORIZON, world.floors, nullptr, rays, true);
}

// Row 119 would lie at an infinite distance; it is left to the other passes
// (every wall or edge entry covers that row anyway).
void draw_ceiling(const PlaneRays& rays) {
    if (ceilingBox.maxX < 0) {
        return;
    }
    PlaneRow rows[HORIZON - 1];
    for (int y = 118; y >= 0; y--) {
        rows[118 - y] = PlaneRow{y, 120.0f / static_cast<float>(119 - y)};
    }
    draw_plane_rows(rows, HORIZON - 1, world.ceilings, &ceilingBox, rays, false);
}

void hide_all_sprites(void) {
    for (Sprite& sprite : world.sprites) {
        if (sprite.active) {
            sprite.screenX = sprite.screenY = sprite.screenWidth = sprite.screenHeight = 0.0f;
            sprite.depth = 0.0f;
        }
    }
}

ColumnList columnList;


// Columns that some visible sprite reaches (by the insertion's own test).
bool spriteInColumn[SCREEN_WIDTH];

void mark_sprite_columns(void) {
    memset(spriteInColumn, 0, sizeof(spriteInColumn));
    spriteWordsUsed = (visibleSpriteCount + 63) / 64;
    for (uint64_t* words : spritesInColumn) {
        for (int word = 0; word < spriteWordsUsed; word++) {
            words[word] = 0;
        }
    }
    for (int i = 0; i < visibleSpriteCount; i++) {
        const VisibleSprite& visible = visibleSprites[i];
        int from = clamp_int(static_cast<int>(std::floor(visible.left)) - 1, 0, SCREEN_WIDTH - 1);
        int to = clamp_int(static_cast<int>(std::ceil(std::min(visible.right, 1000.0f))) + 1, 0, SCREEN_WIDTH - 1);
        for (int column = from; column <= to; column++) {
            float at = static_cast<float>(column);
            if (visible.left <= at && at < visible.right) {
                spriteInColumn[column] = true;
                spritesInColumn[column][i / 64] |= uint64_t{1} << (i % 64);
            }
        }
    }
}

void main_pass(StartTile start) {
    mark_sprite_columns();
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        bool drawNow = !spriteInColumn[column] && column != SCREEN_WIDTH / 2;
        cast_main_column(columnList, column, start, drawNow);
        if (drawNow) {
            continue;
        }
        if (column == SCREEN_WIDTH / 2) {
            raycaster_centre_column_distance =
                columnList.count > 0 ? columnList.entries[columnList.count - 1].distance : NO_HIT_DISTANCE;
        }
        insert_sprites(columnList, column);
        draw_column_list(columnList, column);
    }
}

void high_wall_pass(StartTile start) {
    if (highWallBox.maxX < 0) {
        return;
    }
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        // A band never reaches below row 121.
        if (column_covered_to(column, 121)) {
            continue;
        }
        cast_high_wall_column(columnList, column, start);
    }
}

}  // namespace

// The view is composed nearest first (see `covered`): walls, edges and
// sprites; the ceiling; the high walls; the high ceiling and the floor; the
// sky. Each pixel keeps the first surface that is not transparent there,
// which is what drawing the passes the other way round, far to near, leaves.
void raycaster_render(float x, float y, float rotation) {
    raycaster_draw_view(Vector2{x, y}, rotation, vantor_screen_frame());
}

void raycaster_draw_view(Vector2 position, float rotation, const PixelFrame& frame) {
    // The view is 320 x 240; a frame too small for it (or without pixels)
    // gets nothing.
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
    draw_sky();
}

// ---------------------------------------------------------------------------
// Ray query
// ---------------------------------------------------------------------------

namespace {

// The boundary line crossed by the last step, and the point on it.
Vector2 ray_point_on_crossing(float x, float y, float dx, float dy, int side, int tileX, int tileY) {
    if (side == HIT_X_SIDE) {
        float line = static_cast<float>(dx >= 0.0f ? tileX : tileX + 1);
        float t = (line - x) / dx;
        return Vector2{x + t * dx, y + t * dy};
    }
    float line = static_cast<float>(dy >= 0.0f ? tileY : tileY + 1);
    float t = (line - y) / dy;
    return Vector2{x + t * dx, y + t * dy};
}

}  // namespace

Vector2 raycaster_get_ray_hitpoint_extended(float x, float y, float dx, float dy, int32_t& tileX,
                                            int32_t& tileY) {
    tileX = trunc_clamped(x, WALL_HEIGHT_LIMIT);
    tileY = trunc_clamped(y, WALL_HEIGHT_LIMIT);
    // No direction (or no usable numbers): the start point itself.
    bool usable = std::isfinite(x) && std::isfinite(y) && std::isfinite(dx) && std::isfinite(dy);
    if (!usable || (dx == 0.0f && dy == 0.0f)) {
        return Vector2{x, y};
    }
    Traversal t;
    traversal_setup(t, x, y, tileX, tileY, dx, dy);
    int side;
    for (;;) {
        side = traversal_step(t);
        if (!tile_inside(t.mapX, t.mapY)) {
            break;
        }
        if (side == HIT_X_SIDE) {
            int owner = dx >= 0.0f ? t.mapX - 1 : t.mapX;
            if (owner >= 0 && owner < MAP_SIZE && world.eastEdgeSolid[tile_index(owner, t.mapY)]) {
                tileX = owner;
                tileY = t.mapY;
                return ray_point_on_crossing(x, y, dx, dy, side, t.mapX, t.mapY);
            }
        } else {
            int owner = dy >= 0.0f ? t.mapY - 1 : t.mapY;
            if (owner >= 0 && owner < MAP_SIZE && world.southEdgeSolid[tile_index(t.mapX, owner)]) {
                tileX = t.mapX;
                tileY = owner;
                return ray_point_on_crossing(x, y, dx, dy, side, t.mapX, t.mapY);
            }
        }
        if (world.walls[tile_index(t.mapX, t.mapY)] != 0) {
            break;
        }
    }
    tileX = t.mapX;
    tileY = t.mapY;
    return ray_point_on_crossing(x, y, dx, dy, side, t.mapX, t.mapY);
}
