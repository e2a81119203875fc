/*
 * Supplies the colour arithmetic, noise and drawing primitives for small pixel pictures. The
 * shaded solids turn a surface normal into a brightness through lit, and Ramp::pick turns that
 * into a dithered shade of one material. Their pixels land through Canvas::set, which drops points
 * outside the picture, so shapes may hang over an edge; put_cell writes the pixel array directly
 * instead. Noise is a pure function of position and seed, while Rng carries a state that each draw
 * moves on, so there the order of calls matters.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

static uint8_t u8(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

Rgba rgb(int r, int g, int b) {
    return Rgba{u8(static_cast<float>(r)), u8(static_cast<float>(g)), u8(static_cast<float>(b)), 255};
}

Rgba mix(Rgba a, Rgba b, float t) {
    return Rgba{u8(a.r + (b.r - a.r) * t), u8(a.g + (b.g - a.g) * t), u8(a.b + (b.b - a.b) * t),
                u8(a.a + (b.a - a.a) * t)};
}

Rgba scale(Rgba c, float f) {
    return Rgba{u8(c.r * f), u8(c.g * f), u8(c.b * f), c.a};
}

Rgba Ramp::at(int i) const {
    return c[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(c.size()) - 1))];
}

// The brightness is spread over the shade indices, shifted by the dither threshold and rounded.
// With six shades and the default dither, 0.5 becomes 2.5: pixel (0,0) shifts it by -0.23 and gets
// shade 2, pixel (1,0) shifts it by +0.02 and gets shade 3. The ramp must hold at least one shade.
Rgba Ramp::pick(float v, int x, int y, float dither) const {
    float f = clampf(v) * static_cast<float>(c.size() - 1) + (bayer4(x, y) - 0.5f) * dither;
    return at(static_cast<int>(std::lround(f)));
}

Ramp make_ramp(Rgba base, int n, float lo, float hi) {
    Ramp r;
    for (int i = 0; i < n; i++) {
        float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.5f;
        float f = lo + (hi - lo) * t;
        // The tint runs from -13 at the dark end to +13 at the light end. With the default
        // arguments a base of 100,100,100 gives 17,25,46 as its darkest shade and 148,140,127 as
        // its lightest.
        float warm = (t - 0.5f) * 26.f;
        Rgba c{u8(base.r * f + warm), u8(base.g * f + warm * 0.4f),
               u8(base.b * f - warm * 0.6f + (1 - t) * 8), 255};
        // A dark base can clamp to 0,0,0 here, which would read as transparent.
        if (c.r < 6 && c.g < 6 && c.b < 6)
            c = Rgba{6, 6, 8, 255};
        r.c.push_back(c);
    }
    return r;
}

Rgba Canvas::getw(int x, int y) const {
    // The remainder keeps the sign of x, so the width is added and taken out again: for width 32,
    // x = -1 gives -1, then 31. The canvas must not be empty.
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
    return px[static_cast<size_t>(y) * w + x];
}

void Canvas::set(int x, int y, Rgba c) {
    if (!inside(x, y))
        return;
    // Black with zero alpha passes unchanged, so kClear can still erase a pixel.
    if (c.a != 0 && c.r == 0 && c.g == 0 && c.b == 0)
        c = Rgba{8, 8, 8, c.a};
    px[static_cast<size_t>(y) * w + x] = c;
}

void Canvas::setw(int x, int y, Rgba c) {
    set(((x % w) + w) % w, ((y % h) + h) % h, c);
}

uint64_t Rng::next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::unit() {
    // A float holds 24 bits exactly, so keeping the top 24 means the division cannot round up to
    // 1.
    return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24);
}

int Rng::range(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
}

uint32_t hash3(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float hashf(int x, int y, uint32_t seed) {
    return static_cast<float>(hash3(x, y, seed) & 0xFFFFFF) / 16777216.f;
}

float clampf(float v, float lo, float hi) {
    return std::min(hi, std::max(lo, v));
}

static float smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Hashes the four lattice corners around the point and blends them. With cell 4, x = 5 lies a
// quarter into lattice column 1, which smooth eases to 0.156. Corner indices wrap at the period,
// so the last column blends back into the first and tiles join without a seam.
float vnoise(float x, float y, int cell, int period, uint32_t seed) {
    float fx = x / static_cast<float>(cell), fy = y / static_cast<float>(cell);
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = smooth(fx - static_cast<float>(x0)), ty = smooth(fy - static_cast<float>(y0));
    auto at = [&](int i, int j) {
        return hashf(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

float fbm(float x, float y, int period, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    // Halving the cell doubles the lattice period, so each octave repeats over the same pixel
    // width: period 64 gives cells 16, 8 and 4 with lattice periods 4, 8 and 16. Small periods
    // stop early once the cell reaches 0. Dividing by the summed weights keeps the result in 0 to
    // 1, so at least one octave must run.
    int cell = period / 4 > 0 ? period / 4 : 1;
    for (int o = 0; o < octaves && cell >= 1; o++) {
        sum += vnoise(x, y, cell, period / cell, seed + static_cast<uint32_t>(o) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
        cell /= 2;
    }
    return sum / norm;
}

float bayer4(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (static_cast<float>(m[y & 3][x & 3]) + 0.5f) / 16.f;
}

void fill(Canvas& c, Rgba col) {
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++)
            c.set(x, y, col);
}

void rect(Canvas& c, int x, int y, int w, int h, Rgba col) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            c.set(i, j, col);
}

void line(Canvas& c, int x0, int y0, int x1, int y1, Rgba col) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
        c.set(x0, y0, col);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use the same e2, so one pass can step in x and y together, which makes the
        // diagonal moves.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void blit(Canvas& dst, const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++)
            if (src.px[static_cast<size_t>(y) * src.w + x].a)
                dst.set(dx + x, dy + y, src.px[static_cast<size_t>(y) * src.w + x]);
}

void blit_mirror(Canvas& dst, const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++) {
            Rgba p = src.px[static_cast<size_t>(y) * src.w + (src.w - 1 - x)];
            if (p.a)
                dst.set(dx + x, dy + y, p);
        }
}

// Lambert light from the upper left, a little from the viewer.
static float lit(float nx, float ny, float nz) {
    constexpr float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    float d = nx * lx + ny * ly + nz * lz;
    // The floor of 0.18 keeps sides turned away from the light off plain zero; a surface facing
    // the viewer gets about 0.75.
    return 0.18f + 0.82f * std::max(0.f, d);
}

void ball(Canvas& c, float cx, float cy, float rx, float ry, const Ramp& r, float bias) {
    for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry)); y++)
        for (int x = static_cast<int>(std::floor(cx - rx)); x <= static_cast<int>(std::ceil(cx + rx)); x++) {
            // Measured from the pixel's centre in units of the radii, so d up to 1 is inside the
            // ellipse and the square root completes a unit normal. Both radii must be nonzero.
            float nx = (static_cast<float>(x) + 0.5f - cx) / rx,
                  ny = (static_cast<float>(y) + 0.5f - cy) / ry;
            float d = nx * nx + ny * ny;
            if (d > 1.f)
                continue;
            c.set(x, y, r.pick(lit(nx, ny, std::sqrt(1 - d)) + bias, x, y));
        }
}

void cylinder_v(Canvas& c, float x0, float x1, int y0, int y1, const Ramp& r, float bias) {
    float cx = (x0 + x1) * 0.5f, hw = (x1 - x0) * 0.5f;
    for (int y = y0; y < y1; y++)
        for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); x++) {
            float nx = (static_cast<float>(x) + 0.5f - cx) / hw;
            if (nx < -1 || nx > 1)
                continue;
            c.set(x, y, r.pick(lit(nx, -0.1f, std::sqrt(std::max(0.f, 1 - nx * nx))) + bias, x, y));
        }
}

void cone_v(Canvas& c, float cx, int y0, int y1, float hw0, float hw1, const Ramp& r, float bias) {
    for (int y = y0; y < y1; y++) {
        // The last row gets exactly hw1. A single row would divide by zero, so it takes t = 0 and
        // uses hw0.
        float t = y1 - 1 > y0 ? static_cast<float>(y - y0) / static_cast<float>(y1 - 1 - y0) : 0.f;
        float hw = hw0 + (hw1 - hw0) * t;
        for (int x = static_cast<int>(std::floor(cx - hw)); x < static_cast<int>(std::ceil(cx + hw)); x++) {
            float nx = (static_cast<float>(x) + 0.5f - cx) / hw;
            if (nx < -1 || nx > 1)
                continue;
            c.set(x, y, r.pick(lit(nx, -0.1f, std::sqrt(std::max(0.f, 1 - nx * nx))) + bias, x, y));
        }
    }
}

void disc(Canvas& c, float cx, float cy, float rad, Rgba col) {
    for (int y = static_cast<int>(std::floor(cy - rad)); y <= static_cast<int>(std::ceil(cy + rad)); y++)
        for (int x = static_cast<int>(std::floor(cx - rad)); x <= static_cast<int>(std::ceil(cx + rad));
             x++) {
            float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= rad * rad)
                c.set(x, y, col);
        }
}

void outline(Canvas& c, Rgba ink) {
    // Neighbours are read from a copy; testing the canvas being drawn on would let fresh ink count
    // as solid and spread across the picture.
    Canvas src = c;
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            if (src.solid(x, y))
                continue;
            if (src.solid(x - 1, y) || src.solid(x + 1, y) || src.solid(x, y - 1) || src.solid(x, y + 1))
                c.set(x, y, ink);
        }
}

Canvas cell_of(const Canvas& sheet, int n) {
    Canvas out(32, 32);
    int ox = (n % 16) * 32, oy = (n / 16) * 32;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            out.px[static_cast<size_t>(y) * 32 + x] = sheet.get(ox + x, oy + y);
    return out;
}

// Replaces the whole cell, transparent pixels included. Nothing is clipped, so n must lie within
// the sheet and the cell must be 32 pixels wide and high. Cell 37 is column 5, row 2, starting at
// pixel (160, 64).
void put_cell(Canvas& sheet, int n, const Canvas& cell) {
    int ox = (n % 16) * 32, oy = (n / 16) * 32;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            sheet.px[static_cast<size_t>(oy + y) * sheet.w + ox + x] =
                cell.px[static_cast<size_t>(y) * 32 + x];
}

// Three bits per row, top row first, with the highest bit at the left. Characters without a
// pattern give 0 and leave a blank of normal width.
static uint16_t glyph(char ch) {
    switch (ch) {
    case '0': return 0b111101101101111;
    case '1': return 0b010110010010111;
    case '2': return 0b111001111100111;
    case '3': return 0b111001111001111;
    case '4': return 0b101101111001001;
    case '5': return 0b111100111001111;
    case '6': return 0b111100111101111;
    case '7': return 0b111001010010010;
    case '8': return 0b111101111101111;
    case '9': return 0b111101111001111;
    case 'A': return 0b010101111101101;
    case 'B': return 0b110101110101110;
    case 'C': return 0b011100100100011;
    case 'D': return 0b110101101101110;
    case 'E': return 0b111100110100111;
    case 'H': return 0b101101111101101;
    case 'I': return 0b111010010010111;
    case 'K': return 0b101101110101101;
    case 'N': return 0b110101101101101;
    case 'O': return 0b010101101101010;
    case 'P': return 0b110101110100100;
    case 'R': return 0b110101110101101;
    case 'S': return 0b011100010001110;
    case 'T': return 0b111010010010010;
    case 'X': return 0b101101010101101;
    case '-': return 0b000000111000000;
    default: return 0;
    }
}

void text3x5(Canvas& c, int x, int y, const std::string& s, Rgba col, int scale) {
    for (size_t i = 0; i < s.size(); i++) {
        uint16_t g = glyph(s[i]);
        for (int row = 0; row < 5; row++)
            for (int cx = 0; cx < 3; cx++)
                if (g & (1u << (14 - (row * 3 + cx))))
                    rect(c, x + (static_cast<int>(i) * 4 + cx) * scale, y + row * scale, scale, scale, col);
    }
}
