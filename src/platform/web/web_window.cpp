// The window of the web build. The game's one draw onto the window, its
// 320 x 240 frame scaled to the whole window, is not drawn here: it is kept
// (frame_record.cpp), and the page's canvas shows the small picture
// (tinted) scaled up by the browser with square pixels. A frame with
// overlays drawn onto the window, or one that could not be kept, is shown
// from the full-size software frame. Frame pacing belongs to
// the browser's animation frames (web_loop.cpp), so EndDrawing only
// finishes the frame and polls input.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/demo.h"
#include "platform/present.h"
#include "platform/prng.h"
#include "platform/web/web.h"

namespace {

PlatformSurface window_frame = {nullptr, 0, 0, false, 0};
bool window_frame_waiting = false;
bool window_show_small = false;  // the waiting frame is the kept blit
Color* window_small = nullptr;   // the kept blit, upright and tinted
int window_small_w = 0, window_small_h = 0;
double window_clock_start_ms = 0.0;  // GetTime counts from InitWindow

// The kept blit as the window would show it: upright, tinted, opaque, by
// the native layer's own presentation blit at scale 1.
bool window_render_small(void) {
    PlatformSurface* s = platform_texture_surface(platform_frame.base.texture);
    if (s == nullptr)
        return false;
    if (window_small == nullptr || window_small_w != s->width || window_small_h != s->height) {
        free(window_small);
        window_small = static_cast<Color*>(malloc(static_cast<size_t>(s->width) * s->height * sizeof(Color)));
        window_small_w = window_small != nullptr ? s->width : 0;
        window_small_h = window_small != nullptr ? s->height : 0;
        if (window_small == nullptr)
            return false;
    }
    present_blit(s->pixels, s->width, s->height, platform_frame.base.flip_y, platform_frame.base.tint,
                 window_small, s->width * 4, 0, 0, 1, PRESENT_FORMAT_RGBA32);
    return true;
}

}  // namespace

void InitWindow(int width, int height, const char* title) {
    (void)title;  // the page carries the title
    prng_seed(platform_demo_seed(prng_opening_seed(web_js_time_seed())));
    window_clock_start_ms = web_js_now_ms();
    if (window_frame.pixels != nullptr)
        return;
    if (width <= 0 || height <= 0 || width > PLATFORM_WINDOW_SIZE_MAX || height > PLATFORM_WINDOW_SIZE_MAX) {
        fprintf(stderr, "TOLVE: cannot open the window (size): bad size %dx%d\n", width, height);
        exit(1);
    }
    size_t count = static_cast<size_t>(width) * height;
    window_frame =
        PlatformSurface{static_cast<Color*>(calloc(count, sizeof(Color))), width, height, false, 0};
    if (window_frame.pixels == nullptr) {
        fputs("TOLVE: cannot open the window (frame): out of memory\n", stderr);
        exit(1);
    }
    platform_frame.logical = &window_frame;
    platform_input_init();
}

double GetTime(void) {
    return (web_js_now_ms() - window_clock_start_ms) / 1000.0;
}

void SetTargetFPS(int) {
    // The browser's animation frames pace the game (web_loop.cpp).
}

// The page's tab shows the page's own icon.
void SetWindowIcon(Image) {}

void SetExitKey(int) {
    // Nothing ends the program but the game's own Escape rule.
}

void BeginDrawing(void) {
    platform_draw_set_target(nullptr);
    platform_frame_begin();
}

void EndDrawing(void) {
    if (window_frame.pixels == nullptr)
        return;
    // The kept blit alone goes out small; when it cannot, it is drawn into
    // the full-size frame after all.
    window_show_small = platform_frame.base.set && !platform_frame.drawn &&
                        platform_frame.overlay_count == 0 && window_render_small();
    if (!window_show_small)
        platform_window_frame();
    platform_frame_begin();
    window_frame_waiting = true;
    platform_input_poll();
}

bool web_window_take_frame(void) {
    bool waiting = window_frame_waiting;
    window_frame_waiting = false;
    return waiting;
}

void web_window_show_frame(void) {
    if (window_frame.pixels == nullptr)
        return;
    if (window_show_small) {
        web_js_present(window_small, window_small_w, window_small_h);
    } else {
        web_js_present(window_frame.pixels, window_frame.width, window_frame.height);
    }
}

// The page decides the canvas size and fullscreen.
void SetConfigFlags(unsigned int) {}

// The browser decides how the canvas reaches the screen.
void platform_set_present_mode(int) {}

bool platform_present_accelerated(void) {
    return false;
}

// A page always has its canvas and the browser's sound.
void platform_use_headless(int) {}
