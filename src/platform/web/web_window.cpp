// The window of the web build. The game's one draw onto the window, its
// 320 x 240 frame scaled to the whole window, is not drawn here: the window
// keeps it, and the page's canvas shows the small picture (tinted) scaled
// up by the browser with square pixels. Anything else drawn onto the window
// gets the full-size software frame as natively. Frame pacing belongs to
// the browser's animation frames (web_main.cpp), so EndDrawing only
// finishes the frame and polls input.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/demo.h"
#include "platform/present.h"
#include "platform/prng.h"
#include "platform/web/web.h"

namespace {

// The whole-window blit kept for the presentation.
struct BaseBlit {
    bool set;
    unsigned int texture;
    bool flipX, flipY;
    Color tint;
};

PlatformSurface window_frame = {nullptr, 0, 0, false};
BaseBlit window_base = {false, 0, false, false, WHITE};
bool window_frame_used = false;  // drawn into this frame
bool window_frame_waiting = false;
bool window_show_small = false;  // the waiting frame is the kept blit
Color* window_small = nullptr;   // the kept blit, upright and tinted
int window_small_w = 0, window_small_h = 0;

// The kept blit as the window would show it: upright, tinted, opaque, by
// the native layer's own presentation blit at scale 1. A mirrored one is
// left to the full-size frame, as natively.
bool window_render_small(void) {
    PlatformSurface* s = platform_texture_surface(window_base.texture);
    if (s == nullptr || window_base.flipX)
        return false;
    if (window_small == nullptr || window_small_w != s->width || window_small_h != s->height) {
        free(window_small);
        window_small = static_cast<Color*>(malloc(static_cast<size_t>(s->width) * s->height * sizeof(Color)));
        window_small_w = window_small != nullptr ? s->width : 0;
        window_small_h = window_small != nullptr ? s->height : 0;
        if (window_small == nullptr)
            return false;
    }
    present_blit(s->pixels, s->width, s->height, window_base.flipY, window_base.tint, window_small,
                 s->width * 4, 0, 0, 1, PRESENT_FORMAT_RGBA32);
    return true;
}

}  // namespace

PlatformSurface* platform_window_frame(void) {
    if (window_frame.pixels == nullptr)
        return nullptr;
    // Drawing onto the window itself: the kept blit goes first.
    if (window_base.set) {
        window_base.set = false;
        window_frame_used = true;
        PlatformSurface* base = platform_texture_surface(window_base.texture);
        if (base != nullptr) {
            Texture2D tex{window_base.texture, base->width, base->height, 1,
                          PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
            float sw = static_cast<float>(base->width) * (window_base.flipX ? -1.0f : 1.0f);
            float sh = static_cast<float>(base->height) * (window_base.flipY ? -1.0f : 1.0f);
            DrawTexturePro(tex, Rectangle{0, 0, sw, sh},
                           Rectangle{0, 0, static_cast<float>(window_frame.width),
                                     static_cast<float>(window_frame.height)},
                           Vector2{0, 0}, 0.0f, window_base.tint);
        }
    }
    window_frame_used = true;
    return &window_frame;
}

void InitWindow(int width, int height, const char* title) {
    (void)title;  // the page carries the title
    prng_seed(platform_demo_seed(web_js_time_seed()));
    if (window_frame.pixels != nullptr)
        return;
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
    if (window_frame.pixels == nullptr)
        return;
    // The kept blit alone goes out small; when it cannot, it is drawn into
    // the full-size frame after all.
    window_show_small = window_base.set && !window_frame_used && window_render_small();
    if (window_base.set && !window_show_small)
        platform_window_frame();
    window_base.set = false;
    window_frame_used = false;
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

bool platform_window_take_blit(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin,
                               float rotation, Color tint) {
    PlatformSurface* s = platform_texture_surface(texture.id);
    if (window_frame.pixels == nullptr || window_frame_used || s == nullptr)
        return false;
    bool whole = source.x == 0.0f && source.y == 0.0f &&
                 (source.width == s->width || source.width == -s->width) &&
                 (source.height == s->height || source.height == -s->height);
    bool covers = dest.x == 0.0f && dest.y == 0.0f && dest.width == window_frame.width &&
                  dest.height == window_frame.height && origin.x == 0.0f && origin.y == 0.0f &&
                  rotation == 0.0f;
    bool wholeScale = window_frame.width % s->width == 0 && window_frame.height % s->height == 0 &&
                      window_frame.width / s->width == window_frame.height / s->height;
    if (!whole || !covers || !wholeScale || tint.a != 255)
        return false;
    window_base = BaseBlit{true, texture.id, source.width < 0.0f, source.height < 0.0f, tint};
    return true;
}

// The page decides the canvas size and fullscreen.
void SetConfigFlags(unsigned int) {}
