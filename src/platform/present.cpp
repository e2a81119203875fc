// The fused blit: tint and format conversion happen once per source pixel,
// the enlargement is plain stores, and the rows after the first of each
// block are copies of it.
#include "platform/present.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

PresentPlacement present_fit(int unitW, int unitH, int outW, int outH) {
    if (unitW <= 0 || unitH <= 0)
        return PresentPlacement{0, 0, 0, 0, 1};
    int scale = outW / unitW < outH / unitH ? outW / unitW : outH / unitH;
    if (scale < 1)
        scale = 1;
    int width = unitW * scale, height = unitH * scale;
    return PresentPlacement{(outW - width) / 2, (outH - height) / 2, width, height, scale};
}

PresentSize present_open_size(int askW, int askH, int unitW, int unitH, int usableW, int usableH,
                              int decoration) {
    if (usableW <= 0 || usableH - decoration <= 0 || (askW <= usableW && askH <= usableH - decoration))
        return PresentSize{askW, askH};
    PresentPlacement at = present_fit(unitW, unitH, usableW, usableH - decoration);
    return PresentSize{at.width, at.height};
}

bool present_renderer_is_gpu(const char* rendererName, bool accelerated, const char* glRenderer) {
    if (rendererName == nullptr || !accelerated || strcmp(rendererName, "software") == 0)
        return false;
    if (strncmp(rendererName, "opengl", 6) != 0)
        return true;  // Direct3D, Metal, Vulkan: a driver of a device
    if (glRenderer == nullptr)
        return false;
    const char* cpu[] = {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"};
    for (const char* name : cpu) {
        if (strstr(glRenderer, name) != nullptr)
            return false;
    }
    return true;
}

bool present_gpu_worth_probing(int deviceNodes, const char* forceSoftware) {
    if (forceSoftware != nullptr && forceSoftware[0] != '\0' && strcmp(forceSoftware, "0") != 0)
        return false;
    return deviceNodes != 0;
}

bool present_use_renderer(int mode, bool visibleDriver, bool rendererIsGpu) {
    if (mode == PLATFORM_PRESENT_SOFTWARE)
        return false;
    if (mode == PLATFORM_PRESENT_ACCELERATED)
        return true;
    return visibleDriver && rendererIsGpu;
}

namespace {

// One channel times a tint channel, rounded as the software drawing does.
inline uint32_t tint_channel(int value, int tint) {
    return static_cast<uint32_t>((value * tint + 127) / 255);
}

struct ChannelTables {
    uint32_t r[256];
    uint32_t g[256];
    uint32_t b[256];
};

// Tinted channel values already moved to their place in the word.
void build_tables(ChannelTables* t, Color tint, const PresentFormat& f) {
    for (int v = 0; v < 256; v++) {
        t->r[v] = tint_channel(v, tint.r) << f.rshift;
        t->g[v] = tint_channel(v, tint.g) << f.gshift;
        t->b[v] = tint_channel(v, tint.b) << f.bshift;
    }
}

constexpr int PRESENT_ROW_MAX = 4096;

void convert_row(const Color* row, int sw, const ChannelTables& t, uint32_t alpha, uint32_t* words) {
    for (int x = 0; x < sw; x++) {
        words[x] = t.r[row[x].r] | t.g[row[x].g] | t.b[row[x].b] | alpha;
    }
}

#if defined(__SSE2__)
// Four untinted colours (RGBA in memory) as four window words: each channel
// masked out and shifted into its place, in registers.
struct PlainShifts {
    __m128i low, alpha, r, g, b;
};
inline PlainShifts plain_shifts(const PresentFormat& f) {
    return PlainShifts{_mm_set1_epi32(0xFF), _mm_set1_epi32(static_cast<int>(f.alpha)),
                       _mm_cvtsi32_si128(f.rshift), _mm_cvtsi32_si128(f.gshift), _mm_cvtsi32_si128(f.bshift)};
}
inline __m128i plain_words(__m128i s, const PlainShifts& k) {
    __m128i r = _mm_and_si128(s, k.low), g = _mm_and_si128(_mm_srli_epi32(s, 8), k.low),
            b = _mm_and_si128(_mm_srli_epi32(s, 16), k.low);
    return _mm_or_si128(_mm_or_si128(_mm_sll_epi32(r, k.r), _mm_sll_epi32(g, k.g)),
                        _mm_or_si128(_mm_sll_epi32(b, k.b), k.alpha));
}
#endif

// The same for an untinted row, without tables: the channels moved into
// place, and in the colour's own byte order a plain copy with the alpha
// bits set, which the compiler turns into four-word operations.
void convert_plain_row(const Color* row, int sw, const PresentFormat& f, uint32_t* words) {
    if (std::endian::native == std::endian::little && f.rshift == 0 && f.gshift == 8 && f.bshift == 16) {
        for (int x = 0; x < sw; x++) {
            uint32_t word;
            memcpy(&word, row + x, sizeof(word));
            words[x] = (word & 0x00FFFFFFu) | f.alpha;
        }
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    const PlainShifts k = plain_shifts(f);
    for (; x + 4 <= sw; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + x), plain_words(s, k));
    }
#endif
    for (; x < sw; x++) {
        words[x] = (static_cast<uint32_t>(row[x].r) << f.rshift) |
                   (static_cast<uint32_t>(row[x].g) << f.gshift) |
                   (static_cast<uint32_t>(row[x].b) << f.bshift) | f.alpha;
    }
}

#if defined(__SSE2__)
// One pixel's 4 x 4 block: the same four words down four rows of `step`
// bytes, written past the caches.
inline void stream_block(unsigned char* at, ptrdiff_t step, __m128i block) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(at), block);
    _mm_stream_si128(reinterpret_cast<__m128i*>(at + step), block);
    _mm_stream_si128(reinterpret_cast<__m128i*>(at + 2 * step), block);
    _mm_stream_si128(reinterpret_cast<__m128i*>(at + 3 * step), block);
}
#endif

// The x4 block rows of one source row written with streaming stores: the
// window's memory is read by the display server after every frame, so
// ordinary stores would first fetch each line back from it for nothing.
// False when this machine or this placement cannot (unaligned rows).
bool stream_block_x4(const uint32_t* words, int sw, unsigned char* first, int pitch) {
#if defined(__SSE2__)
    if ((reinterpret_cast<uintptr_t>(first) & 15) != 0 || (pitch & 15) != 0)
        return false;
    for (int x = 0; x < sw; x++)
        stream_block(first + static_cast<ptrdiff_t>(x) * 16, pitch,
                     _mm_set1_epi32(static_cast<int>(words[x])));
    return true;
#else
    (void)words, (void)sw, (void)first, (void)pitch;
    return false;
#endif
}

// The x4 block rows of one untinted source row, converted four pixels at a
// time in registers (any channel order, by shifts) and streamed as above;
// the source row is copied to `keep` on the way when it is given. False
// when this machine or this placement cannot.
bool stream_plain_x4(const Color* row, int sw, const PresentFormat& f, unsigned char* first, int pitch,
                     Color* keep) {
#if defined(__SSE2__)
    if ((reinterpret_cast<uintptr_t>(first) & 15) != 0 || (pitch & 15) != 0 || sw % 4 != 0)
        return false;
    const PlainShifts k = plain_shifts(f);
    for (int x = 0; x < sw; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        if (keep != nullptr)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(keep + x), s);
        __m128i w = plain_words(s, k);
        unsigned char* at = first + static_cast<ptrdiff_t>(x) * 16;
        stream_block(at, pitch, _mm_shuffle_epi32(w, 0x00));
        stream_block(at + 16, pitch, _mm_shuffle_epi32(w, 0x55));
        stream_block(at + 32, pitch, _mm_shuffle_epi32(w, 0xAA));
        stream_block(at + 48, pitch, _mm_shuffle_epi32(w, 0xFF));
    }
    return true;
#else
    (void)row, (void)sw, (void)f, (void)first, (void)pitch, (void)keep;
    return false;
#endif
}

// One enlarged row of the window, and room for the last pixel's block
// stores to run past its end.
constexpr int PRESENT_WIDE_MAX = 16384;

// Spreads each converted word over `scale` neighbours of `wide` four words
// at a time: at x2 and x3 four source words make two and three stores of
// shuffled lanes; from x4 up each word is stored as one or more four-word
// blocks, the next pixel's first block overwriting what spilled over from
// the last. Writes up to three words past sw * scale. False where this
// machine has no four-word stores.
bool spread_wide(const uint32_t* words, int sw, int scale, uint32_t* wide) {
#if defined(__SSE2__)
    int x = 0;
    if (scale == 2) {
        for (; x + 4 <= sw; x += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + 2 * x), _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + 2 * x + 4), _mm_unpackhi_epi32(v, v));
        }
    } else if (scale == 3) {
        for (; x + 4 <= sw; x += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + x));
            __m128i* out = reinterpret_cast<__m128i*>(wide + 3 * x);
            _mm_storeu_si128(out, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
            _mm_storeu_si128(out + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
            _mm_storeu_si128(out + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
        }
    } else if (scale >= 4) {
        for (; x < sw; x++) {
            __m128i block = _mm_set1_epi32(static_cast<int>(words[x]));
            uint32_t* out = wide + x * scale;
            for (int k = 0; k < scale; k += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), block);
        }
    }
    for (; x < sw; x++) {
        for (int k = 0; k < scale; k++)
            wide[x * scale + k] = words[x];
    }
    return true;
#else
    (void)words, (void)sw, (void)scale, (void)wide;
    return false;
#endif
}

// Copies the n words of `wide` into each of `rows` window rows from
// `first`; with `stream`, past the caches where the rows are aligned.
// Streaming pays from x5 up, where the picture is several times larger than
// a core's cache and the rows would only be fetched to be overwritten: in
// the paced game under X, with the picture sent from its own image, the game
// spent 0.13 to 0.19 ms less per frame at x5, x6 and x8, and the X server no
// more (it reads the rows once, whichever way they were written). Below x5
// the library's copy is faster: the rows still fit in the caches.
void copy_rows(const uint32_t* wide, int n, unsigned char* first, int pitch, int rows, bool stream) {
#if defined(__SSE2__)
    if (stream && (reinterpret_cast<uintptr_t>(first) & 15) == 0 && (pitch & 15) == 0) {
        const __m128i* in = reinterpret_cast<const __m128i*>(wide);
        int blocks = n / 4, tail = n % 4;
        for (int r = 0; r < rows; r++) {
            unsigned char* row = first + static_cast<ptrdiff_t>(r) * pitch;
            __m128i* out = reinterpret_cast<__m128i*>(row);
            for (int i = 0; i < blocks; i++)
                _mm_stream_si128(out + i, _mm_load_si128(in + i));
            if (tail > 0)
                memcpy(out + blocks, in + blocks, static_cast<size_t>(tail) * sizeof(uint32_t));
        }
        return;
    }
#else
    (void)stream;
#endif
    for (int r = 0; r < rows; r++)
        memcpy(first + static_cast<ptrdiff_t>(r) * pitch, wide, static_cast<size_t>(n) * sizeof(uint32_t));
}

// The scale from which copy_rows streams.
constexpr int PRESENT_STREAM_SCALE = 5;

// Spreads each converted word over `scale` neighbours.
void spread_row(const uint32_t* words, int sw, int scale, uint32_t* out) {
    if (scale == 4) {
        for (int x = 0; x < sw; x++) {
            uint32_t w = words[x];
            out[4 * x] = w;
            out[4 * x + 1] = w;
            out[4 * x + 2] = w;
            out[4 * x + 3] = w;
        }
        return;
    }
    for (int x = 0; x < sw; x++) {
        for (int k = 0; k < scale; k++)
            out[x * scale + k] = words[x];
    }
}

}  // namespace

void present_warm_rows(const void* destination, int pitch, int left, int top, int rows, int width) {
    if (destination == nullptr || rows <= 0 || width <= 0)
        return;
    const unsigned char* base = static_cast<const unsigned char*>(destination);
    for (int y = top; y < top + rows; y++) {
        const unsigned char* first =
            base + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(left) * 4;
        const unsigned char* end = first + static_cast<ptrdiff_t>(width) * 4;
        // One address in each page the row crosses, the last one included.
        for (const unsigned char* at = first; at < end; at += 4096)
            __builtin_prefetch(at);
        __builtin_prefetch(end - 1);
    }
}

void present_blit(const Color* source, int sw, int sh, bool bottomUp, Color tint, void* destination,
                  int pitch, int x0, int y0, int scale, const PresentFormat& format, Color* keep) {
    if (source == nullptr || destination == nullptr || sw <= 0 || sh <= 0 || sw > PRESENT_ROW_MAX ||
        scale < 1) {
        return;
    }
    static ChannelTables tables;
    alignas(64) static uint32_t wide[PRESENT_WIDE_MAX + 4];  // one enlarged row; see spread_wide
    static Color tablesTint = {0, 0, 0, 0};
    static PresentFormat tablesFormat = {-1, -1, -1, 0};
    if (!present_same_tint(tablesTint, tint) || tablesFormat.rshift != format.rshift ||
        tablesFormat.gshift != format.gshift || tablesFormat.bshift != format.bshift) {
        build_tables(&tables, tint, format);
        tablesTint = tint;
        tablesFormat = format;
    }
    unsigned char* base = static_cast<unsigned char*>(destination);
    size_t rowBytes = static_cast<size_t>(sw) * scale * sizeof(uint32_t);
    uint32_t words[PRESENT_ROW_MAX];
    bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255;
    for (int y = 0; y < sh; y++) {
        const Color* row = source + static_cast<size_t>(bottomUp ? sh - 1 - y : y) * sw;
        unsigned char* first = base + static_cast<ptrdiff_t>(y0 + y * scale) * pitch + x0 * 4;
        if (y + PRESENT_WARM_AHEAD < sh)
            present_warm_rows(destination, pitch, x0, y0 + (y + PRESENT_WARM_AHEAD) * scale, scale,
                              sw * scale);
        Color* kept = keep != nullptr ? keep + static_cast<size_t>(y) * sw : nullptr;
        if (scale == 4 && plain && stream_plain_x4(row, sw, format, first, pitch, kept))
            continue;
        if (kept != nullptr)
            memcpy(kept, row, static_cast<size_t>(sw) * sizeof(Color));
        // At scale 1 the converted row is the destination row itself.
        uint32_t* out = scale == 1 ? reinterpret_cast<uint32_t*>(first) : words;
        if (plain)
            convert_plain_row(row, sw, format, out);
        else
            convert_row(row, sw, tables, format.alpha, out);
        if (scale == 1)
            continue;
        if (scale == 4 && stream_block_x4(words, sw, first, pitch))
            continue;
        if (sw * scale <= PRESENT_WIDE_MAX && spread_wide(words, sw, scale, wide)) {
            copy_rows(wide, sw * scale, first, pitch, scale, scale >= PRESENT_STREAM_SCALE);
            continue;
        }
        spread_row(words, sw, scale, reinterpret_cast<uint32_t*>(first));
        for (int k = 1; k < scale; k++)
            memcpy(first + static_cast<ptrdiff_t>(k) * pitch, first, rowBytes);
    }
#if defined(__SSE2__)
    if (scale >= 4)
        _mm_sfence();  // any streamed rows and blocks reach memory before anyone reads them
#endif
}

void present_fill_black(void* destination, int pitch, int x, int y, int w, int h,
                        const PresentFormat& format) {
    if (destination == nullptr || w <= 0 || h <= 0)
        return;
    unsigned char* base = static_cast<unsigned char*>(destination);
    for (int row = y; row < y + h; row++) {
        uint32_t* out = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(row) * pitch) + x;
        for (int i = 0; i < w; i++)
            out[i] = format.alpha;
    }
}

Color present_colour_of(uint32_t word, const PresentFormat& format) {
    return Color{static_cast<unsigned char>(word >> format.rshift),
                 static_cast<unsigned char>(word >> format.gshift),
                 static_cast<unsigned char>(word >> format.bshift), 255};
}
