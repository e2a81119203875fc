/*
 * Paints 32 by 32 pixel tiles from seeds and colour ramps. The tex_ functions build and return a
 * complete base tile, while the deco_ functions draw over a canvas the caller already filled, so
 * the order of calls decides what covers what. Most base tiles follow one pattern: work out which
 * block, plank or cell a pixel belongs to, build a brightness v from shade, noise and edge
 * highlights, then let a Ramp turn v into a colour. Light comes from the top left in most
 * patterns, so top and left edges gain brightness and bottom and right edges lose it.
 */
#include "textures.h"

#include <algorithm>
#include <cmath>

// The % operator keeps the sign of its left operand, so one remainder is not enough for negative
// input: -1 % 32 is -1, and adding 32 before the second remainder gives 31.
static int wrap32(int v) {
    return ((v % 32) + 32) % 32;
}

// Rows of blocks with random widths; bevelled edges, mortar joints.
Canvas tex_stone_blocks(const Ramp& stone, const Ramp& mortar, uint32_t seed, int row_h, int min_w) {
    // Only 32 / row_h whole rows are painted, so row_h has to divide 32 for the tile to be filled.
    // With row_h 8 there are four rows.
    Canvas c(32, 32);
    Rng rng(seed);
    for (int row = 0; row < 32 / row_h; row++) {
        // Each row starts at a random x so that vertical joints do not line up between rows. A
        // min_w of at least 2 keeps n within the 16 slots, since blocks before the last one are no
        // narrower than min_w.
        int starts[16], n = 0, x = rng.range(0, 31);
        int covered = 0;
        while (covered < 32) {
            int w = std::min(rng.range(min_w, min_w + 8), 32 - covered);
            // A leftover too thin to look like a block is merged into the current one. With min_w
            // 10 the limit is 7: after 15 covered pixels, a width of 12 would leave 5, so the
            // block takes all 17.
            if (32 - covered - w < min_w / 2 + 2 && 32 - covered - w > 0)
                w = 32 - covered;
            starts[n++] = x + covered;
            covered += w;
        }
        for (int b = 0; b < n; b++) {
            // Starts are kept unwrapped and may pass 31, which keeps this subtraction positive.
            // The last block ends where the first begins one tile later, hence starts[0] + 32;
            // wrap32 folds the pixels back only when they are drawn.
            int bx = starts[b], bw = (b + 1 < n ? starts[b + 1] : starts[0] + 32) - bx;
            float shade = rng.between(-0.12f, 0.12f);
            for (int j = 0; j < row_h; j++)
                for (int i = 0; i < bw; i++) {
                    int px = wrap32(bx + i), py = row * row_h + j;
                    // The joint takes the last row and last column of each block, so neighbours
                    // share one mortar line instead of drawing two. The shadow at row_h - 2 and bw
                    // - 2 therefore sits just inside it.
                    if (j == row_h - 1 || i == bw - 1) {
                        c.setw(px, py, mortar.pick(0.4f + hashf(px, py, seed) * 0.3f, px, py));
                        continue;
                    }
                    float v =
                        0.52f + shade +
                        (fbm(static_cast<float>(px), static_cast<float>(py), 32, seed + 7) - 0.5f) * 0.45f;
                    if (j == 0 || i == 0)
                        v += 0.22f;
                    if (j == row_h - 2 || i == bw - 2)
                        v -= 0.2f;
                    c.setw(px, py, stone.pick(v, px, py));
                }
        }
    }
    return c;
}

// Bricks are 16 by 4 including the joint, two to a row and eight rows high, with odd rows shifted
// by half a brick. The fixed sizes divide 32, so the pattern continues across the tile edges.
Canvas tex_bricks(const Ramp& brick, const Ramp& mortar, uint32_t seed) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int row = y / 4, off = (row & 1) * 8;
            // Wrapping before the division gives both halves of a brick cut by the tile edge the
            // same bx, and so the same shade. At x 28 in row 1, 28 + 8 wraps to 4, which is column
            // 4 of brick 0, the same brick that shows at x 0.
            int bx = wrap32(x + off) / 16, lx = wrap32(x + off) % 16, ly = y % 4;
            if (ly == 3 || lx == 15) {
                c.set(x, y, mortar.pick(0.45f + hashf(x, y, seed) * 0.2f, x, y));
                continue;
            }
            float shade = (hashf(bx, row, seed) - 0.5f) * 0.3f;
            float v = 0.5f + shade + (hashf(x, y, seed + 3) - 0.5f) * 0.25f;
            if (ly == 0)
                v += 0.2f;
            if (ly == 2)
                v -= 0.12f;
            c.set(x, y, brick.pick(v, x, y));
        }
    return c;
}

// Works in plank coordinates: a runs across the planks and along follows their length, so one loop
// serves both directions. Each plank gets one butt joint, one shade and its own grain seed.
// plank_w must be positive because it is a divisor. A width of 5 gives (32 + 4) / 5 = 7 planks,
// the last only 2 pixels wide.
Canvas tex_planks(const Ramp& wood, uint32_t seed, bool vertical, int plank_w) {
    Canvas c(32, 32);
    Rng rng(seed);
    // a last, narrower plank fills the width when plank_w does not divide 32
    const int planks = (32 + plank_w - 1) / plank_w;
    int joint[32];
    float shade[32];
    for (int p = 0; p < planks; p++) {
        joint[p] = rng.range(0, 31);
        shade[p] = rng.between(-0.12f, 0.12f);
    }
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int a = vertical ? x : y, along = vertical ? y : x;
            int p = a / plank_w, la = a % plank_w;
            float v;
            if (la == plank_w - 1)
                v = 0.05f;
            else if (along == joint[p])
                v = 0.12f;
            else {
                // The coordinate across the plank is multiplied by 6, so the noise changes quickly
                // across and slowly along, which stretches it into streaks that follow the grain.
                float grain =
                    vnoise(static_cast<float>(vertical ? x * 6 : x), static_cast<float>(vertical ? y : y * 6),
                           4, 8, seed + static_cast<uint32_t>(p));
                v = 0.5f + shade[p] + (grain - 0.5f) * 0.5f;
                if (la == 0)
                    v += 0.18f;
                if (la == plank_w - 2)
                    v -= 0.15f;
                // The pixel just past the joint is lightened to give the next board a lit end. The
                // wrap matters when the joint is at 31, where that pixel is at 0.
                if (wrap32(along - joint[p]) == 1)
                    v += 0.1f;
            }
            c.set(x, y, wood.pick(v, x, y));
        }
    // nail heads beside each joint
    for (int p = 0; p < 32 / plank_w; p++) {
        int a = p * plank_w + plank_w / 2 - 1, b = wrap32(joint[p] + 2);
        int nx = vertical ? a : b, ny = vertical ? b : a;
        c.setw(nx, ny, wood.at(0));
        c.setw(nx + 1, ny, wood.at(wood.size() - 1));
    }
    return c;
}

// Plates are 16 wide and plate_h high, two per row, and pid numbers them so each gets its own base
// shade. Passing 32 gives two full-height plates, which is how the pipe, checker and grille tiles
// get their backing.
Canvas tex_plates(const Ramp& metal, uint32_t seed, int plate_h, bool rivets) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int ly = y % plate_h, lx = x % 16, pid = (y / plate_h) * 2 + x / 16;
            float v = 0.5f + (hashf(pid, 0, seed) - 0.5f) * 0.15f -
                      static_cast<float>(ly) / static_cast<float>(plate_h) * 0.15f;
            v += (fbm(static_cast<float>(x), static_cast<float>(y), 32, seed) - 0.5f) * 0.25f;
            // The order of these tests matters. The bottom and right seams assign v outright and
            // discard the shading before them, while the left highlight is added last, so the
            // bottom left corner ends at 0.08 + 0.15 = 0.23.
            if (ly == 0)
                v += 0.25f;
            if (ly == plate_h - 1)
                v = 0.08f;
            if (lx == 15)
                v = 0.1f;
            if (lx == 0)
                v += 0.15f;
            c.set(x, y, metal.pick(v, x, y, 0.35f));
        }
    if (rivets)
        for (int y = 3; y < 32; y += plate_h)
            for (int x = 3; x < 32; x += 5) {
                c.set(x, y, metal.at(metal.size() - 1));
                c.set(x + 1, y + 1, metal.at(1));
            }
    return c;
}

Canvas tex_plaster(const Ramp& plaster, uint32_t seed) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            float v = 0.55f + (fbm(static_cast<float>(x), static_cast<float>(y), 32, seed, 4) - 0.5f) * 0.5f;
            c.set(x, y, plaster.pick(v, x, y, 0.7f));
        }
    return c;
}

Canvas tex_pipes(const Ramp& pipe, const Ramp& back, uint32_t seed) {
    Canvas c = tex_plates(back, seed, 32, false);
    // The backing is darkened before the pipes go on, so the pipes keep their full brightness and
    // stand out. Swapping the steps would dim both.
    tone(c, 0.7f);
    // Left edges and widths leave gaps at columns 0, 11, 12, 21, 22 and 31, where the darkened
    // plates show through. The flange bands step down 3 rows per pipe, at rows 20, 23 and 26.
    constexpr int xs[3] = {1, 13, 23}, ws[3] = {10, 8, 8};
    for (int p = 0; p < 3; p++) {
        cylinder_v(c, static_cast<float>(xs[p]), static_cast<float>(xs[p] + ws[p]), 0, 32, pipe);
        for (int x = xs[p]; x < xs[p] + ws[p]; x++) {  // flange band
            c.set(x, 20 + p * 3, pipe.at(pipe.size() - 2));
            c.set(x, 21 + p * 3, pipe.at(1));
        }
    }
    return c;
}

Canvas tex_crates(const Ramp& wood, uint32_t seed) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int lx = x % 16, ly = y % 16, id = (y / 16) * 2 + x / 16;
            float v = 0.45f + (hashf(id, 1, seed) - 0.5f) * 0.2f +
                      (vnoise(static_cast<float>(x) * 5, static_cast<float>(y), 4, 8, seed) - 0.5f) * 0.3f;
            // Splits the tile into four 16 by 16 crates with a two pixel frame. The frame is
            // tested before the brace, so the diagonal ends at the frame instead of crossing it.
            bool frame = lx < 2 || lx > 13 || ly < 2 || ly > 13;
            bool brace = std::abs(lx - ly) <= 1 || (id & 1 ? false : false);
            if (frame)
                v = 0.62f + (lx == 0 || ly == 0 ? 0.2f : 0.f) - (lx == 15 || ly == 15 ? 0.45f : 0.f);
            else if (brace)
                v = 0.66f - (lx - ly == 1 ? 0.25f : 0.f);
            c.set(x, y, wood.pick(v, x, y));
        }
    return c;
}

// Periodic Voronoi: irregular stones with mortar gaps.
Canvas tex_cells(const Ramp& stone, const Ramp& mortar, uint32_t seed, int points) {
    Canvas c(32, 32);
    Rng rng(seed);
    // These arrays limit points to 64. With zero points both distances stay at 1e9, their
    // difference is 0 and the whole tile comes out as mortar.
    float px[64], py[64], sh[64];
    for (int i = 0; i < points; i++) {
        px[i] = rng.between(0, 32);
        py[i] = rng.between(0, 32);
        sh[i] = rng.between(-0.15f, 0.15f);
    }
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            float d1 = 1e9f, d2 = 1e9f;
            int best = 0;
            float bdx = 0, bdy = 0;
            for (int i = 0; i < points; i++) {
                float dx = static_cast<float>(x) + 0.5f - px[i], dy = static_cast<float>(y) + 0.5f - py[i];
                // Uses the nearest copy of the point on a repeating tile, which is what makes the
                // stones continue over the edges. For a pixel centre at 0.5 and a point at 31, dx
                // is -30.5; rounding -30.5 / 32 gives -1, so dx becomes 1.5.
                dx -= 32.f * std::round(dx / 32.f);
                dy -= 32.f * std::round(dy / 32.f);
                float d = std::sqrt(dx * dx + dy * dy);
                if (d < d1) {
                    // The old nearest distance has to move to d2 before d1 is replaced, otherwise
                    // the second nearest point would be lost and the gap test below would fail.
                    d2 = d1;
                    d1 = d;
                    best = i;
                    bdx = dx;
                    bdy = dy;
                } else if (d < d2)
                    d2 = d;
            }
            // Where the two nearest points are almost equally far away the pixel lies on the
            // border between two cells, so a small difference marks mortar. Beyond 1.3 the stone
            // brightens inward over the next 4 units of difference.
            if (d2 - d1 < 1.3f) {
                c.set(x, y, mortar.pick(0.35f + hashf(x, y, seed) * 0.3f, x, y));
                continue;
            }
            float edge = clampf((d2 - d1 - 1.3f) / 4.f);
            float v = 0.35f + sh[best] + edge * 0.25f + (hashf(x, y, seed + 9) - 0.5f) * 0.18f;
            v += (-bdx - bdy) * 0.012f;  // lit from the upper left
            c.set(x, y, stone.pick(v, x, y));
        }
    return c;
}

Canvas tex_water(const Ramp& water, uint32_t seed) {
    Canvas c(32, 32);
    // One full turn spread over 32 pixels. The waves use whole multiples of k in x and y, so each
    // completes whole cycles within the tile and meets itself at the edges.
    constexpr float k = 6.2831853f / 32.f;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            float w = dm::sin(static_cast<float>(x) * k * 2 + dm::sin(static_cast<float>(y) * k * 3) * 1.5f) *
                          0.5f +
                      dm::sin(static_cast<float>(y) * k * 4 + static_cast<float>(x) * k) * 0.3f;
            float v = 0.45f + w * 0.22f +
                      (fbm(static_cast<float>(x), static_cast<float>(y), 32, seed) - 0.5f) * 0.3f;
            // The first wave alone peaks at 0.5 and the second at 0.3, so passing 0.62 needs both
            // near their crests. That keeps the bright glints small and scattered.
            if (w > 0.62f)
                v += 0.3f;
            c.set(x, y, water.pick(v, x, y));
        }
    return c;
}

Canvas tex_speckle(const Ramp& base, uint32_t seed, float contrast, int grain) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // Integer division by grain gives neighbouring pixels the same hash: grain 2 makes 2
            // by 2 specks, grain 1 single pixels. It must not be zero. contrast scales only this
            // speckle, not the softer noise under it.
            float v = 0.5f + (fbm(static_cast<float>(x), static_cast<float>(y), 32, seed) - 0.5f) * 0.4f +
                      (hashf(x / grain, y / grain, seed + 1) - 0.5f) * contrast;
            c.set(x, y, base.pick(v, x, y, 0.8f));
        }
    return c;
}

Canvas tex_checker_plate(const Ramp& metal, uint32_t seed) {
    Canvas c = tex_plates(metal, seed, 32, false);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // Every other band of four rows is shifted by 4, staggering the raised marks. Each
            // mark is two bright pixels with two dark ones a row lower and a pixel to the right,
            // which reads as a lit bump.
            int lx = (x + (y / 4 % 2) * 4) % 8, ly = y % 4;
            if (ly == 1 && (lx == 2 || lx == 3))
                c.set(x, y, metal.at(metal.size() - 1));
            if (ly == 2 && (lx == 3 || lx == 4))
                c.set(x, y, metal.at(1));
        }
    return c;
}

Canvas tex_beams(const Ramp& wood, const Ramp& back, uint32_t seed) {
    Canvas c = tex_planks(back, seed, false, 8);
    // Darkening the planks first pushes them behind the beams. The beams take columns 0 to 5 and
    // 16 to 21, lose 0.07 per column from left to right, and end in a dark line at columns 6 and
    // 22.
    tone(c, 0.65f);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int lx = x % 16;
            if (lx < 6) {
                float v =
                    0.6f - static_cast<float>(lx) * 0.07f +
                    (vnoise(static_cast<float>(x) * 3, static_cast<float>(y), 4, 8, seed + 5) - 0.5f) * 0.3f;
                c.set(x, y, wood.pick(v, x, y));
            } else if (lx == 6) {
                c.set(x, y, wood.at(0));
            }
        }
    return c;
}

Canvas tex_cloth(const Ramp& cloth, uint32_t seed, bool folds) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            float v = 0.5f + (hashf(x, y, seed) - 0.5f) * 0.12f + ((x + y) % 2 ? 0.04f : -0.04f);
            // The sine repeats every 8 pixels, giving four folds that meet at the tile edges.
            // Without folds only the fine checker weave and the noise remain.
            if (folds)
                v += dm::sin(static_cast<float>(x) * 6.2831853f / 8.f) * 0.28f;
            c.set(x, y, cloth.pick(v, x, y));
        }
    return c;
}

Canvas tex_grille(const Ramp& metal, uint32_t seed) {
    Canvas c = tex_plates(metal, seed, 32, false);
    // Leaves a two pixel border of the plate as a frame. The 28 inner rows hold seven slats of
    // four rows each: one bright, two from entry 0, one from entry 2.
    for (int y = 2; y < 30; y++)
        for (int x = 2; x < 30; x++) {
            int ly = (y - 2) % 4;
            Rgba col = ly == 0 ? metal.at(metal.size() - 1) : ly == 3 ? metal.at(2) : metal.at(0);
            c.set(x, y, col);
        }
    return c;
}

// Scales the whole canvas in place, so anything drawn before the call changes and anything drawn
// after keeps its colour. Pixels with zero alpha are left alone, and a result of exactly 0, 0, 0
// is raised to 8, 8, 8.
void tone(Canvas& c, float f) {
    for (auto& p : c.px)
        if (p.a) {
            p = scale(p, f);
            if (p.r == 0 && p.g == 0 && p.b == 0)
                p = Rgba{8, 8, 8, 255};
        }
}

// Single-colour counterpart of tone with the same floor for pure black. The factor may exceed 1:
// deco_cracks passes 1.25 to lighten the rim beside a crack.
static Rgba darker(Rgba c, float f) {
    Rgba d = scale(c, f);
    if (d.r == 0 && d.g == 0 && d.b == 0)
        d = Rgba{8, 8, 8, 255};
    return d;
}

// Each crack walks down one row per step and drifts sideways by at most one pixel. It reads the
// existing colour and scales it, so the tile's pattern still shows inside the crack, and crossing
// cracks darken twice.
void deco_cracks(Canvas& c, uint32_t seed, int count) {
    Rng rng(seed);
    for (int k = 0; k < count; k++) {
        int x = rng.range(4, 27), y = rng.range(2, 12);
        int len = rng.range(8, 16);
        for (int i = 0; i < len; i++) {
            c.setw(x, y, darker(c.getw(x, y), 0.35f));
            c.setw(x + 1, y, darker(c.getw(x + 1, y), 1.25f));
            y++;
            x += rng.range(-1, 1);
        }
    }
}

void deco_moss(Canvas& c, const Ramp& moss, uint32_t seed, float amount, bool from_top) {
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // The bias adds up to 0.5 toward the chosen edge, so growth is densest there and thins
            // out with distance. A larger amount lowers the threshold: at 0.35 a pixel needs n
            // above 0.65, and n of 0.8 picks brightness 0.3 + 0.15 * 2 = 0.6.
            float bias = from_top ? (1.f - static_cast<float>(y) / 32.f) : static_cast<float>(y) / 32.f;
            float n = fbm(static_cast<float>(x), static_cast<float>(y), 32, seed, 3) * 0.7f + bias * 0.5f +
                      hashf(x, y, seed) * 0.15f;
            if (n > 1.f - amount)
                c.set(x, y, moss.pick(0.3f + (n - (1 - amount)) * 2.f, x, y));
        }
}

void deco_streaks(Canvas& c, const Ramp& rust, uint32_t seed, int count) {
    Rng rng(seed);
    for (int k = 0; k < count; k++) {
        int x = rng.range(0, 31), y0 = rng.range(0, 16), len = rng.range(6, 18);
        for (int y = y0; y < y0 + len; y++) {
            // t falls from 1 at the top toward 0 at the end and drives three things together:
            // fewer pixels pass the hash test, the rust gets darker, and the mix weight drops from
            // 0.9 toward 0.2. The streak fades out raggedly as a result.
            float t = 1.f - static_cast<float>(y - y0) / static_cast<float>(len);
            if (hashf(x, y, seed) < t + 0.2f)
                c.setw(x, y, mix(c.getw(x, y), rust.pick(0.4f + t * 0.3f, x, y), 0.7f * t + 0.2f));
        }
    }
}

void deco_vent(Canvas& c, const Ramp& metal, int x, int y, int w, int h) {
    rect(c, x, y, w, h, metal.at(1));
    // Only the inside is filled, so the first rectangle survives as a frame on the sides and
    // bottom. The row under the top edge is a dark slot and rows alternate from there. The
    // highlight along the top is painted last.
    for (int j = y + 1; j < y + h - 1; j++) {
        bool slot = (j - y) % 2 == 1;
        for (int i = x + 1; i < x + w - 1; i++)
            c.set(i, j, slot ? metal.at(0) : metal.at(metal.size() - 2));
    }
    for (int i = x; i < x + w; i++)
        c.set(i, y, metal.at(metal.size() - 1));
}

void deco_blood(Canvas& c, uint32_t seed, int count) {
    Rng rng(seed);
    Ramp blood = make_ramp(rgb(150, 16, 14), 4, 0.4f, 1.1f);
    for (int k = 0; k < count; k++) {
        float cx = rng.between(6, 26), cy = rng.between(6, 22), r = rng.between(1.5f, 3.5f);
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
                // Random jitter on the distance makes the rim of the splat ragged. Adding k to the
                // seed gives each splat its own outline, and colour darkens from about 0.6 at the
                // centre to 0.2 at the rim.
                float d = std::sqrt(dx * dx + dy * dy) +
                          (hashf(x, y, seed + static_cast<uint32_t>(k)) - 0.5f) * 2.f;
                if (d < r)
                    c.set(x, y, blood.pick(0.6f - d / r * 0.4f, x, y));
            }
        int x = static_cast<int>(cx);
        for (int y = static_cast<int>(cy); y < static_cast<int>(cy) + rng.range(3, 9); y++)
            c.set(x, y, blood.at(1));
    }
}

// Places 2 by 2 studs starting at half a step, so spacing stays even across repeated tiles when
// step divides 32: 16 gives positions 8 and 24. step must be positive, and the ramp needs at least
// three entries for size() - 3.
void deco_studs(Canvas& c, const Ramp& metal, int step) {
    for (int y = step / 2; y < 32; y += step)
        for (int x = step / 2; x < 32; x += step) {
            c.set(x, y, metal.at(metal.size() - 1));
            c.set(x + 1, y, metal.at(metal.size() - 3));
            c.set(x, y + 1, metal.at(2));
            c.set(x + 1, y + 1, metal.at(0));
        }
}

void deco_plaque(Canvas& c, const Ramp& plate, const std::string& text, Rgba ink, int y) {
    // Four pixels per letter plus 3 for the margins. "EXIT" gives 19, so x is 6 and the text
    // starts at 8. Seven letters give 31, the widest plate that fits the tile.
    int w = static_cast<int>(text.size()) * 4 + 3;
    int x = (32 - w) / 2;
    rect(c, x - 1, y - 1, w + 2, 10, plate.at(0));
    rect(c, x, y, w, 8, plate.at(plate.size() - 2));
    for (int i = x; i < x + w; i++)
        c.set(i, y, plate.at(plate.size() - 1));
    text3x5(c, x + 2, y + 2, text, ink);
}

void deco_arrow(Canvas& c, Rgba col) {
    for (int x = 7; x < 21; x++)
        for (int y = 14; y < 18; y++)
            c.set(x, y, col);
    // The head narrows by one row at top and bottom per column, from 12 rows at x 20 to 2 rows at
    // x 25, centred on the shaft.
    for (int i = 0; i < 6; i++)
        for (int y = 10 + i; y < 22 - i; y++)
            c.set(20 + i, y, col);
}

void deco_tally(Canvas& c, Rgba col, uint32_t seed) {
    Rng rng(seed);
    // Three groups of four upright strokes, each crossed by a slash; the middle group sits 10 rows
    // lower. The random shift at the foot of a stroke makes the marks look scratched by hand.
    for (int g = 0; g < 3; g++) {
        int x0 = 4 + g * 9, y0 = 8 + (g % 2) * 10;
        for (int i = 0; i < 4; i++)
            line(c, x0 + i * 2, y0, x0 + i * 2 + rng.range(-1, 0), y0 + 7, col);
        line(c, x0 - 1, y0 + 5, x0 + 7, y0 + 2, col);
    }
}

void deco_glow_niche(Canvas& c, const Ramp& dark, const Ramp& flame, bool round) {
    for (int y = 8; y < 26; y++)
        for (int x = 10; x < 22; x++) {
            float dx = (static_cast<float>(x) - 15.5f) / 6.f, dy = (static_cast<float>(y) - 14.f) / 6.f;
            // Only the part above row 14 is cut to a curve, so a round niche has an arched top and
            // straight sides. Skipped pixels keep the wall already on the canvas.
            if (round && y < 14 && dx * dx + dy * dy > 1.f)
                continue;
            float glow = clampf(1.f - std::sqrt(dx * dx + (dy - 0.6f) * (dy - 0.6f)) * 0.8f);
            c.set(x, y, mix(dark.at(1), flame.at(2), glow));
        }
    // The flame is layered from outside in, with the small bright core after the larger body, and
    // the base goes on last to cover the flame's foot.
    ball(c, 15.5f, 18.f, 2.5f, 4.f, flame, 0.4f);
    ball(c, 15.5f, 19.f, 1.2f, 2.f, flame, 0.9f);
    rect(c, 13, 22, 6, 2, dark.at(0));
}

void deco_window(Canvas& c, const Ramp& frame, const Ramp& glass, bool lit, bool barred, bool round) {
    for (int y = 6; y < 24; y++)
        for (int x = 8; x < 24; x++) {
            float dx = (static_cast<float>(x) - 15.5f) / 8.f, dy = (static_cast<float>(y) - 14.5f) / 9.f;
            // dx and dy are scaled so that 1 is the outer edge, which lets one sum test the oval.
            // Between 0.62 and 1 lies the frame; anything beyond 1 is skipped and leaves the wall
            // visible.
            bool in = round ? dx * dx + dy * dy <= 1.f : true;
            bool inner = round ? dx * dx + dy * dy <= 0.62f : (x > 9 && x < 22 && y > 7 && y < 22);
            if (!in)
                continue;
            if (!inner) {
                c.set(x, y, frame.pick(0.6f - dy * 0.3f - dx * 0.2f, x, y));
                continue;
            }
            // Lit glass fades from 0.95 at the top to about 0.57 at the bottom, whereas unlit
            // glass starts at 0.15 and gets slightly lighter downward.
            float v = lit ? 0.55f + (1.f - static_cast<float>(y - 6) / 18.f) * 0.4f
                          : 0.15f + static_cast<float>(y - 6) / 60.f;
            if (lit && (x + y) % 7 == 0)
                v += 0.2f;
            c.set(x, y, glass.pick(v, x, y));
        }
    // Bars replace the crosspiece, and a round window without bars gets neither.
    if (barred)
        for (int x = 11; x < 22; x += 4)
            for (int y = 8; y < 22; y++) {
                c.set(x, y, frame.at(1));
                c.set(x + 1, y, frame.at(0));
            }
    else if (!round) {
        for (int y = 8; y < 22; y++)
            c.set(15, y, frame.at(2));
        for (int x = 10; x < 22; x++)
            c.set(x, 14, frame.at(2));
    }
}

// items must hold nitems ramps, at least one, and wood needs five entries because index 4 is used.
// Shelves sit at rows 10, 20 and 30, and goods are drawn upward from each shelf with a height
// limit of 8, which fits below the shelf above.
void deco_shelves(Canvas& c, const Ramp& wood, const Ramp* items, int nitems, uint32_t seed) {
    Rng rng(seed);
    rect(c, 1, 1, 30, 30, wood.at(0));
    for (int s = 0; s < 3; s++) {
        int y = 10 + s * 10;
        for (int x = 1; x < 31; x++) {
            c.set(x, y, wood.at(4));
            c.set(x, y + 1, wood.at(2));
        }
        int x = 2;
        while (x < 29) {
            int w = rng.range(2, 4), h = rng.range(4, 8);
            const Ramp& r = items[rng.range(0, nitems - 1)];
            cylinder_v(c, static_cast<float>(x), static_cast<float>(x + w), y - h, y, r);
            x += w + rng.range(0, 1);
        }
    }
    // The side panels are drawn last because goods that start near column 28 can reach the right
    // edge.
    for (int y = 1; y < 31; y++) {
        c.set(0, y, wood.at(3));
        c.set(31, y, wood.at(1));
    }
}

void deco_banner(Canvas& c, const Ramp& cloth, const Ramp& trim) {
    for (int x = 7; x < 25; x++)
        c.set(x, 2, trim.at(1));
    for (int y = 3; y < 28; y++)
        for (int x = 9; x < 23; x++) {
            // Below row 22 a notch opens by one pixel per side each row, cutting a swallowtail. At
            // row 27 tip is 5 and columns 12 to 20 are left out, so the wall shows between the two
            // tails.
            int tip = y - 22;
            if (tip > 0 && std::abs(x - 16) < tip + 0)
                continue;
            float v = 0.5f + dm::sin(static_cast<float>(x) * 0.9f) * 0.2f - static_cast<float>(y) * 0.006f;
            c.set(x, y, cloth.pick(v, x, y));
        }
    for (int y = 8; y < 16; y++)  // emblem
        for (int x = 13; x < 19; x++)
            if (std::abs(x - 15.5f) + std::abs(y - 11.5f) < 4.f)
                c.set(x, y, trim.pick(0.7f, x, y));
}

void deco_shackles(Canvas& c, const Ramp& iron) {
    for (int side = 0; side < 2; side++) {
        int x = side ? 22 : 9;
        c.set(x, 6, iron.at(4));
        c.set(x + 1, 6, iron.at(2));
        for (int y = 7; y < 16; y++)
            c.set(x + (y % 2), y, iron.at(y % 2 ? 1 : 3));
        for (int y = 16; y < 21; y++)
            for (int i = -2; i <= 3; i++)
                if ((y == 16 || y == 20) || i == -2 || i == 3)
                    c.set(x + i, y, iron.at(y == 16 ? 4 : 2));
    }
}

// 0: iron cell door, 1: banded wood, 2: planks, 3: bulkhead hatch, 4: watertight wheel, 5: double door
void deco_door(Canvas& c, const Ramp& body, const Ramp& trim, int style) {
    constexpr int x0 = 4, x1 = 28, y0 = 2;
    for (int y = y0; y < 32; y++)
        for (int x = x0; x < x1; x++) {
            bool edge = x == x0 || x == x1 - 1 || y == y0;
            float v = 0.5f + (hashf(x, y, 77) - 0.5f) * 0.12f;
            if (style == 1 || style == 2 || style == 5) {
                int lx = (x - x0) % 6;
                v += lx == 0 ? 0.15f : lx == 5 ? -0.25f : 0.f;
                v += (vnoise(static_cast<float>(x) * 5, static_cast<float>(y), 4, 8, 5) - 0.5f) * 0.3f;
            }
            if (style == 3 || style == 4) {
                float dx = static_cast<float>(x) - 15.5f;
                // Cuts the upper corners of hatches. Row 2 keeps columns 8 to 23, row 3 keeps 6 to
                // 25, and from row 4 on the limit is wider than the door.
                if (y < 6 && std::abs(dx) > 8 + (y - y0) * 2)
                    continue;
            }
            c.set(x, y, edge ? trim.at(1) : body.pick(v, x, y));
        }
    for (int y = y0; y < 32; y++) {
        c.set(x0 - 1, y, trim.at(0));
        c.set(x1, y, trim.at(0));
    }
    if (style == 0) {  // hatch and rivets
        rect(c, 12, 8, 8, 5, trim.at(0));
        rect(c, 13, 9, 6, 3, Rgba{12, 10, 14, 255});
        for (int y = 5; y < 32; y += 6) {
            c.set(6, y, trim.at(4));
            c.set(25, y, trim.at(4));
        }
        rect(c, 22, 18, 3, 2, trim.at(4));
    }
    if (style == 1 || style == 2) {
        for (int b = 0; b < 2; b++)
            for (int x = x0; x < x1; x++) {
                int y = b ? 24 : 8;
                c.set(x, y, trim.at(3));
                c.set(x, y + 1, trim.at(1));
            }
        rect(c, 22, 16, 3, 3, trim.at(4));
    }
    if (style == 5) {
        for (int y = y0; y < 32; y++)
            c.set(16, y, trim.at(0));
        for (int x = x0; x < x1; x++) {
            c.set(x, 16, trim.at(3));
            c.set(x, 17, trim.at(1));
        }
    }
    if (style == 3 || style == 4) {
        for (int x = x0 + 2; x < x1 - 2; x++) {
            c.set(x, 10, trim.at(4));
            c.set(x, 26, trim.at(1));
        }
        if (style == 4) {
            for (int a = 0; a < 24; a++) {
                float t = static_cast<float>(a) / 24.f * 6.2831853f;
                // lround goes to the nearest pixel on both sides of the centre; a plain cast would
                // cut toward zero and pull the rim inward.
                c.set(16 + static_cast<int>(std::lround(dm::cos(t) * 5)),
                      18 + static_cast<int>(std::lround(dm::sin(t) * 5)), trim.at(4));
            }
            line(c, 11, 18, 21, 18, trim.at(3));
            line(c, 16, 13, 16, 23, trim.at(3));
        } else {
            rect(c, 22, 16, 3, 4, trim.at(4));
        }
    }
}

void deco_gauges(Canvas& c, const Ramp& panel, const Ramp& brass, bool lamps) {
    rect(c, 3, 5, 26, 20, panel.at(1));
    rect(c, 4, 6, 24, 18, panel.at(2));
    if (!lamps) {
        for (int g = 0; g < 2; g++) {
            float cx = g ? 21.f : 10.5f;
            disc(c, cx, 13.f, 5.f, brass.at(2));
            disc(c, cx, 13.f, 4.f, rgb(220, 214, 190));
            line(c, static_cast<int>(cx), 13, static_cast<int>(cx) + (g ? -2 : 3), 10, rgb(150, 20, 20));
        }
        rect(c, 6, 20, 20, 2, panel.at(0));
    } else {
        const Rgba cols[4] = {rgb(230, 60, 40), rgb(90, 230, 80), rgb(240, 200, 60), rgb(80, 160, 240)};
        for (int i = 0; i < 8; i++) {
            int x = 6 + (i % 4) * 6, y = 9 + (i / 4) * 7;
            // Multiplying by 3 walks the four colours in the order 0, 3, 2, 1. Both rows repeat
            // it, so lamps in the same column share a colour.
            rect(c, x, y, 3, 3, cols[(i * 3) % 4]);
            c.set(x, y, rgb(255, 255, 230));
        }
    }
}

void deco_cornice(Canvas& c, const Ramp& stone) {
    for (int x = 0; x < 32; x++) {
        c.set(x, 26, stone.at(stone.size() - 1));
        c.set(x, 27, stone.at(3));
        c.set(x, 28, stone.at(2));
        // Every fourth pixel of this row is dark, which suggests a row of small blocks under the
        // ledge. Four divides 32, so the spacing holds across tiles.
        c.set(x, 29, (x % 4 == 0) ? stone.at(0) : stone.at(2));
        c.set(x, 30, stone.at(1));
        c.set(x, 31, stone.at(0));
    }
}

void deco_stripe(Canvas& c, Rgba a, Rgba b, int y0, int h) {
    // Bands are four pixels wide and repeat every 8 along x, so they join up at the left and right
    // tile edges.
    for (int y = y0; y < y0 + h; y++)
        for (int x = 0; x < 32; x++)
            c.set(x, y, ((x + y) / 4) % 2 ? a : b);
}
