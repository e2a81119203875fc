// The view at the size this build was configured with: every level, played
// for a while, has its whole view drawn by the renderer (no band of the
// frame left to whatever was there before) and is shown filling the
// window. Nothing here assumes 320 x 240, so the same cases check a build
// with a larger view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls.h"
#include "platform/platform_test.h"
#include "player.h"
#include "raycaster.h"
#include "test_support.h"
#include "vantorline.h"

namespace {

constexpr size_t VIEW_WORDS = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;

// Rows of a frame in which the renderer left at least one pixel undrawn: the
// view is drawn twice from one pose into frames filled beforehand with two
// different colours, and a pixel it drew is the same in both.
std::vector<int> undrawn_rows(Vector2 at, float rotation) {
    static std::vector<uint32_t> dark(VIEW_WORDS), light(VIEW_WORDS);
    std::fill(dark.begin(), dark.end(), 0x00000000u);
    std::fill(light.begin(), light.end(), 0xFFFFFFFFu);
    raycaster_draw_view(at, rotation, PixelFrame{dark.data(), SCREEN_WIDTH, SCREEN_HEIGHT, false});
    raycaster_draw_view(at, rotation, PixelFrame{light.data(), SCREEN_WIDTH, SCREEN_HEIGHT, false});
    std::vector<int> rows;
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            size_t i = static_cast<size_t>(y) * SCREEN_WIDTH + x;
            if (dark[i] != light[i]) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

std::string describe(const std::vector<int>& rows) {
    if (rows.empty()) {
        return "none";
    }
    return std::to_string(rows.size()) + " rows, " + std::to_string(rows.front()) + " to " +
           std::to_string(rows.back());
}

class ViewSize : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        platform_test_reset_input();
        PlatformPollInput();
    }
    void TearDown() override {
        platform_test_reset_input();
        PlatformPollInput();
        vantor_current_level_index = 0;
        vantorline_load_level(0);
    }
    static void hold(int slot, bool down) { platform_test_key(controls_button_mapping[slot], down); }
};

TEST_F(ViewSize, EveryLevelIsDrawnWholeWhilePlayed) {
    for (int level = 0; level < VANTOR_LEVEL_COUNT; level++) {
        vantor_current_level_index = level;
        vantorline_load_level(level);
        // Walk in, turning and firing, so walls come near, sprites pass the
        // edges of the view and the guns and casings are drawn over it.
        hold(CONTROL_FORWARD, true);
        platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
        for (int tick = 0; tick < 90; tick++) {
            hold(CONTROL_TURN_RIGHT, (tick / 20) % 2 == 0);
            vantorline_tick();
            if (tick % 30 == 29) {
                std::vector<int> rows = undrawn_rows(playerPosition, playerRotation);
                EXPECT_TRUE(rows.empty()) << vantor_levels[level].title << ", tick " << tick
                                          << ": undrawn rows: " << describe(rows);
            }
        }
        platform_test_reset_input();
        PlatformPollInput();
        // A full turn on the spot, in eighths.
        for (int eighth = 0; eighth < 8; eighth++) {
            float rotation = static_cast<float>(eighth) * 0.7853982f;
            std::vector<int> rows = undrawn_rows(playerPosition, rotation);
            EXPECT_TRUE(rows.empty()) << vantor_levels[level].title << ", facing " << rotation
                                      << ": undrawn rows: " << describe(rows);
        }
    }
}

TEST_F(ViewSize, TheViewFillsTheWindowAtAWholeScale) {
    vantorline_load_level(0);
    blackoutSize = blackoutSizeTarget = 0.0f;
    playerDamageFlash = 0.0f;
    vantorline_update();
    // A marker in each corner of the view lands in the window's corners,
    // each a WINDOW_SCALE x WINDOW_SCALE block.
    const Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    uint32_t redWord, blueWord;
    memcpy(&redWord, &red, sizeof(redWord));
    memcpy(&blueWord, &blue, sizeof(blueWord));
    vantor_draw_pixel(0, 0, redWord);
    vantor_draw_pixel(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, blueWord);
    int savedUI = playerUI;
    playerUI = 0;
    vantorline_draw_to_window();
    playerUI = savedUI;
    int w = 0, h = 0;
    const Color* window = platform_test_presented_frame(&w, &h);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(w, SCREEN_WIDTH * WINDOW_SCALE);
    ASSERT_EQ(h, SCREEN_HEIGHT * WINDOW_SCALE);
    for (int dy = 0; dy < WINDOW_SCALE; dy++) {
        for (int dx = 0; dx < WINDOW_SCALE; dx++) {
            Color top = window[dy * w + dx];
            Color bottom = window[(h - 1 - dy) * w + (w - 1 - dx)];
            EXPECT_TRUE(top.r == 255 && top.g == 0 && top.b == 0) << "top left +" << dx << "," << dy;
            EXPECT_TRUE(bottom.r == 0 && bottom.g == 0 && bottom.b == 255)
                << "bottom right -" << dx << "," << dy;
        }
    }
}

}  // namespace
