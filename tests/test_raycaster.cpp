// The 3D view: wall spans and texture rows and columns, see-through walls,
// the per-column entry limit, floors, sky, sprites, the fast renderer against
// a plain per-pixel form, and golden frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lane_forms.h"
#include "pixelbuffer.h"
#include "raycaster.h"
#include "render_reference.h"
#include "scenes.h"
#include "world.h"

namespace {

uint32_t viewPixels[SCREEN_WIDTH * SCREEN_HEIGHT];
constexpr uint32_t UNTOUCHED = 0x12345678u;
// The tests' view, stored bottom-up like the game's buffer.
const PixelFrame VIEW{viewPixels, SCREEN_WIDTH, SCREEN_HEIGHT, true};

void render(float x, float y, float rotation) {
    raycaster_draw_view(Vector2{x, y}, rotation, VIEW);
}

// Texel (u, v) of cell c reads back as R = 8u + 4, G = 8v + 4, B = c, so a
// pixel names its cell, column and row. Cells 64 and up are see-through:
// rows divisible by 4 are black. Cell 200 is black all over.
void build_decodable_atlas(void) {
    for (int cell = 0; cell < ATLAS_CELLS; cell++) {
        for (int v = 0; v < TEXTURE_SIZE; v++) {
            for (int u = 0; u < TEXTURE_SIZE; u++) {
                bool hole = (cell >= 64 && v % 4 == 0) || cell == 200;
                worldTextureColours[cell * CELL_TEXELS + v * TEXTURE_SIZE + u] =
                    hole ? 0u : scenes::rgba(u * 8 + 4, v * 8 + 4, cell, 255);
            }
        }
    }
}

struct Texel {
    int cell, u, v;
};

// Pixel (x, y) of the view (y = 0 at the top).
template <size_t N>
void expect_same_as_reference(const scenes::CameraPose (&poses)[N]);

uint32_t pixel_at(int x, int y) {
    return pixelframe_row(VIEW, y)[x];
}

Texel texel_at(int x, int y) {
    uint32_t p = pixel_at(x, y);
    return Texel{static_cast<int>((p >> 16) & 255), static_cast<int>(p & 255) / 8,
                 static_cast<int>((p >> 8) & 255) / 8};
}

class Render : public ::testing::Test {
protected:
    // The level's sky belongs to the loader; the tests lend their own and
    // give the loader's back afterwards.
    uint32_t* savedSky = nullptr;
    int savedSkyWidth = 0, savedSkyHeight = 0;
    bool savedHasSky = false;

    void SetUp() override {
        savedSky = worldSkyColours;
        savedSkyWidth = worldSkyWidth;
        savedSkyHeight = worldSkyHeight;
        savedHasSky = world_has_sky;
        reset();
    }

    // A fresh open world: no walls, floor cell 3, no sky, untouched pixels.
    void reset() {
        for (uint32_t& p : viewPixels) {
            p = UNTOUCHED;
        }
        build_decodable_atlas();
        scenes::clear_world();
        world_has_sky = false;
        // Open ground of cell 3 everywhere: full light once computed.
        memset(world.floors, 3, sizeof(world.floors));
    }

    void TearDown() override {
        world_has_sky = savedHasSky;
        worldSkyColours = savedSky;
        worldSkyWidth = savedSkyWidth;
        worldSkyHeight = savedSkyHeight;
    }

    static void lit(void) {
        world_calculate_light();
        world_calculate_sprite_lighting(Vector2{0.0f, 0.0f}, 0.0f);
    }

    static Sprite& add_sprite(int index, float x, float y, int frame) {
        Sprite& sprite = world.sprites[index];
        sprite.active = 1;
        sprite.x = x;
        sprite.y = y;
        sprite.frame = frame;
        return sprite;
    }

    // Rows of column x that show the given cell.
    static std::vector<int> rows_showing(int x, int cell) {
        std::vector<int> rows;
        for (int y = 0; y < SCREEN_HEIGHT; y++) {
            if (pixel_at(x, y) != UNTOUCHED && texel_at(x, y).cell == cell) {
                rows.push_back(y);
            }
        }
        return rows;
    }
};

// Most cases below check exact rows, columns and texels of the shipped
// 320 x 240 view; a build with another view size skips them (the fast
// renderer is still held to its plain form at that size, RenderScenes).
#define SKIP_UNLESS_SHIPPED_VIEW()                                                                           \
    if (SCREEN_WIDTH != 320 || SCREEN_HEIGHT != 240) {                                                       \
        GTEST_SKIP() << "exact pixels of the 320 x 240 view; this build's view is " << SCREEN_WIDTH << " x " \
                     << SCREEN_HEIGHT;                                                                       \
    }

// Camera at (5.5, 11) facing north; a wall on tile (5, 8) is 2 tiles away.
TEST_F(Render, WallSpanAndFirstTextureRowFollowTheDistance) {
    SKIP_UNLESS_SHIPPED_VIEW();
    struct Case {
        float cameraY;
        int top, bottom, firstRow, secondRow;
    };
    // h = 120 (distance 2): rows 59..179, row 0 twice. h = 24 (distance 10):
    // rows 107..131, the top pixel reads t = -32/24, texture row 31.
    const Case cases[] = {{11.0f, 59, 179, 0, 0}, {19.0f, 107, 131, 31, 0}};
    for (const Case& c : cases) {
        reset();
        world.walls[tile_index(5, 8)] = 7;
        lit();
        render(5.5f, c.cameraY, 0.0f);
        std::vector<int> rows = rows_showing(160, 7);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), c.top);
        EXPECT_EQ(rows.back(), c.bottom);
        EXPECT_EQ(static_cast<int>(rows.size()), c.bottom - c.top + 1);
        EXPECT_EQ(texel_at(160, c.top).v, c.firstRow);
        EXPECT_EQ(texel_at(160, c.top + 1).v, c.secondRow);
        EXPECT_EQ(texel_at(160, c.top).u, 16);
    }
}

TEST_F(Render, WallNearerThanAPixelFillsTheColumnFromPartWayIntoItsTexture) {
    SKIP_UNLESS_SHIPPED_VIEW();
    world.walls[tile_index(5, 8)] = 7;
    lit();
    render(5.5f, 9.25f, 0.0f);  // distance 0.25: h = 960
    EXPECT_EQ(rows_showing(160, 7).size(), 240u);
    // t at the top row = (32 / 960) * (0 - 120 + 480) = 12.
    EXPECT_EQ(texel_at(160, 0).v, 12);
}

// Walls read left to right from both sides; a south edge reads correctly
// from the north (its owner's side) and mirrored from the south.
TEST_F(Render, TextureColumnsOfWallsAndEdgesFromBothSides) {
    SKIP_UNLESS_SHIPPED_VIEW();
    struct Case {
        const char* what;
        bool edge;
        float cameraY, rotation;
        bool increasing;
    };
    const Case cases[] = {
        {"wall seen from the south", false, 11.0f, 0.0f, true},
        {"wall seen from the north", false, 5.0f, 3.14159265f, true},
        {"edge seen from the north", true, 5.0f, 3.14159265f, true},
        {"edge seen from the south", true, 11.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        reset();
        if (c.edge) {
            world.southEdges[tile_index(5, 7)] = 9;  // boundary y = 8
        } else {
            world.walls[tile_index(5, 8)] = 9;
        }
        lit();
        render(5.5f, c.cameraY, c.rotation);
        int left = texel_at(150, 119).u;
        int right = texel_at(170, 119).u;
        ASSERT_EQ(texel_at(150, 119).cell, 9) << c.what;
        EXPECT_EQ(right > left, c.increasing) << c.what << ": " << left << " -> " << right;
    }
}

TEST_F(Render, EastEdgeUsesTheSameColumnFromBothSides) {
    SKIP_UNLESS_SHIPPED_VIEW();
    world.eastEdges[tile_index(7, 5)] = 9;  // boundary x = 8
    lit();
    render(5.0f, 5.3f, 1.5707964f);  // west of it, facing east
    Texel fromWest = texel_at(160, 119);
    render(11.0f, 5.3f, 4.712389f);  // east of it, facing west
    Texel fromEast = texel_at(160, 119);
    ASSERT_EQ(fromWest.cell, 9);
    ASSERT_EQ(fromEast.cell, 9);
    EXPECT_EQ(fromWest.u, 9);  // trunc(32 * 0.3)
    EXPECT_EQ(fromEast.u, 9);
}

TEST_F(Render, SeeThroughWallShowsTheWallBehindThroughItsHoles) {
    SKIP_UNLESS_SHIPPED_VIEW();
    world.walls[tile_index(5, 9)] = 70;  // see-through, distance 1
    world.walls[tile_index(5, 6)] = 7;   // opaque, distance 4
    lit();
    render(5.5f, 11.0f, 0.0f);
    // Inside the far wall's span (rows 89..149) the near wall's black rows
    // (texture rows 0, 4, 8 ...) show the far wall.
    int near = 0, far = 0;
    for (int y = 89; y <= 149; y++) {
        Texel t = texel_at(160, y);
        near += t.cell == 70;
        far += t.cell == 7;
    }
    EXPECT_GT(near, 30);
    EXPECT_GT(far, 5);
    EXPECT_EQ(near + far, 61);
    EXPECT_FLOAT_EQ(raycaster_centre_column_distance, 4.0f);
}

// Cells 1..63 stop a view ray, 64 and up let it go on to the wall behind.
TEST_F(Render, LastOpaqueAndFirstSeeThroughWallCells) {
    SKIP_UNLESS_SHIPPED_VIEW();
    struct Case {
        int cell;
        float centre;
    };
    for (Case c : {Case{63, 1.0f}, Case{64, 4.0f}}) {
        reset();
        world.walls[tile_index(5, 9)] = static_cast<uint8_t>(c.cell);  // distance 1
        world.walls[tile_index(5, 6)] = 7;                             // distance 4
        lit();
        render(5.5f, 11.0f, 0.0f);
        EXPECT_FLOAT_EQ(raycaster_centre_column_distance, c.centre) << c.cell;
        EXPECT_EQ(rows_showing(160, 7).empty(), c.cell == 63) << c.cell;
    }
}

TEST_F(Render, ThirtyOneEntriesEndTheColumnList) {
    SKIP_UNLESS_SHIPPED_VIEW();
    // n see-through layers on tiles y = 39, 38, ... then an opaque wall.
    for (int layers : {30, 31}) {
        reset();
        for (int i = 0; i < layers; i++) {
            world.walls[tile_index(5, 39 - i)] = 200;  // fully transparent
        }
        world.walls[tile_index(5, 39 - layers)] = 7;
        lit();
        render(5.5f, 40.5f, 0.0f);
        float lastLayer = 0.5f + static_cast<float>(layers - 1);
        if (layers == 30) {
            EXPECT_FLOAT_EQ(raycaster_centre_column_distance, lastLayer + 1.0f);
            EXPECT_FALSE(rows_showing(160, 7).empty());
        } else {
            EXPECT_FLOAT_EQ(raycaster_centre_column_distance, lastLayer);
            EXPECT_TRUE(rows_showing(160, 7).empty());
        }
    }
}

TEST_F(Render, CentreDistanceIsTenThousandWhenNothingIsHit) {
    lit();
    render(64.5f, 64.5f, 0.3f);
    EXPECT_FLOAT_EQ(raycaster_centre_column_distance, 10000.0f);
}

TEST_F(Render, FloorRowsAtTheHorizonAndBeyondTheMap) {
    SKIP_UNLESS_SHIPPED_VIEW();
    // Camera near the north-west corner facing north: row 125 looks 24 tiles
    // ahead, to y = -21.5, whose tile is trunc(-21.5) = -21, reduced to 107.
    world.floors[tile_index(2, 107)] = 9;
    lit();
    render(2.5f, 2.5f, 0.0f);
    for (int x = 0; x < SCREEN_WIDTH; x++) {
        ASSERT_EQ(pixel_at(x, 120), pixel_at(x, 121)) << "column " << x;
    }
    Texel far = texel_at(160, 125);
    EXPECT_EQ(far.cell, 9);
    EXPECT_EQ(far.v, 16);  // trunc(32 * (-21.5 - 107)) & 31
    // Floor cell 0 has no transparency: its black texels are drawn.
    memset(world.floors, 0, sizeof(world.floors));
    memset(worldTextureColours, 0, CELL_TEXELS * sizeof(uint32_t));
    render(2.5f, 2.5f, 0.0f);
    EXPECT_EQ(pixel_at(100, 200) & 0xFFFFFFu, 0u);
}

TEST_F(Render, HighCeilingCoversTheFloorOnRow120AndCeilingRow119IsLeft) {
    SKIP_UNLESS_SHIPPED_VIEW();
    memset(world.highCeilings, 5, sizeof(world.highCeilings));
    memset(world.ceilings, 6, sizeof(world.ceilings));
    lit();
    for (int32_t& level : world.lightMap) {
        level = 100;  // keep the cell numbers readable
    }
    render(64.5f, 64.5f, 0.0f);
    for (int x = 0; x < SCREEN_WIDTH; x += 7) {
        EXPECT_EQ(texel_at(x, 120).cell, 5);
        EXPECT_EQ(texel_at(x, 119).cell, 5);
        EXPECT_EQ(texel_at(x, 118).cell, 6);
        EXPECT_EQ(texel_at(x, 121).cell, 3);
    }
}

class RenderSky : public Render {
protected:
    std::vector<uint32_t> sky;

    void use_sky(int width, int height) {
        sky.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                sky[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(x) | static_cast<uint32_t>(y)
                                                                                         << 16;
            }
        }
        worldSkyColours = sky.data();
        worldSkyWidth = width;
        worldSkyHeight = height;
        world_has_sky = true;
    }
};

// The sky picture is made for the 320 x 240 view; a larger view shows each
// of its texels as a VIEW_SCALE x VIEW_SCALE square.
constexpr int S = VIEW_SCALE;

TEST_F(RenderSky, QuarterTurnShiftsTheSkyBy320) {
    use_sky(1280, 130);
    lit();
    render(64.5f, 64.5f, 0.0f);
    EXPECT_EQ(pixel_at(0, 0), 0u);
    EXPECT_EQ(pixel_at(SCREEN_WIDTH - 1, SCREEN_HEIGHT / 2 - 1), 319u | 119u << 16);
    render(64.5f, 64.5f, 1.5707964f);
    EXPECT_EQ(pixel_at(0, 10 * S), 320u | 10u << 16);
    render(64.5f, 64.5f, 3.1415928f);
    EXPECT_EQ(pixel_at(0, 0), 640u);
}

TEST_F(RenderSky, NarrowShortSkyRepeatsAcrossAndFillsFromItsLastRow) {
    use_sky(100, 50);
    lit();
    render(64.5f, 64.5f, 0.0f);
    EXPECT_EQ(pixel_at(250 * S, 10 * S), 50u | 10u << 16);
    EXPECT_EQ(pixel_at(5 * S, 110 * S), 5u | 49u << 16);
    // A turn below zero (never given by the game) still stays in the image.
    render(64.5f, 64.5f, -0.01f);
    EXPECT_LT(pixel_at(0, 0) & 0xFFFF, 100u);
}

TEST_F(Render, SpritesAtEqualDepthLaterOneOnTop) {
    SKIP_UNLESS_SHIPPED_VIEW();
    add_sprite(3, 5.5f, 8.5f, 101);
    add_sprite(9, 5.5f, 8.5f, 102);
    lit();
    render(5.5f, 11.0f, 0.0f);
    EXPECT_EQ(texel_at(160, 119).cell, 102);
    const Sprite& sprite = world.sprites[9];
    EXPECT_FLOAT_EQ(world.sprites[3].depth, sprite.depth);
    EXPECT_NEAR(sprite.screenWidth, 96.0f, 1.0f);  // 240 / 2.5
    EXPECT_EQ(sprite.screenWidth, sprite.screenHeight);
    EXPECT_EQ(sprite.screenX, 160.0f - static_cast<float>(static_cast<int>(sprite.screenWidth) / 2));
}

TEST_F(Render, SpriteDepthCutAndNearClamp) {
    SKIP_UNLESS_SHIPPED_VIEW();
    struct Case {
        float distance;
        bool drawn;
    };
    for (Case c : {Case{0.05f, false}, Case{0.2f, false}, Case{0.26f, true}}) {
        reset();
        Sprite& sprite = add_sprite(0, 5.5f, 11.0f - c.distance, 101);
        lit();
        render(5.5f, 11.0f, 0.0f);
        EXPECT_EQ(!rows_showing(160, 101).empty(), c.drawn) << c.distance;
        if (c.distance < 0.1f) {
            EXPECT_FLOAT_EQ(sprite.depth, 0.1f);
            EXPECT_FLOAT_EQ(sprite.screenWidth, 2400.0f);
            EXPECT_FLOAT_EQ(sprite.screenX, 160.0f - 1200.0f);
        }
    }
}

TEST_F(Render, DirectionalFrameThresholds) {
    SKIP_UNLESS_SHIPPED_VIEW();
    struct Case {
        float angle;
        int frame;
    };
    const Case cases[] = {{0.0f, 100},
                          {0.7853981f, 100},
                          {0.7853982f, 102},
                          {2.3f, 102},
                          {3.14159265f, 104},
                          {3.95f, 106},
                          {5.4977870f, 106},
                          {5.497787296772003f, 100},
                          {-1.0f, 106},
                          // 3/4 pi as a double lies above this float, so it is still +2.
                          {2.3561945f, 102}};
    for (const Case& c : cases) {
        reset();
        Sprite& sprite = add_sprite(0, 5.5f, 8.5f, 100);
        sprite.directional = 1;
        sprite.angle = c.angle;
        lit();
        render(5.5f, 11.0f, 0.0f);
        EXPECT_EQ(texel_at(160, 119).cell, c.frame) << "angle " << c.angle;
    }
}

// A sprite's texture row is a running single-precision sum (t = 0, then
// + 32 / height per row): for a 38-pixel sprite it is still below 16 on
// row 19, where 19 * step rounds to exactly 16.
TEST_F(Render, SpriteTextureRowsFollowARunningSum) {
    SKIP_UNLESS_SHIPPED_VIEW();
    add_sprite(0, 5.5f, 13.75f, 40);  // no holes; depth 6.25: 240 / 6.25 = 38.4
    lit();
    render(5.5f, 20.0f, 0.0f);
    const Sprite& sprite = world.sprites[0];
    ASSERT_EQ(sprite.screenHeight, 38.0f);
    int top = static_cast<int>(sprite.screenY);
    float step = 32.0f / sprite.screenHeight;
    float t = 0.0f;
    for (int k = 0; k < 19; k++) {
        t += step;
    }
    ASSERT_NE(static_cast<int>(t), static_cast<int>(step * 19.0f))
        << "this height must tell the two forms apart";
    t = 0.0f;
    for (int k = 0; k < 38; k++, t += step) {
        Texel seen = texel_at(160, top + k);
        ASSERT_EQ(seen.cell, 40) << "row " << k;
        EXPECT_EQ(seen.v, std::min(static_cast<int>(t), 31)) << "row " << k;
    }
}

// A sprite hidden behind a nearer wall draws nothing, yet it still takes its
// place in the column's 30 entries: here it comes first in the table, and a
// sprite beside it that shows above the wall finds the list full once the
// walls make 30 entries, but not at 29.
TEST_F(Render, HiddenSpriteStillCountsAgainstTheColumnsEntries) {
    for (int walls : {29, 30}) {
        reset();
        // Cell 150 passes rays like every see-through wall but shows no hole.
        for (int i = 0; i < CELL_TEXELS; i++) {
            worldTextureColours[150 * CELL_TEXELS + i] = scenes::rgba(10, 20, 150, 255);
        }
        world.walls[tile_index(5, 39)] = 150;  // 5.5 ahead
        for (int i = 1; i < walls - 1; i++) {
            world.walls[tile_index(5, 39 - i)] = 200;  // fully transparent
        }
        world.walls[tile_index(5, 39 - (walls - 1))] = 7;
        add_sprite(0, 5.5f, 35.5f, 101);             // 10 ahead, inside the wall's rows
        add_sprite(1, 5.5f, 35.5f, 102).z = 300.0f;  // raised above the wall
        lit();
        render(5.5f, 45.5f, 0.0f);
        EXPECT_TRUE(rows_showing(SCREEN_WIDTH / 2, 101).empty()) << walls;
        EXPECT_EQ(rows_showing(SCREEN_WIDTH / 2, 102).empty(), walls == 30) << walls;
        const scenes::CameraPose pose[] = {{5.5f, 45.5f, 0.0f}};
        expect_same_as_reference(pose);
    }
}

// Off the grid a sprite is still projected and drawn; only its light comes
// from the nearest tile.
TEST_F(Render, SpriteOffTheGridIsDrawnAndPlaced) {
    SKIP_UNLESS_SHIPPED_VIEW();
    add_sprite(0, -3.0f, 5.5f, 101);
    lit();
    render(2.5f, 5.5f, 4.712389f);  // facing west, 5.5 tiles from it
    const Sprite& sprite = world.sprites[0];
    EXPECT_NEAR(sprite.depth, 5.5f, 1e-4f);
    EXPECT_EQ(sprite.screenWidth, 43.0f);  // trunc(240 / 5.5)
    EXPECT_FALSE(rows_showing(160, 101).empty());
}

TEST_F(Render, SelfLitAndFlashingSpritesInADarkRoom) {
    SKIP_UNLESS_SHIPPED_VIEW();
    lit();
    for (int32_t& level : world.lightMap) {
        level = 40;
    }
    add_sprite(0, 4.5f, 8.5f, 101);             // lit by the room
    add_sprite(1, 5.5f, 8.5f, 101).light = 32;  // keeps its colours
    add_sprite(2, 6.5f, 8.5f, 101).flash = 1;   // grey in the dark
    uint32_t texel = scenes::rgba(200, 100, 50, 255);
    for (int i = 0; i < CELL_TEXELS; i++) {
        worldTextureColours[101 * CELL_TEXELS + i] = texel;
    }
    render(5.5f, 11.0f, 0.0f);
    // Centres: columns 63, 160 and 257 (offsets -1, 0, +1 at depth 2.5).
    EXPECT_EQ(pixel_at(160, 127), texel);
    EXPECT_EQ(pixel_at(63, 127), scenes::rgba(80, 40, 20, 255));  // trunc(c * 0.4)
    EXPECT_EQ(pixel_at(257, 127), 0xFF666666u);                   // trunc(255 * 0.4) = 102
    for (int32_t& level : world.lightMap) {
        level = 100;
    }
    render(5.5f, 11.0f, 0.0f);
    EXPECT_EQ(pixel_at(257, 127), 0xFFFFFFFFu);
}

// Map data from outside must not make the renderer convert an infinite or
// huge float to int, read past the atlas or index before the sky.
TEST_F(Render, HostileSpritesAndCamerasAreDrawnSafelyOrNotAtAll) {
    add_sprite(0, 5.5f, 8.5f, 255).directional = 1;  // 255 + 4 is past the atlas
    world.sprites[0].angle = 3.14159265f;
    add_sprite(1, 5.5f, 8.6f, -1);
    add_sprite(2, 5.5f, 8.7f, INT_MAX).directional = 1;
    world.sprites[2].angle = 1.0f;
    add_sprite(3, NAN, 8.5f, 101);
    add_sprite(4, 5.5f, INFINITY, 101);
    add_sprite(5, 1e30f, -1e30f, 101);
    add_sprite(6, 5.5f, 11.0f, 101);          // on the camera plane
    add_sprite(7, 5.5f, 11.0f + 1e-6f, 101);  // just behind it
    add_sprite(8, 5.6f, 8.5f, 101).z = NAN;
    add_sprite(9, 5.5f, 8.5f, 101).z = 1e30f;
    lit();
    render(5.5f, 11.0f, 0.0f);
    // No sprite drew over the horizon row, which nothing else covers here.
    EXPECT_EQ(pixel_at(160, 119), UNTOUCHED);
    EXPECT_EQ(pixel_at(160, 60), UNTOUCHED);
    for (int i : {3, 4, 8}) {
        EXPECT_EQ(world.sprites[i].depth, 0.0f) << i;
    }
    EXPECT_LE(world.sprites[6].depth, 0.0f);
    // A camera exactly on the grid line of a wall: the entry has distance 0.
    world.walls[tile_index(5, 8)] = 7;
    render(5.5f, 9.0f, 0.0f);
    EXPECT_TRUE(rows_showing(160, 7).empty());
    // Cameras that play never produces still leave a defined frame.
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        render(bad, 5.0f, 0.0f);
        EXPECT_EQ(raycaster_centre_column_distance, 10000.0f);
        render(5.0f, 5.0f, bad);
        EXPECT_EQ(raycaster_centre_column_distance, 10000.0f);
    }
    render(1e30f, -1e30f, 0.0f);
    render(5.0f, 5.0f, 1e30f);
}

// The game's buffer, a top-down picture and a wider frame all receive the
// same view; a frame too small for it is left alone.
TEST_F(Render, ViewGoesIntoAnyDescribedFrame) {
    scenes::build_arena();
    const scenes::CameraPose& pose = scenes::ARENA_POSES[2];
    render(pose.x, pose.y, pose.rotation);
    ASSERT_TRUE(vantor_pixel_buffer_create());
    raycaster_render(pose.x, pose.y, pose.rotation);
    EXPECT_EQ(memcmp(pixeldata, viewPixels, sizeof(viewPixels)), 0);

    constexpr int WIDE = SCREEN_WIDTH + 13;
    std::vector<uint32_t> wide(static_cast<size_t>(WIDE) * (SCREEN_HEIGHT + 2), UNTOUCHED);
    const PixelFrame topDown{wide.data(), WIDE, SCREEN_HEIGHT + 2, false};
    raycaster_draw_view(Vector2{pose.x, pose.y}, pose.rotation, topDown);
    int differing = 0;
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            differing += wide[static_cast<size_t>(y) * WIDE + x] != pixel_at(x, y);
        }
        differing += wide[static_cast<size_t>(y) * WIDE + SCREEN_WIDTH] != UNTOUCHED;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(wide[static_cast<size_t>(SCREEN_HEIGHT) * WIDE], UNTOUCHED);

    std::vector<uint32_t> small(static_cast<size_t>(SCREEN_WIDTH) * (SCREEN_HEIGHT - 1), UNTOUCHED);
    raycaster_draw_view(Vector2{pose.x, pose.y}, pose.rotation,
                        PixelFrame{small.data(), SCREEN_WIDTH, SCREEN_HEIGHT - 1, true});
    EXPECT_EQ(std::count(small.begin(), small.end(), UNTOUCHED), static_cast<long>(small.size()));
}

// ---------------------------------------------------------------------------
// Fast renderer against the plain per-pixel form, and golden frames
// ---------------------------------------------------------------------------

struct Frame {
    std::vector<uint32_t> pixels;
    std::vector<Sprite> sprites;
    float centre;
};

Frame capture(void) {
    return Frame{std::vector<uint32_t>(viewPixels, viewPixels + SCREEN_WIDTH * SCREEN_HEIGHT),
                 std::vector<Sprite>(world.sprites, world.sprites + MAX_SPRITES),
                 raycaster_centre_column_distance};
}

// Every vector form of the renderer against the plain form.
template <size_t N>
void expect_same_as_reference(const scenes::CameraPose (&poses)[N]) {
    for (const scenes::CameraPose& pose : poses) {
        for (uint32_t& p : viewPixels) {
            p = UNTOUCHED;
        }
        reference_render(pose.x, pose.y, pose.rotation, VIEW);
        Frame plain = capture();
        for (const LaneForm& form : lane_forms()) {
            LaneFormScope scope(form);
            for (uint32_t& p : viewPixels) {
                p = UNTOUCHED;
            }
            render(pose.x, pose.y, pose.rotation);
            Frame fast = capture();
            int differing = 0;
            for (size_t i = 0; i < fast.pixels.size(); i++) {
                differing += fast.pixels[i] != plain.pixels[i];
            }
            EXPECT_EQ(differing, 0) << form.name << ", pose " << pose.x << ", " << pose.y << ", "
                                    << pose.rotation;
            EXPECT_EQ(fast.centre, plain.centre) << form.name;
            EXPECT_EQ(memcmp(fast.sprites.data(), plain.sprites.data(), sizeof(Sprite) * MAX_SPRITES), 0)
                << form.name;
        }
    }
}

class RenderScenes : public Render {};

TEST_F(RenderScenes, FastPathsDrawExactlyWhatThePlainFormDraws) {
    scenes::build_arena();
    expect_same_as_reference(scenes::ARENA_POSES);
    scenes::build_maze();
    expect_same_as_reference(scenes::MAZE_POSES);
    // Short, narrow sky and a camera on a grid line.
    worldSkyWidth = 200;
    worldSkyHeight = 40;
    const scenes::CameraPose extra[] = {{52.0f, 50.5f, 1.5707964f}, {50.5f, 51.0f, 0.0f}};
    expect_same_as_reference(extra);
    // Small roofed patches near the borders seen again beyond the map's edge.
    scenes::build_arena();
    for (int i = 0; i < MAP_SIZE; i++) {
        world.walls[tile_index(0, i)] = world.walls[tile_index(127, i)] = 0;
        world.walls[tile_index(i, 0)] = world.walls[tile_index(i, 127)] = 0;
    }
    for (int a = 0; a < 4; a++) {
        for (int b = 0; b < 5; b++) {
            world.ceilings[tile_index(1 + a, 60 + b)] = static_cast<uint8_t>(24 + a);
            world.highCeilings[tile_index(60 + b, 124 + a)] = static_cast<uint8_t>(26 + a);
        }
    }
    const scenes::CameraPose edges[] = {
        {120.5f, 62.5f, 1.5707964f}, {62.5f, 3.5f, 0.0f}, {3.5f, 62.5f, 4.7f}};
    expect_same_as_reference(edges);
    // Lone edges in open ground, met from both sides, where an edge's own
    // tile and the tile a ray enters past it lie in different 8-tile blocks.
    for (int i = 0; i < 4; i++) {
        world.eastEdges[tile_index(31, 20 + i)] = static_cast<uint8_t>(34 + i);
        world.southEdges[tile_index(34 + i, 39)] = static_cast<uint8_t>(36 + i);
    }
    const scenes::CameraPose lone[] = {{28.5f, 21.5f, 1.5707964f},
                                       {36.5f, 21.5f, 4.712389f},
                                       {35.5f, 33.5f, 3.1415927f},
                                       {35.5f, 44.5f, 0.0f}};
    expect_same_as_reference(lone);
    // Sprites hidden behind the walls of rooms beside a corridor, and a
    // field of 512 in view, nearer ones before and across farther ones.
    scenes::build_corridors(256);
    expect_same_as_reference(scenes::CORRIDOR_POSES);
    // A camera too far out shows only the sky, in every row, also after a
    // frame whose walls covered whole rows.
    std::vector<uint32_t> sky(64 * 32);
    for (size_t i = 0; i < sky.size(); i++) {
        sky[i] = static_cast<uint32_t>(i) | 0xFF000000u;
    }
    worldSkyColours = sky.data();
    worldSkyWidth = 64;
    worldSkyHeight = 32;
    world_has_sky = true;
    for (uint32_t& p : viewPixels) {
        p = UNTOUCHED;
    }
    render(2.0e6f, 5.0f, 0.3f);
    Frame skyOnly = capture();
    ASSERT_NE(skyOnly.pixels.back(), UNTOUCHED);  // the top row (the view is stored bottom-up)
    const scenes::CameraPose& near = scenes::CORRIDOR_POSES[0];
    render(near.x, near.y, near.rotation);
    for (uint32_t& p : viewPixels) {
        p = UNTOUCHED;
    }
    render(2.0e6f, 5.0f, 0.3f);
    EXPECT_TRUE(capture().pixels == skyOnly.pixels);
    scenes::build_sprite_field();
    expect_same_as_reference(scenes::SPRITE_FIELD_POSES);
}

// The comparisons above draw with every vector form this build has; on a
// processor with AVX2 that must include the eight-lane form.
TEST_F(RenderScenes, EightLaneFormIsDrawnWhereTheProcessorHasIt) {
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx2")) {
        GTEST_SKIP() << "this processor has no AVX2: only the four-lane form is drawn and compared";
    }
    EXPECT_TRUE(raycaster_internal::processor_has_eight_lanes());
    EXPECT_TRUE(raycaster_internal::eight_lanes_in_use());
    LaneFormScope scope(LaneForm{"four lanes", true});
    EXPECT_FALSE(raycaster_internal::eight_lanes_in_use());
#else
    GTEST_SKIP() << "not an x86-64 build: only the four-lane form exists";
#endif
}

// Floors and ceilings shaded at every light level (and below 0 and above
// 100) from textures holding every channel value: whole-number shading must
// give what the single-precision products give, a few of which round a whole
// product down (150 at level 42, 75 at 84), and full light keeps the texel.
TEST_F(RenderScenes, PlanesAtEveryLightLevelMatchThePlainForm) {
    scenes::build_arena();
    for (int cell = 0; cell < 32; cell++) {
        for (int i = 0; i < CELL_TEXELS; i++) {
            int c = (i + cell * 37) & 255;
            worldTextureColours[cell * CELL_TEXELS + i] =
                scenes::rgba(c, (c * 7 + 3) & 255, (c * 13 + 5) & 255, (i * 5) & 255);
        }
    }
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            // Runs of a level along x and steps of one across y, so four
            // neighbouring points share a tile and a level as often as not.
            world.lightMap[tile_index(x, y)] = (x / 3 + y * 17) % 104 - 2;
            if ((x + y) % 5 == 0) {
                scenes::set_tile(world.ceilings, x, y, 24 + (x + y) % 8);
            }
        }
    }
    const scenes::CameraPose poses[] = {{20.5f, 20.5f, 0.3f}, {64.2f, 70.7f, 1.5707964f},
                                        {90.1f, 33.3f, 3.9f}, {47.5f, 40.5f, 2.2f},
                                        {5.5f, 120.5f, 5.1f}, {100.5f, 100.5f, 0.0f}};
    expect_same_as_reference(poses);
}

// Each tile's level is clamped to 0..100 for the whole frame at once; the
// plain form clamps it where it shades. Levels far outside that range on
// both sides, and those at its ends, must shade alike.
TEST_F(RenderScenes, LightLevelsOutsideTheRangeShadeAsThePlainForm) {
    scenes::build_arena();
    const int32_t levels[] = {-1000000, -70000, -32769, -101, -1,    0,     1,     57,     99,
                              100,      101,    255,    256,  32767, 32768, 65536, 1000000};
    constexpr int KINDS = sizeof(levels) / sizeof(levels[0]);
    for (int i = 0; i < MAP_TILES; i++) {
        world.lightMap[i] = levels[i % KINDS] / 2;
        worldSpriteLight[i] = levels[(i / KINDS + i) % KINDS] / 2;
    }
    expect_same_as_reference(scenes::ARENA_POSES);
}

// Golden frames: regenerate after a deliberate change of the picture with
//   TOLVE_UPDATE_GOLDEN=1 build/tests/tolve_tests --gtest_filter='RenderGolden.*'
// run from the repository root.
void check_golden(const std::string& name) {
    std::string path = std::string(TOLVE_SOURCE_DIR) + "/tests/golden/" + name;
    std::vector<uint32_t> topDown(SCREEN_WIDTH * SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            topDown[y * SCREEN_WIDTH + x] = pixel_at(x, y);
        }
    }
    if (getenv("TOLVE_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(ExportImage(Image{const_cast<void*>(static_cast<const void*>(topDown.data())),
                                      SCREEN_WIDTH, SCREEN_HEIGHT, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8},
                                path.c_str()));
        return;
    }
    Image golden = LoadImage(path.c_str());
    ASSERT_NE(golden.data, nullptr) << path << " missing; see the regeneration command above";
    ASSERT_EQ(golden.width, SCREEN_WIDTH);
    ASSERT_EQ(golden.height, SCREEN_HEIGHT);
    EXPECT_EQ(memcmp(golden.data, topDown.data(), topDown.size() * 4), 0) << name << " differs";
    UnloadImage(golden);
}

class RenderGolden : public Render {};

// The golden frame of a pose, drawn by every vector form.
void check_golden_in_every_form(const scenes::CameraPose& pose, const std::string& name) {
    for (const LaneForm& form : lane_forms()) {
        SCOPED_TRACE(form.name);
        LaneFormScope scope(form);
        render(pose.x, pose.y, pose.rotation);
        check_golden(name);
    }
}

TEST_F(RenderGolden, ArenaWithSprites) {
    SKIP_UNLESS_SHIPPED_VIEW();
    scenes::build_arena();
    check_golden_in_every_form(scenes::ARENA_POSES[1], "arena.png");
}

TEST_F(RenderGolden, SeeThroughMaze) {
    SKIP_UNLESS_SHIPPED_VIEW();
    scenes::build_maze();
    check_golden_in_every_form(scenes::MAZE_POSES[0], "maze.png");
}

}  // namespace
