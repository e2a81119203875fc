// The row passes: sky, floors, ceilings and high ceilings.
#include "raycaster_internal.h"

namespace raycaster_internal {

// Whether the span [low, high] of a row's points (in one axis) can reach a
// copy of the tiles first..last repeated every 128 tiles. Two tiles of
// margin cover truncation toward zero and the rounding of the running sum.
static bool span_meets_tiles(float low, float high, int first, int last) {
    low -= 2.0f;
    high += 2.0f;
    if (high - low >= static_cast<float>(MAP_SIZE)) {
        return true;
    }
    float lowestCopy = std::ceil((low - static_cast<float>(last + 1)) / static_cast<float>(MAP_SIZE));
    float highestCopy = std::floor((high - static_cast<float>(first)) / static_cast<float>(MAP_SIZE));
    return lowestCopy <= highestCopy;
}

// The rows in which some column has a final pixel (bit y of word y / 64).
static void rows_touched(uint64_t (&touched)[COVER_WORDS]) {
    for (uint64_t& word : touched) {
        word = 0;
    }
    for (const uint64_t* bits : covered) {
        for (int word = 0; word < COVER_WORDS; word++) {
            touched[word] |= bits[word];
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
    // A quarter turn moves the sky by the view's width. The sky picture is
    // drawn for a 240-row view: a taller view shows each of its texels as
    // VIEW_SCALE x VIEW_SCALE pixels.
    int offset =
        trunc_clamped(camera.rotation / 1.5707964f * static_cast<float>(SCREEN_WIDTH), SCREEN_COORD_LIMIT);
    static int skyColumn[SCREEN_WIDTH];
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        // Rounded down and a non-negative remainder, so a turn below 0
        // cannot index before the row.
        int along = column + offset;
        int texel = along >= 0 ? along / VIEW_SCALE : -((-along + VIEW_SCALE - 1) / VIEW_SCALE);
        int wrapped = texel % worldSkyWidth;
        skyColumn[column] = wrapped < 0 ? wrapped + worldSkyWidth : wrapped;
    }
    // Stretches of columns over neighbouring sky texels: a row no column has
    // taken is copied a stretch at a time (a wide sky at the shipped view's
    // size has one or two).
    static int runStart[SCREEN_WIDTH + 1];
    int runs = 0;
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        if (column == 0 || skyColumn[column] != skyColumn[column - 1] + 1) {
            runStart[runs++] = column;
        }
    }
    runStart[runs] = SCREEN_WIDTH;
    uint64_t touched[COVER_WORDS];
    rows_touched(touched);
    for (int y = 0; y < HORIZON; y++) {
        // A sky shorter than the band repeats its last row downward.
        int skyRow = y / VIEW_SCALE < worldSkyHeight ? y / VIEW_SCALE : worldSkyHeight - 1;
        const uint32_t* source = worldSkyColours + static_cast<size_t>(skyRow) * worldSkyWidth;
        uint32_t* row = screen_row(y);
        int word = y >> 6;
        uint64_t bit = uint64_t{1} << (y & 63);
        if (fullRows[word] & bit) {
            continue;
        }
        if ((touched[word] & bit) == 0 && runs <= 4) {
            for (int run = 0; run < runs; run++) {
                int first = runStart[run];
                memcpy(row + first, source + skyColumn[first],
                       static_cast<size_t>(runStart[run + 1] - first) * sizeof(uint32_t));
            }
            continue;
        }
        for (int column = 0; column < SCREEN_WIDTH; column += 4) {
            uint64_t taken = (covered[column][word] | covered[column + 1][word] | covered[column + 2][word] |
                              covered[column + 3][word]) &
                             bit;
            // Four free pixels over four neighbouring sky texels: one copy.
            if (taken == 0 && skyColumn[column + 3] == skyColumn[column] + 3) {
                memcpy(row + column, source + skyColumn[column], 4 * sizeof(uint32_t));
                continue;
            }
            if ((covered[column][word] & covered[column + 1][word] & covered[column + 2][word] &
                 covered[column + 3][word] & bit) != 0) {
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
static bool plane_row_may_draw(const TileBox* box, float x, float y, float stepX, float stepY) {
    if (box == nullptr) {
        return true;
    }
    float endX = x + stepX * static_cast<float>(SCREEN_WIDTH);
    float endY = y + stepY * static_cast<float>(SCREEN_WIDTH);
    return box->maxX >= 0 && span_meets_tiles(std::min(x, endX), std::max(x, endX), box->minX, box->maxX) &&
           span_meets_tiles(std::min(y, endY), std::max(y, endY), box->minY, box->maxY);
}

// Tiles and texels of four neighbouring points of one plane row.
struct FourPoints {
    alignas(16) int32_t tile[4];
    alignas(16) int32_t texel[4];
};

// The points of up to eight plane rows, lane by lane (one lane per row), so
// four neighbouring columns of a row load at once. Each row's point is a
// running single-precision sum; summing eight rows side by side keeps the
// additions of one row from waiting on each other.
constexpr int PLANE_BATCH = 8;
struct PlanePoints {
    alignas(16) float x[PLANE_BATCH][SCREEN_WIDTH];
    alignas(16) float y[PLANE_BATCH][SCREEN_WIDTH];
};
alignas(32) static PlanePoints planePoints;

#ifdef RAYCASTER_FOUR_LANES
// Conversions of a row's points: SMALL where every value converted is known
// to be of size below 2^22.
template <bool SMALL>
inline Ints4 point_trunc(Floats4 v) {
    return SMALL ? ints4_trunc_small(v) : ints4_trunc(v);
}
#endif

// Tile and texel of a plane point by the general rule: the tile wraps every
// 128, the texel comes from the point's offset into its tile.
template <bool SMALL>
struct PlainPoint {
#ifdef RAYCASTER_FOUR_LANES
    // The same steps four points at a time; every conversion and product
    // rounds as the single form's does.
    static void at4(Floats4 x, Floats4 y, FourPoints& points) {
        Ints4 tile, texel;
        lanes(x, y, tile, texel);
        ints4_store(points.tile, tile);
        ints4_store(points.texel, texel);
    }
    static void lanes(Floats4 x, Floats4 y, Ints4& tile, Ints4& texel) {
        Ints4 mapMask = ints4_splat(MAP_SIZE - 1);
        Ints4 texelMask = ints4_splat(TEXEL_LAST);
        Floats4 scale = floats4_splat(32.0f);
        Ints4 tx = ints4_and(point_trunc<SMALL>(x), mapMask);
        Ints4 ty = ints4_and(point_trunc<SMALL>(y), mapMask);
        Ints4 u = ints4_and(point_trunc<SMALL>(floats4_mul(scale, floats4_sub(x, floats4_from_ints(tx)))),
                            texelMask);
        Ints4 v = ints4_and(point_trunc<SMALL>(floats4_mul(scale, floats4_sub(y, floats4_from_ints(ty)))),
                            texelMask);
        tile = ints4_or(ints4_shl<7>(tx), ty);
        texel = ints4_or(ints4_shl<5>(v), u);
    }
#endif
#ifdef RAYCASTER_EIGHT_LANES
    RAYCASTER_AVX2 static void lanes8(Floats8 x, Floats8 y, Ints8& tile, Ints8& texel) {
        Ints8 mapMask = ints8_splat(MAP_SIZE - 1);
        Ints8 texelMask = ints8_splat(TEXEL_LAST);
        Floats8 scale = floats8_splat(32.0f);
        Ints8 tx = ints8_and(ints8_trunc(x), mapMask);
        Ints8 ty = ints8_and(ints8_trunc(y), mapMask);
        Ints8 u =
            ints8_and(ints8_trunc(floats8_mul(scale, floats8_sub(x, floats8_from_ints(tx)))), texelMask);
        Ints8 v =
            ints8_and(ints8_trunc(floats8_mul(scale, floats8_sub(y, floats8_from_ints(ty)))), texelMask);
        tile = ints8_or(ints8_shl<7>(tx), ty);
        texel = ints8_or(ints8_shl<5>(v), u);
    }
#endif
    static void at(float x, float y, int& tile, int& texel) {
        int tx = static_cast<int>(x) & (MAP_SIZE - 1);
        int ty = static_cast<int>(y) & (MAP_SIZE - 1);
        int u = static_cast<int>(32.0f * (x - static_cast<float>(tx))) & TEXEL_LAST;
        int v = static_cast<int>(32.0f * (y - static_cast<float>(ty))) & TEXEL_LAST;
        tile = tile_index(tx, ty);
        texel = v * TEXTURE_SIZE + u;
    }
};

// The same for points at 0 or beyond in both axes, where x - tx is exact:
// one conversion of 32 x gives the tile (high bits) and the column (low five).
template <bool SMALL>
struct NonNegativePoint {
#ifdef RAYCASTER_FOUR_LANES
    static void at4(Floats4 x, Floats4 y, FourPoints& points) {
        Ints4 tile, texel;
        lanes(x, y, tile, texel);
        ints4_store(points.tile, tile);
        ints4_store(points.texel, texel);
    }
    static void lanes(Floats4 x, Floats4 y, Ints4& tile, Ints4& texel) {
        Floats4 scale = floats4_splat(32.0f);
        Ints4 fx = point_trunc<SMALL>(floats4_mul(scale, x));
        Ints4 fy = point_trunc<SMALL>(floats4_mul(scale, y));
        Ints4 texelMask = ints4_splat(TEXEL_LAST);
        // Bits 5..11 of fx, the tile's x, land on bits 7..13 of the index.
        Ints4 tileX = ints4_and(ints4_shl<2>(fx), ints4_splat((MAP_SIZE - 1) * MAP_SIZE));
        Ints4 tileY = ints4_and(ints4_sar<5>(fy), ints4_splat(MAP_SIZE - 1));
        Ints4 u = ints4_and(fx, texelMask);
        Ints4 v = ints4_and(fy, texelMask);
        tile = ints4_or(tileX, tileY);
        texel = ints4_or(ints4_shl<5>(v), u);
    }
#endif
#ifdef RAYCASTER_EIGHT_LANES
    RAYCASTER_AVX2 static void lanes8(Floats8 x, Floats8 y, Ints8& tile, Ints8& texel) {
        Floats8 scale = floats8_splat(32.0f);
        Ints8 fx = ints8_trunc(floats8_mul(scale, x));
        Ints8 fy = ints8_trunc(floats8_mul(scale, y));
        Ints8 texelMask = ints8_splat(TEXEL_LAST);
        Ints8 tileX = ints8_and(ints8_shl<2>(fx), ints8_splat((MAP_SIZE - 1) * MAP_SIZE));
        Ints8 tileY = ints8_and(ints8_sar<5>(fy), ints8_splat(MAP_SIZE - 1));
        Ints8 u = ints8_and(fx, texelMask);
        Ints8 v = ints8_and(fy, texelMask);
        tile = ints8_or(tileX, tileY);
        texel = ints8_or(ints8_shl<5>(v), u);
    }
#endif
    static void at(float x, float y, int& tile, int& texel) {
        int fx = static_cast<int>(32.0f * x);
        int fy = static_cast<int>(32.0f * y);
        tile = tile_index((fx >> 5) & (MAP_SIZE - 1), (fy >> 5) & (MAP_SIZE - 1));
        texel = (fy & TEXEL_LAST) * TEXTURE_SIZE + (fx & TEXEL_LAST);
    }
};

// Points column..column+3 of batch lane `lane`.
template <class Point>
static inline void plane_points_four(int lane, int column, FourPoints& points) {
#ifdef RAYCASTER_FOUR_LANES
    Point::at4(floats4_load(&planePoints.x[lane][column]), floats4_load(&planePoints.y[lane][column]),
               points);
#else
    for (int k = 0; k < 4; k++) {
        Point::at(planePoints.x[lane][column + k], planePoints.y[lane][column + k], points.tile[k],
                  points.texel[k]);
    }
#endif
}

// Whether every point of a row's walk along one axis stays at 0 or beyond
// (and small enough for 32 x to fit an int), with room for the rounding of
// the running sum.
static bool walk_stays_non_negative(float start, float step) {
    float end = start + step * static_cast<float>(SCREEN_WIDTH);
    float margin = 1.0f + std::fabs(start) * 0.001f;
    return std::min(start, end) >= margin && std::max(start, end) < 1.0e7f;
}

struct PlaneWalk {
    float x, y, stepX, stepY;
};

#ifdef RAYCASTER_FOUR_LANES
// Four running sums (one per lane) over four columns, stored lane by lane:
// the additions are those of the one-at-a-time walk, in the same order.
static inline void walk_four_columns(Floats4& point, Floats4 step, float (*target)[SCREEN_WIDTH],
                                     int column) {
    Floats4 c0 = point;
    Floats4 c1 = floats4_add(c0, step);
    Floats4 c2 = floats4_add(c1, step);
    Floats4 c3 = floats4_add(c2, step);
    point = floats4_add(c3, step);
    floats4_transpose(c0, c1, c2, c3);
    floats4_store(&target[0][column], c0);
    floats4_store(&target[1][column], c1);
    floats4_store(&target[2][column], c2);
    floats4_store(&target[3][column], c3);
}
#endif

#ifdef RAYCASTER_EIGHT_LANES
// All eight rows side by side (one per lane), eight columns at a time (the
// first `count` of them, 8 or 4, stored): the same additions in the same
// order as the four-lane walk.
static_assert(PLANE_BATCH == 8, "one batch row per lane of eight");
RAYCASTER_AVX2 static inline void walk_eight_columns(Floats8& point, Floats8 step,
                                                     float (*target)[SCREEN_WIDTH], int column, int count) {
    Floats8 columns[8];
    columns[0] = point;
    for (int k = 1; k < 8; k++) {
        columns[k] = floats8_add(columns[k - 1], step);
    }
    point = floats8_add(columns[7], step);
    floats8_transpose(columns);
    for (int lane = 0; lane < 8; lane++) {
        floats8_store_first(&target[lane][column], columns[lane], count);
    }
}

RAYCASTER_AVX2 static void plane_points_walk_eight(const PlaneWalk (&walks)[PLANE_BATCH]) {
    alignas(32) float x[PLANE_BATCH], y[PLANE_BATCH], stepX[PLANE_BATCH], stepY[PLANE_BATCH];
    for (int lane = 0; lane < PLANE_BATCH; lane++) {
        x[lane] = walks[lane].x;
        y[lane] = walks[lane].y;
        stepX[lane] = walks[lane].stepX;
        stepY[lane] = walks[lane].stepY;
    }
    Floats8 pointX = floats8_load(x);
    Floats8 pointY = floats8_load(y);
    Floats8 stepXs = floats8_load(stepX);
    Floats8 stepYs = floats8_load(stepY);
    int column = 0;
    for (; column + 8 <= SCREEN_WIDTH; column += 8) {
        walk_eight_columns(pointX, stepXs, planePoints.x, column, 8);
        walk_eight_columns(pointY, stepYs, planePoints.y, column, 8);
    }
    if (column < SCREEN_WIDTH) {
        walk_eight_columns(pointX, stepXs, planePoints.x, column, 4);
        walk_eight_columns(pointY, stepYs, planePoints.y, column, 4);
    }
}
#endif

static void plane_points_walk(const PlaneWalk (&walks)[PLANE_BATCH], const bool (&live)[PLANE_BATCH]) {
    float x[PLANE_BATCH], y[PLANE_BATCH], stepX[PLANE_BATCH], stepY[PLANE_BATCH];
    for (int lane = 0; lane < PLANE_BATCH; lane++) {
        x[lane] = walks[lane].x;
        y[lane] = walks[lane].y;
        stepX[lane] = walks[lane].stepX;
        stepY[lane] = walks[lane].stepY;
    }
#ifdef RAYCASTER_FOUR_LANES
    for (int half = 0; half < PLANE_BATCH; half += 4) {
        // Four rows none of which is drawn need no points.
        if (!(live[half] || live[half + 1] || live[half + 2] || live[half + 3])) {
            continue;
        }
        Floats4 pointX = floats4_load_unaligned(x + half);
        Floats4 pointY = floats4_load_unaligned(y + half);
        Floats4 stepXs = floats4_load_unaligned(stepX + half);
        Floats4 stepYs = floats4_load_unaligned(stepY + half);
        for (int column = 0; column < SCREEN_WIDTH; column += 4) {
            walk_four_columns(pointX, stepXs, planePoints.x + half, column);
            walk_four_columns(pointY, stepYs, planePoints.y + half, column);
        }
    }
#else
    (void)live;
    for (int column = 0; column < SCREEN_WIDTH; column++) {
        for (int lane = 0; lane < PLANE_BATCH; lane++) {
            planePoints.x[lane][column] = x[lane];
            planePoints.y[lane][column] = y[lane];
            x[lane] += stepX[lane];
            y[lane] += stepY[lane];
        }
    }
#endif
}

// One point of a plane row. Neighbouring points near the horizon fall on
// different tiles, so the tile is looked up for every point and the result
// selected instead of branched on: a mispredicted branch costs more than two
// byte loads.
template <bool SOLID>
static inline void plane_pixel(uint32_t* row, int column, int tile, int texel, const uint8_t* layer, int word,
                               uint64_t bit, bool keepCoverage) {
    if (covered[column][word] & bit) {
        return;
    }
    // Points beyond the map repeat its layers every 128 tiles.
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

#ifdef RAYCASTER_FOUR_LANES
// Shading by whole numbers: trunc(c * level / 100) is trunc(2c * m / 65536)
// with m = ceil(32768 * level / 100) for every channel c of 0..255 (the
// rounding of m adds less than 255 / 32768, under 0.01, and a product's
// fraction is either 0 or at least 0.01). The single-precision products of
// shade_level round a few whole products down instead; levels where any
// channel differs are marked and keep those products.
alignas(16) static uint16_t shadeMultipliers[101][4];
static uint8_t shadeLevelInexact[101];
static bool shadeMultipliersReady = false;

static void shade_multipliers_setup(void) {
    for (int level = 0; level <= 100; level++) {
        int m = (32768 * level + 99) / 100;
        uint16_t* lanes = shadeMultipliers[level];
        lanes[0] = lanes[1] = lanes[2] = static_cast<uint16_t>(m);
        lanes[3] = 0;
        bool inexact = false;
        for (int channel = 0; channel < 256; channel++) {
            inexact = inexact || (2 * channel * m) >> 16 != shadeTable[level][channel];
        }
        shadeLevelInexact[level] = inexact;
    }
    shadeMultipliersReady = true;
}

// Four floor points whose pixels are all free, fetched and then shaded
// together: the same products as shade_level, four pixels per multiply run.
static inline void floor_four(uint32_t* row, int column, const FourPoints& points) {
    alignas(16) uint32_t colours[4];
    int levels[4];
    for (int k = 0; k < 4; k++) {
        colours[k] = worldTextureColours[world.floors[points.tile[k]] * CELL_TEXELS + points.texel[k]];
        levels[k] = frameLight[points.tile[k]];
    }
    Ints4 channels[4];
    colours4_channels(colours, channels);
    for (int k = 0; k < 4; k++) {
        channels[k] = ints4_trunc_small(  // 0..255
            floats4_mul(floats4_from_ints(channels[k]), floats4_load(shadeFactors[levels[k]])));
    }
    colours4_store(row + column, channels);
}
#endif

// Draws screen row y from the points of batch lane `lane`.
template <class Point, bool SOLID>
static void walk_plane_row(int y, const uint8_t* layer, int lane) {
    uint32_t* row = screen_row(y);
    int word = y >> 6;
    uint64_t bit = uint64_t{1} << (y & 63);
    // Only the sky comes after the floor, and it keeps above the horizon.
    bool keepCoverage = y <= HORIZON;
    for (int column = 0; column < SCREEN_WIDTH; column += 4) {
        uint64_t taken = covered[column][word] & covered[column + 1][word] & covered[column + 2][word] &
                         covered[column + 3][word] & bit;
        if (taken != 0) {
            continue;
        }
        FourPoints points;
        plane_points_four<Point>(lane, column, points);
#ifdef RAYCASTER_FOUR_LANES
        bool fourFree = ((covered[column][word] | covered[column + 1][word] | covered[column + 2][word] |
                          covered[column + 3][word]) &
                         bit) == 0;
        if (SOLID && !keepCoverage && fourFree) {
            floor_four(row, column, points);
            continue;
        }
#endif
#ifdef __clang__
#pragma clang loop unroll(full)
#endif
        for (int k = 0; k < 4; k++) {
            plane_pixel<SOLID>(row, column + k, points.tile[k], points.texel[k], layer, word, bit,
                               keepCoverage);
        }
    }
}

#ifdef RAYCASTER_FOUR_LANES
// The tile of a layer that a row met last: neighbouring points mostly share
// a tile, and four free pixels on one tile are drawn from these alone.
struct PlaneTile {
    int tile = -1;
    int texture = 0;
    const uint32_t* texels = worldTextureColours;
    int level = 100;
    Ints4 low, high;  // whole-number multipliers, two words each
    Floats4 factor;
};

static inline void plane_tile_update(PlaneTile& cached, int tile, const uint8_t* layer) {
    cached.tile = tile;
    cached.texture = layer[tile];
    cached.texels = worldTextureColours + cached.texture * CELL_TEXELS;
    int level = frameLight[tile];
    // Full light keeps the texel; an inexact level keeps the float products.
    cached.level = level == 100 ? 100 : (shadeLevelInexact[level] ? -level : level);
    cached.low = cached.high = multipliers2_load(shadeMultipliers[level], shadeMultipliers[level]);
    cached.factor = floats4_load(shadeFactors[level]);
}

// Four texels of the tile's texture.
static inline Ints4 tile_texels(Ints4 texel, const PlaneTile& cached) {
    alignas(16) int32_t index[4];
    ints4_store(index, texel);
    // Texel numbers are 0..1023: as unsigned they index without widening.
    auto at = [&](int k) { return static_cast<int>(cached.texels[static_cast<uint32_t>(index[k])]); };
    return ints4_make(at(0), at(1), at(2), at(3));
}

// Four colours shaded by the tile's light into `out`.
static inline void shade_on_tile(uint32_t* out, Ints4 colours, const PlaneTile& cached) {
    if (cached.level == 100) {
        words4_store(out, colours);
    } else if (cached.level >= 0) {
        colours4_products(colours, cached.low, cached.high, out);
    } else {
        Ints4 channels[4];
        colours4_channels(colours, channels);
        for (int k = 0; k < 4; k++) {
            channels[k] = ints4_trunc_small(floats4_mul(floats4_from_ints(channels[k]), cached.factor));
        }
        colours4_store(out, channels);
    }
}

// Whether any of columns column..column+3 is still free on the row of
// `bit`, and in `allFree` whether all four are.
static inline bool four_columns_open(int column, int word, uint64_t bit, bool& allFree) {
    uint64_t taken = covered[column][word] & covered[column + 1][word] & covered[column + 2][word] &
                     covered[column + 3][word] & bit;
    allFree = ((covered[column][word] | covered[column + 1][word] | covered[column + 2][word] |
                covered[column + 3][word]) &
               bit) == 0;
    return taken == 0;
}

// True when four free points lie on one tile, whose lookups in `layer`
// `cached` then holds.
static inline bool four_on_one_tile(bool fourFree, Ints4 tile, const uint8_t* layer, PlaneTile& cached) {
    int first = ints4_first(tile);
    if (!fourFree || ints4_equal_bits(tile, ints4_splat(first)) != 0xF) {
        return false;
    }
    if (first != cached.tile) {
        plane_tile_update(cached, first, layer);
    }
    return true;
}

// The points of columns column..column+3 of batch lane `lane`.
template <class Point>
static inline void four_points(int lane, int column, Ints4& tile, Ints4& texel) {
    Point::lanes(floats4_load(&planePoints.x[lane][column]), floats4_load(&planePoints.y[lane][column]), tile,
                 texel);
}

// Columns column..column+3 of a floor row below the horizon, from their
// points (no coverage bits kept: only the sky comes later, above it).
__attribute__((always_inline)) static inline void floor_four_columns(uint32_t* row, int column, int word,
                                                                     uint64_t bit, bool fourFree, Ints4 tile,
                                                                     Ints4 texel, PlaneTile& cached) {
    if (four_on_one_tile(fourFree, tile, world.floors, cached)) {
        shade_on_tile(row + column, tile_texels(texel, cached), cached);
        return;
    }
    FourPoints points;
    ints4_store(points.tile, tile);
    ints4_store(points.texel, texel);
    if (fourFree) {
        floor_four(row, column, points);
        return;
    }
    for (int k = 0; k < 4; k++) {
        plane_pixel<true>(row, column + k, points.tile[k], points.texel[k], world.floors, word, bit, false);
    }
}

// Four colours on the cached tile of a ceiling layer: black ones leave their
// pixel, the others are drawn and become final.
static inline void ceiling_four_on_tile(uint32_t* row, int column, int word, uint64_t bit, Ints4 colours,
                                        const PlaneTile& cached) {
    int black = ints4_equal_bits(ints4_and(colours, ints4_splat(0x00FFFFFF)), ints4_splat(0));
    if (black == 0) {
        shade_on_tile(row + column, colours, cached);
        for (int k = 0; k < 4; k++) {
            covered[column + k][word] |= bit;
        }
        return;
    }
    alignas(16) uint32_t shaded[4];
    shade_on_tile(shaded, colours, cached);
    for (int k = 0; k < 4; k++) {
        if (!(black & (1 << k))) {
            row[column + k] = shaded[k];
            covered[column + k][word] |= bit;
        }
    }
}

// Columns column..column+3 of a ceiling row from their points: a tile of 0
// and black texels leave the pixel, and drawn pixels become final.
__attribute__((always_inline)) static inline void ceiling_four_columns(uint32_t* row, int column, int word,
                                                                       uint64_t bit, bool fourFree,
                                                                       Ints4 tile, Ints4 texel,
                                                                       const uint8_t* layer,
                                                                       PlaneTile& cached) {
    if (four_on_one_tile(fourFree, tile, layer, cached)) {
        if (cached.texture != 0) {
            ceiling_four_on_tile(row, column, word, bit, tile_texels(texel, cached), cached);
        }
        return;
    }
    FourPoints points;
    ints4_store(points.tile, tile);
    ints4_store(points.texel, texel);
    for (int k = 0; k < 4; k++) {
        plane_pixel<false>(row, column + k, points.tile[k], points.texel[k], layer, word, bit, true);
    }
}

template <class Point>
static void floor_row(int y, int lane, bool rowFree) {
    uint32_t* row = screen_row(y);
    int word = y >> 6;
    uint64_t bit = uint64_t{1} << (y & 63);
    PlaneTile cached;
    for (int column = 0; column < SCREEN_WIDTH; column += 4) {
        bool fourFree = true;
        if (!rowFree && !four_columns_open(column, word, bit, fourFree)) {
            continue;
        }
        Ints4 tile, texel;
        four_points<Point>(lane, column, tile, texel);
        floor_four_columns(row, column, word, bit, fourFree, tile, texel, cached);
    }
}

template <class Point>
static void ceiling_row(int y, const uint8_t* layer, int lane, bool rowFree) {
    uint32_t* row = screen_row(y);
    int word = y >> 6;
    uint64_t bit = uint64_t{1} << (y & 63);
    PlaneTile cached;
    for (int column = 0; column < SCREEN_WIDTH; column += 4) {
        bool fourFree = true;
        if (!rowFree && !four_columns_open(column, word, bit, fourFree)) {
            continue;
        }
        Ints4 tile, texel;
        four_points<Point>(lane, column, tile, texel);
        ceiling_four_columns(row, column, word, bit, fourFree, tile, texel, layer, cached);
    }
}

#ifdef RAYCASTER_EIGHT_LANES
// Eight colours shaded by the cached tile's light into `out`.
RAYCASTER_AVX2 static inline void shade_eight_on_tile(uint32_t* out, Ints8 colours, const PlaneTile& cached) {
    if (cached.level == 100) {
        words8_store(out, colours);
    } else if (cached.level >= 0) {
        colours8_products(colours, multipliers8_from(cached.low), out);
    } else {
        shade_on_tile(out, ints8_low(colours), cached);
        shade_on_tile(out + 4, ints8_high(colours), cached);
    }
}

// The tile of point `column` of batch lane `lane`.
template <class Point>
static inline int point_tile(int lane, int column) {
    int tile, texel;
    Point::at(planePoints.x[lane][column], planePoints.y[lane][column], tile, texel);
    return tile;
}

// Eight columns of a plane row at once: which of the two fours are open
// and free, and when all eight are free and on one tile, that tile cached.
struct EightColumns {
    bool lowOpen = true, highOpen = true;
    bool lowFree = true, highFree = true;
    Ints8 tile, texel;
};

template <class Point>
RAYCASTER_AVX2 static inline bool eight_columns(int lane, int column, int word, uint64_t bit, bool rowFree,
                                                const uint8_t* layer, PlaneTile& cached,
                                                EightColumns& eight) {
    if (!rowFree) {
        eight.lowOpen = four_columns_open(column, word, bit, eight.lowFree);
        eight.highOpen = four_columns_open(column + 4, word, bit, eight.highFree);
        if (!eight.lowOpen && !eight.highOpen) {
            return false;
        }
    }
    Point::lanes8(floats8_load_unaligned(&planePoints.x[lane][column]),
                  floats8_load_unaligned(&planePoints.y[lane][column]), eight.tile, eight.texel);
    if (!(eight.lowFree && eight.highFree)) {
        return false;
    }
    int first = ints8_first(eight.tile);
    if (ints8_equal_bits(eight.tile, ints8_splat(first)) != 0xFF) {
        return false;
    }
    if (first != cached.tile) {
        plane_tile_update(cached, first, layer);
    }
    return true;
}

// Eight colour words each shaded by its own light level: every channel
// times the level's factor (alpha times 1) in single precision, truncated,
// as shade_level does it word by word.
RAYCASTER_AVX2 static inline void colours8_shade(const uint32_t* words, const int (&levels)[8],
                                                 uint32_t* out) {
    __m256i pairs[4];
    for (int k = 0; k < 4; k++) {
        // The channels of words 2k and 2k + 1, one per lane.
        __m256i channels =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(words + 2 * k)));
        __m256 factors = _mm256_loadu2_m128(shadeFactors[levels[2 * k + 1]], shadeFactors[levels[2 * k]]);
        pairs[k] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(channels), factors));  // 0..255
    }
    // Packing works within each half: words 0, 2, 4, 6 land in the low half
    // and 1, 3, 5, 7 in the high one, which the last step interleaves.
    __m256i packed =
        _mm256_packus_epi16(_mm256_packs_epi32(pairs[0], pairs[1]), _mm256_packs_epi32(pairs[2], pairs[3]));
    __m256i ordered = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), ordered);
}

// Eight free floor points, each on a tile of its own: the same lookups
// and products as floor_four, eight pixels at a time.
RAYCASTER_AVX2 static inline void floor_eight(uint32_t* row, int column, Ints8 tile, Ints8 texel) {
    alignas(32) int32_t tiles[8];
    alignas(32) int32_t cells[8];
    int levels[8];
    ints8_store(tiles, tile);
    for (int k = 0; k < 8; k++) {
        cells[k] = world.floors[tiles[k]] * CELL_TEXELS;
        levels[k] = frameLight[tiles[k]];
    }
    alignas(32) uint32_t colours[8];
    words8_store(colours, words8_gather(worldTextureColours, ints8_add(ints8_load(cells), texel)));
    colours8_shade(colours, levels, row + column);
}

// A fine floor row below the horizon, eight columns at a time where they
// are all free.
template <class Point>
RAYCASTER_AVX2 static void floor_row_eight(int y, int lane, bool rowFree) {
    uint32_t* row = screen_row(y);
    int word = y >> 6;
    uint64_t bit = uint64_t{1} << (y & 63);
    PlaneTile cached;
    int column = 0;
    for (; column + 8 <= SCREEN_WIDTH; column += 8) {
        EightColumns eight;
        if (eight_columns<Point>(lane, column, word, bit, rowFree, world.floors, cached, eight)) {
            shade_eight_on_tile(row + column, words8_gather(cached.texels, eight.texel), cached);
            continue;
        }
        if (eight.lowFree && eight.highFree) {
            floor_eight(row, column, eight.tile, eight.texel);
            continue;
        }
        if (eight.lowOpen) {
            floor_four_columns(row, column, word, bit, eight.lowFree, ints8_low(eight.tile),
                               ints8_low(eight.texel), cached);
        }
        if (eight.highOpen) {
            floor_four_columns(row, column + 4, word, bit, eight.highFree, ints8_high(eight.tile),
                               ints8_high(eight.texel), cached);
        }
    }
    bool fourFree = true;
    if (column < SCREEN_WIDTH && (rowFree || four_columns_open(column, word, bit, fourFree))) {
        Ints4 tile, texel;
        four_points<Point>(lane, column, tile, texel);
        floor_four_columns(row, column, word, bit, fourFree, tile, texel, cached);
    }
}

template <class Point>
RAYCASTER_AVX2 static void ceiling_row_eight(int y, const uint8_t* layer, int lane, bool rowFree) {
    uint32_t* row = screen_row(y);
    int word = y >> 6;
    uint64_t bit = uint64_t{1} << (y & 63);
    PlaneTile cached;
    int column = 0;
    for (; column + 8 <= SCREEN_WIDTH; column += 8) {
        EightColumns eight;
        if (eight_columns<Point>(lane, column, word, bit, rowFree, layer, cached, eight)) {
            if (cached.texture == 0) {
                // Along a row each coordinate only ever grows (or only
                // shrinks), so when a later point of this fine row (which
                // spans far less than the map's 128 tiles) lies on this
                // tile, every point between does: whole eights leave their
                // pixels.
                while (column + 16 <= SCREEN_WIDTH && point_tile<Point>(lane, column + 15) == cached.tile) {
                    column += 8;
                }
                continue;
            }
            Ints8 colours = words8_gather(cached.texels, eight.texel);
            int black = ints8_equal_bits(ints8_and(colours, ints8_splat(0x00FFFFFF)), ints8_splat(0));
            if (black == 0) {
                shade_eight_on_tile(row + column, colours, cached);
                for (int k = 0; k < 8; k++) {
                    covered[column + k][word] |= bit;
                }
                continue;
            }
            ceiling_four_on_tile(row, column, word, bit, ints8_low(colours), cached);
            ceiling_four_on_tile(row, column + 4, word, bit, ints8_high(colours), cached);
            continue;
        }
        if (eight.lowOpen) {
            ceiling_four_columns(row, column, word, bit, eight.lowFree, ints8_low(eight.tile),
                                 ints8_low(eight.texel), layer, cached);
        }
        if (eight.highOpen) {
            ceiling_four_columns(row, column + 4, word, bit, eight.highFree, ints8_high(eight.tile),
                                 ints8_high(eight.texel), layer, cached);
        }
    }
    bool fourFree = true;
    if (column < SCREEN_WIDTH && (rowFree || four_columns_open(column, word, bit, fourFree))) {
        Ints4 tile, texel;
        four_points<Point>(lane, column, tile, texel);
        ceiling_four_columns(row, column, word, bit, fourFree, tile, texel, layer, cached);
    }
}
#endif
#endif

// Whether every point of a row's walk along one axis stays below 100,000 in
// size, with room for the rounding of the running sum: 32 times that, plus a
// tile's offset, is below 2^22. Every row of a camera in play does.
static bool walk_stays_small(float start, float step) {
    float end = start + step * static_cast<float>(SCREEN_WIDTH);
    return std::max(std::fabs(start), std::fabs(end)) < 100000.0f;
}

// Draws a row by the point rule its walk allows, with the cheaper
// conversions where they are cheaper and every value is small enough.
template <bool SOLID>
static void walk_row(int y, const uint8_t* layer, int lane, bool nonNegative, bool small, bool fine,
                     bool rowFree, bool wide) {
    (void)fine;  // the one-lane build draws every row point by point
    (void)rowFree;
    (void)wide;
#ifdef RAYCASTER_EIGHT_LANES
    if (fine && wide) {
        if (SOLID && y > HORIZON) {
            nonNegative ? floor_row_eight<NonNegativePoint<false>>(y, lane, rowFree)
                        : floor_row_eight<PlainPoint<false>>(y, lane, rowFree);
            return;
        }
        if (!SOLID) {
            nonNegative ? ceiling_row_eight<NonNegativePoint<false>>(y, layer, lane, rowFree)
                        : ceiling_row_eight<PlainPoint<false>>(y, layer, lane, rowFree);
            return;
        }
    }
#endif
#ifdef RAYCASTER_FOUR_LANES
    // Rows whose points are far apart change tile too often for the look-up
    // per tile to pay; the horizon row keeps its coverage bits.
    if (fine && SOLID && y > HORIZON) {
        if (SMALL_TRUNC_IS_CHEAPER && small) {
            nonNegative ? floor_row<NonNegativePoint<true>>(y, lane, rowFree)
                        : floor_row<PlainPoint<true>>(y, lane, rowFree);
        } else {
            nonNegative ? floor_row<NonNegativePoint<false>>(y, lane, rowFree)
                        : floor_row<PlainPoint<false>>(y, lane, rowFree);
        }
        return;
    }
    if (fine && !SOLID) {
        if (SMALL_TRUNC_IS_CHEAPER && small) {
            nonNegative ? ceiling_row<NonNegativePoint<true>>(y, layer, lane, rowFree)
                        : ceiling_row<PlainPoint<true>>(y, layer, lane, rowFree);
        } else {
            nonNegative ? ceiling_row<NonNegativePoint<false>>(y, layer, lane, rowFree)
                        : ceiling_row<PlainPoint<false>>(y, layer, lane, rowFree);
        }
        return;
    }
#endif
    if constexpr (SMALL_TRUNC_IS_CHEAPER) {
        if (small) {
            nonNegative ? walk_plane_row<NonNegativePoint<true>, SOLID>(y, layer, lane)
                        : walk_plane_row<PlainPoint<true>, SOLID>(y, layer, lane);
            return;
        }
    }
    (void)small;
    nonNegative ? walk_plane_row<NonNegativePoint<false>, SOLID>(y, layer, lane)
                : walk_plane_row<PlainPoint<false>, SOLID>(y, layer, lane);
}

// Rows whose neighbouring points lie closer than this (in tiles, x and y
// together) are drawn tile by tile; four of their points mostly share one.
constexpr float FINE_STEP = 1.0f / 32.0f;

// One plane row to draw: its screen row and the distance of its points.
struct PlaneRow {
    int y;
    float distance;
};

// Draws the rows of one plane layer, eight at a time. `box`, when given,
// bounds the nonzero tiles of a layer with transparent 0.
static void draw_plane_rows(const PlaneRow* rows, int count, const uint8_t* layer, const TileBox* box,
                            const PlaneRays& rays, bool solid) {
    // Rows with a final pixel in some column; the others skip the coverage
    // tests. A pass takes each pixel of its rows at most once, so this holds
    // for the whole pass.
    uint64_t touched[COVER_WORDS];
    rows_touched(touched);
    bool wide = eight_lanes_in_use();
    for (int first = 0; first < count; first += PLANE_BATCH) {
        PlaneWalk walks[PLANE_BATCH] = {};
        bool live[PLANE_BATCH] = {};
        bool any = false;
        for (int lane = 0; lane < PLANE_BATCH && first + lane < count; lane++) {
            const PlaneRow& row = rows[first + lane];
            walks[lane] =
                PlaneWalk{camera.px + row.distance * rays.leftX, camera.py + row.distance * rays.leftY,
                          row.distance * rays.spanX / static_cast<float>(SCREEN_WIDTH),
                          row.distance * rays.spanY / static_cast<float>(SCREEN_WIDTH)};
            // A finished row or one that cannot reach the layer's tiles is skipped whole.
            live[lane] =
                !((fullRows[row.y >> 6] >> (row.y & 63)) & 1u) &&
                plane_row_may_draw(box, walks[lane].x, walks[lane].y, walks[lane].stepX, walks[lane].stepY);
            any = any || live[lane];
        }
        if (!any) {
            continue;
        }
#ifdef RAYCASTER_EIGHT_LANES
        if (wide) {
            plane_points_walk_eight(walks);
        } else {
            plane_points_walk(walks, live);
        }
#else
        plane_points_walk(walks, live);
#endif
        for (int lane = 0; lane < PLANE_BATCH; lane++) {
            if (!live[lane]) {
                continue;
            }
            int y = rows[first + lane].y;
            const PlaneWalk& walk = walks[lane];
            bool nonNegative =
                walk_stays_non_negative(walk.x, walk.stepX) && walk_stays_non_negative(walk.y, walk.stepY);
            bool small = walk_stays_small(walk.x, walk.stepX) && walk_stays_small(walk.y, walk.stepY);
            bool fine = std::fabs(walk.stepX) + std::fabs(walk.stepY) < FINE_STEP;
            bool rowFree = !((touched[y >> 6] >> (y & 63)) & 1u);
            solid ? walk_row<true>(y, layer, lane, nonNegative, small, fine, rowFree, wide)
                  : walk_row<false>(y, layer, lane, nonNegative, small, fine, rowFree, wide);
        }
    }
}

// High ceiling before the floor: on the horizon row the high ceiling covers
// the floor. A plane at height h above the eye (1/2 for the ceiling, 3/2 for
// the high ceiling, 1/2 below it for the floor) meets screen row HORIZON + i
// (or above it, HORIZON - i) at distance h * WALL_ROWS / i.
void draw_high_ceiling_and_floor(const PlaneRays& rays) {
#ifdef RAYCASTER_FOUR_LANES
    if (!shadeMultipliersReady) {
        shade_multipliers_setup();
    }
#endif
    PlaneRow rows[HORIZON + 1];
    if (highCeilingBox.maxX >= 0) {
        for (int i = 0; i <= HORIZON; i++) {
            rows[i] =
                PlaneRow{HORIZON - i, static_cast<float>(3 * HORIZON) / static_cast<float>(i > 1 ? i : 1)};
        }
        draw_plane_rows(rows, HORIZON + 1, world.highCeilings, &highCeilingBox, rays, false);
    }
    // Row SCREEN_HEIGHT (i = HORIZON) lies below the screen.
    for (int i = 0; i < HORIZON; i++) {
        rows[i] = PlaneRow{HORIZON + i, static_cast<float>(HORIZON) / static_cast<float>(i > 1 ? i : 1)};
    }
    draw_plane_rows(rows, HORIZON, world.floors, nullptr, rays, true);
}

// Row CENTRE_ROW would lie at an infinite distance; it is left to the other passes
// (every wall or edge entry covers that row anyway).
void draw_ceiling(const PlaneRays& rays) {
    if (ceilingBox.maxX < 0) {
        return;
    }
#ifdef RAYCASTER_FOUR_LANES
    if (!shadeMultipliersReady) {
        shade_multipliers_setup();
    }
#endif
    PlaneRow rows[HORIZON - 1];
    for (int y = CENTRE_ROW - 1; y >= 0; y--) {
        rows[CENTRE_ROW - 1 - y] =
            PlaneRow{y, static_cast<float>(HORIZON) / static_cast<float>(CENTRE_ROW - y)};
    }
    draw_plane_rows(rows, HORIZON - 1, world.ceilings, &ceilingBox, rays, false);
}

}  // namespace raycaster_internal
