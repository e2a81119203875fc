// What the player sees of itself over the view: the guns in hand or on the
// ring, the casings, the health read-out and the black bars after a load.
// Pictures are drawn through the platform layer into a render texture with
// marker sheets, and read back pixel by pixel. Positions are those of the
// 320 x 240 layout; a larger view draws each layout pixel as a square of
// VIEW_SCALE x VIEW_SCALE, which the fixture reads back as one.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/platform_test.h"
#include "player.h"
#include "test_support.h"

namespace {

// The background that draw() lays down first. None of the marker colours below equals it, so a
// pixel that differs from it was painted by the drawing under test.
const Color GREY = {100, 100, 100, 255};
const Color CELL_COLOURS[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
const Color LEFT_PANEL = {10, 200, 10, 255};
const Color RIGHT_PANEL = {10, 10, 200, 255};
const Color WIDE_GLYPH = {250, 250, 10, 255};

// Alpha is left out, so two pixels match when their visible colours do, whatever alpha the
// blending left in the target.
bool same(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Red alone tells the digits apart: 0 gives 20, 3 gives 80, 9 gives 200. The formula fits a byte
// up to digit 11, well past the ten that are used.
Color digit_colour(int digit) {
    return Color{static_cast<unsigned char>(20 + 20 * digit), 120, 60, 255};
}

// Writes a picture painted by `paint` (x, y) -> colour and loads it as a texture.
template <typename Paint>
Texture2D make_texture(const char* name, int width, int height, Paint paint) {
    // Rows follow each other from the top, so texel (x, y) sits at y * width + x. The cast comes
    // before the product so that the size is worked out in size_t.
    std::vector<Color> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            pixels[static_cast<size_t>(y) * width + x] = paint(x, y);
        }
    }
    // The image only borrows the vector's memory, so it must not be passed to UnloadImage, and the
    // vector has to outlive the export.
    Image image{pixels.data(), width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    std::string path = test_scratch_path(name);
    // The fatal ASSERT_ macros work only in functions returning void, so a failed export is merely
    // recorded here. A texture that then fails to load is stopped by the id checks in SetUp.
    EXPECT_TRUE(ExportImage(image, path.c_str()));
    return LoadTexture(path.c_str());
}

// Gun cells are see-through but for a 4 x 4 block at their top-left texel,
// coloured per cell, so each drawn gun leaves one small square where its
// picture's corner lands. Casing cells are solid.
Texture2D marker_pistol_sheet() {
    // Made on the first call and kept for the whole run, so the file is written and loaded once
    // however many tests use it. The 288 texels across hold three cells of 96, which keeps x / 96
    // within the three entries of CELL_COLOURS.
    static Texture2D sheet = make_texture("pistol-markers.png", 288, 224, [](int x, int y) {
        if (y < 160 && x % 96 < 4 && y < 4) {
            return CELL_COLOURS[x / 96];
        }
        // Blue changes with each 16-texel column, so neighbouring casing pictures differ: x from
        // 32 to 47 gives 40, the next column 60.
        if (y >= 192) {
            return Color{200, 100, static_cast<unsigned char>(x / 16 * 20), 255};
        }
        return BLANK;
    });
    return sheet;
}

Texture2D marker_ui_sheet() {
    // The left panel fills x 0 to 31 and the right one x 64 to 95, with a clear gap between them,
    // so a source rectangle that is off sideways brings in see-through texels.
    static Texture2D sheet = make_texture("ui-markers.png", 96, 64, [](int x, int y) {
        if (y < 32 && x < 32) {
            return LEFT_PANEL;
        }
        if (y < 32 && x >= 64) {
            return RIGHT_PANEL;
        }
        // Ten digits, each 6 texels wide and 7 apart, starting at x 1. Digit 3 covers x 22 to 27,
        // since (22 - 1) / 7 = 3, and x 28 is its clear gap. Digit 9 ends at x 69, just inside the
        // limit.
        if (y >= 34 && y < 45 && x >= 1 && x < 70 && (x - 1) % 7 < 6) {
            return digit_colour((x - 1) / 7);
        }
        // Twenty texels wide, the same as three digits with their two gaps: 6 + 1 + 6 + 1 + 6.
        if (y >= 46 && y < 57 && x >= 1 && x < 21) {
            return WIDE_GLYPH;
        }
        return BLANK;
    });
    return sheet;
}

class Overlay : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        static RenderTexture2D target = LoadRenderTexture(SCREEN_WIDTH, SCREEN_HEIGHT);
        overlay = target;
        savedPistol = player_hand_texture_sheet_pistol;
        savedUi = player_ui_texture_elements;
        player_hand_texture_sheet_pistol = marker_pistol_sheet();
        player_ui_texture_elements = marker_ui_sheet();
        ASSERT_NE(player_hand_texture_sheet_pistol.id, 0u);
        ASSERT_NE(player_ui_texture_elements.id, 0u);
        platform_test_reset_input();
        PlatformPollInput();
        player_hand_count_at_start_of_map = 1;  // one gun, whatever the last test gave
        player_reset();
        playerHandsActivation = 1.0f;
        playerFrame = 1;  // the clock does not step in the first drawn frame
        playerRingVelocity = 0.0f;
        playerRingRotation = 0.0f;
        for (Shell& shell : player_shell_fx) {
            shell.frame = -1;
        }
    }
    void TearDown() override {
        player_hand_texture_sheet_pistol = savedPistol;
        player_ui_texture_elements = savedUi;
        for (Shell& shell : player_shell_fx) {
            shell.frame = -1;
        }
        player_reset();
    }
    template <typename Draw>
    void draw(Draw drawing) {
        BeginTextureMode(overlay);
        DrawRectangle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, GREY);
        drawing();
        EndTextureMode();
    }
    static constexpr int S = VIEW_SCALE;
    // A view pixel, and the top-left view pixel of a layout pixel.
    Color view_pixel(int x, int y) { return test_target_pixel(overlay, x, y); }
    Color pixel(int x, int y) {
        return view_pixel(static_cast<int>(layout_x(static_cast<float>(x))),
                          static_cast<int>(layout_y(static_cast<float>(y))));
    }
    // Changed view pixels, in layout pixels.
    int changed_pixels() {
        int count = 0;
        for (int y = 0; y < SCREEN_HEIGHT; y++) {
            for (int x = 0; x < SCREEN_WIDTH; x++) {
                count += same(view_pixel(x, y), GREY) ? 0 : 1;
            }
        }
        return count / (S * S);
    }
    // The 4 x 4 layout block with its top-left pixel at (x, y) is all
    // `colour`, every view pixel of it.
    void expect_block(int x, int y, Color colour, const char* what) {
        int left = static_cast<int>(layout_x(static_cast<float>(x)));
        int top = static_cast<int>(layout_y(static_cast<float>(y)));
        for (int dy = 0; dy < 4 * S; dy++) {
            for (int dx = 0; dx < 4 * S; dx++) {
                Color c = view_pixel(left + dx, top + dy);
                EXPECT_TRUE(same(c, colour)) << what << " at view (" << left + dx << ", " << top + dy
                                             << "): " << int(c.r) << "," << int(c.g) << "," << int(c.b);
            }
        }
    }

    RenderTexture2D overlay{};
    Texture2D savedPistol{};
    Texture2D savedUi{};
};

TEST_F(Overlay, SixPistolsStandWhereTheirPlacesPutThemAndShowTheirCell) {
    player_current_hand_count = 6;
    // Six different animation entries share three cells: entry 0 shows cell 0, entry 1 shows cell
    // 1, and entries 2 to 5 all show cell 2.
    const int entries[6] = {0, 1, 2, 3, 4, 5};
    for (int gun = 0; gun < 6; gun++) {
        playerHandsAnimationFrames[gun] = entries[gun];
    }
    draw(player_render_hands);
    // Where each picture's top-left texel lands: mirrored guns show it at
    // their far edge, turned guns where the turn carries it.
    struct Corner {
        int x, y, cell;
        const char* what;
    };
    // Mirroring moves the marker to the other end: a 96-pixel picture with its left edge at x 40
    // covers x 40 to 135, so its first four columns land at x 132 to 135, as for gun 1.
    const Corner corners[] = {
        {200, 140, 0, "gun 0, low right"},
        {132, 140, 1, "gun 1, low left, mirrored"},
        {234, 96, 2, "gun 2, upside down, mirrored"},
        {86, 96, 2, "gun 3, upside down"},
        {86, 120, 2, "gun 4, from the left"},
        {230, 124, 2, "gun 5, from the right, mirrored"},
    };
    for (const Corner& corner : corners) {
        expect_block(corner.x, corner.y, CELL_COLOURS[corner.cell], corner.what);
    }
    // Each gun leaves 4 x 4 = 16 pixels and the six squares do not overlap, so a missing, scaled
    // or extra gun would change the total.
    EXPECT_EQ(changed_pixels(), 6 * 16) << "nothing else is drawn";
}

TEST_F(Overlay, GunZeroRisesWithTheActivationAndSways) {
    struct Case {
        float activation, energy;
        int x, y;  // top-left of the gun, or y 240 for out of view
    };
    const Case cases[] = {
        {1.0f, 0.0f, 200, 140},
        {0.0f, 0.0f, 200, 240},
        {0.5f, 0.0f, 200, 190},
        // sin(2 * pi/4) = 1: sway 20 - 15 = 5 to the right, and 5 lower.
        {1.0f, 0.78539816f, 205, 145},
    };
    for (const Case& c : cases) {
        playerHandsActivation = c.activation;
        playerHandsSwingEnergy = c.energy;
        draw(player_render_hands);
        if (c.y >= LAYOUT_HEIGHT) {
            EXPECT_EQ(changed_pixels(), 0) << "activation " << c.activation;
        } else {
            expect_block(c.x, c.y, CELL_COLOURS[0], "gun 0");
            EXPECT_EQ(changed_pixels(), 16);
        }
    }
}

TEST_F(Overlay, EightPistolsDrawSixButAllEightAnimate) {
    player_current_hand_count = 8;
    for (int gun = 0; gun < 8; gun++) {
        playerHandsAnimationFrames[gun] = 1;
    }
    // The clock steps the animation when playerFrame is a multiple of 6. Guns 6 and 7 are not
    // drawn, yet they must advance with the rest.
    playerFrame = 6;  // the clock steps after the guns are drawn
    draw(player_render_hands);
    EXPECT_EQ(changed_pixels(), 6 * 16);
    expect_block(200, 140, CELL_COLOURS[1], "gun 0 still shows its firing cell");
    for (int gun = 0; gun < 8; gun++) {
        EXPECT_EQ(playerHandsAnimationFrames[gun], 2) << "gun " << gun;
    }
    EXPECT_EQ(playerFrame, 7);
}

TEST_F(Overlay, TheRingTurnsItsEightGunsAboutTheCentre) {
    playerHands = 2;
    player_current_hand_count = 8;
    // Gives gun 2 another colour than its neighbours, so its place on the ring cannot be confused
    // with theirs.
    playerHandsAnimationFrames[2] = 1;
    playerRingRotation = 350.0f;
    playerRingVelocity = 10.0f;
    draw(player_render_hands);
    EXPECT_EQ(playerRingRotation, 360.0f) << "exactly 360 is not wrapped";
    // Each gun hangs 50 pixels below the centre, turned by i * 45 degrees.
    expect_block(112, 170, CELL_COLOURS[0], "gun 0 at 0 degrees");
    // Turning a quarter clockwise takes an offset (x, y) to (-y, x). The picture's top-left corner
    // is at (-48, 50) from the centre (160, 120) for gun 0, hence (112, 170). For gun 2 it becomes
    // (-50, -48), the point (110, 72), and the marker lies on the four pixels to its left, from x
    // 106.
    expect_block(106, 72, CELL_COLOURS[1], "gun 2 at 90 degrees");
    expect_block(204, 66, CELL_COLOURS[0], "gun 4 at 180 degrees");
    // Guns at odd multiples of 45 degrees lie askew to the pixel grid, so their markers need not
    // cover exactly 16 pixels. A lower bound of 12 each allows for that.
    EXPECT_GE(changed_pixels(), 8 * 12) << "all eight guns are drawn";

    playerRingVelocity = 5.0f;
    draw(player_render_hands);
    EXPECT_FLOAT_EQ(playerRingRotation, 5.0f) << "above 360 wraps";
}

TEST_F(Overlay, AFreshClickStepsTheGunsAndCasingsHoldingDoesNot) {
    player_current_hand_count = 3;
    playerHandsAnimationFrames[0] = 1;
    playerHandsAnimationFrames[1] = 3;
    playerHandsAnimationFrames[2] = 0;
    // Not a multiple of 6, so in this frame only the click can step the animation.
    playerFrame = 2;
    player_shell_fx[0] = Shell{9, 0.0f, 100.0f, 100.0f, 0.0f, -3.0f};
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    PlatformPollInput();
    draw(player_render_hands);
    expect_block(200, 140, CELL_COLOURS[1], "drawn before the step");
    EXPECT_EQ(playerHandsAnimationFrames[0], 2);
    EXPECT_EQ(playerHandsAnimationFrames[1], 4);
    EXPECT_EQ(playerHandsAnimationFrames[2], 0) << "a gun at rest stays at rest";
    // Casings share the step with the guns, and their pictures run in a cycle of ten: 9 is
    // followed by 0.
    EXPECT_EQ(player_shell_fx[0].frame, 0);

    // A second poll without a new event ends the pressed edge while the button stays down. The
    // clock still counts both drawn frames, from 2 to 4.
    PlatformPollInput();  // still held
    draw(player_render_hands);
    EXPECT_EQ(playerHandsAnimationFrames[0], 2);
    EXPECT_EQ(player_shell_fx[0].frame, 0);
    EXPECT_EQ(playerFrame, 4);

    // The clock's own step, every sixth frame: a full cycle ends at rest.
    playerFrame = 6;
    playerHandsAnimationFrames[0] = 5;
    draw(player_render_hands);
    EXPECT_EQ(playerHandsAnimationFrames[0], 0);
    EXPECT_EQ(playerHandsAnimationFrames[1], 5);
    EXPECT_EQ(player_shell_fx[0].frame, 1);
}

TEST_F(Overlay, TheClockWrapsLongBeforeOverflowingAndKeepsItsBeat) {
    // In ring mode nothing resets the clock; after a year of play it must
    // neither overflow nor skip a step.
    playerHands = 2;
    player_current_hand_count = 8;
    playerHandsAnimationFrames[3] = 2;
    // The largest int is 2147483647, only 7 more. Starting over at 1 keeps the rhythm, because
    // 2147483641 also leaves 1 when divided by 6; the sixth draw after that meets 6 and steps
    // again.
    playerFrame = 2147483640;  // a multiple of 6: the clock steps
    draw(player_render_hands);
    EXPECT_EQ(playerHandsAnimationFrames[3], 3);
    EXPECT_EQ(playerFrame, 1);
    for (int frame = 0; frame < 6; frame++) {
        draw(player_render_hands);
    }
    EXPECT_EQ(playerHandsAnimationFrames[3], 4) << "the next step six frames later";
    EXPECT_EQ(playerFrame, 7);
}

TEST_F(Overlay, ACasingClimbsSevenFramesHangsThenFallsOutOfView) {
    player_shell_fx[3] = Shell{0, 90.0f, 250.0f, 170.0f, 0.0f, -4.0f};
    // The starting height goes in first, so that heights[n] is the height after frame n.
    std::vector<float> heights{170.0f};
    int freedIn = 0;
    // The limit of 40 ends the loop even if the casing is never freed; freedIn then stays 0 and
    // the check on it fails.
    for (int frame = 1; frame <= 40 && freedIn == 0; frame++) {
        draw(player_render_hands);
        heights.push_back(player_shell_fx[3].y);
        if (frame == 1) {
            EXPECT_GT(changed_pixels(), 0) << "the casing is drawn";
        }
        if (player_shell_fx[3].frame < 0) {
            freedIn = frame;
        }
    }
    for (int frame = 1; frame <= 7; frame++) {
        EXPECT_LT(heights[frame], heights[frame - 1]) << "climbing in frame " << frame;
    }
    EXPECT_EQ(heights[8], heights[7]) << "still at the top in the 8th frame";
    for (int frame = 9; frame < static_cast<int>(heights.size()); frame++) {
        EXPECT_GT(heights[frame], heights[frame - 1]) << "falling in frame " << frame;
    }
    // The figures fit a speed that starts at -4 and gains 0.5 before each move. It is 0 in the 8th
    // frame, and after 27 frames the casing has moved -4 * 27 + 0.5 * (27 * 28 / 2) = 81, from 170
    // to 251.
    EXPECT_EQ(freedIn, 27);
    EXPECT_FLOAT_EQ(heights[27], 251.0f);
    EXPECT_FLOAT_EQ(player_shell_fx[3].x, 250.0f);
}

TEST_F(Overlay, ZeroedCasingsAreInUseUntilTheyFallPastTheBottom) {
    for (Shell& shell : player_shell_fx) {
        shell = Shell{};
    }
    // A zeroed casing has frame 0, which counts as in use. Starting at height 0 with no speed, it
    // reaches 0.25 * 31 * 32 = 248 after 31 frames and is still in use, then 264 in the next,
    // where it is freed.
    for (int frame = 1; frame <= 31; frame++) {
        draw(player_render_hands);
    }
    for (const Shell& shell : player_shell_fx) {
        EXPECT_GE(shell.frame, 0);
    }
    draw(player_render_hands);
    for (const Shell& shell : player_shell_fx) {
        EXPECT_EQ(shell.frame, -1) << "free after the 32nd drawn frame";
    }
}

TEST_F(Overlay, TheHealthReadsAsThreeDigitsOrTheWideGlyph) {
    struct Case {
        int health;
        int digits[3];  // -1: the wide glyph instead
    };
    // Below zero reads as 000, and 999 is the last value that fits three digits; from 1000 on the
    // wide glyph takes their place.
    const Case cases[] = {
        {100, {1, 0, 0}}, {5, {0, 0, 5}}, {-40, {0, 0, 0}}, {999, {9, 9, 9}}, {1000, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        playerHealth = c.health;
        draw(player_render_ui);
        expect_block(0, 208, LEFT_PANEL, "left panel");
        expect_block(288, 208, RIGHT_PANEL, "right panel");
        expect_block(294, 221, WIDE_GLYPH, "glyph on the right panel");
        for (int i = 0; i < 3; i++) {
            Color expected = c.digits[i] < 0 ? WIDE_GLYPH : digit_colour(c.digits[i]);
            // A digit is 6 x 11 pixels, so its first and last pixels are at (6, 221) and (11,
            // 231), and the next digit starts 7 further right. Checking both corners catches a
            // wrong size as well as a wrong place.
            EXPECT_TRUE(same(pixel(6 + 7 * i, 221), expected)) << "health " << c.health << ", digit " << i;
            EXPECT_TRUE(same(pixel(11 + 7 * i, 231), expected)) << "health " << c.health << ", digit " << i;
        }
        // The wide glyph covers the gaps too, so the panel can show through at x 12 only when
        // digits are drawn.
        if (c.digits[0] >= 0) {
            EXPECT_TRUE(same(pixel(12, 221), LEFT_PANEL)) << "a gap between digits";
        }
    }
    playerUI = 0;
    draw(player_render_ui);
    EXPECT_EQ(changed_pixels(), 0);
}

TEST_F(Overlay, BlackBarsOpenFromTheMiddleOverTwoHundredEightyFiveFrames) {
    // In layout rows: a bar is a whole number of them.
    auto bar_height = [this]() {
        int top = 0;
        while (top < SCREEN_HEIGHT && same(view_pixel(SCREEN_WIDTH / 2, top), BLACK)) {
            top++;
        }
        int bottom = 0;
        while (bottom < SCREEN_HEIGHT &&
               same(view_pixel(SCREEN_WIDTH / 2, SCREEN_HEIGHT - 1 - bottom), BLACK)) {
            bottom++;
        }
        EXPECT_EQ(top, bottom);
        EXPECT_EQ(top % S, 0);
        return top / S;
    };
    blackoutSize = 1.0f;
    blackoutSizeTarget = 0.0f;
    int previous = 120;
    for (int frame = 1; frame <= 285; frame++) {
        draw(player_render_blackout);
        int height = bar_height();
        if (frame == 1) {
            EXPECT_EQ(height, 118);
        }
        EXPECT_LE(height, previous);
        if (frame < 285) {
            EXPECT_GT(height, 0) << "frame " << frame;
        } else {
            EXPECT_EQ(height, 0) << "gone in the 285th frame";
        }
        previous = height;
    }
}

}  // namespace
