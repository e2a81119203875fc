// Private to the renderer's units (raycaster*.cpp): the frame's shared
// state, the coverage bits, the shading tables, the grid traversal and the
// passes each unit offers the others.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__clang__)
#include <immintrin.h>
#endif
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "pixelbuffer.h"
#include "raycaster.h"
#include "world.h"

// The picture must not depend on how the compiler fuses multiplies and adds:
// every product and sum in the renderer is rounded to single precision on
// its own.
#ifdef __clang__
#pragma clang fp contract(off)
#endif

namespace raycaster_internal {

// Everything on screen follows the view's size: at 320 x 240 the horizon
// lies between rows 119 and 120 and a unit-high wall at distance d is
// trunc(240 / d) rows tall.
constexpr int HORIZON = SCREEN_HEIGHT / 2;  // first row of the lower half
constexpr int CENTRE_ROW = HORIZON - 1;     // last row of the upper half: walls centre on it
constexpr int BOTTOM_ROW = SCREEN_HEIGHT - 1;
constexpr int CENTRE_COLUMN = SCREEN_WIDTH / 2;
constexpr float WALL_ROWS = static_cast<float>(SCREEN_HEIGHT);  // rows of a unit wall at distance 1
constexpr float HALF_WIDTH = static_cast<float>(SCREEN_WIDTH / 2);
constexpr float COLUMN_OFFSET_STEP = 2.0f / static_cast<float>(SCREEN_WIDTH);  // camera offset per column
// A sprite's height above the floor is given in rows of a 240-row view at
// distance 1.
constexpr float SPRITE_RISE_SCALE = static_cast<float>(SCREEN_HEIGHT) / 240.0f;
// The square of a sprite nearer than 0.1 (which is never drawn).
constexpr int SPRITE_NEAR_SIZE = SCREEN_HEIGHT * 10;
constexpr int BAND_LOWEST_ROW = HORIZON + 1;  // a high-wall band never reaches below this row
constexpr int TEXEL_LAST = TEXTURE_SIZE - 1;  // last texture row or column; also the mask of one
constexpr float BAND_STEP_ROWS = 31.0f;       // a band's texture step is this over its height
constexpr int WALL_HEIGHT_LIMIT = 1 << 24;    // WALL_ROWS / distance is clamped to this
constexpr int SCREEN_COORD_LIMIT = 1 << 24;   // sprite rectangles are clamped to this
constexpr int CELL_ENTRY_LIMIT = 31;          // cells are examined while fewer entries are recorded
constexpr int SPRITE_ENTRY_LIMIT = 30;        // sprites join lists of at most this many entries
constexpr float SPRITE_MIN_DEPTH = 0.25f;
constexpr int SELF_LIT = 250;
constexpr float NO_HIT_DISTANCE = 10000.0f;
// A camera farther out than this (or not finite) cannot come from play; the
// view then shows only the sky rather than converting absurd coordinates.
constexpr float CAMERA_LIMIT = 1000000.0f;

inline int clamp_int(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

inline bool is_transparent(uint32_t texel) {
    return (texel & 0x00FFFFFFu) == 0;
}

// The frame being drawn: screen row 0 and the step from a row to the next.
extern uint32_t* viewRow0;
extern ptrdiff_t viewRowStep;

inline uint32_t* screen_row(int y) {
    return viewRow0 + y * viewRowStep;
}

// ---------------------------------------------------------------------------
// Four lanes at once: SSE2 on x86, 128-bit SIMD in WebAssembly. Each helper
// does to every lane what the scalar form does to one value, with the same
// single-precision rounding; conversions to int are only given values in
// range, where truncation is the same everywhere.
// ---------------------------------------------------------------------------

#if defined(__SSE2__)
#define RAYCASTER_FOUR_LANES 1
using Floats4 = __m128;
using Ints4 = __m128i;

inline Floats4 floats4_load(const float* p) {  // 16-byte aligned
    return _mm_load_ps(p);
}
inline Floats4 floats4_load_unaligned(const float* p) {
    return _mm_loadu_ps(p);
}
inline void floats4_store(float* p, Floats4 v) {  // 16-byte aligned
    _mm_store_ps(p, v);
}
inline Floats4 floats4_splat(float v) {
    return _mm_set1_ps(v);
}
inline Floats4 floats4_add(Floats4 a, Floats4 b) {
    return _mm_add_ps(a, b);
}
inline Floats4 floats4_sub(Floats4 a, Floats4 b) {
    return _mm_sub_ps(a, b);
}
inline Floats4 floats4_mul(Floats4 a, Floats4 b) {
    return _mm_mul_ps(a, b);
}
inline Floats4 floats4_from_ints(Ints4 v) {
    return _mm_cvtepi32_ps(v);
}
inline Ints4 ints4_trunc(Floats4 v) {
    return _mm_cvttps_epi32(v);
}
// The same for values of size below 2^22, where the general conversion is
// already one instruction.
inline Ints4 ints4_trunc_small(Floats4 v) {
    return _mm_cvttps_epi32(v);
}
constexpr bool SMALL_TRUNC_IS_CHEAPER = false;
inline Ints4 ints4_splat(int v) {
    return _mm_set1_epi32(v);
}
inline Ints4 ints4_make(int a, int b, int c, int d) {
    return _mm_setr_epi32(a, b, c, d);
}
inline Ints4 ints4_add(Ints4 a, Ints4 b) {
    return _mm_add_epi32(a, b);
}
inline Ints4 ints4_and(Ints4 a, Ints4 b) {
    return _mm_and_si128(a, b);
}
inline Ints4 ints4_or(Ints4 a, Ints4 b) {
    return _mm_or_si128(a, b);
}
template <int N>
inline Ints4 ints4_shl(Ints4 v) {
    return _mm_slli_epi32(v, N);
}
template <int N>
inline Ints4 ints4_sar(Ints4 v) {
    return _mm_srai_epi32(v, N);
}
inline void ints4_store(int32_t* p, Ints4 v) {  // 16-byte aligned
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}

// The channels R, G, B, A of a colour word, one per lane.
inline Ints4 colour_channels(uint32_t word) {
    __m128i zero = _mm_setzero_si128();
    __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(word));
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
}

// The channels of four colour words, one word per result.
inline void colours4_channels(Ints4 bytes, Ints4 (&channels)[4]) {
    __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_unpacklo_epi8(bytes, zero);
    __m128i high = _mm_unpackhi_epi8(bytes, zero);
    channels[0] = _mm_unpacklo_epi16(low, zero);
    channels[1] = _mm_unpackhi_epi16(low, zero);
    channels[2] = _mm_unpacklo_epi16(high, zero);
    channels[3] = _mm_unpackhi_epi16(high, zero);
}

// The same from four words in memory (16-byte aligned).
inline void colours4_channels(const uint32_t* words, Ints4 (&channels)[4]) {
    colours4_channels(_mm_load_si128(reinterpret_cast<const __m128i*>(words)), channels);
}

// Channels 0..255 back into a colour word.
inline uint32_t colour_from_channels(Ints4 channels) {
    __m128i zero = _mm_setzero_si128();
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(channels, zero), zero)));
}

// Four colour words from their channels 0..255, stored at any alignment.
inline void colours4_store(uint32_t* out, const Ints4 (&channels)[4]) {
    __m128i packed = _mm_packus_epi16(_mm_packs_epi32(channels[0], channels[1]),
                                      _mm_packs_epi32(channels[2], channels[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
}

// Rows become columns: lane k of the results is row k of the arguments.
inline void floats4_transpose(Floats4& a, Floats4& b, Floats4& c, Floats4& d) {
    _MM_TRANSPOSE4_PS(a, b, c, d);
}

// Lane 0 as a whole number, and which lanes of a and b are equal (bit k for
// lane k).
inline int ints4_first(Ints4 v) {
    return _mm_cvtsi128_si32(v);
}
inline int ints4_equal_bits(Ints4 a, Ints4 b) {
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b)));
}
inline void words4_store(uint32_t* p, Ints4 v) {  // any alignment
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Four 16-bit multipliers (R, G, B, alpha) of each of two colour words.
inline Ints4 multipliers2_load(const uint16_t* first, const uint16_t* second) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second)));
}

// Four colour words with each channel c replaced by the whole part of
// 2c * m / 65536, m its lane's multiplier: `low` for words 0 and 1, `high`
// for 2 and 3. The alpha multipliers are 0 and the words' own alpha is kept.
inline void colours4_products(Ints4 bytes, Ints4 low, Ints4 high, uint32_t* out) {
    __m128i zero = _mm_setzero_si128();
    __m128i first = _mm_unpacklo_epi8(bytes, zero);
    __m128i second = _mm_unpackhi_epi8(bytes, zero);
    first = _mm_mulhi_epu16(_mm_add_epi16(first, first), low);
    second = _mm_mulhi_epu16(_mm_add_epi16(second, second), high);
    __m128i alpha = _mm_and_si128(bytes, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_packus_epi16(first, second), alpha));
}

#elif defined(__wasm_simd128__)
#define RAYCASTER_FOUR_LANES 1
using Floats4 = v128_t;
using Ints4 = v128_t;

inline Floats4 floats4_load(const float* p) {
    return wasm_v128_load(p);
}
inline Floats4 floats4_load_unaligned(const float* p) {
    return wasm_v128_load(p);
}
inline void floats4_store(float* p, Floats4 v) {
    wasm_v128_store(p, v);
}
inline Floats4 floats4_splat(float v) {
    return wasm_f32x4_splat(v);
}
inline Floats4 floats4_add(Floats4 a, Floats4 b) {
    return wasm_f32x4_add(a, b);
}
inline Floats4 floats4_sub(Floats4 a, Floats4 b) {
    return wasm_f32x4_sub(a, b);
}
inline Floats4 floats4_mul(Floats4 a, Floats4 b) {
    return wasm_f32x4_mul(a, b);
}
inline Floats4 floats4_from_ints(Ints4 v) {
    return wasm_f32x4_convert_i32x4(v);
}
inline Ints4 ints4_trunc(Floats4 v) {
    return wasm_i32x4_trunc_sat_f32x4(v);
}
// The same for values of size below 2^22. The saturating conversion becomes
// several instructions on x86 (a NaN and overflow fix-up around each); here
// the value is truncated as a float, which is then exact, and 1.5 * 2^23 is
// added: the sum is exact too and its low bits hold the whole number, so
// subtracting the sum's bits for 0 leaves it.
inline Ints4 ints4_trunc_small(Floats4 v) {
    return wasm_i32x4_sub(wasm_f32x4_add(wasm_f32x4_trunc(v), wasm_f32x4_splat(12582912.0f)),
                          wasm_i32x4_splat(0x4B400000));
}
constexpr bool SMALL_TRUNC_IS_CHEAPER = true;
inline Ints4 ints4_splat(int v) {
    return wasm_i32x4_splat(v);
}
inline Ints4 ints4_make(int a, int b, int c, int d) {
    return wasm_i32x4_make(a, b, c, d);
}
inline Ints4 ints4_add(Ints4 a, Ints4 b) {
    return wasm_i32x4_add(a, b);
}
inline Ints4 ints4_and(Ints4 a, Ints4 b) {
    return wasm_v128_and(a, b);
}
inline Ints4 ints4_or(Ints4 a, Ints4 b) {
    return wasm_v128_or(a, b);
}
template <int N>
inline Ints4 ints4_shl(Ints4 v) {
    return wasm_i32x4_shl(v, N);
}
template <int N>
inline Ints4 ints4_sar(Ints4 v) {
    return wasm_i32x4_shr(v, N);
}
inline void ints4_store(int32_t* p, Ints4 v) {
    wasm_v128_store(p, v);
}

// Bytes 4k..4k+3 of `bytes`, each widened to a lane. One shuffle against
// zero: a widening LLVM recognised would turn the conversion to float that
// follows into four scalar ones.
template <int K>
inline Ints4 widen_word_bytes(v128_t bytes) {
    return wasm_i8x16_shuffle(bytes, wasm_i32x4_splat(0), 4 * K, 16, 16, 16, 4 * K + 1, 16, 16, 16, 4 * K + 2,
                              16, 16, 16, 4 * K + 3, 16, 16, 16);
}

inline Ints4 colour_channels(uint32_t word) {
    return widen_word_bytes<0>(wasm_i32x4_splat(static_cast<int>(word)));
}

inline void colours4_channels(Ints4 bytes, Ints4 (&channels)[4]) {
    channels[0] = widen_word_bytes<0>(bytes);
    channels[1] = widen_word_bytes<1>(bytes);
    channels[2] = widen_word_bytes<2>(bytes);
    channels[3] = widen_word_bytes<3>(bytes);
}

inline void colours4_channels(const uint32_t* words, Ints4 (&channels)[4]) {
    colours4_channels(wasm_v128_load(words), channels);
}

inline uint32_t colour_from_channels(Ints4 channels) {
    v128_t words = wasm_i16x8_narrow_i32x4(channels, channels);
    return static_cast<uint32_t>(wasm_i32x4_extract_lane(wasm_u8x16_narrow_i16x8(words, words), 0));
}

inline void colours4_store(uint32_t* out, const Ints4 (&channels)[4]) {
    wasm_v128_store(out, wasm_u8x16_narrow_i16x8(wasm_i16x8_narrow_i32x4(channels[0], channels[1]),
                                                 wasm_i16x8_narrow_i32x4(channels[2], channels[3])));
}

inline void floats4_transpose(Floats4& a, Floats4& b, Floats4& c, Floats4& d) {
    v128_t ab01 = wasm_i32x4_shuffle(a, b, 0, 4, 1, 5);
    v128_t ab23 = wasm_i32x4_shuffle(a, b, 2, 6, 3, 7);
    v128_t cd01 = wasm_i32x4_shuffle(c, d, 0, 4, 1, 5);
    v128_t cd23 = wasm_i32x4_shuffle(c, d, 2, 6, 3, 7);
    a = wasm_i64x2_shuffle(ab01, cd01, 0, 2);
    b = wasm_i64x2_shuffle(ab01, cd01, 1, 3);
    c = wasm_i64x2_shuffle(ab23, cd23, 0, 2);
    d = wasm_i64x2_shuffle(ab23, cd23, 1, 3);
}

inline int ints4_first(Ints4 v) {
    return wasm_i32x4_extract_lane(v, 0);
}
inline int ints4_equal_bits(Ints4 a, Ints4 b) {
    return static_cast<int>(wasm_i32x4_bitmask(wasm_i32x4_eq(a, b)));
}
inline void words4_store(uint32_t* p, Ints4 v) {
    wasm_v128_store(p, v);
}

inline Ints4 multipliers2_load(const uint16_t* first, const uint16_t* second) {
    return wasm_i64x2_shuffle(wasm_v128_load64_zero(first), wasm_v128_load64_zero(second), 0, 2);
}

// The high 16 bits of the eight 16-bit products a * b.
inline v128_t u16x8_product_high(v128_t a, v128_t b) {
    v128_t low = wasm_u32x4_extmul_low_u16x8(a, b);
    v128_t high = wasm_u32x4_extmul_high_u16x8(a, b);
    return wasm_i16x8_shuffle(low, high, 1, 3, 5, 7, 9, 11, 13, 15);
}

inline void colours4_products(Ints4 bytes, Ints4 low, Ints4 high, uint32_t* out) {
    v128_t first = wasm_u16x8_extend_low_u8x16(bytes);
    v128_t second = wasm_u16x8_extend_high_u8x16(bytes);
    first = u16x8_product_high(wasm_i16x8_add(first, first), low);
    second = u16x8_product_high(wasm_i16x8_add(second, second), high);
    v128_t alpha = wasm_v128_and(bytes, wasm_i32x4_splat(static_cast<int>(0xFF000000u)));
    wasm_v128_store(out, wasm_v128_or(wasm_u8x16_narrow_i16x8(first, second), alpha));
}
#endif

#ifndef RAYCASTER_FOUR_LANES
constexpr bool SMALL_TRUNC_IS_CHEAPER = false;
#endif

// ---------------------------------------------------------------------------
// Eight lanes at once: AVX2 on x86-64 processors that have it. The game runs
// on any x86-64 processor, so these are compiled for AVX2 function by
// function and used only when the processor says it has it (eightLanes);
// the same single-precision steps as the four-lane forms, and no fused
// multiply-add (the target names AVX2 alone, and contraction is off).
// ---------------------------------------------------------------------------

#if defined(__SSE2__) && defined(__x86_64__) && defined(__clang__)
#define RAYCASTER_EIGHT_LANES 1
#define RAYCASTER_AVX2 __attribute__((target("avx2")))
using Floats8 = __m256;
using Ints8 = __m256i;

RAYCASTER_AVX2 inline Floats8 floats8_load(const float* p) {  // 32-byte aligned
    return _mm256_load_ps(p);
}
RAYCASTER_AVX2 inline Floats8 floats8_load_unaligned(const float* p) {
    return _mm256_loadu_ps(p);
}
// Lanes 0..count-1 (count 8 or 4), at any alignment.
RAYCASTER_AVX2 inline void floats8_store_first(float* p, Floats8 v, int count) {
    if (count == 8) {
        _mm256_storeu_ps(p, v);
    } else {
        _mm_storeu_ps(p, _mm256_castps256_ps128(v));
    }
}
RAYCASTER_AVX2 inline Floats8 floats8_splat(float v) {
    return _mm256_set1_ps(v);
}
RAYCASTER_AVX2 inline Floats8 floats8_add(Floats8 a, Floats8 b) {
    return _mm256_add_ps(a, b);
}
RAYCASTER_AVX2 inline Floats8 floats8_sub(Floats8 a, Floats8 b) {
    return _mm256_sub_ps(a, b);
}
RAYCASTER_AVX2 inline Floats8 floats8_mul(Floats8 a, Floats8 b) {
    return _mm256_mul_ps(a, b);
}
RAYCASTER_AVX2 inline Floats8 floats8_from_ints(Ints8 v) {
    return _mm256_cvtepi32_ps(v);
}
RAYCASTER_AVX2 inline Ints8 ints8_trunc(Floats8 v) {
    return _mm256_cvttps_epi32(v);
}
RAYCASTER_AVX2 inline Ints8 ints8_splat(int v) {
    return _mm256_set1_epi32(v);
}
RAYCASTER_AVX2 inline Ints8 ints8_and(Ints8 a, Ints8 b) {
    return _mm256_and_si256(a, b);
}
RAYCASTER_AVX2 inline Ints8 ints8_or(Ints8 a, Ints8 b) {
    return _mm256_or_si256(a, b);
}
template <int N>
RAYCASTER_AVX2 inline Ints8 ints8_shl(Ints8 v) {
    return _mm256_slli_epi32(v, N);
}
template <int N>
RAYCASTER_AVX2 inline Ints8 ints8_sar(Ints8 v) {
    return _mm256_srai_epi32(v, N);
}
RAYCASTER_AVX2 inline int ints8_first(Ints8 v) {
    return _mm256_cvtsi256_si32(v);
}
RAYCASTER_AVX2 inline int ints8_equal_bits(Ints8 a, Ints8 b) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b)));
}
RAYCASTER_AVX2 inline void words8_store(uint32_t* p, Ints8 v) {  // any alignment
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
RAYCASTER_AVX2 inline Ints8 ints8_add(Ints8 a, Ints8 b) {
    return _mm256_add_epi32(a, b);
}
RAYCASTER_AVX2 inline Ints8 ints8_load(const int32_t* p) {  // 32-byte aligned
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}
RAYCASTER_AVX2 inline void ints8_store(int32_t* p, Ints8 v) {  // 32-byte aligned
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}
// Lanes 0..3 and 4..7.
RAYCASTER_AVX2 inline Ints4 ints8_low(Ints8 v) {
    return _mm256_castsi256_si128(v);
}
RAYCASTER_AVX2 inline Ints4 ints8_high(Ints8 v) {
    return _mm256_extracti128_si256(v, 1);
}
// words[index[k]] for each lane; the indices are 0 or beyond.
RAYCASTER_AVX2 inline Ints8 words8_gather(const uint32_t* words, Ints8 index) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(words), index, 4);
}
// The same multipliers for all eight words: those of words 0 and 1 of `two`.
RAYCASTER_AVX2 inline Ints8 multipliers8_from(Ints4 two) {
    return _mm256_broadcastsi128_si256(two);
}
// colours4_products over eight words, all with the multipliers of `both`.
RAYCASTER_AVX2 inline void colours8_products(Ints8 bytes, Ints8 both, uint32_t* out) {
    __m256i zero = _mm256_setzero_si256();
    __m256i first = _mm256_unpacklo_epi8(bytes, zero);   // words 0, 1 and 4, 5
    __m256i second = _mm256_unpackhi_epi8(bytes, zero);  // words 2, 3 and 6, 7
    first = _mm256_mulhi_epu16(_mm256_add_epi16(first, first), both);
    second = _mm256_mulhi_epu16(_mm256_add_epi16(second, second), both);
    __m256i alpha = _mm256_and_si256(bytes, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_or_si256(_mm256_packus_epi16(first, second), alpha));
}
// Rows become columns: lane k of rows[j] becomes lane j of rows[k].
RAYCASTER_AVX2 inline void floats8_transpose(Floats8 (&rows)[8]) {
    __m256 t[8], u[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm256_unpacklo_ps(rows[k], rows[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps(rows[k], rows[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        u[k] = _mm256_shuffle_ps(t[k], t[k + 2], 0x44);
        u[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], 0xEE);
        u[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], 0x44);
        u[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], 0xEE);
    }
    for (int k = 0; k < 4; k++) {
        rows[k] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x20);
        rows[k + 4] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x31);
    }
}
#endif

// The eight-lane forms draw the frame where the processor has them (asked
// once) unless forceFourLanes is set: tests and benchmarks set it to hold
// the four-lane forms to the same pictures on a processor that has both.
bool processor_has_eight_lanes(void);
extern bool forceFourLanes;

inline bool eight_lanes_in_use(void) {
    return !forceFourLanes && processor_has_eight_lanes();
}

// Shading of one channel by a light level 0..100: trunc(channel * level / 100)
// computed in single precision, tabulated once.
extern uint8_t shadeTable[101][256];
extern bool shadeTableReady;
#ifdef RAYCASTER_FOUR_LANES
// The same products four channels at a time: (R, G, B) times the level's
// factor and alpha times 1, each rounded to single precision and truncated.
alignas(16) extern float shadeFactors[101][4];
#endif

void build_shade_table(void);

// A level below 0 (a map's negative light sources) darkens to black instead
// of wrapping the colour bytes; above 100 the texture's own colour is kept.
inline const uint8_t* shade_row(int light) {
    return shadeTable[clamp_int(light, 0, 100)];
}

#ifdef RAYCASTER_FOUR_LANES
// A light level 0..100 (level 100 keeps the colour as it is).
inline uint32_t shade_level(uint32_t texel, int level) {
    Floats4 product =
        floats4_mul(floats4_from_ints(colour_channels(texel)), floats4_load(shadeFactors[level]));
    return colour_from_channels(ints4_trunc_small(product));  // 0..255
}

inline uint32_t shade(uint32_t texel, const uint8_t* row) {
    return shade_level(texel, static_cast<int>((row - shadeTable[0]) >> 8));
}
#else
inline uint32_t shade(uint32_t texel, const uint8_t* row) {
    return static_cast<uint32_t>(row[texel & 0xFF]) | static_cast<uint32_t>(row[(texel >> 8) & 0xFF]) << 8 |
           static_cast<uint32_t>(row[(texel >> 16) & 0xFF]) << 16 | (texel & 0xFF000000u);
}

inline uint32_t shade_level(uint32_t texel, int level) {
    return shade(texel, shadeTable[level]);
}
#endif

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------

struct Camera {
    float px, py, rotation;
    float sinT, cosT;
    float planeX, planeY;
    float rayX[SCREEN_WIDTH];
    float rayY[SCREEN_WIDTH];
};

extern Camera camera;

// Light of every tile for this frame, clamped to 0..100 for shading.
extern uint8_t frameLight[MAP_TILES];

void frame_light_setup(void);

// Every pass only ever replaces a pixel or leaves it, so the passes can run
// in reverse order (nearest surface first) with each pixel taken by the first
// pass that writes it: the picture is the same, and hidden texels are never
// fetched. One bit per screen row and column says "already final".
constexpr int COVER_WORDS = (SCREEN_HEIGHT + 63) / 64;
static_assert(COVER_WORDS * 64 >= SCREEN_HEIGHT, "a bit for every row of the view");
// Rows are drawn and tested four columns at a time, and a plane row's points
// are loaded four at once from 16-byte boundaries.
static_assert(SCREEN_WIDTH % 4 == 0, "the view's width must be a multiple of 4");
extern uint64_t covered[SCREEN_WIDTH][COVER_WORDS];
extern uint64_t fullRows[COVER_WORDS];  // rows final in every column (may lag behind)

inline bool is_covered(int column, int y) {
    return (covered[column][y >> 6] >> (y & 63)) & 1u;
}

// Bits of rows first..last (inclusive) that fall in 64-row word `word`.
inline uint64_t row_mask(int word, int first, int last) {
    int low = word * 64;
    uint64_t mask = ~uint64_t{0};
    if (first > low) {
        mask &= ~uint64_t{0} << (first - low);
    }
    if (last < low + 63) {
        mask &= ~uint64_t{0} >> (low + 63 - last);
    }
    return mask;
}

// Writes colour into the rows from..to (inclusive) of the column that are not
// final yet, and makes them final.
inline void fill_free_rows(int column, int from, int to, uint32_t colour) {
    uint64_t* bits = covered[column];
    uint32_t* base = screen_row(0) + column;
    for (int word = from >> 6; word <= (to >> 6); word++) {
        uint64_t free = row_mask(word, from, to) & ~bits[word];
        bits[word] |= free;
        while (free != 0) {
            int y = word * 64 + __builtin_ctzll(free);
            free &= free - 1;
            base[y * viewRowStep] = colour;
        }
    }
}

// Notes the rows that no column can take any more; an AND over the columns
// is cheaper than counting every pixel as it is drawn.
void full_rows_update(void);

inline bool has_free_rows(int column, int first, int last) {
    uint64_t free = 0;
    for (int word = first >> 6; word <= (last >> 6); word++) {
        free |= row_mask(word, first, last) & ~covered[column][word];
    }
    return free != 0;
}

// The shaded colour of a wall texel; false for a black one (left undrawn).
// Full light (all open sky) keeps the texel as it is: no products needed.
inline bool shaded_texel(uint32_t texel, const uint8_t* light, uint32_t& colour) {
    if (is_transparent(texel)) {
        return false;
    }
    colour = light == shadeTable[100] ? texel : shade(texel, light);
    return true;
}

// The first row of from..last in the column that is not final, or -1.
inline int next_free_row(int column, int from, int last) {
    for (int word = from >> 6; word <= (last >> 6); word++) {
        uint64_t free = row_mask(word, from, last) & ~covered[column][word];
        if (free != 0) {
            return word * 64 + __builtin_ctzll(free);
        }
    }
    return -1;
}

// Draws the free rows of first..last of a column span in stretches that read
// one texel: rawRow(y) never decreases as y grows, so a tall span costs one
// texel fetch and one shade per stretch instead of per row. colourOf(raw,
// colour) gives false for a texel that leaves the pixel. `minRun` is about
// how many rows each texel covers; a leap that far is checked before it is
// taken, so it only saves work.
template <class RawRow, class ColourOf>
inline void draw_texel_runs(int column, int first, int last, int minRun, RawRow&& rawRow,
                            ColourOf&& colourOf) {
    // Short spans change texel almost every row: walk their free rows singly.
    if (minRun < 6) {
        uint32_t* base = screen_row(0) + column;
        uint64_t* bits = covered[column];
        for (int word = first >> 6; word <= (last >> 6); word++) {
            uint64_t free = row_mask(word, first, last) & ~bits[word];
            while (free != 0) {
                int bit = __builtin_ctzll(free);
                free &= free - 1;
                uint32_t colour;
                if (colourOf(rawRow(word * 64 + bit), colour)) {
                    base[(word * 64 + bit) * viewRowStep] = colour;
                    bits[word] |= uint64_t{1} << bit;
                }
            }
        }
        return;
    }
    int leap = minRun - 1;
    for (int y = first; (y = next_free_row(column, y, last)) >= 0;) {
        int value = rawRow(y);
        int end = y;
        if (leap > 1 && end + leap <= last && rawRow(end + leap) == value) {
            end += leap;
        }
        while (end < last && rawRow(end + 1) == value) {
            end++;
        }
        uint32_t colour;
        if (colourOf(value, colour)) {
            fill_free_rows(column, y, end, colour);
        }
        y = end + 1;
        if (y > last) {
            break;
        }
    }
}

// True when none of the rows first..last of the column is final yet.
inline bool rows_all_free(int column, int first, int last) {
    uint64_t taken = 0;
    for (int word = first >> 6; word <= (last >> 6); word++) {
        taken |= row_mask(word, first, last) & covered[column][word];
    }
    return taken == 0;
}

// True when rows 0..last of the column are all final.
inline bool column_covered_to(int column, int last) {
    const uint64_t* bits = covered[column];
    for (int word = 0; word <= (last >> 6); word++) {
        uint64_t need = (last >> 6) > word ? ~uint64_t{0} : ~uint64_t{0} >> (63 - (last & 63));
        if ((bits[word] & need) != need) {
            return false;
        }
    }
    return true;
}

// The run of final rows around `row` in the column: first..last, or false
// when `row` itself is free. A word at a time, nearest words first.
inline bool covered_run(int column, int row, int& first, int& last) {
    const uint64_t* bits = covered[column];
    if (!is_covered(column, row)) {
        return false;
    }
    first = 0;
    for (int word = row >> 6; word >= 0; word--) {
        uint64_t free = ~bits[word] & row_mask(word, 0, row);
        if (free != 0) {
            first = word * 64 + 64 - __builtin_clzll(free);
            break;
        }
    }
    last = SCREEN_HEIGHT - 1;
    for (int word = row >> 6; word < COVER_WORDS; word++) {
        uint64_t free = ~bits[word] & row_mask(word, row, SCREEN_HEIGHT - 1);
        if (free != 0) {
            last = word * 64 + __builtin_ctzll(free) - 1;
            break;
        }
    }
    return true;
}

// Tiles a traversal can still record something on; a ray that has left this
// box in its direction of travel cannot find anything more.
struct TileBox {
    int minX, maxX, minY, maxY;
};

extern TileBox mainBox;
extern TileBox highWallBox;
extern TileBox ceilingBox;
extern TileBox highCeilingBox;

void boxes_setup(void);

// 8 x 8-tile blocks in which no cell holds a wall or an edge on a side a ray
// can enter it by: view rays step through those without looking at cells.
constexpr int BLOCK_SHIFT = 3;
constexpr int BLOCKS = MAP_SIZE >> BLOCK_SHIFT;
extern bool blockBusy[BLOCKS][BLOCKS];
extern bool anyBlockEmpty;  // false in dense maps: rays then skip the block test

void blocks_setup(void);

inline bool in_empty_block(int x, int y) {
    return tile_inside(x, y) && !blockBusy[x >> BLOCK_SHIFT][y >> BLOCK_SHIFT];
}

// ---------------------------------------------------------------------------
// Grid traversal shared by the view rays and the ray query
// ---------------------------------------------------------------------------

struct Traversal {
    int mapX, mapY;
    int stepX, stepY;
    int adjX, adjY;
    float deltaX, deltaY;
    float sideX, sideY;
};

// A zero (or vanishing) ray component gives an infinite delta: the side
// distance along that axis is made infinite so the ray never steps along it.
inline float axis_delta(float along, float across) {
    if (along == 0.0f) {
        return INFINITY;
    }
    return std::sqrt(1.0f + across * across / (along * along));
}

inline void axis_setup(float position, int tile, float ray, float delta, int& step, int& adj, float& side) {
    if (ray < 0.0f) {
        step = -1;
        adj = 1;
        side = (position - static_cast<float>(tile)) * delta;
    } else {
        step = 1;
        adj = 0;
        side = (static_cast<float>(tile + 1) - position) * delta;
    }
    if (!(delta < INFINITY)) {
        side = INFINITY;
    }
}

inline void traversal_setup(Traversal& t, float px, float py, int startX, int startY, float rayX,
                            float rayY) {
    t.mapX = startX;
    t.mapY = startY;
    t.deltaX = axis_delta(rayX, rayY);
    t.deltaY = axis_delta(rayY, rayX);
    axis_setup(px, startX, rayX, t.deltaX, t.stepX, t.adjX, t.sideX);
    axis_setup(py, startY, rayY, t.deltaY, t.stepY, t.adjY, t.sideY);
}

inline bool traversal_left_box(const Traversal& t, const TileBox& box) {
    return (t.stepX > 0 ? t.mapX > box.maxX : t.mapX < box.minX) ||
           (t.stepY > 0 ? t.mapY > box.maxY : t.mapY < box.minY);
}

// One step; returns the kind of side crossed. Ties step in y.
inline int traversal_step(Traversal& t) {
    if (t.sideY <= t.sideX) {
        t.sideY += t.deltaY;
        t.mapY += t.stepY;
        return HIT_Y_SIDE;
    }
    t.sideX += t.deltaX;
    t.mapX += t.stepX;
    return HIT_X_SIDE;
}

// ---------------------------------------------------------------------------
// Column lists and wall drawing
// ---------------------------------------------------------------------------

struct ColumnList {
    ColumnHit entries[COLUMN_HITS];
    int count;
};

inline void list_record(ColumnList& list, int kind, float distance, int texture, int unmirrored, int light) {
    list.entries[list.count++] = ColumnHit{kind, distance, texture, unmirrored, light, nullptr};
}

struct StartTile {
    int x, y;
};

// The edge rays of the view: L (offset -1) and the step across to Rr (+1).
struct PlaneRays {
    float leftX, leftY;
    float spanX, spanY;
};

// ---------------------------------------------------------------------------
// What each pass offers the others
// ---------------------------------------------------------------------------

// Walls, edges and high walls (raycaster_walls.cpp).
StartTile camera_start_tile(void);
void main_pass(StartTile start);
void high_wall_pass(StartTile start);

// Sprites (raycaster_sprites.cpp).
void project_sprites(void);
void hide_all_sprites(void);
void mark_sprite_columns(void);
extern bool spriteInColumn[SCREEN_WIDTH];
extern float nearestSpriteDepth[SCREEN_WIDTH];
void insert_sprites(ColumnList& list, int column);
void draw_sprite_entry(int column, const ColumnHit& hit);

// Sky, floors and ceilings (raycaster_planes.cpp).
PlaneRays plane_rays(void);
void draw_sky(void);
void draw_ceiling(const PlaneRays& rays);
void draw_high_ceiling_and_floor(const PlaneRays& rays);

}  // namespace raycaster_internal
