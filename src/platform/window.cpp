// The window: opening it, presenting the software frame through SDL's
// window surface, polling input and pacing frames.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/internal.h"
#include "platform/platform_test.h"
#include "platform/prng.h"

namespace {

SDL_Window* window_handle = nullptr;
PlatformSurface window_frame = {nullptr, 0, 0, false};
unsigned long window_present_count = 0;
int window_target_fps = 0;
Uint64 window_next_deadline = 0;

void window_fail(const char* what) {
    fprintf(stderr, "TOLVE: cannot open the window (%s): %s\n", what, SDL_GetError());
    exit(1);
}

// Show the frame; the window surface may be missing (e.g. minimised), which
// only skips the picture.
void window_present(void) {
    window_present_count++;
    SDL_Surface* surface = SDL_GetWindowSurface(window_handle);
    if (surface == nullptr || surface->w < window_frame.width || surface->h < window_frame.height) return;
    if (SDL_LockSurface(surface) != 0) return;
    SDL_ConvertPixels(window_frame.width, window_frame.height, SDL_PIXELFORMAT_RGBA32, window_frame.pixels,
                      window_frame.width * 4, surface->format->format, surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_handle);
}

// Sleep until the next 1/fps boundary; a frame that ran late starts a new
// schedule rather than rushing to catch up.
void window_wait_frame(void) {
    if (window_target_fps <= 0) return;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 period = freq / static_cast<Uint64>(window_target_fps);
    Uint64 now = SDL_GetPerformanceCounter();
    if (window_next_deadline == 0 || now > window_next_deadline + period) {
        window_next_deadline = now + period;
        return;
    }
    if (now < window_next_deadline) {
        Uint64 ms = (window_next_deadline - now) * 1000 / freq;
        if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
        while (SDL_GetPerformanceCounter() < window_next_deadline) {
            // the last fraction of a millisecond
        }
    }
    window_next_deadline += period;
}

// Unless the environment names a driver, use the display system that is
// there, so probing an absent one prints nothing and a missing display is
// reported as such.
void window_choose_driver(void) {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return;
    bool x11 = SDL_getenv("DISPLAY") != nullptr, wayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr;
    if (!x11 && !wayland) {
        SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
        window_fail("video");
    }
    if (x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
}

} // namespace

PlatformSurface* platform_window_frame(void) {
    return window_frame.pixels != nullptr ? &window_frame : nullptr;
}

void InitWindow(int width, int height, const char* title) {
    prng_seed(static_cast<uint32_t>(time(nullptr)));
    if (window_handle != nullptr) {
        SDL_SetWindowTitle(window_handle, title);
        return;
    }
    if (width <= 0 || height <= 0 || width > PLATFORM_WINDOW_SIZE_MAX || height > PLATFORM_WINDOW_SIZE_MAX) {
        SDL_SetError("bad size %dx%d", width, height);
        window_fail("size");
    }
    // The game alone decides when to end: no signal turns into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The frame is already a finished picture: copy it straight to the
    // window's own framebuffer instead of through a GPU texture (which also
    // keeps SDL from recreating the window for OpenGL).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_choose_driver();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) window_fail("video");
    // SDL may fall back to drivers that show nothing; only a test asks for those.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool invisible = driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_SetError("no display to show it on");
        window_fail("video");
    }
    window_handle = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window_handle == nullptr) window_fail("window");
    size_t count = static_cast<size_t>(width) * height;
    window_frame = PlatformSurface{static_cast<Color*>(calloc(count, sizeof(Color))), width, height, false};
    if (window_frame.pixels == nullptr) {
        SDL_SetError("out of memory");
        window_fail("frame");
    }
    platform_input_init();
}

void SetTargetFPS(int fps) {
    window_target_fps = fps > 0 ? fps : 0;
    window_next_deadline = 0;
}

void SetExitKey(int) {
    // Nothing ends the program but the game's own Escape rule.
}

void BeginDrawing(void) {
    platform_draw_set_target(nullptr);
}

void EndDrawing(void) {
    if (window_handle == nullptr) return;
    window_present();
    platform_input_poll();
    window_wait_frame();
}

// ---------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------

const Color* platform_test_presented_frame(int* width, int* height) {
    if (width) *width = window_frame.width;
    if (height) *height = window_frame.height;
    return window_frame.pixels;
}

unsigned long platform_test_presented_count(void) {
    return window_present_count;
}

const Color* platform_test_texture_pixels(Texture2D texture, int* width, int* height) {
    PlatformSurface* s = platform_texture_surface(texture.id);
    if (width) *width = s ? s->width : 0;
    if (height) *height = s ? s->height : 0;
    return s ? s->pixels : nullptr;
}

void PlatformPollInput(void) {
    platform_input_poll();
}
