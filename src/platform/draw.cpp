// Software drawing: textures are CPU pictures, and every draw call is a
// nearest-neighbour blit with tint and "source over" alpha blending into the
// current target (the window frame, or a render texture in texture mode).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal.h"

namespace {

// Slot i holds texture id i + 1; textures live for the whole run.
std::vector<PlatformSurface> draw_textures;
PlatformSurface* draw_target = nullptr;  // nullptr = the window

inline unsigned char mul255(int a, int b) {
    return static_cast<unsigned char>((a * b + 127) / 255);
}

// Source over: colour = src * a + dst * (1 - a); alpha likewise.
inline void blend_pixel(Color* dst, Color src) {
    if (src.a == 255) {
        *dst = src;
        return;
    }
    if (src.a == 0)
        return;
    int a = src.a, ia = 255 - a;
    dst->r = static_cast<unsigned char>((src.r * a + dst->r * ia + 127) / 255);
    dst->g = static_cast<unsigned char>((src.g * a + dst->g * ia + 127) / 255);
    dst->b = static_cast<unsigned char>((src.b * a + dst->b * ia + 127) / 255);
    dst->a = static_cast<unsigned char>(a + (dst->a * ia + 127) / 255);
}

// The same blend onto a window surface word: the colour channels come out
// exactly as on a Color word; the surface keeps its own alpha bits.
inline void blend_word(uint32_t* dst, Color src, const PresentFormat& f) {
    if (src.a == 0)
        return;
    uint32_t r = src.r, g = src.g, b = src.b;
    if (src.a != 255) {
        int a = src.a, ia = 255 - a;
        uint32_t w = *dst;
        r = static_cast<uint32_t>((src.r * a + static_cast<int>((w >> f.rshift) & 255) * ia + 127) / 255);
        g = static_cast<uint32_t>((src.g * a + static_cast<int>((w >> f.gshift) & 255) * ia + 127) / 255);
        b = static_cast<uint32_t>((src.b * a + static_cast<int>((w >> f.bshift) & 255) * ia + 127) / 255);
    }
    *dst = (r << f.rshift) | (g << f.gshift) | (b << f.bshift) | f.alpha;
}

// Row access of the two kinds of canvas, chosen once per draw call.
struct ColourRows {
    static void blend(unsigned char* row, int x, Color c, const PresentFormat*) {
        blend_pixel(reinterpret_cast<Color*>(row) + x, c);
    }
};
struct WordRows {
    static void blend(unsigned char* row, int x, Color c, const PresentFormat* f) {
        blend_word(reinterpret_cast<uint32_t*>(row) + x, c, *f);
    }
};

inline unsigned char* canvas_row(const PlatformCanvas& c, int y) {
    return c.top + static_cast<ptrdiff_t>(y) * c.pitch;
}

// Tint as four lookup tables.
struct Tint {
    bool plain;  // white: texels pass unchanged
    unsigned char r[256], g[256], b[256], a[256];

    explicit Tint(Color t) : plain(t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255) {
        if (plain)
            return;
        for (int v = 0; v < 256; v++) {
            r[v] = mul255(v, t.r);
            g[v] = mul255(v, t.g);
            b[v] = mul255(v, t.b);
            a[v] = mul255(v, t.a);
        }
    }
    Color apply(Color c) const { return plain ? c : Color{r[c.r], g[c.g], b[c.b], a[c.a]}; }
};

// The tables of the last tint asked for: a line of text asks for the same
// tint once per glyph.
const Tint& tint_for(Color t) {
    static Tint cached(WHITE);
    static Color cachedColour = WHITE;
    if (t.r != cachedColour.r || t.g != cachedColour.g || t.b != cachedColour.b || t.a != cachedColour.a) {
        cached = Tint(t);
        cachedColour = t;
    }
    return cached;
}

// Clamp a float to an int range that keeps all later arithmetic safe.
inline int clamp_int(double v, int lo, int hi) {
    if (!(v >= lo))
        return lo;  // NaN lands here too
    if (v > hi)
        return hi;
    return static_cast<int>(v);
}

// Source texel index along one axis for a destination pixel centre at
// offset `at` (pixels) into a destination span of `span` pixels; -1 when the
// centre is outside. `from`/`size` describe the source span, `flip` mirrors.
inline int texel_along(double at, double span, double from, double size, bool flip) {
    if (at < 0.0 || at >= span)
        return -1;
    double u = at / span;
    if (flip)
        u = 1.0 - u;
    double t = std::floor(from + u * size);
    if (flip && u * size == size)
        t -= 1.0;                                              // the far edge belongs to the last texel
    return t >= 0.0 && t <= 1.0e9 ? static_cast<int>(t) : -1;  // NaN lands on -1 too
}

// Axis-aligned blit (no rotation): the texel column of every destination
// column and the texel row of every destination row are worked out once.
template <typename Rows>
void blit_upright(const PlatformSurface* src, const PlatformCanvas& dst, Rectangle source, double left,
                  double top, double dw, double dh, const Tint& tint) {
    static int columns[PLATFORM_TEXTURE_SIZE_MAX];
    bool flip_x = source.width < 0.0f, flip_y = source.height < 0.0f;
    double sw = std::fabs(static_cast<double>(source.width)),
           sh = std::fabs(static_cast<double>(source.height));
    int x0 = clamp_int(std::floor(left), dst.clip_x0, dst.clip_x1);
    int x1 = clamp_int(std::ceil(left + dw), dst.clip_x0, dst.clip_x1);
    int y0 = clamp_int(std::floor(top), dst.clip_y0, dst.clip_y1);
    int y1 = clamp_int(std::ceil(top + dh), dst.clip_y0, dst.clip_y1);
    for (int px = x0; px < x1; px++) {
        int tx = texel_along(px + 0.5 - left, dw, source.x, sw, flip_x);
        columns[px] = tx >= src->width ? -1 : tx;
    }
    for (int py = y0; py < y1; py++) {
        int ty = texel_along(py + 0.5 - top, dh, source.y, sh, flip_y);
        if (ty < 0 || ty >= src->height)
            continue;
        const Color* texels = src->pixels + static_cast<size_t>(ty) * src->width;
        unsigned char* row = canvas_row(dst, py);
        for (int px = x0; px < x1; px++) {
            int tx = columns[px];
            if (tx < 0)
                continue;
            Rows::blend(row, px, tint.apply(texels[tx]), dst.format);
        }
    }
}

// Any rotation: every pixel of the rotated rectangle's bounding box is
// taken back into the rectangle.
template <typename Rows>
void blit_rotated(const PlatformSurface* src, const PlatformCanvas& dst, Rectangle source, Rectangle dest,
                  Vector2 origin, double c, double s, const Tint& tint) {
    bool flip_x = source.width < 0.0f, flip_y = source.height < 0.0f;
    double sw = std::fabs(static_cast<double>(source.width));
    double sh = std::fabs(static_cast<double>(source.height));
    double dx = dest.x, dy = dest.y, ox = origin.x, oy = origin.y;
    double dw = dest.width, dh = dest.height;
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    const double cx[4] = {-ox, dw - ox, dw - ox, -ox};
    const double cy[4] = {-oy, -oy, dh - oy, dh - oy};
    for (int i = 0; i < 4; i++) {
        double x = dx + cx[i] * c - cy[i] * s;
        double y = dy + cx[i] * s + cy[i] * c;
        minx = std::fmin(minx, x);
        maxx = std::fmax(maxx, x);
        miny = std::fmin(miny, y);
        maxy = std::fmax(maxy, y);
    }
    int x0 = clamp_int(std::floor(minx), dst.clip_x0, dst.clip_x1);
    int x1 = clamp_int(std::ceil(maxx), dst.clip_x0, dst.clip_x1);
    int y0 = clamp_int(std::floor(miny), dst.clip_y0, dst.clip_y1);
    int y1 = clamp_int(std::ceil(maxy), dst.clip_y0, dst.clip_y1);
    for (int py = y0; py < y1; py++) {
        unsigned char* row = canvas_row(dst, py);
        double ry = py + 0.5 - dy;
        for (int px = x0; px < x1; px++) {
            double rx = px + 0.5 - dx;
            // Undo the rotation, then the origin: position inside the rectangle.
            double lx = rx * c + ry * s + ox;
            double ly = -rx * s + ry * c + oy;
            if (lx < 0.0 || ly < 0.0 || lx >= dw || ly >= dh)
                continue;
            int tx = texel_along(lx, dw, source.x, sw, flip_x);
            int ty = texel_along(ly, dh, source.y, sh, flip_y);
            if (tx < 0 || ty < 0 || tx >= src->width || ty >= src->height)
                continue;
            Rows::blend(row, px, tint.apply(src->pixels[static_cast<size_t>(ty) * src->width + tx]),
                        dst.format);
        }
    }
}

template <typename Rows>
void fill_rectangle(const PlatformCanvas& dst, Rectangle rect, Color color) {
    // The pixels whose centres lie inside: for whole-number edges, exactly
    // the pixels from the left edge up to the right one.
    double left = rect.x, top = rect.y;
    double right = left + static_cast<double>(rect.width), bottom = top + static_cast<double>(rect.height);
    int x0 = clamp_int(std::ceil(left - 0.5), dst.clip_x0, dst.clip_x1);
    int x1 = clamp_int(std::ceil(right - 0.5), dst.clip_x0, dst.clip_x1);
    int y0 = clamp_int(std::ceil(top - 0.5), dst.clip_y0, dst.clip_y1);
    int y1 = clamp_int(std::ceil(bottom - 0.5), dst.clip_y0, dst.clip_y1);
    for (int y = y0; y < y1; y++) {
        unsigned char* row = canvas_row(dst, y);
        for (int x = x0; x < x1; x++)
            Rows::blend(row, x, color, dst.format);
    }
}

bool draw_target_canvas(PlatformCanvas* out) {
    PlatformSurface* s = draw_target != nullptr ? draw_target : platform_window_frame();
    if (s == nullptr)
        return false;
    *out = platform_canvas_of(s);
    return true;
}

}  // namespace

PlatformCanvas platform_canvas_of(PlatformSurface* s) {
    long rowBytes = static_cast<long>(s->width) * static_cast<long>(sizeof(Color));
    unsigned char* base = reinterpret_cast<unsigned char*>(s->pixels);
    unsigned char* top = s->bottom_up ? base + static_cast<ptrdiff_t>(s->height - 1) * rowBytes : base;
    // Columns past the blit's column table are never drawn.
    int width = s->width < PLATFORM_TEXTURE_SIZE_MAX ? s->width : PLATFORM_TEXTURE_SIZE_MAX;
    return PlatformCanvas{top, s->bottom_up ? -rowBytes : rowBytes, 0, 0, width, s->height, nullptr};
}

void platform_canvas_texture(const PlatformCanvas& canvas, const PlatformSurface* src, Rectangle source,
                             Rectangle dest, Vector2 origin, float rotation, Color tint) {
    if (src == nullptr || tint.a == 0)
        return;
    if (!(dest.width > 0.0f) || !(dest.height > 0.0f))
        return;
    double sw = std::fabs(static_cast<double>(source.width));
    double sh = std::fabs(static_cast<double>(source.height));
    if (!(sw > 0.0) || !(sh > 0.0) || !std::isfinite(sw) || !std::isfinite(sh))
        return;
    double rad = static_cast<double>(rotation) * 3.14159265358979323846 / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    if (!std::isfinite(c))
        return;
    // Snap the right angles the game uses so 90/180/270 are exact.
    if (std::fabs(c) < 1e-9)
        c = 0.0;
    if (std::fabs(s) < 1e-9)
        s = 0.0;
    const Tint& lut = tint_for(tint);
    bool words = canvas.format != nullptr;
    if (c == 1.0 && s == 0.0) {
        double left = static_cast<double>(dest.x) - origin.x, top = static_cast<double>(dest.y) - origin.y;
        if (words)
            blit_upright<WordRows>(src, canvas, source, left, top, dest.width, dest.height, lut);
        else
            blit_upright<ColourRows>(src, canvas, source, left, top, dest.width, dest.height, lut);
    } else if (words) {
        blit_rotated<WordRows>(src, canvas, source, dest, origin, c, s, lut);
    } else {
        blit_rotated<ColourRows>(src, canvas, source, dest, origin, c, s, lut);
    }
}

void platform_canvas_rectangle(const PlatformCanvas& canvas, Rectangle rect, Color color) {
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || color.a == 0)
        return;
    if (canvas.format != nullptr)
        fill_rectangle<WordRows>(canvas, rect, color);
    else
        fill_rectangle<ColourRows>(canvas, rect, color);
}

unsigned int platform_texture_create(int width, int height, bool bottom_up) {
    if (width <= 0 || height <= 0 || width > PLATFORM_TEXTURE_SIZE_MAX || height > PLATFORM_TEXTURE_SIZE_MAX)
        return 0;
    Color* pixels = static_cast<Color*>(calloc(static_cast<size_t>(width) * height, sizeof(Color)));
    if (pixels == nullptr)
        return 0;
    draw_textures.push_back(PlatformSurface{pixels, width, height, bottom_up, 0});
    return static_cast<unsigned int>(draw_textures.size());
}

unsigned int platform_texture_from_pixels(const void* rgba, int width, int height) {
    unsigned int id = platform_texture_create(width, height, false);
    if (id != 0) {
        memcpy(draw_textures[id - 1].pixels, rgba, static_cast<size_t>(width) * height * sizeof(Color));
    }
    return id;
}

PlatformSurface* platform_texture_surface(unsigned int id) {
    if (id == 0 || id > draw_textures.size())
        return nullptr;
    return &draw_textures[id - 1];
}

void platform_draw_set_target(PlatformSurface* target) {
    draw_target = target;
}

RenderTexture2D LoadRenderTexture(int width, int height) {
    unsigned int id = platform_texture_create(width, height, true);
    if (id == 0)
        return RenderTexture2D{0, Texture2D{0, 0, 0, 0, 0}, Texture2D{0, 0, 0, 0, 0}};
    Texture2D tex{id, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    return RenderTexture2D{id, tex, Texture2D{0, width, height, 1, 0}};
}

void UpdateTexture(Texture2D texture, const void* pixels) {
    PlatformSurface* s = platform_texture_surface(texture.id);
    if (s == nullptr || pixels == nullptr)
        return;
    platform_frame_texture_changing(texture.id);
    memcpy(s->pixels, pixels, static_cast<size_t>(s->width) * s->height * sizeof(Color));
    s->version++;
}

void BeginTextureMode(RenderTexture2D target) {
    PlatformSurface* s = platform_texture_surface(target.texture.id);
    if (s != nullptr) {
        platform_frame_texture_changing(target.texture.id);
        s->version++;
    }
    platform_draw_set_target(s);
}

void EndTextureMode(void) {
    platform_draw_set_target(nullptr);
}

Texture2D LoadTexture(const char* fileName) {
    Image image = LoadImage(fileName);
    Texture2D tex{0, 0, 0, 0, 0};
    if (image.data != nullptr) {
        tex.id = platform_texture_from_pixels(image.data, image.width, image.height);
        if (tex.id != 0) {
            tex.width = image.width;
            tex.height = image.height;
            tex.mipmaps = 1;
            tex.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
        }
    }
    UnloadImage(image);
    return tex;
}

// The blit. A destination pixel (px, py) is covered when its centre falls
// inside the rotated destination rectangle; it then shows the source texel
// under that centre. Source rows index texture memory directly.
void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation,
                    Color tint) {
    if (draw_target == nullptr && platform_frame_keep_texture(texture, source, dest, origin, rotation, tint))
        return;
    PlatformCanvas canvas;
    if (draw_target_canvas(&canvas))
        platform_canvas_texture(canvas, platform_texture_surface(texture.id), source, dest, origin, rotation,
                                tint);
}

void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint) {
    Rectangle dest{position.x, position.y, std::fabs(source.width), std::fabs(source.height)};
    DrawTexturePro(texture, source, dest, Vector2{0.0f, 0.0f}, 0.0f, tint);
}

void DrawRectangle(int posX, int posY, int width, int height, Color color) {
    if (width <= 0 || height <= 0)
        return;
    // Edges far off any target are pulled in, so the float rectangle keeps
    // every whole-number edge that can matter exact.
    auto edge = [](long long v) {
        return static_cast<float>(v < -PLATFORM_TEXTURE_SIZE_MAX      ? -PLATFORM_TEXTURE_SIZE_MAX
                                  : v > 2 * PLATFORM_TEXTURE_SIZE_MAX ? 2 * PLATFORM_TEXTURE_SIZE_MAX
                                                                      : v);
    };
    float x0 = edge(posX), y0 = edge(posY);
    float x1 = edge(static_cast<long long>(posX) + width), y1 = edge(static_cast<long long>(posY) + height);
    Rectangle rect{x0, y0, x1 - x0, y1 - y0};
    if (draw_target == nullptr && platform_frame_keep_rectangle(rect, color))
        return;
    PlatformCanvas canvas;
    if (draw_target_canvas(&canvas))
        platform_canvas_rectangle(canvas, rect, color);
}
