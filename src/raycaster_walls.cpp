// The column passes: walls, see-through walls and edges (with the sprites
// each column holds), and the high-wall band above them.
#include "raycaster_internal.h"

#include "content.h"

namespace raycaster_internal {

// trunc(WALL_ROWS / distance); an entry at distance 0 or less counts as infinitely
// near, so the clamp keeps the row arithmetic inside int.
static inline int wall_height(float distance) {
    if (!(distance > 0.0f)) {
        return WALL_HEIGHT_LIMIT;
    }
    return trunc_clamped(WALL_ROWS / distance, WALL_HEIGHT_LIMIT);
}

// Texture column of a wall or edge entry in a column whose ray is (rayX, rayY).
static inline int wall_texture_column(const ColumnHit& hit, float rayX, float rayY) {
    float q = hit.kind == HIT_X_SIDE ? camera.py + hit.distance * rayY : camera.px + hit.distance * rayX;
    float s = q - static_cast<float>(trunc_clamped(q, WALL_HEIGHT_LIMIT));
    int u = clamp_int(trunc_clamped(32.0f * s, 64), 0, TEXTURE_SIZE - 1);
    bool flip = (hit.kind == HIT_X_SIDE && rayX > 0.0f) || (hit.kind == HIT_Y_SIDE && rayY < 0.0f);
    int c = flip ? TEXEL_LAST - u : u;
    return hit.unmirrored ? c : TEXEL_LAST - c;
}

// A span at least this tall draws from its shaded texture column.
constexpr int SHADED_COLUMN_ROWS = TEXTURE_SIZE;

// Rows top..bottom of a free span whose texels all show, from the shaded
// texture column: four rows' texel rows come from one multiply, with the
// products and conversions of the one-row form.
static void draw_opaque_wall_rows(int column, int top, int bottom, float step, int rowBase,
                                  const uint32_t* colours) {
    uint32_t* base = screen_row(0) + column;
    int y = top;
#ifdef RAYCASTER_FOUR_LANES
    Floats4 steps = floats4_splat(step);
    Ints4 rows = ints4_make(top + rowBase, top + rowBase + 1, top + rowBase + 2, top + rowBase + 3);
    for (; y + 3 <= bottom; y += 4) {
        alignas(16) int32_t raw[4];
        Ints4 whole = ints4_trunc_small(floats4_mul(steps, floats4_from_ints(rows)));  // 0..32
        ints4_store(raw, ints4_and(whole, ints4_splat(TEXEL_LAST)));
        rows = ints4_add(rows, ints4_splat(4));
        for (int k = 0; k < 4; k++) {
            base[(y + k) * viewRowStep] = colours[raw[k]];
        }
    }
#endif
    for (; y <= bottom; y++) {
        base[y * viewRowStep] =
            colours[static_cast<int>(step * static_cast<float>(y + rowBase)) & TEXEL_LAST];
    }
    for (int word = top >> 6; word <= (bottom >> 6); word++) {
        covered[column][word] |= row_mask(word, top, bottom);
    }
}

// The texture column a wall entry last read, shaded: the neighbouring
// screen columns of a near wall read the same texture column in the same
// light, so they share one shading of its 32 texels. Forgotten at the start
// of every frame (the atlas and the light may have changed since).
struct ShadedColumn {
    const uint32_t* texels;  // the column's first texel; null when nothing is kept
    int level;
    uint32_t shows;  // bit v: texel v is not black
    alignas(16) uint32_t colours[TEXTURE_SIZE];
};
static ShadedColumn shadedColumn;

static void forget_shaded_column(void) {
    shadedColumn.texels = nullptr;
}

static inline bool shaded_column_kept(const uint32_t* texels, int level) {
    return shadedColumn.texels == texels && shadedColumn.level == level;
}

// The 32 texels of a texture column (every TEXTURE_SIZE-th word from
// `texels`) shaded by a light level 0..100, and which of them show.
static const ShadedColumn& shaded_column(const uint32_t* texels, int level) {
    ShadedColumn& kept = shadedColumn;
    if (shaded_column_kept(texels, level)) {
        return kept;
    }
    kept.texels = texels;
    kept.level = level;
    uint32_t shows = 0;
    for (int v = 0; v < TEXTURE_SIZE; v++) {
        kept.colours[v] = texels[v * TEXTURE_SIZE];
        shows |= static_cast<uint32_t>(!is_transparent(kept.colours[v])) << v;
    }
    kept.shows = shows;
    if (level < 100) {
#ifdef RAYCASTER_FOUR_LANES
        Floats4 factors = floats4_load(shadeFactors[level]);
        for (int v = 0; v < TEXTURE_SIZE; v += 4) {
            Ints4 channels[4];
            colours4_channels(kept.colours + v, channels);
            for (Ints4& c : channels) {
                c = ints4_trunc_small(floats4_mul(floats4_from_ints(c), factors));  // 0..255
            }
            colours4_store(kept.colours + v, channels);
        }
#else
        for (uint32_t& colour : kept.colours) {
            colour = shade_level(colour, level);
        }
#endif
    }
    return kept;
}

// Rows top..bottom of a free span from the shaded texture column, some of
// whose texels are black (they leave their pixel, which stays free): four
// rows' texel rows come from one multiply, as for an opaque column.
static void draw_shown_wall_rows(int column, int top, int bottom, float step, int rowBase,
                                 const ShadedColumn& shaded) {
    uint32_t* base = screen_row(0) + column;
    uint64_t drawn[COVER_WORDS] = {};
    int y = top;
#ifdef RAYCASTER_FOUR_LANES
    Floats4 steps = floats4_splat(step);
    Ints4 rows = ints4_make(top + rowBase, top + rowBase + 1, top + rowBase + 2, top + rowBase + 3);
    for (; y + 3 <= bottom; y += 4) {
        alignas(16) int32_t raw[4];
        Ints4 whole = ints4_trunc_small(floats4_mul(steps, floats4_from_ints(rows)));  // -33..33
        ints4_store(raw, ints4_and(whole, ints4_splat(TEXEL_LAST)));
        rows = ints4_add(rows, ints4_splat(4));
        for (int k = 0; k < 4; k++) {
            if (((shaded.shows >> raw[k]) & 1u) != 0) {
                base[(y + k) * viewRowStep] = shaded.colours[raw[k]];
                drawn[(y + k) >> 6] |= uint64_t{1} << ((y + k) & 63);
            }
        }
    }
#endif
    for (; y <= bottom; y++) {
        int raw = static_cast<int>(step * static_cast<float>(y + rowBase)) & TEXEL_LAST;
        if (((shaded.shows >> raw) & 1u) != 0) {
            base[y * viewRowStep] = shaded.colours[raw];
            drawn[y >> 6] |= uint64_t{1} << (y & 63);
        }
    }
    for (int word = top >> 6; word <= (bottom >> 6); word++) {
        covered[column][word] |= drawn[word];
    }
}

// The rows y..bottom of a short free span that no group of lanes took, one
// at a time, then every row the span drew marked covered in its column.
static inline void finish_short_wall_rows(int column, int y, int top, int bottom, float step, int rowBase,
                                          const uint32_t* texels, int level, uint64_t* drawn) {
    uint32_t* base = screen_row(0) + column;
    for (; y <= bottom; y++) {
        uint32_t texel =
            texels[(static_cast<int>(step * static_cast<float>(y + rowBase)) & TEXEL_LAST) * TEXTURE_SIZE];
        if (!is_transparent(texel)) {
            base[y * viewRowStep] = shade_level(texel, level);
            drawn[y >> 6] |= uint64_t{1} << (y & 63);
        }
    }
    for (int word = top >> 6; word <= (bottom >> 6); word++) {
        covered[column][word] |= drawn[word];
    }
}

// Rows top..bottom of a free span shorter than a texture: nearly every row
// reads a texel of its own, so texels are fetched and shaded four rows at a
// time, with the products and conversions of the one-row form.
static void draw_short_wall_rows(int column, int top, int bottom, float step, int rowBase,
                                 const uint32_t* texels, int level) {
    uint64_t drawn[COVER_WORDS] = {};
    int y = top;
#ifdef RAYCASTER_FOUR_LANES
    uint32_t* base = screen_row(0) + column;
    Floats4 steps = floats4_splat(step);
    Floats4 factors = floats4_load(shadeFactors[level]);
    Ints4 rows = ints4_make(top + rowBase, top + rowBase + 1, top + rowBase + 2, top + rowBase + 3);
    for (; y + 3 <= bottom; y += 4) {
        alignas(16) int32_t raw[4];
        alignas(16) uint32_t colours[4];
        Ints4 whole = ints4_trunc_small(floats4_mul(steps, floats4_from_ints(rows)));
        ints4_store(raw, ints4_and(whole, ints4_splat(TEXEL_LAST)));
        rows = ints4_add(rows, ints4_splat(4));
        for (int k = 0; k < 4; k++) {
            colours[k] = texels[raw[k] * TEXTURE_SIZE];
        }
        uint32_t texel[4] = {colours[0], colours[1], colours[2], colours[3]};
        Ints4 channels[4];
        colours4_channels(colours, channels);
        for (Ints4& c : channels) {
            c = ints4_trunc_small(floats4_mul(floats4_from_ints(c), factors));  // 0..255
        }
        colours4_store(colours, channels);
        for (int k = 0; k < 4; k++) {
            if (!is_transparent(texel[k])) {
                base[(y + k) * viewRowStep] = colours[k];
                drawn[(y + k) >> 6] |= uint64_t{1} << ((y + k) & 63);
            }
        }
    }
#endif
    finish_short_wall_rows(column, y, top, bottom, step, rowBase, texels, level, drawn);
}

#ifdef RAYCASTER_EIGHT_LANES
// Eight colour words all shaded by one light level 0..100: each channel
// times the level's factor (alpha times 1) in single precision, truncated,
// as shade_level does it word by word.
RAYCASTER_AVX2 static inline Ints8 colours8_shade_level(Ints8 words, int level) {
    __m256 factors = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(shadeFactors[level]));
    __m128i low = _mm256_castsi256_si128(words);
    __m128i high = _mm256_extracti128_si256(words, 1);
    __m128i halves[4] = {low, _mm_srli_si128(low, 8), high, _mm_srli_si128(high, 8)};
    __m256i pairs[4];
    for (int k = 0; k < 4; k++) {
        // The channels of words 2k and 2k + 1, one per lane.
        __m256i channels = _mm256_cvtepu8_epi32(halves[k]);
        pairs[k] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(channels), factors));  // 0..255
    }
    // Packing works within each half: words 0, 2, 4, 6 land in the low half
    // and 1, 3, 5, 7 in the high one, which the last step interleaves.
    __m256i packed =
        _mm256_packus_epi16(_mm256_packs_epi32(pairs[0], pairs[1]), _mm256_packs_epi32(pairs[2], pairs[3]));
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// draw_short_wall_rows eight rows at a time: the eight texels are gathered
// in one load and shaded together.
RAYCASTER_AVX2 static void draw_short_wall_rows_eight(int column, int top, int bottom, float step,
                                                      int rowBase, const uint32_t* texels, int level) {
    uint32_t* base = screen_row(0) + column;
    uint64_t drawn[COVER_WORDS] = {};
    int y = top;
    Floats8 steps = floats8_splat(step);
    Ints8 rows = _mm256_add_epi32(ints8_splat(top + rowBase), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (; y + 7 <= bottom; y += 8) {
        Ints8 whole = ints8_trunc(floats8_mul(steps, floats8_from_ints(rows)));  // -33..33
        Ints8 offsets = ints8_shl<5>(ints8_and(whole, ints8_splat(TEXEL_LAST)));
        rows = ints8_add(rows, ints8_splat(8));
        Ints8 texel = words8_gather(texels, offsets);
        // Bit k: texel k is black and leaves its pixel.
        int black = ints8_equal_bits(ints8_and(texel, ints8_splat(0x00FFFFFF)), _mm256_setzero_si256());
        alignas(32) uint32_t colours[8];
        words8_store(colours, level < 100 ? colours8_shade_level(texel, level) : texel);
        for (int k = 0; k < 8; k++) {
            if (((black >> k) & 1) == 0) {
                base[(y + k) * viewRowStep] = colours[k];
                drawn[(y + k) >> 6] |= uint64_t{1} << ((y + k) & 63);
            }
        }
    }
    finish_short_wall_rows(column, y, top, bottom, step, rowBase, texels, level, drawn);
}
#endif

// Whether this frame's walls draw with the eight-lane forms.
static bool wideWalls = false;

// A wall span none of whose rows is final yet: the nearest entry of its
// column, the common case. A span at least as tall as a texture reads each
// texel over a row or more, so it draws from the shaded texture column.
static void draw_free_wall_span(int column, int top, int bottom, float step, int rowBase,
                                const uint32_t* texels, int level) {
    if (bottom - top + 1 < SHADED_COLUMN_ROWS && !shaded_column_kept(texels, level)) {
#ifdef RAYCASTER_EIGHT_LANES
        if (wideWalls) {
            draw_short_wall_rows_eight(column, top, bottom, step, rowBase, texels, level);
            return;
        }
#endif
        draw_short_wall_rows(column, top, bottom, step, rowBase, texels, level);
        return;
    }
    const ShadedColumn& shaded = shaded_column(texels, level);
    if (shaded.shows == ~0u) {
        draw_opaque_wall_rows(column, top, bottom, step, rowBase, shaded.colours);
        return;
    }
    draw_shown_wall_rows(column, top, bottom, step, rowBase, shaded);
}

// A span some of whose rows are final already (or a high-wall band): its
// free rows in stretches of one texel each. Few of them may be free, so the
// texels are shaded as they are met, unless the texture column is kept
// shaded already.
template <class RawRow>
static void draw_partly_free_span(int column, int top, int bottom, int h, const uint32_t* texels, int level,
                                  RawRow&& rawRow) {
    if (!shaded_column_kept(texels, level)) {
        const uint8_t* light = shadeTable[level];
        draw_texel_runs(column, top, bottom, h / TEXTURE_SIZE, rawRow, [&](int raw, uint32_t& colour) {
            return shaded_texel(texels[(raw & TEXEL_LAST) * TEXTURE_SIZE], light, colour);
        });
        return;
    }
    const ShadedColumn& shaded = shaded_column(texels, level);
    draw_texel_runs(column, top, bottom, h / TEXTURE_SIZE, rawRow, [&](int raw, uint32_t& colour) {
        colour = shaded.colours[raw & TEXEL_LAST];
        return ((shaded.shows >> (raw & TEXEL_LAST)) & 1u) != 0;
    });
}

static void draw_wall_entry(int column, const ColumnHit& hit, float rayX, float rayY) {
    if (!(hit.distance > 0.0f)) {
        return;
    }
    int h = wall_height(hit.distance);
    int half = h / 2;
    int top = CENTRE_ROW - half > 0 ? CENTRE_ROW - half : 0;
    int bottom = CENTRE_ROW + half < BOTTOM_ROW ? CENTRE_ROW + half : BOTTOM_ROW;
    if (!has_free_rows(column, top, bottom)) {
        return;
    }
    float step = 32.0f / static_cast<float>(h);
    const uint32_t* texels =
        &worldTextureColours[hit.texture * CELL_TEXELS + wall_texture_column(hit, rayX, rayY)];
    int level = clamp_int(hit.light, 0, 100);
    int rowBase = half - HORIZON;
    // Row k of the span reads step * k, recomputed per row (not summed), so
    // clipped spans need no walk through their hidden rows. |t| stays
    // within about 33, so the conversion is always defined.
    auto rawRow = [&](int y) { return static_cast<int>(step * static_cast<float>(y + rowBase)); };
    if (rows_all_free(column, top, bottom)) {
        draw_free_wall_span(column, top, bottom, step, rowBase, texels, level);
        return;
    }
    draw_partly_free_span(column, top, bottom, h, texels, level, rawRow);
}

// Kept out of line: inlined into the high-wall cast it slows the traversal.
__attribute__((noinline)) static void draw_high_wall_entry(int column, const ColumnHit& hit, float rayX,
                                                           float rayY) {
    if (!(hit.distance > 0.0f)) {
        return;
    }
    int h = wall_height(hit.distance);
    if (h <= 0) {
        return;
    }
    int half = h / 2;
    int top = HORIZON - h - half > 0 ? HORIZON - h - half : 0;
    int bottom = BAND_LOWEST_ROW - h + half < BOTTOM_ROW ? BAND_LOWEST_ROW - h + half : BOTTOM_ROW;
    if (bottom < top || !has_free_rows(column, top, bottom)) {
        return;
    }
    float step = BAND_STEP_ROWS / static_cast<float>(h);
    float start = 32.0f * (1.0f - static_cast<float>(bottom - top) / static_cast<float>(h));
    if (start < 0.0f) {
        start = 0.0f;
    }
    const uint32_t* texels =
        &worldTextureColours[hit.texture * CELL_TEXELS + wall_texture_column(hit, rayX, rayY)];
    // t stays within 0..64: the conversion is always defined.
    draw_partly_free_span(column, top, bottom, h, texels, clamp_int(hit.light, 0, 100), [&](int y) {
        return static_cast<int>(start + step * static_cast<float>(y - top));
    });
}

// Distance of the crossing just made into (mapX, mapY).
static inline float crossing_distance(const Traversal& t, int side, float rayX, float rayY) {
    if (side == HIT_X_SIDE) {
        return (static_cast<float>(t.mapX) - camera.px + static_cast<float>(t.adjX)) / rayX;
    }
    return (static_cast<float>(t.mapY) - camera.py + static_cast<float>(t.adjY)) / rayY;
}

// The edge texture on the boundary just crossed (0 when there is none or its
// owner tile lies off the map, which happens only for a camera off the map).
static inline int crossed_edge(const Traversal& t, int side, float rayX, float rayY) {
    if (side == HIT_X_SIDE) {
        int owner = rayX > 0.0f ? t.mapX - 1 : t.mapX;
        return owner >= 0 && owner < MAP_SIZE ? world.eastEdges[tile_index(owner, t.mapY)] : 0;
    }
    int owner = rayY > 0.0f ? t.mapY - 1 : t.mapY;
    return owner >= 0 && owner < MAP_SIZE ? world.southEdges[tile_index(t.mapX, owner)] : 0;
}

// What a view ray entering a tile meets there, one byte per tile: a step
// through a busy block then loads one byte instead of a wall and an edge
// layer. Rebuilt at the start of every main pass, since triggers open walls
// during play.
enum : uint8_t {
    MEETS_WALL = 1,
    MEETS_EDGE_GOING_EAST = 2,    // the east edge of the tile to the west
    MEETS_EDGE_GOING_WEST = 4,    // the tile's own east edge
    MEETS_EDGE_GOING_SOUTH = 8,   // the south edge of the tile to the north
    MEETS_EDGE_GOING_NORTH = 16,  // the tile's own south edge
    MEETS_EMPTY_BLOCK = 32,       // the tile lies in an empty block (no other bit is set)
};
static uint8_t tileMeets[MAP_TILES];

// Sixteen tiles of a column at once; the generic vectors become SSE2 on x86
// and 128-bit SIMD in WebAssembly.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

static inline Bytes16 bytes16_load(const uint8_t* from) {
    Bytes16 v;
    memcpy(&v, from, sizeof(v));
    return v;
}

// `bit` in every lane whose byte is not 0.
static inline Bytes16 bit_where_set(Bytes16 v, uint8_t bit) {
    return __builtin_bit_cast(Bytes16, v != 0) & bit;
}

static void tile_meets_setup(void) {
    static_assert(MAP_SIZE % 16 == 0, "a column of tiles is a whole number of 16-tile groups");
    alignas(16) uint8_t emptyBlocks[MAP_SIZE];
    const Bytes16 none = {};
    for (int x = 0; x < MAP_SIZE; x++) {
        if ((x & ((1 << BLOCK_SHIFT) - 1)) == 0) {
            for (int block = 0; block < BLOCKS; block++) {
                memset(emptyBlocks + (block << BLOCK_SHIFT),
                       blockBusy[x >> BLOCK_SHIFT][block] ? 0 : MEETS_EMPTY_BLOCK, 1 << BLOCK_SHIFT);
            }
        }
        const uint8_t* walls = world.walls + tile_index(x, 0);
        const uint8_t* east = world.eastEdges + tile_index(x, 0);
        const uint8_t* south = world.southEdges + tile_index(x, 0);
        for (int y = 0; y < MAP_SIZE; y += 16) {
            Bytes16 meets = bit_where_set(bytes16_load(walls + y), MEETS_WALL) |
                            bit_where_set(bytes16_load(east + y), MEETS_EDGE_GOING_WEST) |
                            bit_where_set(bytes16_load(south + y), MEETS_EDGE_GOING_NORTH) |
                            bytes16_load(emptyBlocks + y);
            if (x > 0) {
                meets |= bit_where_set(bytes16_load(east - MAP_SIZE + y), MEETS_EDGE_GOING_EAST);
            }
            // The south edges of the tiles one row up: for the first group
            // the column's own sixteen moved down a lane (row 0 has none).
            Bytes16 above = y > 0 ? bytes16_load(south + y - 1)
                                  : __builtin_shufflevector(none, bytes16_load(south), 0, 16, 17, 18, 19, 20,
                                                            21, 22, 23, 24, 25, 26, 27, 28, 29, 30);
            meets |= bit_where_set(above, MEETS_EDGE_GOING_SOUTH);
            memcpy(tileMeets + tile_index(x, y), &meets, sizeof(meets));
        }
    }
}

// The loops below step a traversal held in locals and write it back once:
// stepping the record itself, the compiler merges the two branches' stores
// into one through a chosen address and keeps the position in memory, which
// puts a store and a reload on every step.

// Steps on until the ray enters a tile whose bits for the side crossed
// (meetsX for an x-side, meetsY for a y-side) are not all 0, and returns
// those bits; 0 when it has left the map. `side` is the kind of the last
// side crossed.
static inline int step_to_meeting(Traversal& t, int meetsX, int meetsY, int& side) {
    int mapX = t.mapX, mapY = t.mapY;
    float sideX = t.sideX, sideY = t.sideY;
    int found;
    for (;;) {
        int meets;
        if (sideY <= sideX) {
            sideY += t.deltaY;
            mapY += t.stepY;
            side = HIT_Y_SIDE;
            meets = meetsY;
        } else {
            sideX += t.deltaX;
            mapX += t.stepX;
            side = HIT_X_SIDE;
            meets = meetsX;
        }
        // A negative coordinate has its top bit set: one test for both.
        if (static_cast<unsigned>(mapX | mapY) >= static_cast<unsigned>(MAP_SIZE)) {
            found = 0;
            break;
        }
        found = tileMeets[tile_index(mapX, mapY)] & meets;
        if (found != 0) {
            break;
        }
    }
    t.mapX = mapX;
    t.mapY = mapY;
    t.sideX = sideX;
    t.sideY = sideY;
    return found;
}

// Steps on while the ray is inside empty blocks (it is in one now); returns
// the kind of the last side crossed. Inside a block only the count of steps
// left to its far side along each axis is kept, so a step is the same sums
// and comparison as ever with no look at the map; the next block is looked
// at once the ray leaves this one.
static inline int step_past_empty_blocks(Traversal& t) {
    constexpr int BLOCK_LAST = (1 << BLOCK_SHIFT) - 1;
    int mapX = t.mapX, mapY = t.mapY;
    float sideX = t.sideX, sideY = t.sideY;
    int side;
    do {
        int leftX = t.stepX > 0 ? BLOCK_LAST - (mapX & BLOCK_LAST) : mapX & BLOCK_LAST;
        int leftY = t.stepY > 0 ? BLOCK_LAST - (mapY & BLOCK_LAST) : mapY & BLOCK_LAST;
        for (;;) {
            if (sideY <= sideX) {
                sideY += t.deltaY;
                mapY += t.stepY;
                side = HIT_Y_SIDE;
                if (--leftY < 0) {
                    break;
                }
            } else {
                sideX += t.deltaX;
                mapX += t.stepX;
                side = HIT_X_SIDE;
                if (--leftX < 0) {
                    break;
                }
            }
        }
    } while (in_empty_block(mapX, mapY));
    t.mapX = mapX;
    t.mapY = mapY;
    t.sideX = sideX;
    t.sideY = sideY;
    return side;
}

// Steps on until the ray enters a tile with a high wall (true) or has left
// the map or the high walls' box (false); `side` is the kind of the last
// side crossed.
static inline bool step_to_band(Traversal& t, int& side) {
    int mapX = t.mapX, mapY = t.mapY;
    float sideX = t.sideX, sideY = t.sideY;
    bool found;
    for (;;) {
        if (sideY <= sideX) {
            sideY += t.deltaY;
            mapY += t.stepY;
            side = HIT_Y_SIDE;
        } else {
            sideX += t.deltaX;
            mapX += t.stepX;
            side = HIT_X_SIDE;
        }
        if (!tile_inside(mapX, mapY) || (t.stepX > 0 ? mapX > highWallBox.maxX : mapX < highWallBox.minX) ||
            (t.stepY > 0 ? mapY > highWallBox.maxY : mapY < highWallBox.minY)) {
            found = false;
            break;
        }
        if (world.highWalls[tile_index(mapX, mapY)] != 0) {
            found = true;
            break;
        }
    }
    t.mapX = mapX;
    t.mapY = mapY;
    t.sideX = sideX;
    t.sideY = sideY;
    return found;
}

StartTile camera_start_tile(void) {
    return StartTile{trunc_clamped(camera.px, WALL_HEIGHT_LIMIT),
                     trunc_clamped(camera.py, WALL_HEIGHT_LIMIT)};
}

// Rows a wall or edge entry at this distance spans (every row when it is at
// distance 0 or less).
static inline bool wall_span_finished(int column, float distance) {
    int half = wall_height(distance) / 2;
    return !has_free_rows(column, CENTRE_ROW - half > 0 ? CENTRE_ROW - half : 0,
                          CENTRE_ROW + half < BOTTOM_ROW ? CENTRE_ROW + half : BOTTOM_ROW);
}

// Entries nearer than `drawBefore` (the column's nearest sprite) come before
// every sprite in the list, so they are drawn as soon as they are recorded,
// nearest first as the list would be; the count of them is returned and
// `wallsHidden` says whether a drawn span was all final, which hides every
// farther wall or edge (they lie inside nearer spans). With `stopEarly` (a
// column no sprite reaches, other than the centre column) nothing farther
// can show once that happens and the cast stops there; otherwise it goes on
// so the list holds every entry the sprites are placed among.
// SPRITES is false for a column no sprite reaches (drawBefore is then
// infinite and every entry is drawn at once), which keeps that common loop
// free of the bookkeeping.
template <bool SPRITES>
static int cast_main_column(ColumnList& list, int column, StartTile start, float drawBefore, bool stopEarly,
                            bool& wallsHidden) {
    float rayX = camera.rayX[column];
    float rayY = camera.rayY[column];
    Traversal t;
    traversal_setup(t, camera.px, camera.py, start.x, start.y, rayX, rayY);
    list.count = 0;
    int drawn = 0;
    wallsHidden = false;
    int meetsX =
        MEETS_WALL | MEETS_EMPTY_BLOCK | (rayX > 0.0f ? MEETS_EDGE_GOING_EAST : MEETS_EDGE_GOING_WEST);
    int meetsY =
        MEETS_WALL | MEETS_EMPTY_BLOCK | (rayY > 0.0f ? MEETS_EDGE_GOING_SOUTH : MEETS_EDGE_GOING_NORTH);
    while (list.count < CELL_ENTRY_LIMIT) {
        int side;
        int meets = step_to_meeting(t, meetsX, meetsY, side);
        if (meets == 0) {
            break;
        }
        // A tile that holds a wall or an edge lies inside the box, so the
        // box needs testing only where a ray runs on through empty blocks.
        if ((meets & MEETS_EMPTY_BLOCK) != 0) {
            side = step_past_empty_blocks(t);
            if (!tile_inside(t.mapX, t.mapY) || traversal_left_box(t, mainBox)) {
                break;
            }
            if ((tileMeets[tile_index(t.mapX, t.mapY)] & (side == HIT_X_SIDE ? meetsX : meetsY)) == 0) {
                continue;
            }
        }
        int wall = world.walls[tile_index(t.mapX, t.mapY)];
        int edge = crossed_edge(t, side, rayX, rayY);
        float distance = crossing_distance(t, side, rayX, rayY);
        int light = frameLight[tile_index(t.mapX, t.mapY)];
        if (wall != 0) {
            list_record(list, side, distance, wall, 0, light);
        }
        if (edge != 0) {
            float across = side == HIT_X_SIDE ? rayX : rayY;
            list_record(list, side, distance, edge, across < 0.0f ? 1 : 0, light);
        }
        // Drawing stops at the first entry a sprite may go before.
        if (!SPRITES || (drawn == list.count - (wall != 0) - (edge != 0) && distance < drawBefore)) {
            if (!wallsHidden) {
                for (; drawn < list.count; drawn++) {
                    draw_wall_entry(column, list.entries[drawn], rayX, rayY);
                }
                wallsHidden = wall_span_finished(column, distance);
            }
            drawn = list.count;
            if (wallsHidden && stopEarly) {
                break;
            }
        }
        if (content_wall_stops_rays(wall)) {
            break;
        }
    }
    return drawn;
}

static void cast_high_wall_column(ColumnList& list, int column, StartTile start) {
    float rayX = camera.rayX[column];
    float rayY = camera.rayY[column];
    Traversal t;
    traversal_setup(t, camera.px, camera.py, start.x, start.y, rayX, rayY);
    list.count = 0;
    while (list.count < CELL_ENTRY_LIMIT) {
        int side;
        if (!step_to_band(t, side)) {
            break;
        }
        int band = world.highWalls[tile_index(t.mapX, t.mapY)];
        float distance = crossing_distance(t, side, rayX, rayY);
        list_record(list, side, distance, band, 0, frameLight[tile_index(t.mapX, t.mapY)]);
        // Nearest first, as the list would be drawn; so the checks below
        // see this band's rows final and can end the cast early.
        draw_high_wall_entry(column, list.entries[list.count - 1], rayX, rayY);
        // Once a band's base reaches the horizon, every farther one lies below it.
        int h = wall_height(distance);
        if (HORIZON - h / 2 >= CENTRE_ROW) {
            break;
        }
        // Farther bands lie within rows (top of this band)..BAND_LOWEST_ROW: when those
        // are all final already, nothing farther can show.
        int top = HORIZON - h - h / 2;
        if (!has_free_rows(column, top > 0 ? top : 0, BAND_LOWEST_ROW)) {
            break;
        }
    }
}

// The rest of the list from entry `from` on, nearest first: coverage keeps
// what a nearer entry already drew. Once a wall or edge span is all final,
// the farther ones (inside it) cannot show; only sprites can still reach
// other rows.
static void draw_column_list(const ColumnList& list, int column, int from, bool wallsHidden) {
    float rayX = camera.rayX[column];
    float rayY = camera.rayY[column];
    for (int i = from; i < list.count && !column_covered_to(column, SCREEN_HEIGHT - 1); i++) {
        const ColumnHit& hit = list.entries[i];
        if (hit.kind == HIT_SPRITE) {
            draw_sprite_entry(column, hit);
        } else if (!wallsHidden) {
            draw_wall_entry(column, hit, rayX, rayY);
            wallsHidden = wall_span_finished(column, hit.distance);
        }
    }
}

static ColumnList columnList;

void main_pass(StartTile start) {
    wideWalls = eight_lanes_in_use();
    forget_shaded_column();
    tile_meets_setup();
    mark_sprite_columns();
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        bool sprites = spriteInColumn[column];
        bool wallsHidden;
        int drawn = sprites ? cast_main_column<true>(columnList, column, start, nearestSpriteDepth[column],
                                                     false, wallsHidden)
                            : cast_main_column<false>(columnList, column, start, INFINITY,
                                                      column != CENTRE_COLUMN, wallsHidden);
        if (column == CENTRE_COLUMN) {
            raycaster_centre_column_distance =
                columnList.count > 0 ? columnList.entries[columnList.count - 1].distance : NO_HIT_DISTANCE;
        }
        if (!sprites) {
            continue;
        }
        // The walls nearer than every sprite are drawn: sprites they hide
        // stay out of the list.
        insert_sprites(columnList, column);
        draw_column_list(columnList, column, drawn, wallsHidden);
    }
}

void high_wall_pass(StartTile start) {
    if (highWallBox.maxX < 0) {
        return;
    }
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        // A band never reaches below the row after the horizon.
        if (column_covered_to(column, BAND_LOWEST_ROW)) {
            continue;
        }
        cast_high_wall_column(columnList, column, start);
    }
}

}  // namespace raycaster_internal
