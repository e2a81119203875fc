// The platform layer: input edges, the virtual pointer, images, software
// blits, text measuring, missing files and the voice rule for effects.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform_test.h"
#include "test_support.h"
#include "test_voices.h"

namespace {

// Input is reset on both sides of each test, so one that ends with a key held, or stops early at a
// failed ASSERT, passes nothing on to the next. Other switches are not reset here: a test that
// changes the frame rate, the kept text or the plain walks puts them back itself.
class Platform : public ::testing::Test {
protected:
    void SetUp() override {
        test_open_platform_once();
        platform_test_reset_input();
    }
    void TearDown() override { platform_test_reset_input(); }
};

// All four are opaque, so drawing one replaces the pixel below it and results can be compared
// exactly, without blending arithmetic.
constexpr Color RED = {255, 0, 0, 255};
constexpr Color GREEN = {0, 255, 0, 255};
constexpr Color BLUE = {0, 0, 255, 255};
constexpr Color GREY = {128, 128, 128, 255};

// Alpha counts as well, so two pixels of equal colour but different coverage are told apart. The
// checks on blended alpha depend on this.
bool same(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Stores the colour by uploading it instead of drawing it, so a see-through colour goes in with
// its alpha as given and is not blended with the old contents. It may be called outside texture
// mode.
void fill(RenderTexture2D t, Color c) {
    std::vector<Color> px(static_cast<size_t>(t.texture.width) * t.texture.height, c);
    UpdateTexture(t.texture, px.data());
}

// A 2 x 2 source whose memory rows read  RED GREEN / BLUE GREY.
Texture2D quad_source() {
    // The target is made on the first call and shared by every later one, while the texels are
    // uploaded again each time. The four colours all differ, so one drawn pixel is enough to tell
    // which texel landed there.
    static RenderTexture2D src = LoadRenderTexture(2, 2);
    const Color px[4] = {RED, GREEN, BLUE, GREY};
    UpdateTexture(src.texture, px);
    return src.texture;
}

// Counts line ends, not lines: text without a final newline adds nothing. A test that expects one
// warning therefore expects exactly one newline in the captured output.
int stderr_lines(const std::string& s) {
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

// The first path is relative to the working directory. The second is returned without a check, so
// with neither font present it is the ASSERT on the font's id in the calling test that stops it.
const char* test_font_path() {
    return FileExists("Assets/YoungSerif-Regular.otf")
               ? "Assets/YoungSerif-Regular.otf"
               : "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
}

}  // namespace

TEST_F(Platform, SixtyFramesPerSecondWaitsOutEachFrame) {
    SetTargetFPS(60);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 7; i++) {
        BeginDrawing();
        EndDrawing();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Put back before the check, so the tests that follow do not wait out their frames.
    SetTargetFPS(0);
    // The first frame starts the clock; six more take at least six periods.
    EXPECT_GE(seconds, 6.0 / 60.0 - 0.002);
}

// Five polls take the key from pressed to held, to released, to idle. An edge lasts for one poll:
// pressed needs the key up in the last poll and down in this one, and released needs the opposite.
TEST_F(Platform, KeyEdgesCompareTheLastTwoPolls) {
    platform_test_key(KEY_W, true);
    EXPECT_FALSE(IsKeyDown(KEY_W)) << "injected input waits for the next poll";
    PlatformPollInput();
    EXPECT_TRUE(IsKeyDown(KEY_W));
    EXPECT_TRUE(IsKeyPressed(KEY_W));
    EXPECT_FALSE(IsKeyReleased(KEY_W));
    PlatformPollInput();
    EXPECT_TRUE(IsKeyDown(KEY_W));
    EXPECT_FALSE(IsKeyPressed(KEY_W));
    platform_test_key(KEY_W, false);
    PlatformPollInput();
    EXPECT_FALSE(IsKeyDown(KEY_W));
    EXPECT_TRUE(IsKeyReleased(KEY_W));
    PlatformPollInput();
    EXPECT_FALSE(IsKeyReleased(KEY_W));
}

// Both events arrive before one poll. Copying only the latest state would leave the key up and
// lose the tap, so the release has to wait for the second poll.
TEST_F(Platform, TapBetweenTwoPollsIsSeenDownThenReleased) {
    platform_test_key(KEY_ESCAPE, true);
    platform_test_key(KEY_ESCAPE, false);
    PlatformPollInput();
    EXPECT_TRUE(IsKeyPressed(KEY_ESCAPE));
    PlatformPollInput();
    EXPECT_TRUE(IsKeyReleased(KEY_ESCAPE));
    EXPECT_FALSE(IsKeyDown(KEY_ESCAPE));
}

TEST_F(Platform, KeyCodesOutsideTheTableAreNeverDown) {
    // The codes lie just below the table, just past its end and at the limits of int, where an
    // unchecked index would reach outside the array. Code 0 would fit in a table, yet it too must
    // never read as down.
    const int codes[] = {-1, 0, PLATFORM_KEY_COUNT, 100000, INT_MIN, INT_MAX};
    for (int code : codes)
        platform_test_key(code, true);
    PlatformPollInput();
    for (int code : codes) {
        EXPECT_FALSE(IsKeyDown(code)) << code;
        EXPECT_FALSE(IsKeyPressed(code)) << code;
        EXPECT_FALSE(IsKeyReleased(code)) << code;
    }
    EXPECT_FALSE(IsMouseButtonDown(-1));
    EXPECT_FALSE(IsMouseButtonPressed(3));
}

// Keys and buttons sent as the devices send them (the device's own event
// numbering) come back from the poll's translation as the same game codes,
// and only those: the mouse's right button is the game's button 1 and its
// middle button is button 2, whatever order the device numbers them in.
TEST_F(Platform, DeviceEventsAreTranslatedToTheGamesCodes) {
    for (int button : {MOUSE_LEFT_BUTTON, MOUSE_MIDDLE_BUTTON, MOUSE_RIGHT_BUTTON}) {
        SCOPED_TRACE(button);
        platform_test_push_device_button(button, true);
        PlatformPollInput();
        // All three buttons are checked for each one sent, so a translation that swaps right and
        // middle fails, as does one that sets two buttons at once.
        for (int other = 0; other < 3; other++)
            EXPECT_EQ(IsMouseButtonDown(other), other == button) << other;
        EXPECT_TRUE(IsMouseButtonPressed(button));
        platform_test_push_device_button(button, false);
        PlatformPollInput();
        EXPECT_FALSE(IsMouseButtonDown(button));
    }
    const int keys[] = {KEY_A, KEY_W, KEY_Z, KEY_ONE, KEY_ZERO, KEY_ENTER, KEY_ESCAPE, KEY_SPACE, KEY_RIGHT,
                        KEY_LEFT, KEY_DOWN, KEY_UP, KEY_LEFT_SHIFT, KEY_F4, KEY_APOSTROPHE, KEY_KB_MENU,
                        // both ends of each translated range
                        KEY_NINE, KEY_F1, KEY_F12, KEY_KP_1, KEY_KP_9, KEY_KP_0};
    for (int key : keys) {
        SCOPED_TRACE(key);
        platform_test_push_device_key(key, true);
        PlatformPollInput();
        EXPECT_TRUE(IsKeyPressed(key));
        // Comparing against the whole list catches two device keys that end up on one game code,
        // which a check of the sent key alone would miss.
        for (int other : keys)
            EXPECT_EQ(IsKeyDown(other), other == key) << other;
        platform_test_push_device_key(key, false);
        PlatformPollInput();
        EXPECT_TRUE(IsKeyReleased(key));
    }
    // Every key a keyboard sends comes back as itself and nothing else; F11
    // is left out, as it also makes the window fullscreen, which leaves the
    // window at another size for the tests after.
    int sent = 0;
    for (int key = 1; key < PLATFORM_KEY_COUNT; key++) {
        if (key == KEY_F11)
            continue;
        platform_test_push_device_key(key, true);
        PlatformPollInput();
        // A code that no device key stands for leaves nothing down and is passed over. Any other
        // must come back alone, so the number of keys down tells a wrong or doubled translation
        // from a missing one.
        int down = 0;
        for (int other = 0; other < PLATFORM_KEY_COUNT; other++)
            down += IsKeyDown(other) ? 1 : 0;
        if (down > 0) {
            sent++;
            EXPECT_TRUE(IsKeyDown(key) && down == 1) << key << " came back with " << down << " keys down";
        }
        // The release must be polled before the next key is sent, or that round would count two
        // keys down.
        platform_test_push_device_key(key, false);
        PlatformPollInput();
    }
    // The sum is 104. Without this total, a key dropped from the translation would go unnoticed,
    // since the loop accepts a code that brings nothing down.
    EXPECT_EQ(sent, 26 + 10 + 11 + 10 + 47) << "letters, digits, F keys but F11, keypad digits and the rest";
}

// The second poll brings no new event: the button is still down but no longer counts as pressed,
// so one click acts once however long it is held.
TEST_F(Platform, MouseButtonPressedOnlyOnTheFirstPoll) {
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    PlatformPollInput();
    EXPECT_TRUE(IsMouseButtonPressed(MOUSE_LEFT_BUTTON));
    EXPECT_FALSE(IsMouseButtonDown(MOUSE_RIGHT_BUTTON));
    PlatformPollInput();
    EXPECT_TRUE(IsMouseButtonDown(MOUSE_LEFT_BUTTON));
    EXPECT_FALSE(IsMouseButtonPressed(MOUSE_LEFT_BUTTON));
}

TEST_F(Platform, CapturedPointerMovesPastTheWindowEdge) {
    EXPECT_FALSE(IsCursorHidden());
    DisableCursor();
    EXPECT_TRUE(IsCursorHidden());
    // Setting the position takes effect at once, unlike motion, which is held back until a poll.
    SetMousePosition(640, 480);
    EXPECT_EQ(GetMouseX(), 640);
    platform_test_mouse_move(40, 3);
    EXPECT_EQ(GetMouseX(), 640) << "motion counts from the next poll";
    PlatformPollInput();
    EXPECT_EQ(GetMouseX(), 680);
    // Two moves between polls add up: 680 + 1000 + 1000 = 2680, well past the right edge of the
    // window. A pointer clamped to the window, or one that kept only the last move, would fail
    // here.
    platform_test_mouse_move(1000, 0);
    platform_test_mouse_move(1000, 0);
    PlatformPollInput();
    EXPECT_EQ(GetMouseX(), 2680);
    SetMousePosition(640, 480);
    // 640 - 2000 = -1360: captured motion is not stopped at the left edge either, so turning can
    // go on without limit.
    platform_test_mouse_move(-2000, 0);
    PlatformPollInput();
    EXPECT_EQ(GetMouseX(), -1360);
    // Shows the cursor again, the state this test itself expects at its start.
    EnableCursor();
    EXPECT_FALSE(IsCursorHidden());
}

TEST_F(Platform, GamepadLeftStick) {
    platform_test_gamepad(true, -0.5f);
    EXPECT_FALSE(IsGamepadAvailable(0)) << "seen from the next poll";
    PlatformPollInput();
    EXPECT_TRUE(IsGamepadAvailable(0));
    EXPECT_FALSE(IsGamepadAvailable(1));
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X), -0.5f);
    // An axis that is not known reads as centred, so a caller needs no check of its own.
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, 7), 0.0f);
    // The stick is pushed to 0.9 while the pad is absent. It must read 0 after the poll, or a pad
    // unplugged with its stick held over would go on steering.
    platform_test_gamepad(false, 0.9f);
    PlatformPollInput();
    EXPECT_FALSE(IsGamepadAvailable(0));
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X), 0.0f);
}

TEST_F(Platform, ImageFromImageClipsToTheSource) {
    // 4 x 3 picture; pixel (x, y) has r = x, g = y.
    Color px[12];
    // Each pixel holds its own position, so a cut-out shows where it was taken from.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            px[y * 4 + x] = Color{(unsigned char)x, (unsigned char)y, 0, 255};
    Image src{px, 4, 3, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    // The expected size is the overlap of the rectangle with the 4 x 3 picture. {2, 1, 5, 5} keeps
    // columns 2 to 3 and rows 1 to 2, so 2 x 2 from (2, 1); {-1, -2, 3, 4} reaches column 1 and
    // row 1, so 2 x 2 from (0, 0).
    struct Case {
        Rectangle rec;
        int w, h, first_x, first_y;
    } cases[] = {
        {{1, 1, 2, 2}, 2, 2, 1, 1},    // inside
        {{2, 1, 5, 5}, 2, 2, 2, 1},    // past the right and bottom edges
        {{-1, -2, 3, 4}, 2, 2, 0, 0},  // before the left and top edges
        {{4, 0, 2, 2}, 0, 0, 0, 0},    // wholly outside
        {{0, 0, 0, 3}, 0, 0, 0, 0},    // empty
    };
    for (const Case& c : cases) {
        Image part = ImageFromImage(src, c.rec);
        EXPECT_EQ(part.width, c.w);
        EXPECT_EQ(part.height, c.h);
        if (c.w > 0) {
            // The colours are a buffer of their own, released with their own call, separately from
            // the image they came from.
            Color* colors = LoadImageColors(part);
            ASSERT_NE(colors, nullptr);
            EXPECT_EQ(colors[0].r, c.first_x);
            EXPECT_EQ(colors[0].g, c.first_y);
            // The last pixel shows that rows were copied with the right stride. For {1, 1, 2, 2}
            // its red is 1 + 2 - 1 = 2; reading straight on through the source would give another
            // column.
            EXPECT_EQ(colors[c.w * c.h - 1].r, c.first_x + c.w - 1);
            UnloadImageColors(colors);
        } else {
            // An empty part has no pixel data and yields no colours, and the unload below still
            // runs on it, so unloading must accept an image without data.
            EXPECT_EQ(part.data, nullptr);
            EXPECT_EQ(LoadImageColors(part), nullptr);
        }
        UnloadImage(part);
    }
}

TEST_F(Platform, LoadTextureReadsPngRowsFromTheTop) {
    const unsigned char rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 128};
    std::string path = test_scratch_path("tiny.png");
    ASSERT_TRUE(ExportImage(
        Image{const_cast<void*>(static_cast<const void*>(rgba)), 2, 2, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8},
        path.c_str()));
    Image image = LoadImage(path.c_str());
    ASSERT_EQ(image.width, 2);
    // Index 3 is the bottom right pixel of the 2-wide picture. Its alpha of 128 must survive both
    // writing and reading the file.
    EXPECT_EQ(static_cast<Color*>(image.data)[3].a, 128);
    UnloadImage(image);
    Texture2D tex = LoadTexture(path.c_str());
    ASSERT_NE(tex.id, 0u);
    RenderTexture2D target = LoadRenderTexture(2, 2);
    fill(target, BLACK);
    BeginTextureMode(target);
    DrawTextureRec(tex, Rectangle{0, 0, 2, 2}, Vector2{0, 0}, WHITE);
    EndTextureMode();
    // The first row of the array must come out on top and the second below it. A loader that
    // flipped PNG rows would swap RED and BLUE here.
    EXPECT_TRUE(same(test_target_pixel(target, 0, 0), RED));
    EXPECT_TRUE(same(test_target_pixel(target, 0, 1), BLUE));
}

TEST_F(Platform, DrawTextureProMirrorsRotatesAndScales) {
    Texture2D src = quad_source();
    RenderTexture2D target = LoadRenderTexture(8, 8);
    // A negative source width or height mirrors the picture. A clockwise quarter turn about (4, 0)
    // puts the picture's point (u, v) at (4 - v, u). The target pixel (0, 0), centred on (0.5,
    // 0.5), so comes from u = 0.5, v = 3.5, which at scale 2 is the lower left texel, BLUE.
    struct Case {
        const char* what;
        Rectangle source, dest;
        Vector2 origin;
        float rotation;
        int x, y;  // a target pixel
        Color expected;
    } cases[] = {
        {"scaled x2, top left", {0, 0, 2, 2}, {0, 0, 4, 4}, {0, 0}, 0, 1, 1, RED},
        {"scaled x2, bottom right", {0, 0, 2, 2}, {0, 0, 4, 4}, {0, 0}, 0, 3, 3, GREY},
        {"mirrored left to right", {0, 0, -2, 2}, {0, 0, 4, 4}, {0, 0}, 0, 0, 0, GREEN},
        {"mirrored top to bottom", {0, 0, 2, -2}, {0, 0, 4, 4}, {0, 0}, 0, 0, 0, BLUE},
        {"sub-rectangle", {1, 1, 1, 1}, {2, 2, 3, 3}, {0, 0}, 0, 4, 4, GREY},
        // Clockwise a quarter turn about the destination point (4, 0).
        {"90 degrees, top left", {0, 0, 2, 2}, {4, 0, 4, 4}, {0, 0}, 90, 0, 0, BLUE},
        {"90 degrees, top right", {0, 0, 2, 2}, {4, 0, 4, 4}, {0, 0}, 90, 3, 0, RED},
        {"90 degrees, bottom right", {0, 0, 2, 2}, {4, 0, 4, 4}, {0, 0}, 90, 3, 3, GREEN},
        // Mirrored, then turned: the mirrored left column becomes the top row.
        {"mirrored and turned, top left", {0, 0, -2, 2}, {4, 0, 4, 4}, {0, 0}, 90, 0, 0, GREY},
        {"mirrored and turned, top right", {0, 0, -2, 2}, {4, 0, 4, 4}, {0, 0}, 90, 3, 0, GREEN},
        {"mirrored and turned, bottom right", {0, 0, -2, 2}, {4, 0, 4, 4}, {0, 0}, 90, 3, 3, RED},
        {"upside down and turned, top left", {0, 0, 2, -2}, {4, 0, 4, 4}, {0, 0}, 90, 0, 0, RED},
        // Half a turn about the centre of the picture.
        {"180 degrees about the centre", {0, 0, 2, 2}, {4, 4, 4, 4}, {2, 2}, 180, 2, 2, GREY},
        {"180 degrees, other corner", {0, 0, 2, 2}, {4, 4, 4, 4}, {2, 2}, 180, 5, 5, RED},
        {"origin shifts the picture", {0, 0, 2, 2}, {4, 4, 4, 4}, {2, 2}, 0, 2, 2, RED},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a draw that does nothing leaves BLACK, a colour no case
        // expects.
        fill(target, BLACK);
        BeginTextureMode(target);
        DrawTexturePro(src, c.source, c.dest, c.origin, c.rotation, WHITE);
        EndTextureMode();
        Color got = test_target_pixel(target, c.x, c.y);
        EXPECT_TRUE(same(got, c.expected))
            << c.what << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
    // Nothing outside the destination is touched.
    fill(target, BLACK);
    // The picture covers columns and rows 2 to 3. The pixels read are the first inside it and the
    // neighbours just beyond its left and right edges, where a rounding slip would spill over.
    BeginTextureMode(target);
    DrawTexturePro(src, Rectangle{0, 0, 2, 2}, Rectangle{2, 2, 2, 2}, Vector2{0, 0}, 0, WHITE);
    EndTextureMode();
    EXPECT_TRUE(same(test_target_pixel(target, 1, 2), BLACK));
    EXPECT_TRUE(same(test_target_pixel(target, 4, 3), BLACK));
    EXPECT_TRUE(same(test_target_pixel(target, 2, 2), RED));
}

// The shell's presentation: the render target drawn with a negative source
// height fills the window upright, each texel a 4 x 4 block, and what was
// drawn at target (x, y) in texture mode lands at window (4x, 4y).
TEST_F(Platform, HostileRectanglesDrawNothingOutsideTheTarget) {
    // Converting a NaN, an infinity or a huge float to int is undefined in C++, so the blit must
    // reject or limit such values before it turns them into pixel indices.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Texture2D src = quad_source();
    RenderTexture2D target = LoadRenderTexture(4, 4);
    fill(target, BLACK);
    // In turn: no position, a position far off the texture, an endless width, no width, and a
    // far-off position combined with mirroring.
    const Rectangle sources[] = {
        {nan, 0, 2, 2}, {1e30f, 0, 2, 2}, {0, 0, inf, 2}, {0, 0, 0, 2}, {0, -1e30f, 2, -2}};
    const Rectangle dests[] = {{nan, 0, 4, 4}, {-1e30f, 0, 1e31f, 4}, {0, 0, inf, inf}, {2, 2, -4, 4}};
    BeginTextureMode(target);
    for (const Rectangle& s : sources)
        DrawTexturePro(src, s, Rectangle{0, 0, 4, 4}, Vector2{0, 0}, 0, WHITE);
    for (const Rectangle& d : dests) {
        DrawTexturePro(src, Rectangle{0, 0, 2, 2}, d, Vector2{0, 0}, 0, WHITE);
        // The same destinations again, turned by 45 degrees and with an origin that is itself
        // unusable, so the turned drawing is put to the test as well as the straight one.
        DrawTexturePro(src, Rectangle{0, 0, 2, 2}, d, Vector2{nan, 1e30f}, 45, WHITE);
    }
    DrawTexturePro(src, Rectangle{0, 0, 2, 2}, Rectangle{0, 0, 4, 4}, Vector2{0, 0}, nan, WHITE);
    EndTextureMode();
    // Colours are not compared, because {-1e30, 0, 1e31, 4} really does span the target and may
    // paint it. What must hold is that the draws return and the target still has its 4 x 4 pixels.
    int w = 0, h = 0;
    EXPECT_NE(platform_test_texture_pixels(target.texture, &w, &h), nullptr);
    EXPECT_EQ(w * h, 16);
}

TEST_F(Platform, RenderTargetIsShownUprightInTheWindow) {
    RenderTexture2D target = LoadRenderTexture(320, 240);
    fill(target, BLACK);
    BeginTextureMode(target);
    // One pixel on the top row and one in the far corner: an upside-down or shifted picture moves
    // at least one of them.
    DrawRectangle(100, 0, 1, 1, GREEN);
    DrawRectangle(319, 239, 1, 1, BLUE);
    EndTextureMode();
    BeginDrawing();
    DrawTexturePro(target.texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960}, Vector2{0, 0}, 0,
                   WHITE);
    EndDrawing();
    int w = 0, h = 0;
    const Color* frame = platform_test_presented_frame(&w, &h);
    // The window is four times the target, so pixel (100, 0) fills columns 400 to 403 and rows 0
    // to 3, and (319, 239) ends at (1279, 959). The indices below are row times width plus column,
    // hence the check on the width before any of them is used.
    ASSERT_EQ(w, 1280);
    EXPECT_TRUE(same(frame[0 * w + 400], GREEN));
    EXPECT_TRUE(same(frame[3 * w + 403], GREEN));
    EXPECT_TRUE(same(frame[4 * w + 400], BLACK));
    EXPECT_TRUE(same(frame[3 * w + 399], BLACK));
    EXPECT_TRUE(same(frame[956 * w + 1276], BLUE));
    EXPECT_TRUE(same(frame[959 * w + 1279], BLUE));
}

// "Source over" rounds to the nearest level: truncating would lose up to
// one level per draw, and fades and shadows are drawn over and over.
TEST_F(Platform, BlendingRoundsToTheNearestLevel) {
    RenderTexture2D source = LoadRenderTexture(1, 1);
    RenderTexture2D target = LoadRenderTexture(1, 1);
    const std::pair<Color, Color> cases[] = {
        {Color{200, 10, 77, 100}, Color{50, 240, 3, 255}},
        {Color{255, 254, 1, 128}, Color{0, 1, 254, 255}},
        {Color{99, 150, 201, 37}, Color{17, 88, 160, 90}},
    };
    // For 200 over 50 at alpha 100, (200 * 100 + 50 * 155) / 255 is 108.8, so 109 is wanted where
    // truncating gives 108. A tie cannot occur, as 255 is odd, so the nearest level is always one
    // value.
    auto blend = [](int s, int d, int a) {
        return static_cast<int>(std::lround((s * a + d * (255 - a)) / 255.0));
    };
    for (const auto& [src, dst] : cases) {
        fill(source, src);
        fill(target, dst);
        BeginTextureMode(target);
        DrawTexturePro(source.texture, Rectangle{0, 0, 1, 1}, Rectangle{0, 0, 1, 1}, Vector2{0, 0}, 0, WHITE);
        EndTextureMode();
        Color got = test_target_pixel(target, 0, 0);
        EXPECT_EQ(got.r, blend(src.r, dst.r, src.a));
        EXPECT_EQ(got.g, blend(src.g, dst.g, src.a));
        EXPECT_EQ(got.b, blend(src.b, dst.b, src.a));
        // Alpha adds the source's own to what remains of the target's. For 37 over 90 that is 37 +
        // 90 * 218 / 255, rounded to 37 + 77 = 114; over an opaque target it stays 255.
        EXPECT_EQ(got.a, src.a + static_cast<int>(std::lround(dst.a * (255 - src.a) / 255.0)));
        // The first draw has changed the target, so the old colour is put back before the
        // rectangle is blended over it.
        fill(target, dst);
        BeginTextureMode(target);
        DrawRectangle(0, 0, 1, 1, src);
        EndTextureMode();
        EXPECT_TRUE(same(test_target_pixel(target, 0, 0), got)) << "rectangles blend the same way";
    }
}

// Whole rows of texels blend as single pixels do, for every alpha level and
// through each way a picture is drawn: one texel per pixel, scaled, turned
// half a turn and mirrored, untinted and tinted. Runs of clear, opaque and
// mixed texels side by side.
TEST_F(Platform, LongRunsBlendLikeSinglePixels) {
    const int w = 256, h = 3;
    std::vector<Color> src(w * h), dst(w * h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // Row 0 runs through every alpha from 0 to 255 and row 2 runs back down. Row 1 changes
            // kind every four texels: 0 to 3 are clear, 4 to 7 opaque, 8 to 11 take alpha x, and
            // so on. That places the borders between runs where a shortcut for clear or opaque
            // stretches could go wrong.
            int a = y == 0 ? x : (y == 1 ? (x / 4 % 3 == 0 ? 0 : (x / 4 % 3 == 1 ? 255 : x)) : 255 - x);
            src[y * w + x] = Color{static_cast<unsigned char>(x * 7 + y), static_cast<unsigned char>(255 - x),
                                   static_cast<unsigned char>(x * 13 + 5 * y), static_cast<unsigned char>(a)};
            // The casts wrap at 256, which keeps the values varied along the row. The alpha varies
            // too, so blending over a target that is not opaque is covered.
            dst[y * w + x] =
                Color{static_cast<unsigned char>(x * 3 + 1), static_cast<unsigned char>(x * 11),
                      static_cast<unsigned char>(250 - x / 2), static_cast<unsigned char>(x * 5)};
        }
    }
    auto blend = [](Color s, Color d) {
        auto mix = [&](int sc, int dc) {
            return static_cast<int>(std::lround((sc * s.a + dc * (255 - s.a)) / 255.0));
        };
        return Color{static_cast<unsigned char>(mix(s.r, d.r)), static_cast<unsigned char>(mix(s.g, d.g)),
                     static_cast<unsigned char>(mix(s.b, d.b)),
                     static_cast<unsigned char>(s.a + std::lround(d.a * (255 - s.a) / 255.0))};
    };
    // The tint is multiplied in and rounded to a whole level before blending. The order matters:
    // rounding once at the end could differ by a level from what is expected here.
    auto times = [](unsigned char v, unsigned char t) {
        return static_cast<unsigned char>(std::lround(v * t / 255.0));
    };
    static RenderTexture2D source = LoadRenderTexture(w, h);
    // Twice the source in both directions, so the scaled draws fit whole.
    static RenderTexture2D target = LoadRenderTexture(2 * w, 2 * h);
    UpdateTexture(source.texture, src.data());
    const Rectangle whole{0, 0, static_cast<float>(w), static_cast<float>(h)};
    const Rectangle mirrored{0, 0, -static_cast<float>(w), static_cast<float>(h)};
    // Channels that share no factor with 255, so every rounding case occurs.
    const Color shade{199, 94, 254, 173};
    // The scale and the two flags repeat what the rectangles and the turn already say, in the form
    // the check needs to work back from a target pixel to its texel. The half turn is placed at
    // (w, h) because it swings the picture up and to the left, back onto columns 0 to w - 1.
    struct Way {
        const char* what;
        Rectangle source, dest;
        float rotation;
        int scale;
        bool turned, mirrored;
        Color tint;
    } ways[] = {
        {"one texel per pixel", whole, {0, 0, w, h}, 0, 1, false, false, WHITE},
        {"scaled x2", whole, {0, 0, 2 * w, 2 * h}, 0, 2, false, false, WHITE},
        {"half a turn", whole, {w, h, w, h}, 180, 1, true, false, WHITE},
        {"mirrored", mirrored, {0, 0, w, h}, 0, 1, false, true, WHITE},
        {"tinted", whole, {0, 0, w, h}, 0, 1, false, false, shade},
        {"mirrored and tinted", mirrored, {0, 0, w, h}, 0, 1, false, true, shade},
        {"scaled x2 and tinted", whole, {0, 0, 2 * w, 2 * h}, 0, 2, false, false, shade},
    };
    for (const Way& way : ways) {
        std::vector<Color> under(4 * w * h);
        // The target is twice the size of dst, so the background repeats dst in both directions.
        for (int y = 0; y < 2 * h; y++)
            for (int x = 0; x < 2 * w; x++)
                under[y * 2 * w + x] = dst[(y % h) * w + x % w];
        UpdateTexture(target.texture, under.data());
        BeginTextureMode(target);
        DrawTexturePro(source.texture, way.source, way.dest, Vector2{0, 0}, way.rotation, way.tint);
        EndTextureMode();
        // Wrong pixels are counted and reported once for each way, where a check for each pixel
        // could print hundreds of lines.
        int wrong = 0;
        for (int y = 0; y < h * way.scale; y++) {
            for (int x = 0; x < w * way.scale; x++) {
                // Half a turn reverses columns and rows, mirroring reverses columns only, and
                // scaling divides. Target column 0 therefore shows texel column 255 when turned or
                // mirrored, and columns 0 and 1 both show texel column 0 at scale 2.
                int sx = way.turned || way.mirrored ? w - 1 - x : x / way.scale;
                int sy = way.turned ? h - 1 - y : y / way.scale;
                Color texel = src[sy * w + sx], t = way.tint;
                texel =
                    Color{times(texel.r, t.r), times(texel.g, t.g), times(texel.b, t.b), times(texel.a, t.a)};
                Color want = blend(texel, under[y * 2 * w + x]);
                wrong += same(test_target_pixel(target, x, y), want) ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << way.what;
    }
}

TEST_F(Platform, TintMultipliesColourAndAlphaThenBlends) {
    RenderTexture2D white = LoadRenderTexture(1, 1);
    fill(white, WHITE);
    RenderTexture2D target = LoadRenderTexture(2, 1);
    fill(target, BLACK);
    BeginTextureMode(target);
    DrawTexturePro(white.texture, Rectangle{0, 0, 1, 1}, Rectangle{0, 0, 1, 1}, Vector2{0, 0}, 0,
                   Color{255, 128, 0, 255});
    DrawTexturePro(white.texture, Rectangle{0, 0, 1, 1}, Rectangle{1, 0, 1, 1}, Vector2{0, 0}, 0,
                   Color{255, 255, 255, 128});
    EndTextureMode();
    Color opaque = test_target_pixel(target, 0, 0), half = test_target_pixel(target, 1, 0);
    EXPECT_TRUE(same(opaque, Color{255, 128, 0, 255}));
    // White at alpha 128 over black gives 255 * 128 / 255 = 128. The alpha comes to 128 + 127 =
    // 255, so an opaque target stays opaque under a fading picture.
    EXPECT_NEAR(half.r, 128, 1);
    EXPECT_NEAR(half.g, 128, 1);
    EXPECT_EQ(half.a, 255);
}

TEST_F(Platform, DrawRectangleIsClippedToTheTarget) {
    RenderTexture2D target = LoadRenderTexture(4, 4);
    fill(target, WHITE);
    BeginTextureMode(target);
    // The rectangle spans -2 to 1 in both directions, so only pixels 0 and 1 are painted and (2,
    // 1) stays white.
    DrawRectangle(-2, -2, 4, 4, BLACK);
    // 3 + INT_MAX does not fit in an int, so the far edge has to be limited without forming that
    // sum. Only the corner pixel (3, 3) is inside.
    DrawRectangle(3, 3, INT_MAX, INT_MAX, RED);
    EndTextureMode();
    EXPECT_TRUE(same(test_target_pixel(target, 1, 1), BLACK));
    EXPECT_TRUE(same(test_target_pixel(target, 2, 1), WHITE));
    EXPECT_TRUE(same(test_target_pixel(target, 3, 3), RED));
    EXPECT_TRUE(same(test_target_pixel(target, 2, 3), WHITE));
}

TEST_F(Platform, TextMeasuresWidestLineAndLineCount) {
    Font font = LoadFont(test_font_path());
    ASSERT_NE(font.id, 0u);
    EXPECT_EQ(font.baseSize, 32);
    Vector2 ab = MeasureTextEx(font, "AB", 16, 1);
    Vector2 a = MeasureTextEx(font, "A", 16, 1);
    EXPECT_GT(a.x, 0.0f);
    EXPECT_FLOAT_EQ(a.y, 16.0f);
    EXPECT_GT(ab.x, a.x + 1.0f) << "spacing goes between letters";
    // The width is that of the wider line, here the second. A further line adds one and a half
    // times the size: 16 + 24 = 40.
    Vector2 two = MeasureTextEx(font, "A\nAB", 16, 1);
    EXPECT_FLOAT_EQ(two.x, ab.x);
    EXPECT_FLOAT_EQ(two.y, 16.0f + 24.0f);
    // Spacing is 0 here because it is given in pixels and does not grow with the size; with it,
    // doubling the size would not exactly double the width.
    Vector2 big = MeasureTextEx(font, "AB", 32, 0), small = MeasureTextEx(font, "AB", 16, 0);
    EXPECT_FLOAT_EQ(big.x, 2.0f * small.x);
    Vector2 none = MeasureTextEx(font, "", 16, 1);
    EXPECT_EQ(none.x, 0.0f);
}

TEST_F(Platform, NewlineStartsTheNextLineAtTheLeftEdge) {
    Font font = LoadFont(test_font_path());
    ASSERT_NE(font.id, 0u);
    RenderTexture2D one = LoadRenderTexture(80, 60), two = LoadRenderTexture(80, 60);
    fill(one, BLACK);
    fill(two, BLACK);
    BeginTextureMode(one);
    // Drawn alone where the second line of the other text should fall: 24 pixels further down,
    // which is one and a half times the size of 16.
    DrawTextEx(font, "H", Vector2{10, 10 + 24}, 16, 1, WHITE);
    EndTextureMode();
    BeginTextureMode(two);
    DrawTextEx(font, "W\nH", Vector2{10, 10}, 16, 1, WHITE);
    EndTextureMode();
    int lit = 0;
    // The comparison starts at row 34, the top of the second line, which leaves out the W above
    // it.
    for (int y = 34; y < 60; y++) {
        for (int x = 0; x < 80; x++) {
            ASSERT_TRUE(same(test_target_pixel(one, x, y), test_target_pixel(two, x, y))) << x << "," << y;
            // Two blank pictures would also be equal, so bright pixels are counted to show that
            // there was something to compare.
            lit += test_target_pixel(one, x, y).r > 128;
        }
    }
    EXPECT_GT(lit, 10) << "the letter was drawn";
}

// Turned pictures draw only the run of each row that falls on the picture,
// copying texture rows and columns straight at the usual half and quarter
// turns; every pixel must come out as looking each one up and testing it
// does. Turns of every kind, mirrored, scaled, off the target's edges, and
// from source rectangles that reach past the texture.
TEST_F(Platform, TurnedPicturesDrawWhatPixelByPixelLookUpDraws) {
    constexpr int W = 37, H = 23, T = 96;
    std::vector<Color> texels(W * H), under(T * T);
    for (size_t i = 0; i < texels.size(); i++) {
        // Multiplying by a large odd number scatters the values, so neighbouring texels differ and
        // a run that starts one texel off shows up. It is the same on every run, and at least
        // every fifth texel is clear.
        uint32_t v = static_cast<uint32_t>(i * 2654435761u);
        texels[i] =
            Color{static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                  static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(i % 5 == 0 ? 0 : v)};
    }
    for (size_t i = 0; i < under.size(); i++) {
        under[i] = Color{static_cast<unsigned char>(i * 7), static_cast<unsigned char>(i * 13), 90, 255};
    }
    RenderTexture2D source = LoadRenderTexture(W, H), target = LoadRenderTexture(T, T);
    UpdateTexture(source.texture, texels.data());
    struct Way {
        Rectangle source, dest;
        Vector2 origin;
        float rotation;
        Color tint;
    };
    // The destination's x and y are the point the picture turns about, with the origin measured
    // from its corner. Both -90 and 270 are given, the same turn written two ways, while 179.9 and
    // 359.99 lie so near a straight turn that treating them as one would show.
    const Way ways[] = {
        {{0, 0, W, H}, {48, 48, W, H}, {18, 11}, 180, WHITE},
        {{0, 0, -W, H}, {48, 48, W, H}, {0, 0}, 180, WHITE},
        {{0, 0, W, -H}, {60, 10, W, H}, {0, 0}, 90, WHITE},
        {{0, 0, -W, H}, {30, 70, W, H}, {5, 5}, -90, Color{255, 128, 64, 200}},
        {{0, 0, W, H}, {40, 40, W, H}, {0, 0}, 270, WHITE},
        {{0, 0, W, H}, {60, 20, W, H}, {3, 4}, 90, WHITE},
        {{3, 2, 20, 15}, {50, 50, 40, 30}, {20, 15}, 180, WHITE},   // scaled x2
        {{0, 0, W, H}, {50, 50, 18.5f, 11.5f}, {9, 6}, 90, WHITE},  // scaled down
        {{0, 0, W, H}, {48, 48, 60, 40}, {30, 20}, 33.3f, WHITE},
        {{-5, -3, W + 9, H + 7}, {48, 48, W + 9, H + 7}, {20, 14}, 45, WHITE},  // past the texture
        {{30, 18, 20, 20}, {10, 90, 40, 40}, {0, 0}, 200, WHITE},               // off the target
        {{0, 0, W, H}, {20, 14, W, H}, {0, 0}, 179.9f, WHITE},
        {{0, 0, -W, -H}, {40, 80, 3 * W, 3 * H}, {0, 0}, 301, Color{90, 255, 255, 255}},
        {{0.5f, 0.25f, 16.5f, 9.75f}, {48, 48, 33, 19.5f}, {16, 10}, 90, WHITE},
        {{0, 0, W, H}, {48.37f, 47.81f, W, H}, {18, 11}, 359.99f, WHITE},
    };
    // Both ways of drawing start from the same background in the same target, so the pixels are
    // copied out before the next draw replaces them. The plain flag stays set until it is changed,
    // which is why every call sets it.
    auto draw = [&](const Way& way, bool plain) {
        platform_test_plain_walks(plain);
        UpdateTexture(target.texture, under.data());
        BeginTextureMode(target);
        DrawTexturePro(source.texture, way.source, way.dest, way.origin, way.rotation, way.tint);
        EndTextureMode();
        int w = 0, h = 0;
        const Color* p = platform_test_texture_pixels(target.texture, &w, &h);
        return std::vector<Color>(p, p + static_cast<size_t>(w) * h);
    };
    for (const Way& way : ways) {
        std::vector<Color> runs = draw(way, false), plain = draw(way, true);
        int apart = 0, drawn = 0;
        for (size_t i = 0; i < runs.size(); i++) {
            apart += !same(runs[i], plain[i]);
            // Counts what the plain drawing changed. A picture placed wholly off the target would
            // make both results equal without testing anything.
            drawn += !same(plain[i], under[i]);
        }
        EXPECT_EQ(apart, 0) << "turned " << way.rotation;
        EXPECT_GT(drawn, 0) << "turned " << way.rotation;
    }
    platform_test_plain_walks(false);
}

// A line of text that stays up is drawn from layers kept the second time it
// is drawn; every frame must still come out as drawing its glyphs one by one
// does: over a background that changes each frame, through tints that fade,
// with glyphs that overlap (negative spacing), cut by the target's edges,
// and after the text changes in the same buffer.
TEST_F(Platform, KeptTextDrawsWhatItsGlyphsWould) {
    Font font = LoadFont(test_font_path());
    ASSERT_NE(font.id, 0u);
    RenderTexture2D target = LoadRenderTexture(160, 90);
    struct Case {
        const char* text;
        Vector2 at;
        float size, spacing;
        Color tint;
    };
    // An array, not a literal, so that its text can change later while its address stays the same.
    char changing[] = "Fresh air at last.\nOff the edge";
    const Case cases[] = {
        {"The crypt. The dead here\nhave their own idols.", {4, 20}, 8, 0.5f, WHITE},
        {"The crypt. The dead here\nhave their own idols.", {6, 22}, 8, 0.5f, Color{0, 0, 0, 200}},
        {"WAVY", {10.37f, 5.61f}, 30, -9, Color{255, 120, 40, 255}},  // glyphs overlap
        {changing, {-13.5f, 70}, 24, 1, Color{200, 255, 255, 130}},   // cut by two edges
    };
    // The background and tints depend only on n, so two calls with the same n differ only in
    // whether kept layers may be used.
    auto frame = [&](int n, bool keep) {
        platform_test_keep_text(keep);
        std::vector<Color> noise(160 * 90);
        for (size_t i = 0; i < noise.size(); i++) {
            uint32_t v = static_cast<uint32_t>((i + 7 * n) * 2654435761u);
            // The last term keeps the alpha at 128 or more while it still varies.
            noise[i] = Color{static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                             static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v | 0x80)};
        }
        UpdateTexture(target.texture, noise.data());
        BeginTextureMode(target);
        for (const Case& c : cases) {
            Color tint = c.tint;
            // The tint holds still for frames 0 to 3, then loses 36 at frame 4 and 63 by frame 7.
            // The faintest case starts at 130 and ends at 67, so the alpha never wraps below zero.
            tint.a = static_cast<unsigned char>(tint.a - (n > 3 ? 9 * n : 0));  // fading
            DrawTextEx(font, c.text, c.at, c.size, c.spacing, tint);
        }
        EndTextureMode();
        int w = 0, h = 0;
        const Color* p = platform_test_texture_pixels(target.texture, &w, &h);
        return std::vector<Color>(p, p + static_cast<size_t>(w) * h);
    };
    for (int n = 0; n < 8; n++) {
        // By now the old text has been drawn in six frames. Layers found again by the buffer's
        // address alone would still show the F.
        if (n == 6) {
            changing[0] = 'W';  // the same buffer, new text
        }
        std::vector<Color> kept = frame(n, true), glyphs = frame(n, false);
        int apart = 0;
        for (size_t i = 0; i < kept.size(); i++) {
            apart += !same(kept[i], glyphs[i]);
        }
        EXPECT_EQ(apart, 0) << "frame " << n;
    }
    // Leaves kept text switched on for later tests, as the last call above switched it off.
    platform_test_keep_text(true);
}

// The shipped font at 16 pixels: these widths are where the title and every
// message sit on screen, so a change of rasteriser must not move them.
TEST_F(Platform, ShippedFontKeepsItsMeasures) {
    Font font = LoadFont(test_font_path());
    ASSERT_NE(font.id, 0u);
    // The two-line message is measured by its wider line. The comparison allows only float
    // rounding, so even a shift of a quarter pixel fails.
    const std::pair<const char*, float> cases[] = {
        {"PRISON BREAK", 123.0f}, {"I", 5.5f}, {"YOU DIED\nPRESS SPACE TO RESTART", 213.5f}};
    for (const auto& [text, width] : cases) {
        EXPECT_FLOAT_EQ(MeasureTextEx(font, text, 16, 1).x, width) << text;
    }
}

// Unloaded fonts and textures draw nothing through their old handles; the
// slot of an unloaded font is taken by the next one, so loading and
// unloading for ever does not grow.
TEST_F(Platform, UnloadedFontsAndTexturesDrawNothing) {
    RenderTexture2D target = LoadRenderTexture(64, 32);
    // Returns how many pixels a drawing changes on a black target. It draws afresh each time, so
    // one drawing can be measured before and after its font or texture is unloaded.
    auto drawn = [&](auto draw) {
        fill(target, BLACK);
        BeginTextureMode(target);
        draw();
        EndTextureMode();
        int lit = 0;
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 64; x++) {
                lit += !same(test_target_pixel(target, x, y), BLACK);
            }
        }
        return lit;
    };
    Font font = LoadFont(test_font_path());
    ASSERT_NE(font.id, 0u);
    // The font is captured by reference and keeps its id after the unload, so the later call
    // really does draw through the old handle.
    auto text = [&] { DrawTextEx(font, "TOLVE", Vector2{2, 2}, 16, 1, WHITE); };
    EXPECT_GT(drawn(text), 0);
    UnloadFont(font);
    EXPECT_EQ(drawn(text), 0);
    EXPECT_EQ(MeasureTextEx(font, "TOLVE", 16, 1).x, 0.0f);
    UnloadFont(font);  // twice does nothing
    // From here the old handle carries the same id as the new font, so the checks that it draws
    // nothing have to come before this load.
    Font again = LoadFont(test_font_path());
    EXPECT_EQ(again.id, font.id) << "the freed slot is used again";
    EXPECT_FLOAT_EQ(MeasureTextEx(again, "PRISON BREAK", 16, 1).x, 123.0f);
    UnloadFont(again);

    Texture2D tex = LoadTexture("Assets/ui.png");
    ASSERT_NE(tex.id, 0u);
    auto picture = [&] { DrawTextureRec(tex, Rectangle{0, 0, 32, 32}, Vector2{0, 0}, WHITE); };
    EXPECT_GT(drawn(picture), 0);
    UnloadTexture(tex);
    EXPECT_EQ(drawn(picture), 0);
    int width = -1;
    int height = -1;
    EXPECT_EQ(platform_test_texture_pixels(tex, &width, &height), nullptr);
    // The pixel pointer is null, so the call must notice that the texture is gone before it reads
    // any pixels.
    UpdateTexture(tex, nullptr);
    UnloadTexture(tex);
    Texture2D next = LoadTexture("Assets/ui.png");
    // The opposite rule to fonts: with a fresh id each time, an old texture handle can never come
    // to show a newer picture.
    EXPECT_NE(next.id, tex.id) << "a texture id is never handed out twice";
    UnloadTexture(next);
}

// Damaged font files: refused with one warning, and text then draws nothing
// while everything else goes on.
TEST_F(Platform, DamagedFontsAreRefusedWithOneWarning) {
    const char* damaged[] = {"tests/data/fonts/table-offset-past-end.otf", "tests/data/fonts/truncated.otf"};
    RenderTexture2D target = LoadRenderTexture(64, 32);
    for (const char* path : damaged) {
        ASSERT_TRUE(FileExists(path)) << path;
        // Made anew for each file, so the count covers that file alone.
        PlatformConsoleCapture console;
        Font font = LoadFont(path);
        EXPECT_EQ(font.id, 0u) << path;
        // Read before any drawing, so the single line counted is the one from the load.
        std::string err = console.err();
        EXPECT_EQ(stderr_lines(err), 1) << err;
        EXPECT_NE(err.find(std::string("FONT: could not load \"") + path), std::string::npos) << err;
        fill(target, BLACK);
        BeginTextureMode(target);
        DrawTextEx(font, "PRISON BREAK", Vector2{0, 0}, 16, 1, WHITE);
        EndTextureMode();
        EXPECT_EQ(MeasureTextEx(font, "PRISON BREAK", 16, 1).x, 0.0f);
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 64; x++)
                ASSERT_TRUE(same(test_target_pixel(target, x, y), BLACK)) << path;
        }
    }
}

// A PNG whose only image-data chunk is empty (and that has no end chunk):
// refused with one warning; the texture made from it draws nothing.
TEST_F(Platform, PngWithoutImageDataIsRefusedWithOneWarning) {
    const char* path = "tests/data/images/empty-idat.png";
    ASSERT_TRUE(FileExists(path));
    PlatformConsoleCapture console;
    Image image = LoadImage(path);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.width, 0);
    // Loading the texture reads the file again and warns for itself, hence two lines in the one
    // capture.
    Texture2D texture = LoadTexture(path);
    EXPECT_EQ(texture.id, 0u);
    std::string err = console.err();
    EXPECT_EQ(stderr_lines(err), 2) << "one line per load: " << err;
    EXPECT_NE(err.find(std::string("IMAGE: could not load \"") + path), std::string::npos) << err;
    RenderTexture2D target = LoadRenderTexture(2, 2);
    fill(target, BLACK);
    BeginTextureMode(target);
    // Drawing with the empty texture must leave the target black, so a caller can carry on without
    // testing the id.
    DrawTexturePro(texture, Rectangle{0, 0, 1, 1}, Rectangle{0, 0, 2, 2}, Vector2{0, 0}, 0, WHITE);
    EndTextureMode();
    EXPECT_TRUE(same(test_target_pixel(target, 1, 1), BLACK));
}

TEST_F(Platform, MissingFilesGiveEmptyResultsAndOneWarningEach) {
    const char* missing = "Assets/no-such-file.bin";
    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(FileExists("Assets"));
    // The lambdas capture nothing, so they convert to plain function pointers. Each tries one
    // loader on the path it is given and says whether the result was empty.
    struct Probe {
        const char* what;
        bool (*empty)(const char*);
    } probes[] = {
        {"LoadFileData",
         [](const char* f) {
             // Starts at 99 so that a 0 afterwards shows the loader set the size itself on
             // failure.
             unsigned int n = 99;
             unsigned char* d = LoadFileData(f, &n);
             return d == nullptr && n == 0;
         }},
        {"LoadImage", [](const char* f) { return LoadImage(f).data == nullptr; }},
        {"LoadTexture", [](const char* f) { return LoadTexture(f).id == 0; }},
        {"LoadFont",
         [](const char* f) {
             // The empty font is measured and drawn with as well. The output is read after the
             // probe returns, so a second warning from either use would break the count of one.
             Font font = LoadFont(f);
             Vector2 size = MeasureTextEx(font, "X", 16, 1);
             DrawTextEx(font, "X", Vector2{0, 0}, 16, 1, WHITE);
             return font.id == 0 && size.x == 0.0f;
         }},
        {"LoadSound",
         [](const char* f) {
             Sound s = LoadSound(f);
             PlaySoundMulti(s);
             return s.id == 0;
         }},
        {"LoadMusicStream",
         [](const char* f) {
             Music m = LoadMusicStream(f);
             PlayMusicStream(m);
             // The empty track was started just before, yet must not report itself as playing, and
             // unloading it must do no harm.
             bool empty = m.id == 0 && !IsMusicPlaying(m);
             UnloadMusicStream(m);
             return empty;
         }},
    };
    for (const Probe& p : probes) {
        PlatformConsoleCapture console;
        bool empty = p.empty(missing);
        std::string err = console.err();
        EXPECT_TRUE(empty) << p.what;
        EXPECT_EQ(stderr_lines(err), 1) << p.what << ": " << err;
        EXPECT_NE(err.find(missing), std::string::npos) << p.what;
    }
}

TEST_F(Platform, SeventeenthEffectReusesTheVoiceStartedLast) {
    ASSERT_TRUE(platform_test_audio_open()) << "the dummy sound device should open";
    // Two seconds of silence: long enough to keep every voice busy.
    const int rate = 22050, frames = rate * 2;
    std::vector<unsigned char> wav(44 + frames * 2, 0);
    // Copies the value byte by byte into the header at any offset. WAV fields are little-endian,
    // which is the order this gives on a little-endian host.
    auto put32 = [&](int at, uint32_t v) { memcpy(&wav[at], &v, 4); };
    auto put16 = [&](int at, uint16_t v) { memcpy(&wav[at], &v, 2); };
    memcpy(&wav[0], "RIFF", 4);
    // The RIFF size leaves out its own tag and the size field, 8 bytes: 44 + 88200 - 8 = 88236.
    put32(4, static_cast<uint32_t>(wav.size() - 8));
    memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    // One channel of two-byte samples makes 22050 * 2 = 44100 bytes a second, and 2 bytes for each
    // frame below.
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(&wav[36], "data", 4);
    put32(40, frames * 2);
    std::string path = test_write_file("silence.wav", wav.data(), wav.size());
    Sound first = LoadSound(path.c_str()), second = LoadSound(path.c_str()), third = LoadSound(path.c_str());
    ASSERT_NE(first.id, 0u);
    ASSERT_NE(second.id, first.id);
    // Every voice must be free first, or the loop below would already be replacing effects and the
    // last voice would not be the one started last.
    ASSERT_TRUE(test_wait_for_idle_voices()) << "effects started by earlier tests have run out";
    for (int i = 0; i < PLATFORM_VOICES; i++)
        PlaySoundMulti(first);
    for (int v = 0; v < PLATFORM_VOICES; v++)
        ASSERT_EQ(platform_test_voice_sound(v), first.id) << v;
    // With all voices busy, this takes over the last one. It then becomes the voice started last,
    // so the third effect replaces it in turn. Replacing the oldest instead would change voices 0
    // and 1.
    PlaySoundMulti(second);
    PlaySoundMulti(third);
    for (int v = 0; v < PLATFORM_VOICES - 1; v++)
        EXPECT_EQ(platform_test_voice_sound(v), first.id) << v;
    // Only the third effect is left here: the second was cut off, and no other voice was touched.
    EXPECT_EQ(platform_test_voice_sound(PLATFORM_VOICES - 1), third.id);
}

TEST_F(Platform, MusicRepeatsUntilUnloaded) {
    ASSERT_TRUE(platform_test_audio_open()) << "the dummy sound device should open";
    const char* track = "Assets/prison_break.ogg";
    ASSERT_TRUE(FileExists(track));
    Music music = LoadMusicStream(track);
    ASSERT_NE(music.id, 0u);
    EXPECT_TRUE(music.looping);
    PlayMusicStream(music);
    EXPECT_TRUE(IsMusicPlaying(music));
    EXPECT_EQ(platform_test_music_playing(), music.id);
    // Unloading also stops the track, with no separate stop call. The handle keeps its id, so the
    // query after it must recognise a track that is gone, and 0 stands for no music playing.
    UnloadMusicStream(music);
    EXPECT_FALSE(IsMusicPlaying(music));
    EXPECT_EQ(platform_test_music_playing(), 0u);
}
