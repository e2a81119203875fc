// The shell's presentation: the pixel buffer shown x4 and upright in the
// window, the damage tint, and Escape ending the game on release.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform_test.h"
#include "player.h"
#include "test_support.h"
#include "vantorline.h"

namespace {

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        platform_test_reset_input();
        vantor_quit = false;
        // No bars over the view, no red: the pixels below are what is shown.
        blackoutSize = blackoutSizeTarget = 0.0f;
        playerDamageFlash = 0.0f;
    }
    void TearDown() override {
        platform_test_reset_input();
        vantor_quit = false;
        playerDamageFlash = 0.0f;
    }
};

Color window_at(int x, int y) {
    int w = 0, h = 0;
    const Color* frame = platform_test_presented_frame(&w, &h);
    return frame[y * w + x];
}

bool same_rgb(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Every pixel of view pixel (x, y)'s block in the window (4 x 4 at the
// shipped size) has colour c.
::testing::AssertionResult block_is(int x, int y, Color c) {
    constexpr int S = WINDOW_SCALE;
    for (int dy = 0; dy < S; dy++) {
        for (int dx = 0; dx < S; dx++) {
            Color got = window_at(S * x + dx, S * y + dy);
            if (!same_rgb(got, c)) {
                return ::testing::AssertionFailure()
                       << "window (" << S * x + dx << "," << S * y + dy << ") is " << int(got.r) << ","
                       << int(got.g) << "," << int(got.b);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

uint32_t word(Color c) {
    uint32_t w;
    memcpy(&w, &c, sizeof(w));
    return w;
}

}  // namespace

TEST_F(Frame, PixelBufferIsShownUprightFourTimesLarger) {
    const Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    vantor_draw_pixel(0, 0, word(red));
    vantor_draw_pixel(1, 0, word(green));
    vantor_draw_pixel(0, 1, word(blue));
    vantorline_draw_to_window();
    int w = 0, h = 0;
    ASSERT_NE(platform_test_presented_frame(&w, &h), nullptr);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 960);
    EXPECT_TRUE(block_is(0, 0, red));
    EXPECT_TRUE(block_is(1, 0, green));
    EXPECT_TRUE(block_is(0, 1, blue));
}

TEST_F(Frame, DamageTint) {
    struct Case {
        float flash;
        Color tint;
    } cases[] = {{0.0f, {255, 255, 255, 255}}, {0.5f, {255, 128, 128, 255}}, {1.0f, {255, 0, 0, 255}}};
    for (const Case& c : cases) {
        Color t = vantor_damage_tint(c.flash);
        EXPECT_TRUE(same_rgb(t, c.tint) && t.a == 255) << c.flash;
        // And as presented: a white pixel shows the tint itself.
        playerDamageFlash = c.flash;
        vantor_draw_pixel(5, 5, word(WHITE));
        vantorline_draw_to_window();
        EXPECT_TRUE(block_is(5, 5, c.tint)) << c.flash;
    }
}

TEST_F(Frame, EscapeEndsTheGameOnReleaseAndThatFrameIsShown) {
    vantorline_tick();
    platform_test_key(KEY_ESCAPE, true);
    vantorline_tick();  // its poll sees Escape down
    vantorline_tick();
    EXPECT_FALSE(vantor_quit) << "holding Escape does nothing";
    platform_test_key(KEY_ESCAPE, false);
    vantorline_tick();  // its poll sees Escape up
    EXPECT_FALSE(vantor_quit);
    unsigned long before = platform_test_presented_count();
    vantorline_tick();
    EXPECT_TRUE(vantor_quit);
    EXPECT_EQ(platform_test_presented_count(), before + 1) << "the frame of the release is still presented";
}

TEST_F(Frame, F4TheCloseButtonAndOtherKeysNeverEndTheGame) {
    vantorline_tick();
    platform_test_request_close();
    vantorline_tick();
    vantorline_tick();
    for (int key : {KEY_F4, KEY_Q, KEY_ENTER}) {
        platform_test_key(key, true);
        vantorline_tick();
        platform_test_key(key, false);
        vantorline_tick();
        vantorline_tick();
    }
    EXPECT_FALSE(vantor_quit);
}
