// The shipped levels seen from many places: the fast renderer draws exactly
// what the plain per-pixel form draws. The synthetic scenes pin the edge
// cases; these frames cover the levels' own mix of tall and short spans,
// see-through walls, high-wall bands, dim tiles and props.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "lane_forms.h"
#include "pixelbuffer.h"
#include "raycaster.h"
#include "render_reference.h"
#include "test_support.h"
#include "vantorline.h"
#include "world.h"

namespace {

constexpr int CAMERAS_PER_LEVEL = 96;
constexpr uint32_t UNTOUCHED = 0x12345678u;

uint32_t fastPixels[SCREEN_WIDTH * SCREEN_HEIGHT];
uint32_t plainPixels[SCREEN_WIDTH * SCREEN_HEIGHT];
const PixelFrame FAST{fastPixels, SCREEN_WIDTH, SCREEN_HEIGHT, true};
const PixelFrame PLAIN{plainPixels, SCREEN_WIDTH, SCREEN_HEIGHT, true};

// A small fixed generator, so every run sees the same cameras.
uint32_t next_random(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

class RenderLevels : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        test_fresh_game();
        test_console_begin();
        vantorline_load_level(GetParam());
        test_console_end();
        is_needing_next_map = false;
    }
    void TearDown() override {
        is_needing_next_map = false;
        vantor_game_in_progress = false;
    }
};

TEST_P(RenderLevels, FastFormDrawsWhatThePlainFormDraws) {
    // Open tiles, anywhere inside them (so some cameras stand right against
    // a wall and see spans taller than the view), facing every way.
    std::vector<int> open;
    for (int tile = 0; tile < MAP_TILES; tile++) {
        if (world.walls[tile] == 0 && world.floors[tile] != 0) {
            open.push_back(tile);
        }
    }
    ASSERT_FALSE(open.empty());
    uint32_t state = 12345u + static_cast<uint32_t>(GetParam());
    std::vector<Sprite> fastSprites(MAX_SPRITES);
    for (int i = 0; i < CAMERAS_PER_LEVEL; i++) {
        int tile = open[next_random(state) % open.size()];
        float x =
            static_cast<float>(tile / MAP_SIZE) + static_cast<float>(next_random(state) % 1000) / 1000.0f;
        float y =
            static_cast<float>(tile % MAP_SIZE) + static_cast<float>(next_random(state) % 1000) / 1000.0f;
        float rotation = static_cast<float>(next_random(state) % 6283) / 1000.0f;
        for (const LaneForm& form : lane_forms()) {
            LaneFormScope scope(form);
            for (int k = 0; k < SCREEN_WIDTH * SCREEN_HEIGHT; k++) {
                fastPixels[k] = plainPixels[k] = UNTOUCHED;
            }
            raycaster_draw_view(Vector2{x, y}, rotation, FAST);
            float fastCentre = raycaster_centre_column_distance;
            memcpy(fastSprites.data(), world.sprites, sizeof(Sprite) * MAX_SPRITES);
            reference_render(x, y, rotation, PLAIN);
            int differing = 0;
            for (int k = 0; k < SCREEN_WIDTH * SCREEN_HEIGHT; k++) {
                differing += fastPixels[k] != plainPixels[k];
            }
            EXPECT_EQ(differing, 0) << form.name << ", camera " << x << ", " << y << ", " << rotation;
            EXPECT_EQ(fastCentre, raycaster_centre_column_distance) << form.name;
            EXPECT_EQ(memcmp(fastSprites.data(), world.sprites, sizeof(Sprite) * MAX_SPRITES), 0)
                << form.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, RenderLevels, testing::Values(0, 1, 2));

}  // namespace
