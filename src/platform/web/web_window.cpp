// The window of the web build: the frame is the same software picture as
// natively, put on the page's canvas (which the page scales up). Frame
// pacing belongs to the browser's animation frames (web_main.cpp), so
// EndDrawing only finishes the frame and polls input.
#include <cstdio>
#include <cstdlib>

#include "platform/prng.h"
#include "platform/web/web.h"

namespace {

PlatformSurface window_frame = {nullptr, 0, 0, false};
bool window_frame_waiting = false;

} // namespace

PlatformSurface* platform_window_frame(void) {
    return window_frame.pixels != nullptr ? &window_frame : nullptr;
}

void InitWindow(int width, int height, const char* title) {
    (void)title; // the page carries the title
    prng_seed(web_js_time_seed());
    if (window_frame.pixels != nullptr) return;
    if (width <= 0 || height <= 0 || width > PLATFORM_WINDOW_SIZE_MAX || height > PLATFORM_WINDOW_SIZE_MAX) {
        fprintf(stderr, "TOLVE: cannot open the window (size): bad size %dx%d\n", width, height);
        exit(1);
    }
    size_t count = static_cast<size_t>(width) * height;
    window_frame = PlatformSurface{static_cast<Color*>(calloc(count, sizeof(Color))), width, height, false};
    if (window_frame.pixels == nullptr) {
        fputs("TOLVE: cannot open the window (frame): out of memory\n", stderr);
        exit(1);
    }
    platform_input_init();
}

void SetTargetFPS(int) {
    // The browser's animation frames pace the game (web_main.cpp).
}

void SetExitKey(int) {
    // Nothing ends the program but the game's own Escape rule.
}

void BeginDrawing(void) {
    platform_draw_set_target(nullptr);
}

void EndDrawing(void) {
    if (window_frame.pixels == nullptr) return;
    window_frame_waiting = true;
    platform_input_poll();
}

bool web_window_take_frame(void) {
    bool waiting = window_frame_waiting;
    window_frame_waiting = false;
    return waiting;
}

void web_window_show_frame(void) {
    if (window_frame.pixels == nullptr) return;
    web_js_present(window_frame.pixels, window_frame.width, window_frame.height);
}

// The canvas shows the logical frame as drawn, and the page scales it; no
// blit is kept back for a later enlargement.
bool platform_window_take_blit(Texture2D, Rectangle, Rectangle, Vector2, float, Color) {
    return false;
}

// The page decides the canvas size and fullscreen.
void SetConfigFlags(unsigned int) {}
