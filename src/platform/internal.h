// Shared state of the platform units. Private to src/platform/.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// A CPU picture: width * height colour words in memory order. A render
// target's memory rows run bottom-up (`bottom_up`), so drawing at target row
// y writes memory row height - 1 - y.
struct PlatformSurface {
    Color* pixels;
    int width;
    int height;
    bool bottom_up;
};

inline constexpr int PLATFORM_WINDOW_SIZE_MAX = 4096;
inline constexpr int PLATFORM_TEXTURE_SIZE_MAX = 16384;

// --- textures (draw.cpp) ---------------------------------------------------
// Creates a texture of w x h (all BLANK); returns its id or 0.
unsigned int platform_texture_create(int width, int height, bool bottom_up);
// Creates a texture holding a copy of `rgba` (width * height words, top row first).
unsigned int platform_texture_from_pixels(const void* rgba, int width, int height);
PlatformSurface* platform_texture_surface(unsigned int id);
// Points later drawing at the window frame (nullptr) or a texture.
void platform_draw_set_target(PlatformSurface* target);

// --- images (image_pixels.cpp) ---------------------------------------------
// The image of no picture, which loaders return on failure.
Image platform_image_empty(void);

// --- window (window.cpp) ---------------------------------------------------
PlatformSurface* platform_window_frame(void);
// Window events (focus, size) and the fullscreen keys, seen by the input
// poll before the game's own handling of the event.
void platform_window_event(const union SDL_Event* event);
// Offered every draw onto the window: a blit of a whole texture over the
// whole window at a whole-number scale is kept for the presentation
// instead of drawn (true); anything else is drawn as usual (false).
bool platform_window_take_blit(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin,
                               float rotation, Color tint);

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
inline constexpr int PLATFORM_FONT_BASE_SIZE = 32;
inline constexpr int PLATFORM_FONT_FIRST_CHAR = 32;  // space
inline constexpr int PLATFORM_FONT_GLYPHS = 95;      // space .. '~'

struct PlatformGlyph {
    Rectangle source;          // in the glyph texture
    float offset_x, offset_y;  // from pen position / line top, base pixels
    float advance;             // base pixels
};

struct PlatformFont {
    Texture2D texture;
    PlatformGlyph glyphs[PLATFORM_FONT_GLYPHS];
};

// Keeps a rasterised font for the whole run and returns its handle.
Font platform_font_register(const PlatformFont& font);
