// The window: opening it, presenting the frame, window events, fullscreen
// and frame pacing.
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

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/demo.h"
#include "platform/internal.h"
#include "platform/platform_test.h"
#include "platform/present.h"
#include "platform/prng.h"

namespace {

SDL_Window* window_handle = nullptr;
unsigned int window_config_flags = 0;
bool window_visible_driver = true;                         // false for the dummy and offscreen drivers
PlatformSurface window_frame = {nullptr, 0, 0, false, 0};  // the logical frame
int window_unit_w = 0, window_unit_h = 0;                  // size of the picture shown at scale 1
unsigned long window_present_count = 0;
bool window_frame_kept = false;  // the last frame was shown from its kept base and overlays

// Software path: the window surface and what was last put on it.
SDL_Surface* window_surface_seen = nullptr;
int window_surface_w = 0, window_surface_h = 0;
bool window_bars_dirty = true;
Color* window_convert_scratch = nullptr;  // for surfaces that are not 32-bit
size_t window_convert_size = 0;

// The base picture last written into the window surface (rows from the
// top), so a row that did not change is not written, nor sent, again.
struct StillPicture {
    Color* rows;
    size_t capacity;  // in colours
    bool valid;       // the surface shows exactly `rows` at `at` with `tint`, nothing over it
    int width, height;
    PresentPlacement at;
    Color tint;
};
StillPicture window_still = {nullptr, 0, false, 0, 0, {0, 0, 0, 0, 1}, WHITE};
int window_damage_top = 0, window_damage_bottom = 0;  // window rows written this frame

// While most rows of the picture keep changing (the view walking or
// turning), comparing rows with the kept ones skips little and costs more
// memory traffic than the rows it saves. After a compared frame in which at
// least three rows in four changed, this many frames are written whole
// without comparing or keeping; then the rows are kept and compared again to
// notice a picture that has come to rest.
constexpr int WINDOW_MOTION_FRAMES = 6;
int window_motion_left = 0;

// Accelerated path.
int window_present_mode = PLATFORM_PRESENT_AUTO;
SDL_Renderer* window_renderer = nullptr;
SDL_Texture* window_view_texture = nullptr;
int window_view_w = 0, window_view_h = 0;
bool window_readback = false;
uint32_t* window_readback_pixels = nullptr;
int window_readback_w = 0, window_readback_h = 0;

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

// --- software path ----------------------------------------------------------

bool window_format_of(const SDL_PixelFormat* f, PresentFormat* out) {
    if (f->BytesPerPixel != 4 || f->Rloss != 0 || f->Gloss != 0 || f->Bloss != 0)
        return false;
    *out = PresentFormat{f->Rshift, f->Gshift, f->Bshift, f->Amask};
    return true;
}

// The logical frame enlarged (or shrunk) by nearest neighbour into the placement.
void window_blit_logical(void* pixels, int pitch, const PresentPlacement& at, const PresentFormat& format) {
    for (int y = 0; y < at.height; y++) {
        const Color* row = window_frame.pixels +
                           static_cast<size_t>(y) * window_frame.height / at.height * window_frame.width;
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(pixels) +
                                                    static_cast<ptrdiff_t>(at.y + y) * pitch) +
                        at.x;
        for (int x = 0; x < at.width; x++) {
            Color c = row[static_cast<size_t>(x) * window_frame.width / at.width];
            out[x] = (static_cast<uint32_t>(c.r) << format.rshift) |
                     (static_cast<uint32_t>(c.g) << format.gshift) |
                     (static_cast<uint32_t>(c.b) << format.bshift) | format.alpha;
        }
    }
}

// The kept base picture of this frame, or nullptr when the frame went into
// the logical frame.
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

bool window_same_placement(const PresentPlacement& a, const PresentPlacement& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.scale == b.scale;
}

// The base picture into the window, leaving alone the rows that are the same
// as what the window already shows when `incremental`. Source rows index
// texture memory, as in every blit; a flipped source reads memory bottom-up.
void window_blit_base(const PlatformSurface* base, void* pixels, int pitch, const PresentPlacement& at,
                      const PresentFormat& format, bool incremental) {
    int w = base->width, h = base->height;
    Color tint = platform_frame.base.tint;
    size_t need = static_cast<size_t>(w) * h;
    if (need > window_still.capacity) {
        free(window_still.rows);
        window_still.rows = static_cast<Color*>(malloc(need * sizeof(Color)));
        window_still.capacity = window_still.rows != nullptr ? need : 0;
        window_still.valid = false;
    }
    window_damage_top = at.y;
    window_damage_bottom = at.y + at.height;
    bool moving = window_motion_left > 0;
    if (window_still.rows == nullptr || !incremental || moving) {
        present_blit(base->pixels, w, h, platform_frame.base.flip_y, tint, pixels, pitch, at.x, at.y,
                     at.scale, format);
        window_still.valid = false;
        window_motion_left -= moving ? 1 : 0;
        return;
    }
    bool same = window_still.valid && window_still.width == w && window_still.height == h &&
                window_same_placement(window_still.at, at) && present_same_tint(window_still.tint, tint);
    int first = -1, last = -1, changed = 0;
    size_t rowBytes = static_cast<size_t>(w) * sizeof(Color);
    for (int y = 0; y < h; y++) {
        const Color* row = base->pixels + static_cast<size_t>(platform_frame.base.flip_y ? h - 1 - y : y) * w;
        Color* kept = window_still.rows + static_cast<size_t>(y) * w;
        if (same && memcmp(row, kept, rowBytes) == 0)
            continue;
        // A changed row's neighbours mostly change too: their pages are asked
        // for ahead, and a picture at rest asks for none.
        if (y + PRESENT_WARM_AHEAD < h)
            present_warm_rows(pixels, pitch, at.x, at.y + (y + PRESENT_WARM_AHEAD) * at.scale, at.scale,
                              at.width);
        present_blit(row, w, 1, false, tint, pixels, pitch, at.x, at.y + y * at.scale, at.scale, format,
                     kept);
        first = first < 0 ? y : first;
        last = y;
        changed++;
    }
    if (same && changed * 4 >= h * 3)
        window_motion_left = WINDOW_MOTION_FRAMES;
    window_still = StillPicture{window_still.rows, window_still.capacity, true, w, h, at, tint};
    window_damage_top = first < 0 ? 0 : at.y + first * at.scale;
    window_damage_bottom = first < 0 ? 0 : at.y + (last + 1) * at.scale;
}

// Draws the frame's picture (`base` and its overlays, or the logical frame
// when there is no kept base) into a w x h window of 32-bit pixels laid out
// as `format`; `incremental` when the pixels still hold the last frame.
void window_draw_picture(const PlatformSurface* base, void* pixels, int pitch, int w, int h,
                         const PresentPlacement& at, const PresentFormat& format, bool incremental) {
    if (base == nullptr) {
        window_still.valid = false;
        window_damage_top = at.y;
        window_damage_bottom = at.y + at.height;
        window_blit_logical(pixels, pitch, at, format);
        return;
    }
    // Overlays over the picture: written whole, and whole again next frame.
    bool overlays = platform_frame.overlay_count > 0;
    window_blit_base(base, pixels, pitch, at, format, incremental && !overlays);
    if (overlays) {
        PlatformCanvas canvas{static_cast<unsigned char*>(pixels), pitch, 0, 0, w, h, &format};
        platform_frame_replay(canvas, at);
        window_still.valid = false;
        window_damage_top = at.y;
        window_damage_bottom = at.y + at.height;
    }
}

void window_present_surface(void) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_handle);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0)
        return;  // minimised: nothing to show
    if (surface != window_surface_seen || surface->w != window_surface_w || surface->h != window_surface_h) {
        window_surface_seen = surface;
        window_surface_w = surface->w;
        window_surface_h = surface->h;
        window_bars_dirty = true;
    }
    const PlatformSurface* base = window_kept_base();  // also the unit size of this frame's picture
    window_frame_kept = base != nullptr;
    PresentPlacement at = present_fit(window_unit_w, window_unit_h, surface->w, surface->h);
    if (at.width > surface->w || at.height > surface->h)
        at = PresentPlacement{0, 0, 0, 0, 1};  // window below 320 x 240
    if (SDL_LockSurface(surface) != 0)
        return;
    PresentFormat format;
    if (window_format_of(surface->format, &format)) {
        if (window_bars_dirty)
            present_fill_black(surface->pixels, surface->pitch, 0, 0, surface->w, surface->h, format);
        if (at.width > 0)
            window_draw_picture(base, surface->pixels, surface->pitch, surface->w, surface->h, at, format,
                                !window_bars_dirty);
    } else {
        // Uncommon formats: draw 32-bit, then let SDL convert the whole window.
        size_t need = static_cast<size_t>(surface->w) * surface->h;
        if (need > window_convert_size) {
            free(window_convert_scratch);
            window_convert_scratch = static_cast<Color*>(calloc(need, sizeof(Color)));
            window_convert_size = window_convert_scratch != nullptr ? need : 0;
        }
        if (window_convert_scratch != nullptr) {
            present_fill_black(window_convert_scratch, surface->w * 4, 0, 0, surface->w, surface->h,
                               PRESENT_FORMAT_RGBA32);
            if (at.width > 0)
                window_draw_picture(base, window_convert_scratch, surface->w * 4, surface->w, surface->h, at,
                                    PRESENT_FORMAT_RGBA32, false);
            SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGBA32, window_convert_scratch,
                              surface->w * 4, surface->format->format, surface->pixels, surface->pitch);
        }
        window_bars_dirty = true;
    }
    SDL_UnlockSurface(surface);
    if (window_bars_dirty || at.width == 0) {
        SDL_UpdateWindowSurface(window_handle);
        window_bars_dirty = false;
    } else if (window_damage_bottom > window_damage_top) {
        SDL_Rect rect{at.x, window_damage_top, at.width, window_damage_bottom - window_damage_top};
        SDL_UpdateWindowSurfaceRects(window_handle, &rect, 1);
    }
}

// --- accelerated path ---------------------------------------------------------

bool window_renderer_is_real_gpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    const char* glName = nullptr;
    if (SDL_strncmp(info.name, "opengl", 6) == 0) {
        using GetString = const unsigned char* (*)(unsigned int);
        GetString get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned int GL_RENDERER_NAME = 0x1F01;
        glName = get != nullptr ? reinterpret_cast<const char*>(get(GL_RENDERER_NAME)) : nullptr;
    }
    return present_renderer_is_gpu(info.name, (info.flags & SDL_RENDERER_ACCELERATED) != 0, glName);
}

// The renderer's copies of the textures the overlays read (HUD pictures,
// glyphs), made on first use and remade when the texture changes.
constexpr int WINDOW_GPU_TEXTURES = 256;
struct GpuTexture {
    SDL_Texture* texture;
    unsigned int version;
};
GpuTexture window_gpu_textures[WINDOW_GPU_TEXTURES] = {};

void window_drop_renderer(void) {
    for (GpuTexture& t : window_gpu_textures) {
        if (t.texture != nullptr)
            SDL_DestroyTexture(t.texture);
        t = GpuTexture{nullptr, 0};
    }
    if (window_view_texture != nullptr)
        SDL_DestroyTexture(window_view_texture);
    if (window_renderer != nullptr)
        SDL_DestroyRenderer(window_renderer);
    window_view_texture = nullptr;
    window_renderer = nullptr;
    window_view_w = window_view_h = 0;
    window_surface_seen = nullptr;
    window_bars_dirty = true;
}

// The view picture into the streaming texture, rows from the top: a
// bottom-up source is turned upright on the way, so the copy onto the
// window needs no flip (the slow path of SDL's own software renderer).
void window_upload_view(const Color* pixels, int w, int h, bool bottomUp) {
    if (window_view_texture == nullptr || window_view_w != w || window_view_h != h) {
        if (window_view_texture != nullptr)
            SDL_DestroyTexture(window_view_texture);
        window_view_texture =
            SDL_CreateTexture(window_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        window_view_w = w;
        window_view_h = h;
        if (window_view_texture == nullptr)
            return;
        SDL_SetTextureBlendMode(window_view_texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(window_view_texture, SDL_ScaleModeNearest);
    }
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(window_view_texture, nullptr, &out, &pitch) != 0)
        return;
    size_t rowBytes = static_cast<size_t>(w) * sizeof(Color);
    for (int y = 0; y < h; y++) {
        const Color* row = pixels + static_cast<size_t>(bottomUp ? h - 1 - y : y) * w;
        memcpy(static_cast<unsigned char*>(out) + static_cast<ptrdiff_t>(y) * pitch, row, rowBytes);
    }
    SDL_UnlockTexture(window_view_texture);
}

SDL_Texture* window_gpu_texture(unsigned int id) {
    const PlatformSurface* s = platform_texture_surface(id);
    if (s == nullptr || id > WINDOW_GPU_TEXTURES)
        return nullptr;
    GpuTexture& t = window_gpu_textures[id - 1];
    if (t.texture != nullptr && t.version == s->version)
        return t.texture;
    if (t.texture == nullptr) {
        t.texture = SDL_CreateTexture(window_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      s->width, s->height);
        if (t.texture == nullptr)
            return nullptr;
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
    }
    SDL_UpdateTexture(t.texture, nullptr, s->pixels, s->width * static_cast<int>(sizeof(Color)));
    t.version = s->version;
    return t.texture;
}

// Within the range the renderer turns into whole pixels without overflow.
bool window_gpu_number(float v) {
    return v >= -1048576.0f && v <= 1048576.0f;  // false for NaN too
}

// Every kept overlay can be drawn by the renderer: its picture is there and
// its numbers are in range (anything else is drawn in software).
bool window_gpu_overlays_ready(void) {
    for (int i = 0; i < platform_frame.overlay_count; i++) {
        const PlatformOverlay& o = platform_frame.overlays[i];
        const float numbers[] = {o.source.x, o.source.y, o.source.width, o.source.height,
                                 o.dest.x,   o.dest.y,   o.dest.width,   o.dest.height,
                                 o.origin.x, o.origin.y, o.rotation};
        for (float v : numbers) {
            if (!window_gpu_number(v))
                return false;
        }
        if (o.texture != 0 && window_gpu_texture(o.texture) == nullptr)
            return false;
    }
    return true;
}

// The kept overlays as textured and filled rectangles at the picture's scale.
void window_render_overlays(const PresentPlacement& at) {
    float k = static_cast<float>(at.width) / static_cast<float>(window_frame.width);
    float ox = static_cast<float>(at.x), oy = static_cast<float>(at.y);
    SDL_Rect clip{at.x, at.y, at.width, at.height};
    SDL_RenderSetClipRect(window_renderer, &clip);
    SDL_SetRenderDrawBlendMode(window_renderer, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < platform_frame.overlay_count; i++) {
        const PlatformOverlay& o = platform_frame.overlays[i];
        if (!(o.dest.width > 0.0f) || !(o.dest.height > 0.0f) || o.tint.a == 0)
            continue;  // drawn as nothing, as in software
        SDL_FRect dest{ox + (o.dest.x - o.origin.x) * k, oy + (o.dest.y - o.origin.y) * k, o.dest.width * k,
                       o.dest.height * k};
        if (o.texture == 0) {
            SDL_SetRenderDrawColor(window_renderer, o.tint.r, o.tint.g, o.tint.b, o.tint.a);
            SDL_RenderFillRectF(window_renderer, &dest);
            continue;
        }
        SDL_Texture* tex = window_gpu_texture(o.texture);
        if (tex == nullptr)
            continue;
        SDL_Rect source{static_cast<int>(o.source.x), static_cast<int>(o.source.y),
                        static_cast<int>(std::fabs(o.source.width)),
                        static_cast<int>(std::fabs(o.source.height))};
        int flip = (o.source.width < 0.0f ? SDL_FLIP_HORIZONTAL : 0) |
                   (o.source.height < 0.0f ? SDL_FLIP_VERTICAL : 0);
        SDL_FPoint centre{o.origin.x * k, o.origin.y * k};
        SDL_SetTextureColorMod(tex, o.tint.r, o.tint.g, o.tint.b);
        SDL_SetTextureAlphaMod(tex, o.tint.a);
        SDL_RenderCopyExF(window_renderer, tex, &source, &dest, o.rotation, &centre,
                          static_cast<SDL_RendererFlip>(flip));
    }
    SDL_RenderSetClipRect(window_renderer, nullptr);
}

void window_read_back(int outW, int outH) {
    if (window_readback_w != outW || window_readback_h != outH) {
        free(window_readback_pixels);
        window_readback_pixels = static_cast<uint32_t*>(calloc(static_cast<size_t>(outW) * outH, 4));
        window_readback_w = window_readback_pixels != nullptr ? outW : 0;
        window_readback_h = window_readback_pixels != nullptr ? outH : 0;
    }
    if (window_readback_pixels != nullptr) {
        SDL_RenderReadPixels(window_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, window_readback_pixels,
                             outW * 4);
    }
}

void window_present_renderer(void) {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(window_renderer, &outW, &outH) != 0 || outW <= 0 || outH <= 0)
        return;
    const PlatformSurface* base = window_kept_base();
    if (base != nullptr && !window_gpu_overlays_ready()) {
        platform_window_frame();  // too many pictures for the renderer: draw the frame in software
        base = nullptr;
    }
    window_frame_kept = base != nullptr;
    PresentPlacement at = present_fit(window_unit_w, window_unit_h, outW, outH);
    Color tint = WHITE;
    if (base != nullptr) {
        window_upload_view(base->pixels, base->width, base->height, platform_frame.base.flip_y);
        tint = platform_frame.base.tint;
    } else {
        window_upload_view(window_frame.pixels, window_frame.width, window_frame.height, false);
    }
    SDL_SetRenderDrawColor(window_renderer, 0, 0, 0, 255);
    SDL_RenderClear(window_renderer);
    if (window_view_texture != nullptr) {
        SDL_SetTextureColorMod(window_view_texture, tint.r, tint.g, tint.b);
        SDL_Rect rect{at.x, at.y, at.width, at.height};
        SDL_RenderCopy(window_renderer, window_view_texture, nullptr, &rect);
    }
    if (base != nullptr)
        window_render_overlays(at);
    if (window_readback)
        window_read_back(outW, outH);
    SDL_RenderPresent(window_renderer);
}

void window_present(void) {
    window_present_count++;
    if (window_renderer != nullptr) {
        window_present_renderer();
    } else {
        window_present_surface();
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
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr)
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

void window_choose_presentation(void) {
    window_drop_renderer();
    if (!present_use_renderer(window_present_mode, window_visible_driver, true))
        return;  // not even a GPU would be used
    bool forced = window_present_mode == PLATFORM_PRESENT_ACCELERATED;
    window_renderer = SDL_CreateRenderer(window_handle, -1, forced ? 0 : SDL_RENDERER_ACCELERATED);
    if (window_renderer == nullptr)
        return;
    bool gpu = window_renderer_is_real_gpu(window_renderer);
    if (!present_use_renderer(window_present_mode, window_visible_driver, gpu))
        window_drop_renderer();
}

}  // namespace

void platform_window_event(const SDL_Event* event) {
    if (event->type == SDL_KEYDOWN && event->key.repeat == 0) {
        SDL_Scancode sc = event->key.keysym.scancode;
        bool altEnter =
            (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (event->key.keysym.mod & KMOD_ALT);
        if (sc == SDL_SCANCODE_F11 || altEnter)
            ToggleFullscreen();
        return;
    }
    if (event->type != SDL_WINDOWEVENT)
        return;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: window_bars_dirty = true; break;
    default: break;
    }
}

void SetConfigFlags(unsigned int flags) {
    window_config_flags = flags;
}

void InitWindow(int width, int height, const char* title) {
    prng_seed(platform_demo_seed(static_cast<uint32_t>(time(nullptr))));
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
    if (!window_visible_driver && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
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
    window_choose_presentation();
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

void platform_set_present_mode(int mode) {
    window_present_mode = mode;
    if (window_handle != nullptr)
        window_choose_presentation();
}

bool platform_present_accelerated(void) {
    return window_renderer != nullptr;
}

// ---------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------

namespace {

// What the window shows now, as RGBA words of width * height (rows from the top).
const uint32_t* window_output(int* width, int* height, PresentFormat* format, int* pitchWords) {
    if (window_renderer != nullptr) {
        *width = window_readback_w;
        *height = window_readback_h;
        *format = PRESENT_FORMAT_RGBA32;
        *pitchWords = window_readback_w;
        return window_readback_pixels;
    }
    SDL_Surface* surface = window_handle != nullptr ? SDL_GetWindowSurface(window_handle) : nullptr;
    if (surface == nullptr || !window_format_of(surface->format, format))
        return nullptr;
    *width = surface->w;
    *height = surface->h;
    *pitchWords = surface->pitch / 4;
    return static_cast<const uint32_t*>(surface->pixels);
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

void platform_test_read_back_frames(bool on) {
    window_readback = on;
}

int platform_test_rows_written(void) {
    return window_damage_bottom > window_damage_top ? window_damage_bottom - window_damage_top : 0;
}

bool platform_test_frame_kept(void) {
    return window_frame_kept;
}

unsigned long platform_test_presented_count(void) {
    return window_present_count;
}

const Color* platform_test_texture_pixels(Texture2D texture, int* width, int* height) {
    PlatformSurface* s = platform_texture_surface(texture.id);
    if (width)
        *width = s ? s->width : 0;
    if (height)
        *height = s ? s->height : 0;
    return s ? s->pixels : nullptr;
}

void PlatformPollInput(void) {
    platform_input_poll();
}
