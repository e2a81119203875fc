// Pixel canvas, colours, palette ramps, a seeded random source and periodic
// noise: the drawing kit every picture of the generator is made with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dmath.h"

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Pure black is the game's "transparent" colour; opaque art must avoid it.
constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kInk{10, 8, 12, 255};

Rgba rgb(int r, int g, int b);
Rgba mix(Rgba a, Rgba b, float t);
Rgba scale(Rgba c, float f);

// Shades of one material from darkest to lightest, hue-shifted so shadows
// turn cool and highlights warm.
struct Ramp {
    std::vector<Rgba> c;
    Rgba at(int i) const;
    // v in [0, 1] picks a shade; x, y select the ordered-dither threshold.
    Rgba pick(float v, int x, int y, float dither = 0.5f) const;
    int size() const { return static_cast<int>(c.size()); }
};
Ramp make_ramp(Rgba base, int n = 6, float lo = 0.3f, float hi = 1.35f);

struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgba> px;
    Canvas() = default;
    Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgba get(int x, int y) const { return inside(x, y) ? px[static_cast<size_t>(y) * w + x] : kClear; }
    Rgba getw(int x, int y) const;    // wraps around both edges
    void set(int x, int y, Rgba c);   // opaque black becomes near-black
    void setw(int x, int y, Rgba c);  // wrapping set, for seamless tiles
    bool solid(int x, int y) const { return get(x, y).a != 0; }
};

// Deterministic random source (splitmix64): same seed, same pictures.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next();
    float unit();               // [0, 1)
    int range(int lo, int hi);  // lo..hi inclusive
    float between(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

uint32_t hash3(int x, int y, uint32_t seed);
float hashf(int x, int y, uint32_t seed);  // [0, 1)
// Value noise repeating every `period` cells of size `cell`.
float vnoise(float x, float y, int cell, int period, uint32_t seed);
// Sum of octaves, periodic over `period` pixels (a power of two).
float fbm(float x, float y, int period, uint32_t seed, int octaves = 3);

float bayer4(int x, int y);  // ordered dither threshold in [0, 1)
float clampf(float v, float lo = 0.f, float hi = 1.f);

// Drawing primitives.
void fill(Canvas& c, Rgba col);
void rect(Canvas& c, int x, int y, int w, int h, Rgba col);
void line(Canvas& c, int x0, int y0, int x1, int y1, Rgba col);
void blit(Canvas& dst, const Canvas& src, int dx, int dy);
void blit_mirror(Canvas& dst, const Canvas& src, int dx, int dy);
// Shaded solids lit from the upper left and the front.
void ball(Canvas& c, float cx, float cy, float rx, float ry, const Ramp& r, float bias = 0.f);
void cylinder_v(Canvas& c, float x0, float x1, int y0, int y1, const Ramp& r, float bias = 0.f);
void cone_v(Canvas& c, float cx, int y0, int y1, float hw0, float hw1, const Ramp& r, float bias = 0.f);
void disc(Canvas& c, float cx, float cy, float rad, Rgba col);
// Near-black rim around every opaque shape, drawn into transparent pixels.
void outline(Canvas& c, Rgba ink = kInk);
// Cells of a sheet.
Canvas cell_of(const Canvas& sheet, int n);
void put_cell(Canvas& sheet, int n, const Canvas& cell);
// Tiny 3x5 font for numbers and short capital words.
void text3x5(Canvas& c, int x, int y, const std::string& s, Rgba col, int scale = 1);
