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
