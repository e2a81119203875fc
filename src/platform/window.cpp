// The window: opening it, presenting the frame (window_surface.cpp or
// window_gpu.cpp), window events, fullscreen, frame pacing and the tests'
// read-back of what the window shows.
//
// The game draws a 320 x 240 picture and shows it x4 in a window of 1280 x
// 960 "game pixels" (the logical frame). What the window really shows is
// that picture at the largest whole-number scale that fits the window,
// centred between black bars. The usual frame is one blit of a render
// texture over the whole logical frame and a few overlays: they are kept
// (frame_record.cpp), and at EndDrawing the picture is tinted and enlarged
// straight into the window and the overlays drawn over it at the same scale
// (software surface), or both handed to the renderer as textures. A frame
// that could not be kept was drawn into the logical frame, which is then
// shown enlarged or shrunk.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/demo.h"
#include "platform/platform_test.h"
#include "platform/prng.h"
#include "platform/window_internal.h"

uint32_t window_id = 0;
bool window_visible_driver = true;
PlatformSurface window_frame = {nullptr, 0, 0, false, 0};
int window_unit_w = 0, window_unit_h = 0;
bool window_frame_kept = false;

namespace {

SDL_Window* window_handle = nullptr;
bool window_headless = false;  // platform_use_headless was called
// Size of the icon last given to the window (0: none).
int window_icon_width = 0;
int window_icon_height = 0;
unsigned int window_config_flags = 0;
unsigned long window_present_count = 0;

// Pacing on an absolute schedule: frame n is due at start + n / fps.
int window_target_fps = 0;
uint64_t window_schedule_start = 0, window_schedule_frame = 0;
uint64_t window_clock_start = 0;

void window_fail(const char* what) {
    fprintf(stderr, "TOLVE: cannot open the window (%s): %s\n", what, SDL_GetError());
    exit(1);
}

uint64_t window_now_ns(void) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

const PlatformSurface* window_kept_base(void) {
    if (platform_frame.drawn || !platform_frame.base.set)
        return nullptr;
    const PlatformSurface* base = platform_texture_surface(platform_frame.base.texture);
    if (base != nullptr) {
        window_unit_w = base->width;
        window_unit_h = base->height;
    }
    return base;
}

namespace {

void window_present(void) {
    window_present_count++;
    platform_screenshot_present();
    if (window_gpu_active()) {
        window_gpu_present();
    } else {
        window_surface_present();
    }
    platform_frame_begin();
}

// --- pacing -------------------------------------------------------------------

// Sleeps until this frame's slot on the schedule; a frame that ran more than
// a whole frame late starts a new schedule rather than rushing to catch up.
void window_wait_frame(void) {
    if (window_target_fps <= 0)
        return;
    uint64_t now = window_now_ns();
    uint64_t period = 1000000000ull / static_cast<uint64_t>(window_target_fps);
    if (window_schedule_start == 0) {
        window_schedule_start = now;
        window_schedule_frame = 0;
    }
    window_schedule_frame++;
    uint64_t due = window_schedule_start +
                   window_schedule_frame * 1000000000ull / static_cast<uint64_t>(window_target_fps);
    if (now > due + period) {
        window_schedule_start = now;
        window_schedule_frame = 0;
        return;
    }
    if (now >= due)
        return;
    timespec until;
    until.tv_sec = static_cast<time_t>(due / 1000000000ull);
    until.tv_nsec = static_cast<long>(due % 1000000000ull);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
        // interrupted by a signal: sleep on to the same deadline
    }
}

// --- opening ------------------------------------------------------------------

// Unless the environment names a driver, use the display system that is
// there, so probing an absent one prints nothing and a missing display is
// reported as such.
void window_choose_driver(void) {
    if (window_headless || SDL_getenv("SDL_VIDEODRIVER") != nullptr)
        return;
    bool x11 = SDL_getenv("DISPLAY") != nullptr, wayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr;
    if (!x11 && !wayland) {
        SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
        window_fail("video");
    }
    if (x11 != wayland)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
}

// On a screen too small for the asked size, open at the largest whole
// multiple of the picture that fits the usable area (title bar included).
void window_fit_screen(int* width, int* height) {
    SDL_Rect usable;
    if (!window_visible_driver || SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return;
    PresentSize open =
        present_open_size(*width, *height, window_unit_w, window_unit_h, usable.w, usable.h, 48);
    *width = open.width;
    *height = open.height;
}

}  // namespace

void platform_window_damaged(void) {
    window_bars_dirty = true;
}

void platform_use_headless(int how) {
    SDL_HintPriority priority = how == PLATFORM_HEADLESS_UNLESS_NAMED ? SDL_HINT_NORMAL : SDL_HINT_OVERRIDE;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", priority);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", priority);
    window_headless = true;
}

void SetConfigFlags(unsigned int flags) {
    window_config_flags = flags;
}

void InitWindow(int width, int height, const char* title) {
    prng_seed(platform_demo_seed(prng_opening_seed(static_cast<uint32_t>(time(nullptr)))));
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
    // The surface path copies finished pictures to the window's own
    // framebuffer; it must not be a GPU texture in disguise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_choose_driver();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        window_fail("video");
    // SDL may fall back to drivers that show nothing; only a test asks for those.
    const char* driver = SDL_GetCurrentVideoDriver();
    window_visible_driver =
        !(driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0));
    if (!window_visible_driver && !window_headless && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_SetError("no display to show it on");
        window_fail("video");
    }
    bool quarter = width % 4 == 0 && height % 4 == 0;
    window_unit_w = quarter ? width / 4 : width;
    window_unit_h = quarter ? height / 4 : height;
    int openW = width, openH = height;
    window_fit_screen(&openW, &openH);
    // Hidden until the presentation is chosen: probing a GPU renderer
    // replaces the window with one that can hold a GL context, and a player
    // (or a script that found the first one) must only ever see the last.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (window_config_flags & FLAG_FULLSCREEN_MODE)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_handle =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, openW, openH, flags);
    if (window_handle == nullptr)
        window_fail("window");
    window_id = SDL_GetWindowID(window_handle);
    SDL_SetWindowMinimumSize(window_handle, window_unit_w, window_unit_h);
    size_t count = static_cast<size_t>(width) * height;
    window_frame =
        PlatformSurface{static_cast<Color*>(calloc(count, sizeof(Color))), width, height, false, 0};
    if (window_frame.pixels == nullptr) {
        SDL_SetError("out of memory");
        window_fail("frame");
    }
    platform_frame.logical = &window_frame;
    window_clock_start = window_now_ns();
    window_gpu_choose();
    SDL_ShowWindow(window_handle);
    platform_input_init();
}

void SetTargetFPS(int fps) {
    window_target_fps = fps > 0 ? fps : 0;
    window_schedule_start = 0;
}

void SetExitKey(int) {
    // Nothing ends the program but the game's own Escape rule.
}

void BeginDrawing(void) {
    platform_draw_set_target(nullptr);
    platform_frame_begin();
}

void EndDrawing(void) {
    if (window_handle == nullptr)
        return;
    window_present();
    platform_input_poll();
    window_wait_frame();
}

// The window keeps its own copy of the picture; the image may be unloaded
// at once.
void SetWindowIcon(Image image) {
    if (window_handle == nullptr || image.data == nullptr || image.width <= 0 || image.height <= 0)
        return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(image.data, image.width, image.height, 32,
                                                           image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(window_handle, icon);
    SDL_FreeSurface(icon);
    window_icon_width = image.width;
    window_icon_height = image.height;
}

int platform_test_window_icon_size(void) {
    return window_icon_width == window_icon_height ? window_icon_width : -1;
}

void ToggleFullscreen(void) {
    if (window_handle == nullptr)
        return;
    SDL_SetWindowFullscreen(window_handle, IsWindowFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_bars_dirty = true;
}

bool IsWindowFullscreen(void) {
    return window_handle != nullptr && (SDL_GetWindowFlags(window_handle) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SetWindowSize(int width, int height) {
    if (window_handle == nullptr || width <= 0 || height <= 0)
        return;
    SDL_SetWindowSize(window_handle, width, height);
    window_bars_dirty = true;
}

double GetTime(void) {
    return static_cast<double>(window_now_ns() - window_clock_start) / 1e9;
}

// ---------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------

namespace {

// What the window shows now, as RGBA words of width * height (rows from the top).
const uint32_t* window_output(int* width, int* height, PresentFormat* format, int* pitchWords) {
    if (window_gpu_active()) {
        const uint32_t* pixels = window_gpu_output(width, height);
        *format = PRESENT_FORMAT_RGBA32;
        *pitchWords = *width;
        return pixels;
    }
    return window_surface_output(width, height, format, pitchWords);
}

Color* window_test_copy = nullptr;
size_t window_test_copy_size = 0;

Color* window_test_buffer(size_t count) {
    if (count > window_test_copy_size) {
        free(window_test_copy);
        window_test_copy = static_cast<Color*>(calloc(count, sizeof(Color)));
        window_test_copy_size = window_test_copy != nullptr ? count : 0;
    }
    return window_test_copy;
}

}  // namespace

const Color* platform_test_presented_frame(int* width, int* height) {
    if (width)
        *width = window_frame.width;
    if (height)
        *height = window_frame.height;
    if (window_frame.pixels == nullptr)
        return nullptr;
    int ow = 0, oh = 0, pitch = 0;
    PresentFormat format;
    const uint32_t* out = window_output(&ow, &oh, &format, &pitch);
    if (out == nullptr || ow <= 0 || oh <= 0)
        return window_frame.pixels;
    // Each logical pixel reads the window pixel its centre falls on.
    PresentPlacement at = present_fit(window_unit_w, window_unit_h, ow, oh);
    for (int y = 0; y < window_frame.height; y++) {
        int sy = at.y + static_cast<int>((static_cast<int64_t>(y) * at.height) / window_frame.height);
        for (int x = 0; x < window_frame.width; x++) {
            int sx = at.x + static_cast<int>((static_cast<int64_t>(x) * at.width) / window_frame.width);
            bool inside = sx >= 0 && sy >= 0 && sx < ow && sy < oh;
            window_frame.pixels[static_cast<size_t>(y) * window_frame.width + x] =
                inside ? present_colour_of(out[static_cast<size_t>(sy) * pitch + sx], format) : BLACK;
        }
    }
    return window_frame.pixels;
}

const Color* platform_test_window_pixels(int* width, int* height, Rectangle* picture) {
    int ow = 0, oh = 0, pitch = 0;
    PresentFormat format;
    const uint32_t* out = window_output(&ow, &oh, &format, &pitch);
    if (width)
        *width = out ? ow : 0;
    if (height)
        *height = out ? oh : 0;
    if (out == nullptr)
        return nullptr;
    PresentPlacement at = present_fit(window_unit_w, window_unit_h, ow, oh);
    if (picture) {
        *picture = Rectangle{static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.width),
                             static_cast<float>(at.height)};
    }
    Color* copy = window_test_buffer(static_cast<size_t>(ow) * oh);
    if (copy == nullptr)
        return nullptr;
    for (int y = 0; y < oh; y++) {
        for (int x = 0; x < ow; x++)
            copy[static_cast<size_t>(y) * ow + x] =
                present_colour_of(out[static_cast<size_t>(y) * pitch + x], format);
    }
    return copy;
}

void platform_test_push_focus(bool gained) {
    if (window_handle == nullptr)
        return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = SDL_GetWindowID(window_handle);
    ev.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&ev);
}

void platform_test_push_motion(int dx, int dy) {
    if (window_handle == nullptr)
        return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(window_handle);
    ev.motion.xrel = dx;
    ev.motion.yrel = dy;
    SDL_PushEvent(&ev);
}

bool platform_test_frame_kept(void) {
    return window_frame_kept;
}

unsigned long platform_test_presented_count(void) {
    return window_present_count;
}

void PlatformPollInput(void) {
    platform_input_poll();
}
