// The message popup: display time by length, the fade, and the centred,
// shadowed text it draws into the overlay (sizes and margins of the 320 x 240
// layout, VIEW_SCALE times larger in a larger view).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "messagePopup.h"
#include "player.h"
#include "platform/platform_test.h"
#include "test_support.h"
#include "vantorline.h"

namespace {

// A middle tone, so that white text shows up as brighter pixels and its shadow as darker ones, and
// the two can be searched for separately.
const Color GREY = {100, 100, 100, 255};

// Runs frames of the popup into an overlay painted grey first.
class MessagePopup : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        // Created on the first test's SetUp and then shared by the others. It has to come after
        // the game's initialisation, since a render texture needs a graphics context.
        static RenderTexture2D target = LoadRenderTexture(SCREEN_WIDTH, SCREEN_HEIGHT);
        overlay = target;
        // Some tests replace the global font, so it is saved here and put back in TearDown.
        savedFont = vantor_font_ui;
        messagepopup_clear();
    }
    void TearDown() override {
        vantor_font_ui = savedFont;
        messagepopup_clear();
    }
    // The game's font, or a system one while the game's is not generated.
    bool use_some_font() {
        // A font id of 0 means that no font is loaded. If the fallback is absent too, the result
        // is false and the calling test fails at its ASSERT instead of measuring an empty picture.
        if (vantor_font_ui.id != 0) {
            return true;
        }
        struct stat info;
        const char* fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (stat(fallback, &info) == 0) {
            static Font font = LoadFont(fallback);
            vantor_font_ui = font;
        }
        return vantor_font_ui.id != 0;
    }
    // Besides drawing, each call moves the popup's clock on by one frame of 0.016 s. The clock is
    // advanced before the text is drawn, so a test that sets messageTimeRemaining must allow for
    // that step.
    void render_frame() {
        BeginTextureMode(overlay);
        DrawRectangle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, GREY);
        messagepopup_render();
        EndTextureMode();
    }
    Color pixel(int x, int y) { return test_target_pixel(overlay, x, y); }
    struct Box {
        // The edges start inside out, so the first matching pixel sets all four. While count is 0
        // they mean nothing, which is why tests check count first.
        int left = SCREEN_WIDTH, top = SCREEN_HEIGHT, right = -1, bottom = -1, count = 0;
    };
    template <typename Pred>
    Box find(Pred matches) {
        Box box;
        for (int y = 0; y < SCREEN_HEIGHT; y++) {
            for (int x = 0; x < SCREEN_WIDTH; x++) {
                if (matches(pixel(x, y))) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                    box.count++;
                }
            }
        }
        return box;
    }
    static bool whiteish(Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }
    // Red alone is enough because the background and the shadow are grey; a pixel counts as shadow
    // below 70.
    static bool darker(Color c) { return c.r < GREY.r - 30; }
    static bool changed(Color c) { return c.r != GREY.r || c.g != GREY.g || c.b != GREY.b; }

    RenderTexture2D overlay{};
    Font savedFont{};
};

TEST_F(MessagePopup, DisplayTimeDependsOnLength) {
    std::string text127(127, 'x');
    std::string text128(128, 'x');
    messagepopup_show_message("PRISON BREAK");
    // The time is 3 s plus 0.04 s per character: 12 characters give 3.48, the longest accepted
    // text of 127 gives 8.08, and an empty one gives 3.0.
    EXPECT_EQ(messageTimeRemaining, 3.48f);
    messagepopup_show_message(text127.c_str());
    EXPECT_EQ(messageTimeRemaining, 8.08f);
    messagepopup_show_message("");
    EXPECT_EQ(messageTimeRemaining, 3.0f);
    // Too long: not shown, and whatever was showing goes away.
    messagepopup_show_message(text128.c_str());
    EXPECT_EQ(messageTimeRemaining, 0.0f);
    // This compares pointers, not characters. Whoever shows a message must keep its text alive for
    // as long as it is on screen.
    EXPECT_EQ(currentMessage, text128.c_str()) << "the text is kept, not copied";
}

TEST_F(MessagePopup, TitleIsDrawnFor218FramesOpaqueFor154) {
    messagepopup_show_message("PRISON BREAK");
    int drawn = 0;
    int opaque = 0;
    int lastAlpha = -1;
    // The limit of 1000 ends the loop if the timer ever stops counting down; the frame count below
    // then fails instead of the test hanging.
    while (messageTimeRemaining > 0.0f && drawn < 1000) {
        render_frame();
        drawn++;
        lastAlpha = messagepopup_alpha(messageTimeRemaining);
        if (lastAlpha == 255) {
            opaque++;
            EXPECT_EQ(opaque, drawn) << "opaque frames come first";
        }
    }
    // 3.48 s in steps of 0.016 s is 217.5, so the 218th frame takes the timer past zero. Opaque
    // frames need at least 1 s left: (3.48 - 1) / 0.016 is 155, but that last frame lands on the
    // limit itself, where float rounding decides, and it counts as fading.
    EXPECT_EQ(drawn, 218);
    EXPECT_EQ(opaque, 154);
    EXPECT_EQ(lastAlpha, 0);
    // The last step can leave the timer slightly below zero, so the value is compared with itself
    // and not with 0.
    float before = messageTimeRemaining;
    render_frame();
    EXPECT_EQ(messageTimeRemaining, before) << "the timer stops once hidden";
}

TEST_F(MessagePopup, AlphaFadesAndDropsToZeroWhenFaint) {
    // Alpha is the remaining time times 255, rounded down and capped at 255: 0.5 gives 127.5, so
    // 127. Results under 10 become 0: 0.039 gives 9.9, so 9, which is dropped, while 10/255 is the
    // smallest time still visible.
    const std::pair<float, int> cases[] = {{3.0f, 255},          {1.0f, 255}, {0.5f, 127}, {0.1f, 25},
                                           {10.0f / 255.0f, 10}, {0.039f, 0}, {0.001f, 0}};
    for (const auto& [remaining, alpha] : cases) {
        EXPECT_EQ(messagepopup_alpha(remaining), alpha) << "remaining " << remaining;
    }
    // A new message during the fade is opaque again.
    messagepopup_show_message("A");
    messageTimeRemaining = 0.3f;
    messagepopup_show_message("B");
    EXPECT_EQ(messagepopup_alpha(messageTimeRemaining), 255);
    EXPECT_STREQ(currentMessage, "B");
}

TEST_F(MessagePopup, TextIsWhiteWithAShadowAndCentred) {
    ASSERT_TRUE(use_some_font());
    messagepopup_show_message("PRISON BREAK");
    render_frame();
    Box white = find(whiteish);
    Box shadow = find(darker);
    ASSERT_GT(white.count, 20);
    ASSERT_GT(shadow.count, 20);
    EXPECT_NEAR((white.left + white.right) / 2.0, SCREEN_WIDTH / 2.0, 3.0 * VIEW_SCALE);
    EXPECT_NEAR((white.top + white.bottom) / 2.0, SCREEN_HEIGHT / 2.0, 6.0 * VIEW_SCALE);
    EXPECT_GT(shadow.right, white.right) << "the shadow sits down and to the right";
    EXPECT_GT(shadow.bottom, white.bottom);
    EXPECT_EQ(MESSAGE_FONT_SIZE, 16.0f * VIEW_SCALE);
    Vector2 size = MeasureTextEx(vantor_font_ui, "PRISON BREAK", MESSAGE_FONT_SIZE, MESSAGE_SPACING);
    EXPECT_LE(white.right - white.left + 1, size.x + 2 * VIEW_SCALE);
}

TEST_F(MessagePopup, NewlinesMakeLinesOfOneCentredBlock) {
    ASSERT_TRUE(use_some_font());
    const char* text = "YOU DIED\nPRESS SPACE TO RESTART";
    messagepopup_show_message(text);
    render_frame();
    Box block = find(whiteish);
    ASSERT_GT(block.count, 20);
    int bands = 0;
    bool inBand = false;
    for (int y = block.top; y <= block.bottom + 1; y++) {
        bool any = false;
        for (int x = 0; x < SCREEN_WIDTH && !any; x++) {
            any = whiteish(pixel(x, y));
        }
        bands += any && !inBand;
        inBand = any;
    }
    EXPECT_EQ(bands, 2);
    EXPECT_NEAR((block.left + block.right) / 2.0, SCREEN_WIDTH / 2.0, 3.0 * VIEW_SCALE);
    EXPECT_NEAR((block.top + block.bottom) / 2.0, SCREEN_HEIGHT / 2.0, 6.0 * VIEW_SCALE);
    // Both lines start at the block's left edge: the short first line does
    // not reach as far right as the long second one.
    Box firstLine;
    for (int y = block.top; y <= block.bottom; y++) {
        bool any = false;
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            if (whiteish(pixel(x, y))) {
                any = true;
                firstLine.left = std::min(firstLine.left, x);
                firstLine.right = std::max(firstLine.right, x);
            }
        }
        if (!any) {
            break;  // the gap between the lines
        }
    }
    EXPECT_NEAR(firstLine.left, block.left, 3 * VIEW_SCALE);
    EXPECT_LT(firstLine.right, block.right - 40 * VIEW_SCALE);
}

TEST_F(MessagePopup, FadingTextIsDimmerAndFaintTextInvisible) {
    ASSERT_TRUE(use_some_font());
    messagepopup_show_message("PRISON BREAK");
    messageTimeRemaining = 0.516f;  // 0.5 left when drawn: alpha 127
    render_frame();
    // White at alpha 127 over grey 100 comes to about 100 + 155 * 127 / 255 = 177, which is above
    // 150 but below the 200 that whiteish needs.
    Box half = find([](Color c) { return c.r > 150; });
    EXPECT_GT(half.count, 20);
    EXPECT_EQ(find(whiteish).count, 0);

    messagepopup_show_message("PRISON BREAK");
    messageTimeRemaining = 0.05f;  // 0.034 left: alpha 8, drawn as 0
    render_frame();
    EXPECT_EQ(find(changed).count, 0);

    messagepopup_show_message("PRISON BREAK");
    messagepopup_clear();
    render_frame();
    EXPECT_EQ(find(changed).count, 0);
}

// A message that stays up is drawn from kept layers from its second frame
// on, at every view size: a usual two-line message, and the largest block a
// level may hold (127 characters in lines as wide as a message line may
// be). Kept or not, the frame is the same.
TEST_F(MessagePopup, MessagesStayingUpAreDrawnFromKeptLayers) {
    ASSERT_TRUE(use_some_font());
    std::string largest, line;
    while (largest.size() < MESSAGE_MAX_LENGTH) {
        std::string wider = line + 'W';
        if (MeasureTextEx(vantor_font_ui, wider.c_str(), MESSAGE_FONT_SIZE, MESSAGE_SPACING).x >
            MESSAGE_WIDEST_LINE) {
            largest += '\n';
            line.clear();
            continue;
        }
        largest += 'W';
        line = wider;
    }
    ASSERT_GT(std::count(largest.begin(), largest.end(), '\n'), 2) << largest;
    const std::string texts[] = {"The south gate is barred from outside.\nTry the door in the east wall.",
                                 largest};
    auto frame = [&] {
        render_frame();
        int w = 0, h = 0;
        const Color* p = platform_test_texture_pixels(overlay.texture, &w, &h);
        return std::vector<Color>(p, p + static_cast<size_t>(w) * h);
    };
    for (const std::string& text : texts) {
        messagepopup_show_message(text.c_str());
        frame();  // first seen: drawn glyph by glyph
        unsigned long before = platform_test_kept_text_draws();
        std::vector<Color> kept = frame();
        frame();
        EXPECT_EQ(platform_test_kept_text_draws() - before, 4u) << "text and shadow, twice: " << text;
        platform_test_keep_text(false);
        for (int n = 0; n < 2; n++) {
            messagepopup_show_message(text.c_str());
            std::vector<Color> glyphs = frame();
            ASSERT_EQ(glyphs.size(), kept.size());
            EXPECT_EQ(memcmp(glyphs.data(), kept.data(), kept.size() * sizeof(Color)), 0) << text;
        }
        platform_test_keep_text(true);
        EXPECT_GT(find(whiteish).count, 20);
    }
}

// A font that could not be loaded: the message still runs its course, and
// nothing is drawn.
TEST_F(MessagePopup, WithoutAFontMessagesRunTheirTimeUnseen) {
    PlatformConsoleCapture console;
    vantor_font_ui = LoadFont("tests/data/fonts/truncated.otf");
    ASSERT_EQ(vantor_font_ui.id, 0u);
    messagepopup_show_message("PRISON BREAK");
    render_frame();
    EXPECT_EQ(find(changed).count, 0);
    // One frame was enough to move the timer below its starting value, so the countdown does not
    // depend on having a font.
    EXPECT_LT(messageTimeRemaining, 3.48f);
}

}  // namespace

namespace {

// The first tick of the game shows the first level's title, white and
// centred in the window.
TEST(GameStart, FirstFrameShowsTheTitle) {
    test_init_game_once();
    playerDamageFlash = 0.0f;  // as at start-up: a hit left by another test tints the frame red
    vantor_game_in_progress = false;
    vantor_current_level_index = 0;
    test_console_begin();
    vantorline_tick();
    test_console_end();
    ASSERT_STREQ(currentMessage, "PRISON BREAK");

    int width = 0;
    int height = 0;
    const Color* frame = platform_test_presented_frame(&width, &height);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(width, 1280);
    int white = 0;
    int left = width;
    int right = -1;
    for (int y = 360; y < 600; y++) {
        for (int x = 320; x < 960; x++) {
            Color c = frame[y * width + x];
            if (c.r >= 230 && c.g >= 230 && c.b >= 230) {
                white++;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GT(white, 400);
    EXPECT_NEAR((left + right) / 2.0, 640.0, 12.0);
}

}  // namespace
