// Presentation: the fused tint-and-enlarge blit against the general drawing
// path, the letterbox at other window sizes and in fullscreen, and the
// accelerated renderer path giving the same picture as the surface path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/platform_test.h"
#include "platform/present.h"
#include "messagePopup.h"
#include "player.h"
#include "test_support.h"
#include "vantorline.h"

namespace {

struct Size2 {
    int w, h;
};

bool same_rgb(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(PresentFit, LargestWholeScaleCentred) {
    struct Case {
        int w, h;
        PresentPlacement at;
    } cases[] = {
        {1280, 960, {0, 0, 1280, 960, 4}},
        {1000, 700, {180, 110, 640, 480, 2}},    // height decides
        {1920, 1080, {320, 60, 1280, 960, 4}},   // bars left and right
        {2000, 2000, {40, 280, 1920, 1440, 6}},  // width decides
        {320, 240, {0, 0, 320, 240, 1}},
        {200, 100, {-60, -70, 320, 240, 1}},  // below one: never less than 1
    };
    for (const Case& c : cases) {
        PresentPlacement at = present_fit(320, 240, c.w, c.h);
        EXPECT_EQ(at.x, c.at.x) << c.w << "x" << c.h;
        EXPECT_EQ(at.y, c.at.y) << c.w << "x" << c.h;
        EXPECT_EQ(at.width, c.at.width) << c.w << "x" << c.h;
        EXPECT_EQ(at.height, c.at.height) << c.w << "x" << c.h;
        EXPECT_EQ(at.scale, c.at.scale) << c.w << "x" << c.h;
    }
}

// A screen too short (or narrow) for 1280 x 960 opens the window at the
// largest whole multiple of 320 x 240 that fits under a 48-pixel title bar.
TEST(PresentOpenSize, ShortScreensGetAScaleThatFits) {
    struct Case {
        int usableW, usableH;
        PresentSize want;
    } cases[] = {
        {1920, 1080, {1280, 960}},  // fits as asked, title bar included
        {1280, 1008, {1280, 960}},  // just fits
        {1280, 1007, {960, 720}},   // one pixel short: x3
        {1366, 768, {960, 720}},    // a common laptop: 720 rows, x3
        {1024, 768, {960, 720}},    // the same height
        {1280, 720, {640, 480}},    // 672 rows: x2
        {1279, 2000, {960, 720}},   // too narrow
        {300, 200, {320, 240}},     // below x1: never smaller than the picture
        {0, 0, {1280, 960}},        // no usable area reported: as asked
    };
    for (const Case& c : cases) {
        PresentSize got = present_open_size(1280, 960, 320, 240, c.usableW, c.usableH, 48);
        EXPECT_EQ(got.width, c.want.width) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(got.height, c.want.height) << c.usableW << "x" << c.usableH;
    }
}

// The automatic choice takes SDL's renderer only where it is a real GPU on
// a display that shows something; a forced mode always wins.
// The automatic path does not load a GL stack to find out what the system
// already says: no graphics device, or software GL forced.
TEST(PresentPath, GpuProbeOnlyWhereADeviceMayExist) {
    struct Case {
        int nodes;
        const char* forceSoftware;
        bool probe;
    } cases[] = {
        {0, nullptr, false}, {2, nullptr, true}, {-1, nullptr, true}, {2, "1", false},
        {2, "true", false},  {2, "0", true},     {2, "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(present_gpu_worth_probing(c.nodes, c.forceSoftware), c.probe)
            << c.nodes << " nodes, LIBGL_ALWAYS_SOFTWARE " << (c.forceSoftware ? c.forceSoftware : "unset");
    }
}

TEST(PresentPath, RendererOnlyOnARealGpu) {
    struct Gpu {
        const char* name;
        bool accelerated;
        const char* gl;
        bool gpu;
    } gpus[] = {
        {"opengl", true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", true},
        {"opengl", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"opengl", true, "softpipe", false},
        {"opengles2", true, "Google SwiftShader", false},
        {"opengl", true, "Microsoft Corporation GDI Generic Software Rasterizer", false},
        {"opengl", true, nullptr, false},  // the driver would not say
        {"software", false, nullptr, false},
        {"software", true, nullptr, false},
        {"direct3d11", true, nullptr, true},
        {"metal", true, nullptr, true},
        {"direct3d11", false, nullptr, false},
        {nullptr, true, nullptr, false},
    };
    for (const Gpu& g : gpus) {
        EXPECT_EQ(present_renderer_is_gpu(g.name, g.accelerated, g.gl), g.gpu)
            << (g.name ? g.name : "(none)") << " / " << (g.gl ? g.gl : "(none)");
    }
    struct Choice {
        int mode;
        bool visible, gpu, renderer;
    } choices[] = {
        {PLATFORM_PRESENT_AUTO, true, true, true},          {PLATFORM_PRESENT_AUTO, true, false, false},
        {PLATFORM_PRESENT_AUTO, false, true, false},  // dummy or offscreen driver
        {PLATFORM_PRESENT_SOFTWARE, true, true, false},     {PLATFORM_PRESENT_ACCELERATED, true, false, true},
        {PLATFORM_PRESENT_ACCELERATED, false, false, true},
    };
    for (const Choice& c : choices) {
        EXPECT_EQ(present_use_renderer(c.mode, c.visible, c.gpu), c.renderer)
            << "mode " << c.mode << " visible " << c.visible << " gpu " << c.gpu;
    }
}

// The frame as the general blit draws it (a tinted x4 DrawTexturePro into a
// 1280 x 960 target) and as the fused blit writes it: not one pixel apart,
// for every damage tint the game uses, in two pixel formats, and into rows
// aligned for streaming stores as well as rows that are not.
TEST(PresentBlit, SamePictureAsTheGeneralBlitForEveryTint) {
    test_open_platform_once();
    RenderTexture2D view = LoadRenderTexture(320, 240);
    std::vector<Color> picture(320 * 240);
    uint32_t seed = 12345;
    for (Color& c : picture) {
        seed = seed * 1664525u + 1013904223u;
        c = Color{static_cast<unsigned char>(seed >> 8), static_cast<unsigned char>(seed >> 16),
                  static_cast<unsigned char>(seed >> 24), 255};
    }
    UpdateTexture(view.texture, picture.data());
    RenderTexture2D reference = LoadRenderTexture(1280, 960);
    std::vector<uint32_t> fused(1281 * 960);
    const PresentFormat xrgb = {16, 8, 0, 0};
    for (float flash : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        Color tint = vantor_damage_tint(flash);
        BeginTextureMode(reference);
        DrawRectangle(0, 0, 1280, 960, BLACK);
        DrawTexturePro(view.texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960}, Vector2{0, 0}, 0,
                       tint);
        EndTextureMode();
        const Color* drawn = platform_test_texture_pixels(reference.texture, nullptr, nullptr);
        for (const PresentFormat& format : {PRESENT_FORMAT_RGBA32, xrgb}) {
            for (int stride : {1280, 1281}) {  // a 5,124-byte pitch cannot be streamed
                const Color* source = platform_test_texture_pixels(view.texture, nullptr, nullptr);
                std::vector<Color> kept(320 * 240);
                present_blit(source, 320, 240, true, tint, fused.data(), stride * 4, 0, 0, 4, format,
                             kept.data());
                EXPECT_EQ(memcmp(kept.data(), source + 239 * 320, 320 * sizeof(Color)), 0) << "kept top row";
                EXPECT_EQ(memcmp(kept.data() + 239 * 320, source, 320 * sizeof(Color)), 0)
                    << "kept bottom row";
                int differ = 0;
                for (int y = 0; y < 960; y++) {
                    for (int x = 0; x < 1280; x++) {
                        // The reference target stores its rows bottom-up.
                        Color want = drawn[(959 - y) * 1280 + x];
                        differ += !same_rgb(present_colour_of(fused[y * stride + x], format), want);
                    }
                }
                EXPECT_EQ(differ, 0) << "flash " << flash << ", red at bit " << format.rshift << ", pitch "
                                     << stride * 4;
            }
        }
    }
}

// Every whole-number scale a window can take, against the plain
// nearest-neighbour loop: the same words in every block, tinted and not,
// at a letterbox offset that leaves the rows unaligned for streaming and at
// one that does not, and nothing written outside the picture.
TEST(PresentBlit, EveryScaleMatchesThePlainNearestNeighbourLoop) {
    const int sw = 37, sh = 5;  // odd widths leave a tail after four-word steps
    std::vector<Color> source(sw * sh);
    uint32_t seed = 99;
    for (Color& c : source) {
        seed = seed * 1664525u + 1013904223u;
        c = Color{static_cast<unsigned char>(seed >> 8), static_cast<unsigned char>(seed >> 16),
                  static_cast<unsigned char>(seed >> 24), 255};
    }
    const PresentFormat xrgb = {16, 8, 0, 0};
    const uint32_t untouched = 0x12345678u;
    for (int scale = 1; scale <= 9; scale++) {
        for (Color tint : {WHITE, Color{255, 96, 96, 255}}) {
            for (int x0 : {0, 3, 4}) {
                // Rows of whole 16-byte steps, so offsets 0 and 4 are aligned.
                const int width = (sw * scale + 16 + 3) / 4 * 4, height = sh * scale + 2;
                std::vector<uint32_t> out(width * height, untouched);
                present_blit(source.data(), sw, sh, true, tint, out.data(), width * 4, x0, 1, scale, xrgb);
                int differ = 0;
                for (int y = 0; y < height; y++) {
                    for (int x = 0; x < width; x++) {
                        int sx = (x - x0) / scale, sy = (y - 1) / scale;
                        bool inside = x >= x0 && y >= 1 && sx < sw && sy < sh;
                        uint32_t want = untouched;
                        if (inside) {
                            Color c = source[(sh - 1 - sy) * sw + sx];
                            want = ((c.r * tint.r + 127) / 255u) << 16 | ((c.g * tint.g + 127) / 255u) << 8 |
                                   ((c.b * tint.b + 127) / 255u);
                        }
                        differ += out[y * width + x] != want;
                    }
                }
                EXPECT_EQ(differ, 0) << "scale " << scale << ", tint red " << int(tint.g) << ", x0 " << x0;
            }
        }
    }
}

uint32_t word_of(Color c) {
    uint32_t w;
    memcpy(&w, &c, sizeof(w));
    return w;
}

// One frame of the game with a red pixel at view (0, 0), a green one at its
// bottom-right corner ((319, 239) in the shipped view) and grey elsewhere.
void present_marked_frame(void) {
    // No bars, HUD, guns, casings or message over the view.
    blackoutSize = blackoutSizeTarget = 0.0f;
    playerDamageFlash = 0.0f;
    playerUI = 0;
    playerHands = 0;
    playerHandsActivation = 0.0f;
    for (Shell& shell : player_shell_fx)
        shell.frame = -1;
    messagepopup_clear();
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        for (int x = 0; x < SCREEN_WIDTH; x++)
            vantor_draw_pixel(x, y, word_of(Color{90, 90, 90, 255}));
    }
    vantor_draw_pixel(0, 0, word_of(Color{255, 0, 0, 255}));
    vantor_draw_pixel(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, word_of(Color{0, 255, 0, 255}));
    vantorline_draw_to_window();
}

// Checks the window: black bars around the picture where present_fit puts
// it, the marked pixels as scale x scale blocks, and the 1280 x 960 view of
// the test hook unchanged (its blocks WINDOW_SCALE pixels wide).
void expect_letterboxed(int wantW, int wantH) {
    int w = 0, h = 0;
    Rectangle at{};
    const Color* window = platform_test_window_pixels(&w, &h, &at);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(w, wantW);
    EXPECT_EQ(h, wantH);
    PresentPlacement fit = present_fit(SCREEN_WIDTH, SCREEN_HEIGHT, w, h);
    ASSERT_EQ(static_cast<int>(at.x), fit.x);
    ASSERT_EQ(static_cast<int>(at.y), fit.y);
    int s = fit.scale;
    const Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, grey{90, 90, 90, 255};
    auto at_px = [&](int x, int y) { return window[y * w + x]; };
    if (fit.x > 0)
        EXPECT_TRUE(same_rgb(at_px(fit.x - 1, h / 2), BLACK));
    if (fit.y > 0)
        EXPECT_TRUE(same_rgb(at_px(w / 2, fit.y - 1), BLACK));
    EXPECT_TRUE(same_rgb(at_px(fit.x, fit.y), red));
    EXPECT_TRUE(same_rgb(at_px(fit.x + s - 1, fit.y + s - 1), red));
    EXPECT_TRUE(same_rgb(at_px(fit.x + s, fit.y), grey));
    EXPECT_TRUE(same_rgb(at_px(fit.x + fit.width - 1, fit.y + fit.height - 1), green));
    EXPECT_TRUE(same_rgb(at_px(fit.x + fit.width - s, fit.y + fit.height - s), green));
    EXPECT_TRUE(same_rgb(at_px(fit.x + fit.width - s - 1, fit.y + fit.height - 1), grey));
    if (fit.x + fit.width < w)
        EXPECT_TRUE(same_rgb(at_px(fit.x + fit.width, h / 2), BLACK));

    int fw = 0, fh = 0;
    const Color* frame = platform_test_presented_frame(&fw, &fh);
    ASSERT_EQ(fw, 1280);
    ASSERT_EQ(fh, 960);
    EXPECT_TRUE(same_rgb(frame[0], red));
    constexpr int k = WINDOW_SCALE;
    EXPECT_TRUE(same_rgb(frame[(k - 1) * 1280 + k - 1], red));
    EXPECT_TRUE(same_rgb(frame[k * 1280 + k], grey));
    EXPECT_TRUE(same_rgb(frame[959 * 1280 + 1279], green));
}

class PresentWindow : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        savedUI = playerUI;
        savedHands = playerHands;
    }
    void TearDown() override {
        playerUI = savedUI;
        playerHands = savedHands;
        if (IsWindowFullscreen())
            ToggleFullscreen();
        SetWindowSize(1280, 960);
        platform_set_present_mode(PLATFORM_PRESENT_AUTO);
        platform_test_read_back_frames(false);
        present_marked_frame();
        playerUI = savedUI;
        playerHands = savedHands;
    }
    int savedUI = 0, savedHands = 0;
};

TEST_F(PresentWindow, ResizedWindowKeepsTheShapeBetweenBars) {
    present_marked_frame();
    expect_letterboxed(1280, 960);
    SetWindowSize(1000, 700);
    PlatformPollInput();
    present_marked_frame();
    expect_letterboxed(1000, 700);
    SetWindowSize(1700, 800);  // wider than 4:3: bars left and right
    PlatformPollInput();
    present_marked_frame();
    expect_letterboxed(1700, 800);
}

TEST_F(PresentWindow, FullscreenFillsTheScreenAtAWholeScale) {
    int screenW = 0, screenH = 0;
    ToggleFullscreen();
    PlatformPollInput();
    ASSERT_TRUE(IsWindowFullscreen());
    present_marked_frame();
    ASSERT_NE(platform_test_window_pixels(&screenW, &screenH, nullptr), nullptr);
    EXPECT_GT(screenW, 0);
    expect_letterboxed(screenW, screenH);
    ToggleFullscreen();
    PlatformPollInput();
    EXPECT_FALSE(IsWindowFullscreen());
}

// Forced onto SDL's renderer (a software one here, which the automatic
// choice would never take), the same frame comes out, tint included.
TEST_F(PresentWindow, AcceleratedPathShowsTheSamePicture) {
    present_marked_frame();
    std::vector<Color> surfacePath(1280 * 960);
    playerDamageFlash = 0.5f;
    vantorline_draw_to_window();
    memcpy(surfacePath.data(), platform_test_presented_frame(nullptr, nullptr),
           surfacePath.size() * sizeof(Color));

    platform_set_present_mode(PLATFORM_PRESENT_ACCELERATED);
    platform_test_read_back_frames(true);
    ASSERT_TRUE(platform_present_accelerated());
    playerDamageFlash = 0.5f;
    vantorline_draw_to_window();
    const Color* rendered = platform_test_presented_frame(nullptr, nullptr);
    int differ = 0;
    for (size_t i = 0; i < surfacePath.size(); i++) {
        // GPU colour modulation may round a channel the other way.
        differ += std::abs(rendered[i].r - surfacePath[i].r) > 1 ||
                  std::abs(rendered[i].g - surfacePath[i].g) > 1 ||
                  std::abs(rendered[i].b - surfacePath[i].b) > 1;
    }
    EXPECT_EQ(differ, 0);
    SetWindowSize(1000, 700);
    PlatformPollInput();
    playerDamageFlash = 0.0f;
    present_marked_frame();
    expect_letterboxed(1000, 700);

    platform_set_present_mode(PLATFORM_PRESENT_SOFTWARE);
    EXPECT_FALSE(platform_present_accelerated());
}

// --- overlays drawn straight onto the window --------------------------------

// A view picture that shows any misplaced pixel: every pixel differs from
// its neighbours.
void fill_noise(RenderTexture2D view) {
    std::vector<Color> picture(320 * 240);
    uint32_t seed = 777;
    for (Color& c : picture) {
        seed = seed * 1664525u + 1013904223u;
        c = Color{static_cast<unsigned char>(seed >> 8), static_cast<unsigned char>(seed >> 16),
                  static_cast<unsigned char>(seed >> 24), 255};
    }
    UpdateTexture(view.texture, picture.data());
}

RenderTexture2D overlay_view(void) {
    static RenderTexture2D view = LoadRenderTexture(320, 240);
    static bool filled = false;
    if (!filled)
        fill_noise(view);
    filled = true;
    return view;
}

struct OverlayFrame {
    bool logical;     // start with a draw that cannot be kept: the full-size software frame
    Color tint;       // of the view
    int extraRects;   // translucent rectangles after the rest
    bool changeView;  // the view texture changes after it was drawn
    bool textOnly;    // a black view and one centred line
};

// One frame drawn onto the window as a program may: the view enlarged x4,
// a HUD picture x4, a mirrored and rotated gun, a translucent bar and a
// centred line of text.
void draw_overlay_frame(const OverlayFrame& f) {
    RenderTexture2D view = overlay_view();
    const char* line = "DOCK DANGER";
    Vector2 size = MeasureTextEx(vantor_font_ui, line, 96, 4);
    Vector2 at{(1280 - size.x) / 2, (960 - size.y) / 2};
    BeginDrawing();
    if (f.logical)
        DrawRectangle(0, 0, 1, 1, BLANK);
    if (f.textOnly) {
        DrawTexturePro(view.texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960}, Vector2{0, 0}, 0,
                       BLACK);
        DrawTextEx(vantor_font_ui, line, at, 96, 4, WHITE);
        EndDrawing();
        return;
    }
    DrawTexturePro(view.texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960}, Vector2{0, 0}, 0,
                   f.tint);
    if (f.changeView) {
        std::vector<Color> grey(320 * 240, Color{40, 40, 40, 255});
        UpdateTexture(view.texture, grey.data());
    }
    DrawTexturePro(player_ui_texture_elements, Rectangle{0, 0, 32, 32}, Rectangle{0, 832, 128, 128},
                   Vector2{0, 0}, 0, WHITE);
    DrawTexturePro(player_hand_texture_sheet_pistol, Rectangle{0, 0, -64, 64}, Rectangle{900, 700, 256, 256},
                   Vector2{128, 128}, 33.0f, Color{255, 200, 200, 255});
    DrawRectangle(0, 40, 1280, 64, Color{0, 0, 0, 128});
    DrawTextEx(vantor_font_ui, line, at, 96, 4, Color{255, 255, 255, 200});
    for (int i = 0; i < f.extraRects; i++)
        DrawRectangle((i * 37) % 1200, (i * 53) % 900, 24, 16, Color{255, 255, 0, 60});
    EndDrawing();
    if (f.changeView)
        fill_noise(view);
}

std::vector<Color> window_copy(int* w, int* h) {
    const Color* p = platform_test_window_pixels(w, h, nullptr);
    return p != nullptr ? std::vector<Color>(p, p + static_cast<size_t>(*w) * *h) : std::vector<Color>();
}

int pixels_apart(const std::vector<Color>& a, const std::vector<Color>& b, int tolerance) {
    if (a.size() != b.size())
        return -1;
    int differ = 0;
    for (size_t i = 0; i < a.size(); i++) {
        differ += std::abs(a[i].r - b[i].r) > tolerance || std::abs(a[i].g - b[i].g) > tolerance ||
                  std::abs(a[i].b - b[i].b) > tolerance;
    }
    return differ;
}

// At the game's own window size the kept overlays, drawn over the fused
// blit, give the picture the full-size software frame gives, pixel for
// pixel; a frame that cannot be kept falls back to that frame unchanged.
TEST_F(PresentWindow, OverlaysOnTheScaledFrameMatchTheFullSizeFrame) {
    struct Case {
        const char* what;
        OverlayFrame frame;
        bool kept;
    } cases[] = {
        {"plain", {false, WHITE, 0, false, false}, true},
        {"tinted", {false, Color{255, 128, 128, 255}, 0, false, false}, true},
        {"more overlays than the list holds", {false, WHITE, 1100, false, false}, false},
        {"view changed after it was drawn", {false, WHITE, 0, true, false}, false},
    };
    for (const Case& c : cases) {
        OverlayFrame reference = c.frame;
        reference.logical = true;
        reference.changeView = false;
        draw_overlay_frame(reference);
        EXPECT_FALSE(platform_test_frame_kept());
        int w = 0, h = 0;
        std::vector<Color> want = window_copy(&w, &h);
        ASSERT_EQ(w, 1280);
        ASSERT_EQ(h, 960);
        draw_overlay_frame(c.frame);
        EXPECT_EQ(platform_test_frame_kept(), c.kept) << c.what;
        std::vector<Color> got = window_copy(&w, &h);
        EXPECT_EQ(pixels_apart(got, want, 0), 0) << c.what;
    }
}

// At other sizes the overlays scale with the picture: a centred line stays
// centred on the view, as wide as the scale makes it, and nothing spills
// onto the bars.
TEST_F(PresentWindow, OverlaysScaleAndStayCentred) {
    auto line_box = [](int* x0, int* y0, int* x1, int* y1, Rectangle* at) {
        int w = 0, h = 0;
        const Color* p = platform_test_window_pixels(&w, &h, at);
        *x0 = w, *y0 = h, *x1 = -1, *y1 = -1;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                Color c = p[y * w + x];
                if (c.r > 128) {
                    *x0 = std::min(*x0, x), *x1 = std::max(*x1, x);
                    *y0 = std::min(*y0, y), *y1 = std::max(*y1, y);
                }
            }
        }
    };
    draw_overlay_frame(OverlayFrame{false, WHITE, 0, false, true});
    int bx0, by0, bx1, by1;
    Rectangle at{};
    line_box(&bx0, &by0, &bx1, &by1, &at);
    float baseWidth = static_cast<float>(bx1 - bx0 + 1);
    ASSERT_GT(baseWidth, 100.0f);
    struct Size {
        int w, h;
    } sizes[] = {{1000, 700}, {1920, 1440}, {1700, 800}};
    for (Size size : sizes) {
        SetWindowSize(size.w, size.h);
        PlatformPollInput();
        draw_overlay_frame(OverlayFrame{false, WHITE, 0, false, true});
        EXPECT_TRUE(platform_test_frame_kept());
        int x0, y0, x1, y1;
        line_box(&x0, &y0, &x1, &y1, &at);
        float k = at.width / 1280.0f;
        EXPECT_NEAR((x0 + x1) / 2.0f, at.x + at.width / 2.0f, 2.0f + k) << size.w << "x" << size.h;
        EXPECT_NEAR((y0 + y1 + 1) / 2.0f, at.y + (by0 + by1 + 1) / 2.0f * k, 2.0f + k)
            << size.w << "x" << size.h;
        EXPECT_NEAR(x1 - x0 + 1, baseWidth * k, 2.0f + 2.0f * k) << size.w << "x" << size.h;
        EXPECT_GE(x0, at.x);
        EXPECT_LT(x1, at.x + at.width);
    }
}

// The game's own frame (HUD, guns, message, tint) always takes the fast path.
TEST_F(PresentWindow, GameFrameIsShownFromTheKeptPicture) {
    playerUI = 1;
    playerHands = 1;
    playerHandsActivation = 1.0f;
    playerDamageFlash = 0.5f;
    messagepopup_show_message("PRISON BREAK");
    vantorline_draw_to_window();
    EXPECT_TRUE(platform_test_frame_kept());
    platform_set_present_mode(PLATFORM_PRESENT_ACCELERATED);
    vantorline_draw_to_window();
    EXPECT_TRUE(platform_test_frame_kept());
    playerDamageFlash = 0.0f;
    messagepopup_clear();
}

// Forced onto SDL's renderer, the overlays come out as on the surface path:
// the same pixels but for rounding and the odd edge pixel of the rotated gun.
TEST_F(PresentWindow, AcceleratedOverlaysMatchTheSurfacePath) {
    for (Size2 size : {Size2{1280, 960}, Size2{1000, 700}}) {
        SetWindowSize(size.w, size.h);
        PlatformPollInput();
        OverlayFrame frame{false, Color{255, 128, 128, 255}, 0, false, false};
        platform_set_present_mode(PLATFORM_PRESENT_SOFTWARE);
        draw_overlay_frame(frame);
        int w = 0, h = 0;
        std::vector<Color> surface = window_copy(&w, &h);
        platform_set_present_mode(PLATFORM_PRESENT_ACCELERATED);
        platform_test_read_back_frames(true);
        draw_overlay_frame(frame);
        EXPECT_TRUE(platform_test_frame_kept());
        std::vector<Color> rendered = window_copy(&w, &h);
        // SDL's renderer samples scaled and rotated pictures its own way: a
        // pixel matches when one of its neighbours on the surface path is
        // within 16 per channel. A missing or misplaced overlay is thousands.
        ASSERT_EQ(rendered.size(), surface.size());
        auto close = [](Color a, Color b) {
            return std::abs(a.r - b.r) <= 16 && std::abs(a.g - b.g) <= 16 && std::abs(a.b - b.b) <= 16;
        };
        int apart = 0;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; dy++) {
                    for (int dx = -1; dx <= 1 && !near; dx++) {
                        int sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
                        near = close(rendered[y * w + x], surface[sy * w + sx]);
                    }
                }
                apart += !near;
            }
        }
        EXPECT_LT(apart, w * h / 500) << size.w << "x" << size.h;
    }
}

// Rows of the picture that did not change since the last frame are not
// written again; every change still shows. Each frame of a sequence is
// compared with the same frame drawn whole through the full-size frame.
TEST_F(PresentWindow, UnchangedRowsAreSkippedAndChangesStillShow) {
    static RenderTexture2D view = LoadRenderTexture(320, 240);
    // Overlays: 0 none, 1 and 2 translucent bars at two heights, 3 a turned gun.
    struct Step {
        const char* what;
        int x, y;  // a view pixel made blue before the frame, or -1
        Color tint;
        int overlay;
        int rowsAtMost;  // window rows written by the kept frame, or -1 for any
    } steps[] = {
        {"first", -1, 0, WHITE, 0, -1},
        {"the same again", -1, 0, WHITE, 0, 0},
        {"one pixel changed", 100, 50, WHITE, 0, 4},
        {"the last row changed", 319, 239, WHITE, 0, 4},
        {"the first row changed", 0, 0, WHITE, 0, 4},
        {"tinted", -1, 0, Color{255, 128, 128, 255}, 0, -1},
        {"tinted again", 7, 120, Color{255, 128, 128, 255}, 0, 4},
        {"an overlay", -1, 0, WHITE, 1, -1},
        // Window rows 300-399 lie in picture rows 75-99: those and a row each side.
        {"the overlay again", -1, 0, WHITE, 1, 27 * 4},
        {"a pixel changed under the overlay", 60, 80, WHITE, 1, 27 * 4},
        {"a pixel changed above the overlay", 60, 10, WHITE, 1, -1},
        {"the overlay moved down", -1, 0, WHITE, 2, -1},
        {"the moved overlay again", -1, 0, WHITE, 2, 23 * 4},
        {"a turned overlay", -1, 0, WHITE, 3, -1},
        {"the turned overlay again", -1, 0, WHITE, 3, 380},
        {"the overlay gone", -1, 0, WHITE, 0, -1},
        {"nothing over it, the same again", -1, 0, WHITE, 0, 0},
    };
    std::vector<Color> picture(320 * 240);
    auto frame = [&](const Step& step, bool logical) {
        UpdateTexture(view.texture, picture.data());
        BeginDrawing();
        if (logical)
            DrawRectangle(0, 0, 1, 1, BLANK);
        DrawTexturePro(view.texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960}, Vector2{0, 0}, 0,
                       step.tint);
        if (step.overlay == 1)
            DrawRectangle(200, 300, 400, 100, Color{0, 255, 0, 160});
        if (step.overlay == 2)
            DrawRectangle(600, 700, 300, 80, Color{255, 0, 0, 160});
        if (step.overlay == 3)
            DrawTexturePro(player_hand_texture_sheet_pistol, Rectangle{0, 0, -64, 64},
                           Rectangle{900, 500, 256, 256}, Vector2{128, 128}, 33.0f, WHITE);
        EndDrawing();
    };
    auto mark = [&](const Step& step) {
        if (step.x >= 0)
            picture[(239 - step.y) * 320 + step.x] = Color{0, 0, 255, 255};  // rows stored bottom-up
    };
    std::vector<std::vector<Color>> want;
    for (Color& c : picture)
        c = Color{90, 90, 90, 255};
    for (const Step& step : steps) {
        mark(step);
        frame(step, true);
        int w = 0, h = 0;
        want.push_back(window_copy(&w, &h));
    }
    for (Color& c : picture)
        c = Color{90, 90, 90, 255};
    for (size_t i = 0; i < std::size(steps); i++) {
        mark(steps[i]);
        frame(steps[i], false);
        EXPECT_TRUE(platform_test_frame_kept());
        int w = 0, h = 0;
        EXPECT_EQ(pixels_apart(window_copy(&w, &h), want[i], 0), 0) << steps[i].what;
        if (steps[i].rowsAtMost >= 0)
            EXPECT_LE(platform_test_rows_written(), steps[i].rowsAtMost) << steps[i].what;
    }
}

// While most rows keep changing, frames are written whole; once the picture
// comes to rest, unchanged rows are skipped again within a few frames, and
// every frame shows its own picture throughout.
TEST_F(PresentWindow, AMovingPictureIsWrittenWholeThenSkippedWhenItRests) {
    static RenderTexture2D view = LoadRenderTexture(320, 240);
    std::vector<Color> picture(320 * 240);
    auto show = [&](unsigned char level) {
        for (Color& c : picture)
            c = Color{level, 40, 200, 255};
        picture[5 * 320 + 9] = Color{255, 255, 0, 255};  // a mark that moves with nothing
        UpdateTexture(view.texture, picture.data());
        BeginDrawing();
        DrawTexturePro(view.texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960}, Vector2{0, 0}, 0,
                       WHITE);
        EndDrawing();
        int w = 0, h = 0;
        std::vector<Color> got = window_copy(&w, &h);
        int wrong = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                Color want = picture[(239 - y / 4) * 320 + x / 4];  // rows stored bottom-up
                Color c = got[y * w + x];
                wrong += c.r != want.r || c.g != want.g || c.b != want.b;
            }
        return wrong;
    };
    for (int frame = 0; frame < 20; frame++) {
        EXPECT_EQ(show(static_cast<unsigned char>(frame * 11)), 0) << "moving frame " << frame;
        if (frame > 1)
            EXPECT_EQ(platform_test_rows_written(), 960) << "moving frame " << frame;
    }
    int restingWrites = 0;
    for (int frame = 0; frame < 12; frame++) {
        EXPECT_EQ(show(250), 0) << "resting frame " << frame;
        restingWrites += platform_test_rows_written() > 0;
    }
    EXPECT_LE(restingWrites, 9) << "a resting picture is noticed within a few frames";
    EXPECT_EQ(platform_test_rows_written(), 0);
    picture[100 * 320 + 3] = Color{0, 0, 0, 255};
    UpdateTexture(view.texture, picture.data());
    BeginDrawing();
    DrawTexturePro(view.texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960}, Vector2{0, 0}, 0,
                   WHITE);
    EndDrawing();
    EXPECT_EQ(platform_test_rows_written(), 4) << "one changed row of the picture, four of the window";
}

// A picture placed absurdly far away (or at NaN) is nothing the renderer
// can take: that frame is drawn in software, and shows what the surface
// path shows.
TEST_F(PresentWindow, AcceleratedPathLeavesOutOfRangeOverlaysToSoftware) {
    auto frame = [] {
        BeginDrawing();
        DrawTexturePro(overlay_view().texture, Rectangle{0, 0, 320, -240}, Rectangle{0, 0, 1280, 960},
                       Vector2{0, 0}, 0, WHITE);
        DrawTexturePro(player_ui_texture_elements, Rectangle{0, 0, 32, 32}, Rectangle{1e30f, 0, 128, 128},
                       Vector2{0, 0}, 0, WHITE);
        DrawTexturePro(player_ui_texture_elements, Rectangle{0, 0, 32, 32}, Rectangle{NAN, 0, 128, 128},
                       Vector2{0, 0}, 0, WHITE);
        DrawRectangle(100, 100, 200, 50, Color{0, 0, 255, 255});
        EndDrawing();
    };
    platform_set_present_mode(PLATFORM_PRESENT_SOFTWARE);
    frame();
    EXPECT_TRUE(platform_test_frame_kept());
    int w = 0, h = 0;
    std::vector<Color> surface = window_copy(&w, &h);
    platform_set_present_mode(PLATFORM_PRESENT_ACCELERATED);
    platform_test_read_back_frames(true);
    frame();
    EXPECT_FALSE(platform_test_frame_kept());
    EXPECT_EQ(pixels_apart(window_copy(&w, &h), surface, 1), 0);
}

// On an X server the picture goes through a shared image of its own size
// and the server fills the bars: the window shows, pixel for pixel, what it
// shows through the window surface, on every frame of a sequence that
// rests, changes tint and overlays, at the sizes players use. Runs under
// e2e.present_through_x11; skipped on the headless driver.
TEST_F(PresentWindow, PictureImageShowsWhatTheWindowSurfaceShows) {
    draw_overlay_frame(OverlayFrame{false, WHITE, 0, false, false});
    if (!platform_test_x11_presented())
        GTEST_SKIP() << "not on an X server that shares memory";
    const OverlayFrame sequence[] = {
        {false, WHITE, 0, false, false},
        {false, WHITE, 0, false, false},  // the same again: nothing to send
        {false, Color{255, 128, 128, 255}, 0, false, false},
        {false, WHITE, 5, false, false},
        {false, WHITE, 0, false, true},
        {true, WHITE, 0, false, false},  // the full-size software frame
        {false, WHITE, 0, false, false},
    };
    struct Size {
        int w, h;
    } sizes[] = {{1920, 1080}, {2560, 1440}, {1000, 700}, {1700, 800}, {1280, 960}};
    for (Size size : sizes) {
        SetWindowSize(size.w, size.h);
        PlatformPollInput();
        std::vector<std::vector<Color>> shown;
        for (const OverlayFrame& f : sequence) {
            draw_overlay_frame(f);
            EXPECT_TRUE(platform_test_x11_presented()) << size.w << " x " << size.h;
            int w = 0, h = 0;
            shown.push_back(window_copy(&w, &h));
            ASSERT_EQ(w, size.w);
            ASSERT_EQ(h, size.h);
        }
        platform_test_x11_present(false);
        for (size_t i = 0; i < std::size(sequence); i++) {
            draw_overlay_frame(sequence[i]);
            EXPECT_FALSE(platform_test_x11_presented());
            int w = 0, h = 0;
            EXPECT_EQ(pixels_apart(shown[i], window_copy(&w, &h), 0), 0)
                << size.w << " x " << size.h << ", frame " << i;
        }
        platform_test_x11_present(true);
    }
}

}  // namespace

namespace {

// While the window has no focus the captured pointer belongs to the window
// system: its motion does not turn the view, and the capture comes back
// with the focus.
TEST(WindowFocus, CapturedPointerIsLetGoWithoutFocus) {
    test_open_platform_once();
    platform_test_reset_input();
    DisableCursor();
    SetMousePosition(640, 480);
    platform_test_push_motion(10, 0);
    PlatformPollInput();
    EXPECT_EQ(GetMouseX(), 650);
    platform_test_push_focus(false);
    platform_test_push_motion(25, 0);
    PlatformPollInput();
    EXPECT_EQ(GetMouseX(), 650) << "motion without focus moved the captured pointer";
    EXPECT_TRUE(IsCursorHidden()) << "the game still counts the pointer as captured";
    platform_test_push_focus(true);
    PlatformPollInput();  // taking the pointer back drops motion queued before it
    platform_test_push_motion(5, 0);
    PlatformPollInput();
    EXPECT_EQ(GetMouseX(), 655);
    platform_test_reset_input();
}

}  // namespace
