// Static and dynamic light, and cutting the level's sheet and sky into the
// atlas and the sky colours.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "test_support.h"
#include "world.h"

namespace {

int light_at(int x, int y) {
    return worldSpriteLight[tile_index(x, y)];
}

class Light : public ::testing::Test {
protected:
    void SetUp() override { memset(&world, 0, sizeof(world)); }

    static Sprite& lamp(int index, float x, float y, int strength) {
        Sprite& sprite = world.sprites[index];
        sprite.active = 1;
        sprite.x = x;
        sprite.y = y;
        sprite.light = strength;
        return sprite;
    }
};

TEST_F(Light, StaticLightOfOpenAndClosedMapsAndWrapping) {
    world_calculate_light();
    for (int i = 0; i < MAP_TILES; i += 1111) {
        EXPECT_EQ(world.lightMap[i], 118);
    }
    // One wall in column 127 dims its west neighbour across the border,
    // column 0, by one (its corner neighbours' halves stay 5).
    world.walls[tile_index(127, 5)] = 1;
    world_calculate_light();
    EXPECT_EQ(world.lightMap[tile_index(0, 5)], 117);
    EXPECT_EQ(world.lightMap[tile_index(127, 5)], 118 - 2);
    EXPECT_EQ(world.lightMap[tile_index(1, 5)], 118);
    // Under a high roof only: T = 4 everywhere, 32 + 8 + 16 + 8.
    memset(world.walls, 0, sizeof(world.walls));
    memset(world.highCeilings, 7, sizeof(world.highCeilings));
    world_calculate_light();
    EXPECT_EQ(world.lightMap[tile_index(60, 60)], 64);
    memset(world.walls, 1, sizeof(world.walls));
    memset(world.ceilings, 7, sizeof(world.ceilings));
    world_calculate_light();
    for (int i = 0; i < MAP_TILES; i += 1111) {
        EXPECT_EQ(world.lightMap[i], 32);
    }
}

TEST_F(Light, LampWindowFollowsTheWorkedExample) {
    lamp(4, 10.25f, 10.25f, 64);
    world_calculate_sprite_lighting(Vector2{0.0f, 0.0f}, 0.0f);
    EXPECT_EQ(light_at(10, 10), 128);
    EXPECT_EQ(light_at(11, 10), 42);
    EXPECT_EQ(light_at(10, 11), 42);
    EXPECT_EQ(light_at(15, 15), 6);
    EXPECT_EQ(light_at(16, 10), 0);
    EXPECT_EQ(light_at(5, 5), 6);  // d = 4.75 + 4.75
    // Inactive and unlit sprites add nothing; two lamps on one spot add up.
    world.sprites[5] = world.sprites[4];
    world.sprites[6] = world.sprites[4];
    world.sprites[6].active = 0;
    world.sprites[7] = world.sprites[4];
    world.sprites[7].light = 0;
    world_calculate_sprite_lighting(Vector2{0.0f, 0.0f}, 0.0f);
    EXPECT_EQ(light_at(10, 10), 256);
    world.lightMap[tile_index(10, 10)] = 50;
    EXPECT_EQ(world_get_light(10, 10), 100);
    world.lightMap[tile_index(60, 60)] = 70;
    EXPECT_EQ(world_get_light(60, 60), 70);
}

TEST_F(Light, WindowIsCutAtTheMapBorderWithoutWrapping) {
    lamp(0, 2.3f, 64.7f, 32);
    world_calculate_sprite_lighting(Vector2{0.0f, 0.0f}, 0.0f);
    for (int x = 0; x <= 7; x++) {
        EXPECT_GT(light_at(x, 64), 0) << x;
    }
    EXPECT_EQ(light_at(8, 64), 0);
    EXPECT_EQ(light_at(127, 64), 0);
    EXPECT_EQ(light_at(125, 64), 0);
}

TEST_F(Light, MuzzleLightAroundThePlayer) {
    world_calculate_sprite_lighting(Vector2{20.5f, 30.5f}, 0.0f);
    EXPECT_EQ(light_at(20, 30), 0);  // no shot: nothing, even on a tile centre
    world_calculate_sprite_lighting(Vector2{20.25f, 30.25f}, 255.9f);  // truncated to 255
    EXPECT_EQ(light_at(20, 30), 510);
    EXPECT_EQ(light_at(23, 30), static_cast<int>(255.0f * (1.0f / 3.5f)));
    EXPECT_EQ(light_at(24, 30), 0);  // 7 x 7 window
    EXPECT_EQ(light_at(20, 33), static_cast<int>(255.0f * (1.0f / 3.5f)));
    EXPECT_EQ(light_at(20, 34), 0);
}

// Positions and strengths from a corrupt map must not reach an undefined
// conversion: off-map or non-finite lamps are skipped, and a lamp on a tile
// centre (d = 0) adds a large but bounded amount.
TEST_F(Light, HostileLampsAreSkippedOrBounded) {
    lamp(0, NAN, 5.0f, 64);
    lamp(1, 5.0f, INFINITY, 64);
    lamp(2, -1e30f, 1e30f, 64);
    lamp(3, 300.0f, 5.0f, 64);
    lamp(4, 60.0f, 60.0f, INT_MAX);
    lamp(5, 60.0f, 60.0f, INT_MIN);
    world_calculate_sprite_lighting(Vector2{NAN, 3.0f}, 200.0f);
    int lit = 0;
    for (int i = 0; i < MAP_TILES; i++) {
        lit += worldSpriteLight[i] != 0;
    }
    EXPECT_LE(lit, 121);  // only the two strong lamps' window
    lamp(6, 40.5f, 40.5f, 64);
    lamp(7, 40.5f, 40.5f, 64);
    world_calculate_sprite_lighting(Vector2{40.5f, 40.5f}, NAN);
    int centre = light_at(40, 40);
    EXPECT_GT(centre, 1000);
    EXPECT_LE(centre, 1000000);
    EXPECT_EQ(world_get_light(40, 40), 100);
    EXPECT_EQ(light_at(41, 40), 128);
    // A stray tile outside the map reads the nearest tile instead.
    EXPECT_EQ(world_get_light(-3, 40), world_get_light(0, 40));
    EXPECT_EQ(world_get_light(40, 500), world_get_light(40, 127));
}

// The dynamic map is worked out a column of tiles at a time; it must hold
// exactly what adding each light tile by tile, in table order, gives. Lamps
// of every strength all over the map, cut by every border, on tile centres,
// crowded on one spot and overlapping, with the muzzle among them.
TEST_F(Light, DynamicMapIsTheTileByTileSumOfItsLights) {
    static int32_t expected[MAP_TILES];
    memset(expected, 0, sizeof(expected));
    auto add = [](float x, float y, int strength, int radius) {
        if (!(x > -(radius + 2.0f) && x < MAP_SIZE + radius + 2.0f && y > -(radius + 2.0f) &&
              y < MAP_SIZE + radius + 2.0f)) {
            return;
        }
        for (int tx = static_cast<int>(x) - radius; tx <= static_cast<int>(x) + radius; tx++) {
            for (int ty = static_cast<int>(y) - radius; ty <= static_cast<int>(y) + radius; ty++) {
                if (!tile_inside(tx, ty)) {
                    continue;
                }
                float d = fabsf(x - static_cast<float>(tx) - 0.5f) + fabsf(y - static_cast<float>(ty) - 0.5f);
                int32_t& level = expected[tile_index(tx, ty)];
                level = trunc_clamped(static_cast<float>(level) + static_cast<float>(strength) * (1.0f / d),
                                      1000000);
            }
        }
    };
    const float edges[] = {-6.9f, -4.2f, -0.5f,  0.0f,   0.3f,   1.5f,  2.75f,
                           3.99f, 63.5f, 124.1f, 126.5f, 127.9f, 131.0f};
    const int strengths[] = {32, 64, -64, 1, 255, INT_MAX};
    int index = 0;
    uint32_t seed = 12345;
    for (float ex : edges) {
        for (float ey : edges) {
            seed = seed * 1103515245u + 12345u;
            lamp(index++ % 500, ex, ey, strengths[(seed >> 16) % 6]);
        }
    }
    for (int i = 0; i < 40; i++) {
        seed = seed * 1103515245u + 12345u;
        float x = static_cast<float>((seed >> 8) % 12800) / 100.0f;
        seed = seed * 1103515245u + 12345u;
        float y = static_cast<float>((seed >> 8) % 12800) / 100.0f;
        lamp(index++ % 500, x, y, strengths[i % 2]);
        lamp(index++ % 500, x + 0.125f, y, 32);  // its neighbour overlaps it
    }
    lamp(500, 20.5f, 20.5f, 64);  // on a tile centre, twice
    lamp(501, 20.5f, 20.5f, 64);
    world.sprites[502] = world.sprites[7];
    world.sprites[502].active = 0;
    for (const Sprite& sprite : world.sprites) {
        if (sprite.active && sprite.light != 0) {
            add(sprite.x, sprite.y, sprite.light, 5);
        }
    }
    add(126.7f, 1.2f, 255, 3);
    world_calculate_sprite_lighting(Vector2{126.7f, 1.2f}, 255.0f);
    int differing = 0;
    for (int i = 0; i < MAP_TILES; i++) {
        differing += worldSpriteLight[i] != expected[i];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(light_at(20, 20), 0);
}

// ---------------------------------------------------------------------------
// Atlas and sky
// ---------------------------------------------------------------------------

// A picture whose pixel (x, y) is (x, y, 77, 255), written as PNG.
std::string write_picture(const std::string& path, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(x & 255) |
                                                         static_cast<uint32_t>(y & 255) << 8 | 77u << 16 |
                                                         0xFF000000u;
        }
    }
    ExportImage(Image{const_cast<void*>(static_cast<const void*>(pixels.data())), width, height, 1,
                      PIXELFORMAT_UNCOMPRESSED_R8G8B8A8},
                path.c_str());
    return path;
}

uint32_t sheet_pixel(int x, int y) {
    return static_cast<uint32_t>(x & 255) | static_cast<uint32_t>(y & 255) << 8 | 77u << 16 | 0xFF000000u;
}

uint32_t atlas_texel(int cell, int u, int v) {
    return worldTextureColours[cell * CELL_TEXELS + v * TEXTURE_SIZE + u];
}

class Atlas : public ::testing::Test {
protected:
    std::string sheetPath;

    void SetUp() override {
        for (uint32_t& texel : worldTextureColours) {
            texel = 0xABABABABu;
        }
    }

    void load_sheet(int width, int height) {
        sheetPath = write_picture(test_scratch_path("sheet.png"), width, height);
        world_load_textures_from(sheetPath.c_str());
    }
};

TEST_F(Atlas, SheetOfTwoCellsFillsCellsZeroAndOne) {
    load_sheet(64, 32);
    EXPECT_EQ(atlas_texel(0, 5, 3), sheet_pixel(5, 3));
    EXPECT_EQ(atlas_texel(1, 5, 3), sheet_pixel(32 + 5, 3));
    EXPECT_EQ(atlas_texel(1, 31, 31), sheet_pixel(63, 31));
    EXPECT_EQ(atlas_texel(2, 0, 0), 0xABABABABu);
    EXPECT_EQ(atlas_texel(255, 31, 31), 0xABABABABu);
}

TEST_F(Atlas, PartialCellsKeepWhatExistsAndAreTransparentElsewhere) {
    load_sheet(48, 40);  // cells: 0 full, 1 is 16 x 32, 2 is 32 x 8, 3 is 16 x 8
    EXPECT_EQ(atlas_texel(0, 31, 31), sheet_pixel(31, 31));
    EXPECT_EQ(atlas_texel(1, 15, 31), sheet_pixel(47, 31));
    EXPECT_EQ(atlas_texel(1, 16, 0), 0u);
    EXPECT_EQ(atlas_texel(2, 31, 7), sheet_pixel(31, 39));
    EXPECT_EQ(atlas_texel(2, 0, 8), 0u);
    EXPECT_EQ(atlas_texel(3, 15, 7), sheet_pixel(47, 39));
    EXPECT_EQ(atlas_texel(3, 16, 7), 0u);
    EXPECT_EQ(atlas_texel(3, 0, 8), 0u);
    EXPECT_EQ(atlas_texel(4, 0, 0), 0xABABABABu);
}

TEST_F(Atlas, CellsPastTheAtlasAreIgnored) {
    load_sheet(17 * 32, 17 * 32);                                // 289 cells, 17 per row
    EXPECT_EQ(atlas_texel(255, 0, 0), sheet_pixel(0, 15 * 32));  // row 15, column 0
    EXPECT_EQ(atlas_texel(254, 0, 0), sheet_pixel(16 * 32, 14 * 32));
    // A missing sheet leaves the atlas as it was.
    world_load_textures_from("no/such/sheet.png");
    EXPECT_EQ(atlas_texel(255, 0, 0), sheet_pixel(0, 15 * 32));
}

TEST(Sky, LoadedFromTheAssetsFolderOrReportedMissing) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    std::string root = test_scratch_path("skyroot");
    mkdir(root.c_str(), 0700);
    mkdir((root + "/Assets").c_str(), 0700);
    ASSERT_EQ(chdir(root.c_str()), 0);
    test_console_begin();
    world_load_textures_from(nullptr);
    std::string printed = test_console_end();
    EXPECT_NE(printed.find("ERROR: Failed to open sky image :(\n"), std::string::npos) << printed;
    EXPECT_FALSE(world_has_sky);
    EXPECT_EQ(worldSkyWidth, 0);

    write_picture(root + "/Assets/sky.png", 50, 20);
    world_load_textures_from(nullptr);
    EXPECT_TRUE(world_has_sky);
    EXPECT_EQ(worldSkyWidth, 50);
    EXPECT_EQ(worldSkyHeight, 20);
    EXPECT_EQ(worldSkyColours[19 * 50 + 49], sheet_pixel(49, 19));

    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
