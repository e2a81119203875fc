// The software presentation: the frame's picture tinted and enlarged
// straight into the window surface, the overlays drawn over it at the same
// scale, and only the rows that changed written and sent.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform_test.h"
#include "platform/window_internal.h"

bool window_bars_dirty = true;

namespace {

SDL_Surface* window_surface_seen = nullptr;
int window_surface_w = 0, window_surface_h = 0;
Color* window_convert_scratch = nullptr;  // for surfaces that are not 32-bit
size_t window_convert_size = 0;

// The base picture last written into the window surface (rows from the
// top), so a row that did not change is not written, nor sent, again.
// Overlays drawn over it cover the rows [cover_top, cover_bottom) of the
// picture, which are written again next frame whatever the picture does.
struct StillPicture {
    Color* rows;
    size_t capacity;  // in colours
    bool valid;       // the surface shows exactly `rows` at `at` with `tint`, outside the covered rows
    int width, height;
    PresentPlacement at;
    Color tint;
    int cover_top, cover_bottom;
};
StillPicture window_still = {nullptr, 0, false, 0, 0, {0, 0, 0, 0, 1}, WHITE, 0, 0};
int window_damage_top = 0, window_damage_bottom = 0;  // window rows written this frame

// While most rows of the picture keep changing (the view walking or
// turning), comparing rows with the kept ones skips little and costs more
// memory traffic than the rows it saves. After a compared frame in which at
// least three rows in four changed, this many frames are written whole
// without comparing or keeping; then the rows are kept and compared again to
// notice a picture that has come to rest.
constexpr int WINDOW_MOTION_FRAMES = 6;
int window_motion_left = 0;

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

bool window_same_placement(const PresentPlacement& a, const PresentPlacement& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.scale == b.scale;
}

// The base picture into the window, leaving alone the rows that are the same
// as what the window already shows when `incremental`; the picture rows
// [coverTop, coverBottom) get overlays drawn over them this frame and are
// written in any case. Source rows index texture memory, as in every blit; a
// flipped source reads memory bottom-up.
void window_blit_base(const PlatformSurface* base, void* pixels, int pitch, const PresentPlacement& at,
                      const PresentFormat& format, bool incremental, int coverTop, int coverBottom) {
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
    // Rows under this frame's overlays or under the last frame's are written
    // whatever they hold.
    int forcedTop = coverTop, forcedBottom = coverBottom;
    if (same && window_still.cover_bottom > window_still.cover_top) {
        forcedTop =
            forcedBottom > forcedTop ? std::min(forcedTop, window_still.cover_top) : window_still.cover_top;
        forcedBottom = std::max(forcedBottom, window_still.cover_bottom);
    }
    int first = -1, last = -1, changed = 0, compared = 0;
    size_t rowBytes = static_cast<size_t>(w) * sizeof(Color);
    for (int y = 0; y < h; y++) {
        const Color* row = base->pixels + static_cast<size_t>(platform_frame.base.flip_y ? h - 1 - y : y) * w;
        Color* kept = window_still.rows + static_cast<size_t>(y) * w;
        bool forced = y >= forcedTop && y < forcedBottom;
        if (!forced) {
            compared++;
            if (same && memcmp(row, kept, rowBytes) == 0)
                continue;
            changed++;
        }
        // A changed row's neighbours mostly change too: their pages are asked
        // for ahead, and a picture at rest asks for none.
        if (y + PRESENT_WARM_AHEAD < h)
            present_warm_rows(pixels, pitch, at.x, at.y + (y + PRESENT_WARM_AHEAD) * at.scale, at.scale,
                              at.width);
        present_blit(row, w, 1, false, tint, pixels, pitch, at.x, at.y + y * at.scale, at.scale, format,
                     kept);
        first = first < 0 ? y : first;
        last = y;
    }
    if (same && changed > 0 && changed * 4 >= compared * 3)
        window_motion_left = WINDOW_MOTION_FRAMES;
    window_still =
        StillPicture{window_still.rows, window_still.capacity, true, w, h, at, tint, coverTop, coverBottom};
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
    // The picture rows the overlays can touch, whole blocks of the scale.
    int top = 0, bottom = 0, coverTop = 0, coverBottom = 0;
    bool overlays = platform_frame_overlay_rows(at, &top, &bottom);
    if (overlays) {
        coverTop = (top - at.y) / at.scale;
        coverBottom = std::min(base->height, (bottom - at.y + at.scale - 1) / at.scale);
    }
    window_blit_base(base, pixels, pitch, at, format, incremental, coverTop, coverBottom);
    if (overlays) {
        PlatformCanvas canvas{static_cast<unsigned char*>(pixels), pitch, 0, 0, w, h, &format};
        platform_frame_replay(canvas, at);
    }
}

// The picture through the X server's picture-sized shared image, the bars
// filled by the server; false where that is not available, and for a
// window smaller than the picture (the window surface shrinks it).
bool window_x11_last = false;  // the last frame went this way
bool window_present_x11(SDL_Window* handle, const PlatformSurface* base) {
    int w = 0, h = 0;
    SDL_GetWindowSize(handle, &w, &h);
    PresentPlacement at = present_fit(window_unit_w, window_unit_h, w, h);
    WindowX11Image image;
    if (w <= 0 || h <= 0 || at.width > w || at.height > h || !window_x11_image(at.width, at.height, &image))
        return false;
    bool whole = window_bars_dirty || image.fresh || !window_x11_last;
    // The drawing works in window pixels: the origin is where the window's
    // (0, 0) would be if the image covered the whole window. Only the
    // picture's own pixels, which the image does hold, are ever written.
    unsigned char* origin =
        image.pixels - static_cast<ptrdiff_t>(at.y) * image.pitch - static_cast<ptrdiff_t>(at.x) * 4;
    window_draw_picture(base, origin, image.pitch, w, h, at, image.format, !whole);
    window_x11_send(at, window_damage_top, window_damage_bottom, whole, w, h);
    window_bars_dirty = false;
    window_x11_last = true;
    return true;
}

}  // namespace

void window_surface_present(void) {
    SDL_Window* handle = SDL_GetWindowFromID(window_id);
    if (handle == nullptr)
        return;
    const PlatformSurface* base = window_kept_base();  // also the unit size of this frame's picture
    window_frame_kept = base != nullptr;
    if (window_present_x11(handle, base))
        return;
    if (window_x11_last) {
        window_x11_last = false;
        window_bars_dirty = true;  // the window surface holds an older picture
    }
    SDL_Surface* surface = SDL_GetWindowSurface(handle);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0)
        return;  // minimised: nothing to show
    if (surface != window_surface_seen || surface->w != window_surface_w || surface->h != window_surface_h) {
        window_surface_seen = surface;
        window_surface_w = surface->w;
        window_surface_h = surface->h;
        window_bars_dirty = true;
    }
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
        SDL_UpdateWindowSurface(handle);
        window_bars_dirty = false;
    } else if (window_damage_bottom > window_damage_top) {
        // Whole rows, bars included (they are black already, so no pixel
        // changes): the X server copies full-width rows of its shared image
        // on a fast path, and a narrower rectangle costs it about twice the
        // time per frame (a third more at 2560 x 1440). The whole window
        // instead, the rows above and below the picture as well, costs it
        // more again.
        SDL_Rect rect{0, window_damage_top, surface->w, window_damage_bottom - window_damage_top};
        SDL_UpdateWindowSurfaceRects(handle, &rect, 1);
    }
}

void window_surface_forget(void) {
    window_x11_forget();
    window_x11_last = false;
    window_surface_seen = nullptr;
    window_bars_dirty = true;
}

const uint32_t* window_surface_output(int* width, int* height, PresentFormat* format, int* pitchWords) {
    if (window_x11_last && window_x11_active())
        return window_x11_output(width, height, format, pitchWords);
    SDL_Window* handle = window_id != 0 ? SDL_GetWindowFromID(window_id) : nullptr;
    SDL_Surface* surface = handle != nullptr ? SDL_GetWindowSurface(handle) : nullptr;
    if (surface == nullptr || !window_format_of(surface->format, format))
        return nullptr;
    *width = surface->w;
    *height = surface->h;
    *pitchWords = surface->pitch / 4;
    return static_cast<const uint32_t*>(surface->pixels);
}

int platform_test_rows_written(void) {
    return window_damage_bottom > window_damage_top ? window_damage_bottom - window_damage_top : 0;
}

bool platform_test_x11_presented(void) {
    return window_x11_last && window_x11_active();
}
