// The presentation through an SDL renderer, taken only where it draws on a
// real GPU (or when asked for): the view picture as a streaming texture
// enlarged by the renderer, the overlays as textured and filled rectangles.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <dirent.h>
#endif

#include "platform/platform_test.h"
#include "platform/window_internal.h"

namespace {

int window_present_mode = PLATFORM_PRESENT_AUTO;
SDL_Renderer* window_renderer = nullptr;
SDL_Texture* window_view_texture = nullptr;
int window_view_w = 0, window_view_h = 0;
bool window_readback = false;
uint32_t* window_readback_pixels = nullptr;
int window_readback_w = 0, window_readback_h = 0;

bool window_renderer_is_real_gpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    const char* glName = nullptr;
    // Six characters match "opengl", "opengles" and "opengles2" alike. The accelerated flag alone
    // proves little, since Mesa's llvmpipe runs OpenGL on the CPU, so the driver's own name goes
    // into the verdict too. The new renderer's context must still be current for glGetString to
    // answer.
    if (SDL_strncmp(info.name, "opengl", 6) == 0) {
        using GetString = const unsigned char* (*)(unsigned int);
        GetString get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned int GL_RENDERER_NAME = 0x1F01;
        glName = get != nullptr ? reinterpret_cast<const char*>(get(GL_RENDERER_NAME)) : nullptr;
    }
    return present_renderer_is_gpu(info.name, (info.flags & SDL_RENDERER_ACCELERATED) != 0, glName);
}

// Graphics device nodes the system shows: DRM's /dev/dri entries on Linux,
// -1 (unknown) elsewhere.
int window_gpu_device_nodes(void) {
#if defined(__linux__)
    // A directory that cannot be opened counts as 0 nodes, the same as an empty one; only other
    // systems report unknown.
    int nodes = 0;
    if (DIR* dir = opendir("/dev/dri")) {
        while (dirent* entry = readdir(dir)) {
            // One GPU often appears twice, as card0 and renderD128, so this counts nodes rather
            // than cards. Entries such as by-path are skipped.
            if (strncmp(entry->d_name, "card", 4) == 0 || strncmp(entry->d_name, "renderD", 7) == 0)
                nodes++;
        }
        closedir(dir);
    }
    return nodes;
#else
    return -1;
#endif
}

// The renderer's copies of the textures the overlays read (HUD pictures,
// glyphs), made on first use and remade when the texture changes.
constexpr int WINDOW_GPU_TEXTURES = 256;
// Slot id - 1 holds the copy of texture id; version is the surface's version at the last upload,
// and a mismatch means the copy is stale.
struct GpuTexture {
    SDL_Texture* texture;
    unsigned int version;
};
GpuTexture window_gpu_textures[WINDOW_GPU_TEXTURES] = {};

// Textures go before the renderer, because SDL_DestroyRenderer frees those it still owns and the
// pointers kept here would dangle. The software path is told to forget its surface too, so that
// its next frame is written whole.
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
    window_surface_forget();
}

// The view picture into the streaming texture, rows from the top: a
// bottom-up source is turned upright on the way, so the copy onto the
// window needs no flip (the slow path of SDL's own software renderer).
void window_upload_view(const Color* pixels, int w, int h, bool bottomUp) {
    // Frames can alternate between a kept base of 320 x 240 and a logical frame of 1280 x 960, and
    // each change of size makes a new texture. After a failed creation the null pointer brings the
    // next frame back here to try again.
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
        // With h = 240 and a bottom-up source, output row 0 reads source row 239. Rows are copied
        // one at a time because the locked pitch may be wider than w colours.
        const Color* row = pixels + static_cast<size_t>(bottomUp ? h - 1 - y : y) * w;
        memcpy(static_cast<unsigned char*>(out) + static_cast<ptrdiff_t>(y) * pitch, row, rowBytes);
    }
    SDL_UnlockTexture(window_view_texture);
}

SDL_Texture* window_gpu_texture(unsigned int id) {
    const PlatformSurface* s = platform_texture_surface(id);
    // Ids map to slots from 1, so 256 takes the last slot and 257 gets nullptr. Callers handle id
    // 0, a plain rectangle, before coming here.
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
    // The limit is 2^20 either way. Source coordinates are later cast to int, which is undefined
    // for a float that does not fit.
    return v >= -1048576.0f && v <= 1048576.0f;  // false for NaN too
}

// Every kept overlay can be drawn by the renderer: its picture is there and
// its numbers are in range (anything else is drawn in software).
bool window_gpu_overlays_ready(void) {
    // Must run before anything of the frame is drawn, since one refusal sends the whole frame to
    // software. Asking for each texture also uploads it, so window_render_overlays finds the
    // copies current.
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
    // Overlays are kept in logical pixels. With a 1280-wide frame shown 1920 wide, k is 1.5, and
    // an overlay edge at x = 100 lands 150 pixels right of the picture's left edge.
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
        // A negative source size means mirrored: the rectangle takes the magnitude and the sign
        // becomes a flip flag.
        SDL_Rect source{static_cast<int>(o.source.x), static_cast<int>(o.source.y),
                        static_cast<int>(std::fabs(o.source.width)),
                        static_cast<int>(std::fabs(o.source.height))};
        int flip = (o.source.width < 0.0f ? SDL_FLIP_HORIZONTAL : 0) |
                   (o.source.height < 0.0f ? SDL_FLIP_VERTICAL : 0);
        // The pivot is measured from the corner of dest, which was already moved back by the
        // origin, so rotation turns about the overlay's own dest.x, dest.y.
        SDL_FPoint centre{o.origin.x * k, o.origin.y * k};
        // Colour and alpha mods stay on the texture, and overlays may share one, so both are set
        // for every draw.
        SDL_SetTextureColorMod(tex, o.tint.r, o.tint.g, o.tint.b);
        SDL_SetTextureAlphaMod(tex, o.tint.a);
        SDL_RenderCopyExF(window_renderer, tex, &source, &dest, o.rotation, &centre,
                          static_cast<SDL_RendererFlip>(flip));
    }
    // The clip rectangle outlives the frame; left set, it would cut the next picture if the
    // placement moved.
    SDL_RenderSetClipRect(window_renderer, nullptr);
}

void window_read_back(int outW, int outH) {
    // A failed allocation records size 0 x 0, so the next frame tries again. Rows are packed at
    // outW * 4 bytes, which lets window_output use the width as the pitch.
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
    // Comes before present_fit because it also sets the unit size the placement is worked out
    // from.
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
    // The back buffer's contents are undefined after a present, so bars and picture are redrawn in
    // full each frame, with no tracking of changed rows as in the software path.
    SDL_SetRenderDrawColor(window_renderer, 0, 0, 0, 255);
    SDL_RenderClear(window_renderer);
    if (window_view_texture != nullptr) {
        SDL_SetTextureColorMod(window_view_texture, tint.r, tint.g, tint.b);
        SDL_Rect rect{at.x, at.y, at.width, at.height};
        SDL_RenderCopy(window_renderer, window_view_texture, nullptr, &rect);
    }
    if (base != nullptr)
        window_render_overlays(at);
    // Read after the overlays, so they are included, and before SDL_RenderPresent, after which the
    // back buffer can no longer be relied on.
    if (window_readback)
        window_read_back(outW, outH);
    SDL_RenderPresent(window_renderer);
}

}  // namespace

void window_gpu_choose(void) {
    // Every early return below leaves window_renderer null, which selects the software path.
    window_drop_renderer();
    if (!present_use_renderer(window_present_mode, window_visible_driver, true))
        return;  // not even a GPU would be used
    bool forced = window_present_mode == PLATFORM_PRESENT_ACCELERATED;
    if (!forced && !present_gpu_worth_probing(window_gpu_device_nodes(), getenv("LIBGL_ALWAYS_SOFTWARE")))
        return;  // no graphics device: a renderer could only be a CPU rasteriser
    // When forced, flags of 0 accept whatever renderer SDL offers, even its software one;
    // otherwise only an accelerated one is tried.
    window_renderer =
        SDL_CreateRenderer(SDL_GetWindowFromID(window_id), -1, forced ? 0 : SDL_RENDERER_ACCELERATED);
    if (window_renderer == nullptr)
        return;
    // The first question assumed a GPU; this one uses the real answer, and a renderer that does
    // not qualify is dropped again.
    bool gpu = window_renderer_is_real_gpu(window_renderer);
    if (!present_use_renderer(window_present_mode, window_visible_driver, gpu))
        window_drop_renderer();
}

bool window_gpu_active(void) {
    return window_renderer != nullptr;
}

void window_gpu_present(void) {
    window_present_renderer();
}

// Gives the last frame read, which goes stale once reading back is switched off; until one has
// been read the pointer is null and the sizes are 0.
const uint32_t* window_gpu_output(int* width, int* height) {
    *width = window_readback_w;
    *height = window_readback_h;
    return window_readback_pixels;
}

// Before the window opens only the mode is stored, and InitWindow makes the choice later.
// Afterwards the renderer is dropped and chosen anew at once, even if the mode is unchanged.
void platform_set_present_mode(int mode) {
    window_present_mode = mode;
    if (window_id != 0)
        window_gpu_choose();
}

bool platform_present_accelerated(void) {
    return window_renderer != nullptr;
}

void platform_test_read_back_frames(bool on) {
    window_readback = on;
}
