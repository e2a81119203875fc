// Shared state of the platform units. Private to src/platform/.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/font_metrics.h"
#include "platform/present.h"

// A CPU picture: width * height colour words in memory order. A render
// target's memory rows run bottom-up (`bottom_up`), so drawing at target row
// y writes memory row height - 1 - y.
struct PlatformSurface {
    Color* pixels;
    int width;
    int height;
    bool bottom_up;
    unsigned int version;  // changes whenever the pixels may have changed
};

inline constexpr int PLATFORM_WINDOW_SIZE_MAX = 4096;
// Room for a path the platform opens (see platform_data_path).
inline constexpr unsigned long PLATFORM_PATH_MAX = 4096;
inline constexpr int PLATFORM_TEXTURE_SIZE_MAX = 16384;

// --- textures (draw.cpp) ---------------------------------------------------
// Creates a texture of w x h (all BLANK); returns its id or 0.
unsigned int platform_texture_create(int width, int height, bool bottom_up);
// Creates a texture holding a copy of `rgba` (width * height words, top row first).
unsigned int platform_texture_from_pixels(const void* rgba, int width, int height);
PlatformSurface* platform_texture_surface(unsigned int id);
// Points later drawing at the window frame (nullptr) or a texture.
void platform_draw_set_target(PlatformSurface* target);
// The texture drawing goes to; nullptr while it goes to the window.
const PlatformSurface* platform_draw_target(void);

// A run of draws onto a texture kept as layers, so the same run drawn again
// costs only its blending: what a line of text costs while it stays up.
// Between begin and end, the texture draws onto the current target are
// recorded into slot `slot` (untinted) instead of drawn; the box
// [x0, x1) x [y0, y1) must hold everything they leave. Begin is false when
// the box does not fit a slot (nothing is recorded then), end when a draw
// left the box or the slot ran out of room (the slot is then unusable).
// Drawing the slot through a tint blends onto the current target exactly
// what the recorded draws would have with that tint. Which run a slot
// holds is the caller's to know.
inline constexpr int PLATFORM_LAYER_SLOTS = 4;
// The game draws its text onto an overlay the size of its view, which the
// build chooses (TOLVE_VIEW_SIZE): a slot holds a box that large, so any
// text that stays up is kept at every view size. The tables are fixed at
// compile time; only the part of a slot a box covers is ever written.
#if !defined(TOLVE_VIEW_WIDTH) || !defined(TOLVE_VIEW_HEIGHT)
#error "the build sets the view's size (TOLVE_VIEW_WIDTH, TOLVE_VIEW_HEIGHT)"
#endif
inline constexpr int PLATFORM_LAYER_WIDTH = TOLVE_VIEW_WIDTH;
inline constexpr int PLATFORM_LAYER_HEIGHT = TOLVE_VIEW_HEIGHT;
bool platform_layer_record_begin(int slot, int x0, int y0, int x1, int y1);
bool platform_layer_record_end(void);
void platform_layer_draw(int slot, Color tint);

// --- images (image_pixels.cpp) ---------------------------------------------
// The image of no picture, which loaders return on failure.
Image platform_image_empty(void);
// An 8-bit RGBA image as the bytes of a PNG file, malloc'd, its length in
// `size` (image.cpp); nullptr when it cannot be encoded.
unsigned char* platform_image_encode_png(Image image, size_t* size);

// --- drawing onto any target (draw.cpp) --------------------------------------
// Where a draw lands: rows of Color words (textures, the full-size frame) or
// of 32-bit words in a window surface's own format, clipped to a rectangle.
struct PlatformCanvas {
    unsigned char* top;  // first byte of row 0 (the top row)
    long pitch;          // bytes from a row to the one below; negative for bottom-up memory
    int clip_x0, clip_y0, clip_x1, clip_y1;
    const PresentFormat* format;  // nullptr: Color words
};
PlatformCanvas platform_canvas_of(PlatformSurface* surface);
// The blit and the rectangle of the drawing calls, onto a canvas; `dest`,
// `origin` and `rect` are in canvas pixels. A pixel is covered when its
// centre lies inside the (rotated) rectangle.
void platform_canvas_texture(const PlatformCanvas& canvas, const PlatformSurface* texture, Rectangle source,
                             Rectangle dest, Vector2 origin, float rotation, Color tint);
void platform_canvas_rectangle(const PlatformCanvas& canvas, Rectangle rect, Color color);

// --- the frame drawn onto the window (frame_record.cpp) ----------------------
// The usual frame is one blit of a whole texture over the whole window at a
// whole-number scale (the base), then a few overlays. They are kept, not
// drawn, so the window can show them at its own size: the base enlarged by
// the presentation's fused blit, the overlays drawn over it at the
// picture's scale. Anything that cannot be kept (no base first, a mirrored
// base, more overlays than the list holds) turns the frame into the
// full-size software frame instead, with what was kept drawn into it first.
struct PlatformBaseBlit {
    bool set;
    unsigned int texture;
    bool flip_y;  // the source rows are read bottom-up
    Color tint;
};

struct PlatformOverlay {
    unsigned int texture;  // 0: a filled rectangle `dest` of colour `tint`
    Rectangle source;
    Rectangle dest;
    Vector2 origin;
    float rotation;
    Color tint;
};

inline constexpr int PLATFORM_OVERLAYS_MAX = 1024;

struct PlatformFrame {
    PlatformSurface* logical;  // the full-size frame (window size as the game asked)
    bool drawn;                // this frame went into `logical`
    PlatformBaseBlit base;
    int overlay_count;
    PlatformOverlay overlays[PLATFORM_OVERLAYS_MAX];
};
extern PlatformFrame platform_frame;

// BeginDrawing and the end of a presentation: nothing kept, nothing drawn.
void platform_frame_begin(void);
// Offered every draw onto the window; true when it was kept.
bool platform_frame_keep_texture(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin,
                                 float rotation, Color tint);
bool platform_frame_keep_rectangle(Rectangle rect, Color color);
// A texture is about to change: a kept draw that reads it is drawn now.
void platform_frame_texture_changing(unsigned int texture);
// The full-size frame with everything kept so far drawn into it; what is
// drawn onto the window from now on this frame goes there.
PlatformSurface* platform_window_frame(void);
// Draws the kept overlays onto a canvas whose picture lies at `at`.
void platform_frame_replay(const PlatformCanvas& canvas, const PresentPlacement& at);
// The window rows [*top, *bottom) that replaying the kept overlays can touch
// (within the picture at `at`); false when they touch none.
bool platform_frame_overlay_rows(const PresentPlacement& at, int* top, int* bottom);

// --- window (window.cpp) ---------------------------------------------------
// The window was resized, uncovered or restored: its next frame is written
// whole, black bars included. The input poll calls it for the window
// system's events, and handles the fullscreen and screenshot keys itself.
void platform_window_damaged(void);

// --- input (input.cpp) -----------------------------------------------------
// Moves the input state on by one poll: pending events become the new state.
void platform_input_poll(void);
// Called once the window exists; opens game controllers already plugged in.
void platform_input_init(void);

// --- files (files.cpp) -----------------------------------------------------
// A warning on standard error (or into a test's capture), printf-style.
void platform_warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One warning line on standard error for a file that could not be loaded.
void platform_warn_missing(const char* what, const char* fileName);
// False once SetTraceLogLevel has silenced warnings.
bool platform_log_warnings(void);

// --- text (text_layout.cpp) ------------------------------------------------
// A font rasterised once (by FreeType in text.cpp, by the browser in the web
// layer): the printable ASCII glyphs at a base size of 32 pixels from
// ascent to descent, white with the coverage in alpha, in one texture. Text
// is laid out and drawn from it the same way on every platform.
// (PLATFORM_FONT_BASE_SIZE, PLATFORM_FONT_FIRST_CHAR and PLATFORM_FONT_GLYPHS
// are in font_metrics.h, which the level compiler shares.)

struct PlatformGlyph {
    Rectangle source;          // in the glyph texture
    float offset_x, offset_y;  // from pen position / line top, base pixels
    float advance;             // base pixels
};

struct PlatformFont {
    Texture2D texture;
    PlatformGlyph glyphs[PLATFORM_FONT_GLYPHS];
};

// Keeps a rasterised font until UnloadFont and returns its handle.
Font platform_font_register(const PlatformFont& font);
