// Software drawing: textures are CPU pictures, and every draw call is a
// nearest-neighbour blit with tint and "source over" alpha blending into the
// current target (the window frame, or a render texture in texture mode).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/internal.h"
#include "platform/platform_test.h"

namespace {

// Slot i holds texture id i + 1 until UnloadTexture frees its pixels; the
// slot stays, so a stale handle finds no pixels instead of another texture.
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

#ifdef __SSE2__
// x / 255 in every 16-bit lane, for every x up to 255 * 255 + 127:
// (x + 1 + (x >> 8)) >> 8.
inline __m128i div255_epi16(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
#endif

// blend_pixel over a run of pixels. Four at a time where SSE2 is there:
// every channel as (s * a + d * (255 - a) + 127) / 255, with the source
// alpha channel taken as 255, which is blend_pixel's arithmetic for every
// alpha (0 leaves the pixel, 255 replaces it) without its branches. Runs
// of four clear or four opaque texels skip the arithmetic.
void blend_colours(Color* dst, const Color* src, int n) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    const __m128i keepColour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaAsFull = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(127);
    auto mix = [&](__m128i s16, __m128i d16) {
        __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        s16 = _mm_or_si128(_mm_and_si128(s16, keepColour), alphaAsFull);
        return div255_epi16(_mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a16))), half));
    };
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i alpha = _mm_srli_epi32(s, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF)
            continue;
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xFFFF) {
            _mm_storeu_si128(out, s);
            continue;
        }
        __m128i d = _mm_loadu_si128(out);
        __m128i lo = mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; i++)
        blend_pixel(dst + i, src[i]);
}

// Row access of the two kinds of canvas, chosen once per draw call: `n`
// source pixels over the row from column x (clear ones leave it as it is).
struct ColourRows {
    static void blend(unsigned char* row, int x, Color c, const PresentFormat*) {
        blend_pixel(reinterpret_cast<Color*>(row) + x, c);
    }
    static void blend_span(unsigned char* row, int x, const Color* src, int n, const PresentFormat*) {
        blend_colours(reinterpret_cast<Color*>(row) + x, src, n);
    }
};
struct WordRows {
    static void blend(unsigned char* row, int x, Color c, const PresentFormat* f) {
        blend_word(reinterpret_cast<uint32_t*>(row) + x, c, *f);
    }
    static void blend_span(unsigned char* row, int x, const Color* src, int n, const PresentFormat* f) {
        uint32_t* words = reinterpret_cast<uint32_t*>(row) + x;
        for (int i = 0; i < n; i++)
            blend_word(words + i, src[i], *f);
    }
};

// A run of draws kept as layers (see platform_layer_record_begin): layer 0
// holds, for every pixel of the box, the first texel a draw left there;
// `extras` the later ones, in the order they came. Blending layer 0 and then
// the extras in order is blending every texel in the order drawn, pixel by
// pixel, since a pixel's blend never looks at its neighbours and a clear
// texel leaves it as it is.
constexpr int DRAW_LAYER_TEXELS = PLATFORM_LAYER_WIDTH * PLATFORM_LAYER_HEIGHT;
constexpr int DRAW_LAYER_ROWS = PLATFORM_LAYER_HEIGHT;
// Texels over texels already in the box (glyphs that overlap): one for
// every sixteen of the box.
constexpr int DRAW_LAYER_EXTRAS = DRAW_LAYER_TEXELS / 16;

struct DrawLayerExtra {
    int at;  // index into the box
    Color texel;
};

struct DrawLayer {
    int x0, y0, width, height;  // the box, in target pixels
    Color texels[DRAW_LAYER_TEXELS];
    int first[DRAW_LAYER_ROWS], last[DRAW_LAYER_ROWS];  // each row's texels; last < first: none
    int extra_count;
    DrawLayerExtra extras[DRAW_LAYER_EXTRAS];
};

DrawLayer draw_layers[PLATFORM_LAYER_SLOTS];
DrawLayer* draw_recording = nullptr;  // the layer being recorded, if any
bool draw_recording_failed = false;
PlatformCanvas draw_recording_canvas;

// Rows that record into `draw_recording` instead of blending; the texels
// come untinted (the tint is applied when the layer is drawn).
struct LayerRows {
    static void blend_span(unsigned char* row, int x, const Color* src, int n, const PresentFormat*) {
        DrawLayer& layer = *draw_recording;
        long y = (row - draw_recording_canvas.top) / draw_recording_canvas.pitch;
        long ly = y - layer.y0;
        for (int i = 0; i < n; i++) {
            if (src[i].a == 0)
                continue;
            long lx = static_cast<long>(x) + i - layer.x0;
            if (ly < 0 || ly >= layer.height || lx < 0 || lx >= layer.width) {
                draw_recording_failed = true;
                return;
            }
            int at = static_cast<int>(ly * layer.width + lx);
            if (layer.texels[at].a == 0) {
                layer.texels[at] = src[i];
                layer.first[ly] = std::min(layer.first[ly], static_cast<int>(lx));
                layer.last[ly] = std::max(layer.last[ly], static_cast<int>(lx));
            } else if (layer.extra_count < DRAW_LAYER_EXTRAS) {
                layer.extras[layer.extra_count++] = DrawLayerExtra{at, src[i]};
            } else {
                draw_recording_failed = true;
                return;
            }
        }
    }
};

// A blit's texels for one destination row, tinted, clear where no texel
// falls: what blend_span takes.
Color draw_span[PLATFORM_TEXTURE_SIZE_MAX];
constexpr Color DRAW_CLEAR = {0, 0, 0, 0};

inline unsigned char* canvas_row(const PlatformCanvas& c, int y) {
    return c.top + static_cast<ptrdiff_t>(y) * c.pitch;
}

// A draw call's tint: every texel channel times the tint's, (v * t + 127) / 255.
struct Tint {
    bool plain;  // white: texels pass unchanged
    Color colour;
    explicit Tint(Color t) : plain(t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255), colour(t) {}
};

// `n` texels through the tint, four at a time where SSE2 is there. A clear
// texel stays clear.
void tint_colours(Color* out, const Color* in, int n, const Tint& tint) {
    const Color t = tint.colour;
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(127);
    const __m128i by = _mm_set_epi16(t.a, t.b, t.g, t.r, t.a, t.b, t.g, t.r);
    auto times = [&](__m128i v16) { return div255_epi16(_mm_add_epi16(_mm_mullo_epi16(v16, by), half)); };
    for (; i + 4 <= n; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i lo = times(_mm_unpacklo_epi8(v, zero)), hi = times(_mm_unpackhi_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; i++)
        out[i] =
            Color{mul255(in[i].r, t.r), mul255(in[i].g, t.g), mul255(in[i].b, t.b), mul255(in[i].a, t.a)};
}

// out[i] = in[n - 1 - i]: a texel row read right to left.
void reverse_colours(Color* out, const Color* in, int n) {
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 4 - i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi32(v, 0x1B));
    }
#endif
    for (; i < n; i++)
        out[i] = in[n - 1 - i];
}

// The gathered span of a blit row, tinted in place, then blended.
template <typename Rows>
inline void blend_gathered(unsigned char* row, int x, int n, const Tint& tint, const PresentFormat* format) {
    if (!tint.plain)
        tint_colours(draw_span, draw_span, n, tint);
    Rows::blend_span(row, x, draw_span, n, format);
}

// Clamp a float to an int range that keeps all later arithmetic safe.
inline int clamp_int(double v, int lo, int hi) {
    if (!(v >= lo))
        return lo;  // NaN lands here too
    if (v > hi)
        return hi;
    return static_cast<int>(v);
}

// Texel positions along a row in 16.16 fixed point: `first` at the row's
// first pixel, `step` per pixel; positions in [lo, hi) fall on a texel of
// both the source rectangle and the texture, the texel position >> 16.
struct FixedWalk {
    int64_t first, step, lo, hi;
    bool inside(int64_t p) const { return static_cast<uint64_t>(p - lo) < static_cast<uint64_t>(hi - lo); }
    // [*a, *b): the pixels 0..n - 1 whose positions first + i * step are
    // inside, one run since the positions move one way.
    void range(int n, int* a, int* b) const {
        int64_t from = 0, to = 0;
        if (step == 0) {
            to = inside(first) ? n : 0;
        } else if (step > 0) {
            from = ceil_div(lo - first, step);
            to = ceil_div(hi - first, step);
        } else {
            from = floor_div(first - hi, -step) + 1;
            to = floor_div(first - lo, -step) + 1;
        }
        from = std::clamp<int64_t>(from, 0, n);
        *a = static_cast<int>(from);
        *b = static_cast<int>(std::clamp<int64_t>(to, from, n));
    }
    static int64_t floor_div(int64_t x, int64_t d) {  // d > 0
        int64_t q = x / d;
        return q * d > x ? q - 1 : q;
    }
    static int64_t ceil_div(int64_t x, int64_t d) { return -floor_div(-x, d); }
};

// Every walk of the test hook draws pixel by pixel, testing each position.
bool draw_plain_walks = false;

// The texels at pixels a .. a + n - 1 of two walks that stay inside the
// picture there. A walk along a texture row or column at one texel per
// pixel, the usual half and quarter turns, is a copy or a fixed stride.
void gather_walk(const PlatformSurface* src, const FixedWalk& wx, const FixedWalk& wy, int a, int n,
                 Color* out) {
    int64_t u = wx.first + a * wx.step, v = wy.first + a * wy.step;
    const ptrdiff_t width = src->width;
    if (wy.step == 0) {
        const Color* texels = src->pixels + static_cast<ptrdiff_t>(v >> 16) * width;
        if (wx.step == 65536) {
            memcpy(out, texels + (u >> 16), static_cast<size_t>(n) * sizeof(Color));
        } else if (wx.step == -65536) {
            reverse_colours(out, texels + (u >> 16) - (n - 1), n);
        } else {
            for (int i = 0; i < n; i++, u += wx.step)
                out[i] = texels[u >> 16];
        }
        return;
    }
    if (wx.step == 0 && (wy.step == 65536 || wy.step == -65536)) {
        const Color* texel = src->pixels + static_cast<ptrdiff_t>(v >> 16) * width + (u >> 16);
        ptrdiff_t stride = wy.step > 0 ? width : -width;
        for (int i = 0; i < n; i++, texel += stride)
            out[i] = *texel;
        return;
    }
    for (int i = 0; i < n; i++, u += wx.step, v += wy.step)
        out[i] = src->pixels[static_cast<ptrdiff_t>(v >> 16) * width + (u >> 16)];
}

// Source texels along one axis of a blit: the texel under a destination
// pixel centre at offset `at` (pixels) into the destination span, or -1 when
// the centre is outside. Works out the scale once, so a blit pays one
// multiply per pixel and axis.
struct TexelAxis {
    double span, from, size, step;
    bool flip;
    TexelAxis(double span, double from, double size, bool flip)
        : span(span), from(from), size(size), step(size / span), flip(flip) {}
    int at(double at) const {
        if (!(at >= 0.0 && at < span))
            return -1;
        double t = flip ? from + size - at * step : from + at * step;
        if (flip && at == 0.0)
            t -= 1.0;  // the far edge belongs to the last texel
        // Below zero is outside; truncation is the floor from there up.
        return t >= 0.0 && t <= 1.0e9 ? static_cast<int>(t) : -1;  // NaN lands on -1 too
    }
    // The same texels along a row of pixels in 16.16 fixed point, for
    // a turned picture: `at0` is the offset at the row's first pixel and
    // `dat` its change per pixel. False when the numbers are too large for
    // it (hostile rectangles), and the caller asks `at` pixel by pixel.
    bool walk(double at0, double dat, int n, int texels, FixedWalk* out) const {
        const double one = 65536.0, limit = 1099511627776.0;  // 2^40
        double sign = flip ? -1.0 : 1.0;
        double u0 = (flip ? from + size : from) + sign * at0 * step, du = sign * dat * step;
        double u1 = u0 + du * n;
        if (!(std::fabs(u0) < limit && std::fabs(u1) < limit && std::fabs(from) + size < limit))
            return false;  // NaN fails here too
        // Flipped, a position on a texel's far edge belongs to that texel:
        // one fixed-point unit down turns the floor into that rule.
        int64_t edge = flip ? 1 : 0;
        out->first = static_cast<int64_t>(std::llround(u0 * one)) - edge;
        out->step = static_cast<int64_t>(std::llround(du * one));
        int64_t lo = static_cast<int64_t>(std::llround(from * one)),
                hi = static_cast<int64_t>(std::llround((from + size) * one));
        out->lo = lo > 0 ? lo : 0;
        out->hi = hi < static_cast<int64_t>(texels) * 65536 ? hi : static_cast<int64_t>(texels) * 65536;
        return true;
    }
};

// +1 when columns[x0..x1) are whole texels that step one to the right per
// pixel, -1 when one to the left (a mirrored picture), 0 otherwise.
int run_direction(const int* columns, int x0, int x1) {
    if (x1 <= x0 || columns[x0] < 0)
        return 0;
    for (int dir : {1, -1}) {
        bool run = true;
        for (int px = x0 + 1; px < x1 && run; px++)
            run = columns[px] == columns[x0] + dir * (px - x0);
        if (run && columns[x1 - 1] >= 0)
            return dir;
    }
    return 0;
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
    TexelAxis across(dw, source.x, sw, flip_x), down(dh, source.y, sh, flip_y);
    for (int px = x0; px < x1; px++) {
        int tx = across.at(px + 0.5 - left);
        columns[px] = tx >= src->width ? -1 : tx;
    }
    // A pixel whose centre falls off the picture is left as it is: the
    // columns at either end that do are not drawn at all.
    while (x0 < x1 && columns[x0] < 0)
        x0++;
    while (x1 > x0 && columns[x1 - 1] < 0)
        x1--;
    // At one texel per pixel, read left to right or mirrored, a texel row is
    // the span itself, reversed or tinted on the way: no texel is looked up
    // one by one.
    int run = run_direction(columns, x0, x1);
    for (int py = y0; py < y1; py++) {
        int ty = down.at(py + 0.5 - top);
        if (ty < 0 || ty >= src->height)
            continue;
        const Color* texels = src->pixels + static_cast<size_t>(ty) * src->width;
        if (run != 0) {
            int n = x1 - x0;
            const Color* span = run > 0 ? texels + columns[x0] : texels + columns[x0] - (n - 1);
            if (run < 0) {
                reverse_colours(draw_span, span, n);
                span = draw_span;
            }
            if (!tint.plain) {
                tint_colours(draw_span, span, n, tint);
                span = draw_span;
            }
            Rows::blend_span(canvas_row(dst, py), x0, span, n, dst.format);
            continue;
        }
        for (int px = x0; px < x1; px++) {
            int tx = columns[px];
            draw_span[px - x0] = tx < 0 ? DRAW_CLEAR : texels[tx];
        }
        blend_gathered<Rows>(canvas_row(dst, py), x0, x1 - x0, tint, dst.format);
    }
}

// Narrows [from, to) to the pixels of a row whose centres can lie inside
// the rectangle: along the row, the rectangle coordinates are
// lx = cx * t + bx and ly = cy * t + by with t = px + 0.5 - dx, and each must
// stay in [0, size). The span is widened by a pixel on either side, so the
// exact per-pixel test still decides at the edges.
inline void rotated_row_span(double cx, double bx, double w, double cy, double by, double h, double dx,
                             int* from, int* to) {
    double lo = -1e300, hi = 1e300;
    const double slope[2] = {cx, cy}, base[2] = {bx, by}, size[2] = {w, h};
    for (int i = 0; i < 2; i++) {
        if (slope[i] == 0.0) {
            if (!(base[i] >= 0.0 && base[i] < size[i]))
                hi = lo;  // the whole row is outside
            continue;
        }
        double a = -base[i] / slope[i], b = (size[i] - base[i]) / slope[i];
        lo = std::fmax(lo, std::fmin(a, b));
        hi = std::fmin(hi, std::fmax(a, b));
    }
    if (!(hi >= lo)) {
        *to = *from;
        return;
    }
    int first = clamp_int(std::floor(lo + dx - 0.5) - 1.0, *from, *to);
    int last = clamp_int(std::ceil(hi + dx - 0.5) + 2.0, *from, *to);
    *from = first;
    *to = last;
}

// Any rotation: every pixel of the rotated rectangle is taken back into it.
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
    TexelAxis across(dw, source.x, sw, flip_x), down(dh, source.y, sh, flip_y);
    for (int py = y0; py < y1; py++) {
        unsigned char* row = canvas_row(dst, py);
        double ry = py + 0.5 - dy;
        int from = x0, to = x1;
        rotated_row_span(c, ry * s + ox, dw, -s, ry * c + oy, dh, dx, &from, &to);
        if (to <= from)
            continue;
        double rx0 = from + 0.5 - dx;
        FixedWalk wx, wy;
        if (across.walk(rx0 * c + ry * s + ox, c, to - from, src->width, &wx) &&
            down.walk(-rx0 * s + ry * c + oy, -s, to - from, src->height, &wy)) {
            if (wx.hi <= wx.lo || wy.hi <= wy.lo)
                continue;  // the rectangle lies off the texture
            if (draw_plain_walks) {
                int64_t u = wx.first, v = wy.first;
                for (int i = 0; i < to - from; i++, u += wx.step, v += wy.step) {
                    bool inside = wx.inside(u) && wy.inside(v);
                    draw_span[i] = inside ? src->pixels[static_cast<size_t>(v >> 16) * src->width + (u >> 16)]
                                          : DRAW_CLEAR;
                }
                blend_gathered<Rows>(row, from, to - from, tint, dst.format);
                continue;
            }
            // Only the pixels whose texels lie on the picture: the rest are
            // clear and would leave the row as it is.
            int ax, bx, ay, by;
            wx.range(to - from, &ax, &bx);
            wy.range(to - from, &ay, &by);
            int a = std::max(ax, ay), b = std::min(bx, by);
            if (a < b) {
                gather_walk(src, wx, wy, a, b - a, draw_span);
                blend_gathered<Rows>(row, from + a, b - a, tint, dst.format);
            }
            continue;
        }
        for (int px = from; px < to; px++) {
            double rx = px + 0.5 - dx;
            // Undo the rotation, then the origin: position inside the rectangle.
            double lx = rx * c + ry * s + ox;
            double ly = -rx * s + ry * c + oy;
            int tx = across.at(lx), ty = down.at(ly);
            bool inside = tx >= 0 && ty >= 0 && tx < src->width && ty < src->height;
            draw_span[px - from] =
                inside ? src->pixels[static_cast<size_t>(ty) * src->width + tx] : DRAW_CLEAR;
        }
        blend_gathered<Rows>(row, from, to - from, tint, dst.format);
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
    if (draw_recording != nullptr && canvas.top == draw_recording_canvas.top) {
        const Tint plain(WHITE);
        if (c == 1.0 && s == 0.0) {
            double left = static_cast<double>(dest.x) - origin.x,
                   top = static_cast<double>(dest.y) - origin.y;
            blit_upright<LayerRows>(src, canvas, source, left, top, dest.width, dest.height, plain);
        } else {
            blit_rotated<LayerRows>(src, canvas, source, dest, origin, c, s, plain);
        }
        return;
    }
    const Tint lut(tint);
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
    if (id == 0 || id > draw_textures.size() || draw_textures[id - 1].pixels == nullptr)
        return nullptr;
    return &draw_textures[id - 1];
}

void UnloadTexture(Texture2D texture) {
    PlatformSurface* s = platform_texture_surface(texture.id);
    if (s == nullptr)
        return;
    // A frame kept for presentation may still read it: draw that first.
    platform_frame_texture_changing(texture.id);
    if (draw_target == s)
        draw_target = nullptr;
    free(s->pixels);
    *s = PlatformSurface{nullptr, 0, 0, false, 0};
}

const Color* platform_test_texture_pixels(Texture2D texture, int* width, int* height) {
    PlatformSurface* s = platform_texture_surface(texture.id);
    if (width)
        *width = s ? s->width : 0;
    if (height)
        *height = s ? s->height : 0;
    return s ? s->pixels : nullptr;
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

const PlatformSurface* platform_draw_target(void) {
    return draw_target;
}

bool platform_layer_record_begin(int slot, int x0, int y0, int x1, int y1) {
    PlatformCanvas canvas;
    if (slot < 0 || slot >= PLATFORM_LAYER_SLOTS || draw_target == nullptr || !draw_target_canvas(&canvas))
        return false;
    x0 = std::max(x0, canvas.clip_x0);
    y0 = std::max(y0, canvas.clip_y0);
    x1 = std::max(std::min(x1, canvas.clip_x1), x0);
    y1 = std::max(std::min(y1, canvas.clip_y1), y0);
    long w = x1 - x0, h = y1 - y0;
    if (h > DRAW_LAYER_ROWS || w * h > DRAW_LAYER_TEXELS)
        return false;
    DrawLayer& layer = draw_layers[slot];
    layer.x0 = x0;
    layer.y0 = y0;
    layer.width = static_cast<int>(w);
    layer.height = static_cast<int>(h);
    memset(layer.texels, 0, static_cast<size_t>(w * h) * sizeof(Color));
    for (int row = 0; row < layer.height; row++) {
        layer.first[row] = layer.width;
        layer.last[row] = -1;
    }
    layer.extra_count = 0;
    draw_recording = &layer;
    draw_recording_failed = false;
    draw_recording_canvas = canvas;
    return true;
}

bool platform_layer_record_end(void) {
    bool kept = draw_recording != nullptr && !draw_recording_failed;
    draw_recording = nullptr;
    return kept;
}

void platform_layer_draw(int slot, Color tint) {
    PlatformCanvas canvas;
    if (slot < 0 || slot >= PLATFORM_LAYER_SLOTS || tint.a == 0 || draw_target == nullptr ||
        !draw_target_canvas(&canvas))
        return;
    const DrawLayer& layer = draw_layers[slot];
    const Tint t(tint);
    for (int row = 0; row < layer.height; row++) {
        if (layer.last[row] < layer.first[row])
            continue;
        int n = layer.last[row] - layer.first[row] + 1;
        const Color* span = layer.texels + static_cast<size_t>(row) * layer.width + layer.first[row];
        if (!t.plain) {
            tint_colours(draw_span, span, n, t);
            span = draw_span;
        }
        ColourRows::blend_span(canvas_row(canvas, layer.y0 + row), layer.x0 + layer.first[row], span, n,
                               nullptr);
    }
    for (int i = 0; i < layer.extra_count; i++) {
        const DrawLayerExtra& extra = layer.extras[i];
        Color texel = extra.texel;
        if (!t.plain)
            tint_colours(&texel, &texel, 1, t);
        int row = extra.at / layer.width, column = extra.at % layer.width;
        blend_pixel(reinterpret_cast<Color*>(canvas_row(canvas, layer.y0 + row)) + layer.x0 + column, texel);
    }
}

void platform_test_plain_walks(bool on) {
    draw_plain_walks = on;
}
