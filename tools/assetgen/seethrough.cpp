// See-through walls: bars, grates, fences, railings, windows and nets.
// Everything not painted stays pure black, the game's transparent colour.
#include "sheet.h"
#include "textures.h"

#include <cmath>

// Paints the 32 by 32 wall panels that can be seen through and stores them in cells 64 to 75 of
// the sheet. Most builders start from an empty canvas and draw just the solid parts, while arch
// and low_wall start from a finished wall texture and cut pixels away. seethrough_cells runs them
// in turn with the theme's palette. It reads cells 1 and 4 back from the same sheet, so those
// walls must be painted before it is called.
static void bar_v(Canvas& c, int x, int y0, int y1, const Ramp& r) {
    cylinder_v(c, static_cast<float>(x), static_cast<float>(x) + 3.f, y0, y1, r);
}

// Shades a full-width strip as if lit from above: the ramp's last colour on the top row, index 1
// on the bottom row and 3 between. A height of 2 has no middle row.
static void band_h(Canvas& c, int y, int h, const Ramp& r) {
    for (int j = 0; j < h; j++)
        for (int x = 0; x < 32; x++)
            c.set(x, y + j, r.at(j == 0 ? r.size() - 1 : j == h - 1 ? 1 : 3));
}

static Canvas bars(const Ramp& iron, bool door) {
    Canvas c(32, 32);
    // Bars start at columns 1, 9, 17 and 25. The spacing of 8 divides 32, so the gaps stay even
    // where two cells meet. The bands come afterwards to cover the bar ends.
    for (int x = 1; x < 32; x += 8)
        bar_v(c, x, 0, 32, iron);
    band_h(c, 0, 3, iron);
    band_h(c, 29, 3, iron);
    if (door) {
        band_h(c, 14, 3, iron);
        rect(c, 20, 12, 6, 7, iron.at(1));
        rect(c, 21, 13, 4, 5, iron.at(3));
        c.set(23, 15, iron.at(0));
    }
    return c;
}

// Leaves square holes of step - 2 pixels: 6 wide for step 8, 2 wide for step 4. Use a step that
// divides 32, or the grid will not line up between neighbouring cells.
static Canvas grate(const Ramp& iron, int step) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int lx = x % step, ly = y % step;
            if (lx < 2 || ly < 2)
                c.set(x, y, iron.at(lx == 0 || ly == 0 ? 4 : 2));
        }
    return c;
}

static Canvas bent_bars(const Palette& p) {
    Canvas c(32, 32);
    if (p.theme == THEME_DOCK) {
        for (int b = 0; b < 4; b++) {
            // The two middle planks are broken off, starting at rows 18 and 10, while the outer
            // two keep their full height.
            int x = b * 8 + 1, top = b == 1 ? 18 : b == 2 ? 10 : 0;
            for (int y = top; y < 32; y++)
                for (int i = 0; i < 6; i++)
                    c.set(x + i, y, p.wood.pick(0.6f + (i == 0 ? 0.2f : i == 5 ? -0.3f : 0.f), x + i, y));
            if (top)
                for (int i = 0; i < 6; i++)
                    c.set(x + i, top + (i % 3), Rgba{0, 0, 0, 0});
        }
        return c;
    }
    for (int b = 0; b < 4; b++) {
        int x0 = b * 8 + 1;
        for (int y = 0; y < 32; y++) {
            // The two middle bars bow apart, by nothing at the ends and about 4 pixels halfway,
            // which widens the gap between them from 5 to about 13. The bars are drawn row by row
            // because the offset changes with y.
            float bend = (b == 1 || b == 2)
                             ? dm::sin(static_cast<float>(y) / 31.f * 3.14159f) * (b == 1 ? -4.f : 4.f)
                             : 0.f;
            if (b == 2 && y > 12 && y < 18)
                continue;  // snapped
            cylinder_v(c, static_cast<float>(x0) + bend, static_cast<float>(x0) + bend + 3.f, y, y + 1,
                       p.iron);
        }
    }
    band_h(c, 0, 3, p.iron);
    band_h(c, 29, 3, p.iron);
    return c;
}

static Canvas window_frame(const Palette& p) {
    Canvas c(32, 32);
    if (p.theme == THEME_SHIP) {
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                // The centre is 15.5 because the middle of 32 pixels falls between columns 15 and
                // 16. Pixels within 10 of it stay unpainted and form the opening, with a brass
                // ring around it out to 13.
                float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f,
                      d = std::sqrt(dx * dx + dy * dy);
                if (d >= 13.f)
                    c.set(x, y, p.iron.pick(0.5f + (hashf(x, y, 4) - 0.5f) * 0.15f, x, y));
                else if (d > 10.f)
                    c.set(x, y, p.brass.pick(0.7f - (dx + dy) * 0.03f, x, y));
            }
        return c;
    }
    const Ramp& fr = p.theme == THEME_PRISON ? p.stone : p.dark_wood;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            bool border = x < 4 || x > 27 || y < 4 || y > 27;
            // The two-pixel cross splits the area inside the border into four openings of 11 by 11
            // pixels.
            bool mullion = (x == 15 || x == 16) || (y == 15 || y == 16);
            if (border)
                c.set(x, y,
                      fr.pick(0.55f + (x < 4 || y < 4 ? 0.15f : -0.15f) + (hashf(x, y, 3) - 0.5f) * 0.2f, x,
                              y));
            else if (mullion)
                c.set(x, y, fr.at(x == 15 || y == 15 ? 4 : 2));
        }
    return c;
}

static Canvas fence(const Palette& p) {
    Canvas c(32, 32);
    if (p.theme == THEME_SHIP) {
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                // Adding 60 keeps the remainder from going negative when y exceeds x. As a
                // multiple of 6 it does not shift the pattern.
                int a = (x + y) % 6, b = (x - y + 60) % 6;
                if (a == 0 || b == 0)
                    c.set(x, y, p.iron.at(a == 0 ? 4 : 2));
            }
        band_h(c, 0, 2, p.iron);
        band_h(c, 30, 2, p.iron);
        return c;
    }
    for (int b = 0; b < 4; b++) {
        int x = b * 8 + 1;
        int top = p.theme == THEME_DOCK ? 4 : 2;
        for (int y = top; y < 32; y++)
            for (int i = 0; i < 6; i++) {
                // Cuts the plank tops to a point: columns 2 and 3 remain on the first row, 1 to 4
                // on the second, and all six on the third.
                if (p.theme == THEME_DOCK && y < top + 3 &&
                    std::abs(i - 2.5f) > static_cast<float>(y - top) + 0.5f)
                    continue;
                c.set(x + i, y,
                      p.wood.pick(0.55f +
                                      (i == 0   ? 0.2f
                                       : i == 5 ? -0.3f
                                                : 0.f) +
                                      (hashf(x + i, y, 5) - 0.5f) * 0.15f,
                                  x + i, y));
            }
    }
    for (int y : {8, 24})
        for (int j = 0; j < 3; j++)
            for (int x = 0; x < 32; x++)
                c.set(x, y + j, p.dark_wood.at(3 - j));
    return c;
}

static Canvas railing(const Palette& p) {
    Canvas c(32, 32);
    const Ramp& r = p.theme == THEME_DOCK ? p.wood : p.iron;
    for (int j = 0; j < 3; j++)
        for (int x = 0; x < 32; x++)
            c.set(x, 12 + j, r.at(4 - j));
    for (int x = 0; x < 32; x++)
        c.set(x, 29, r.at(2));
    // The posts are drawn after the lower rail on row 29, so they pass in front of it.
    for (int x = 3; x < 32; x += 8)
        bar_v(c, x, 15, 32, r);
    return c;
}

static Canvas net(const Palette& p) {
    Canvas c(32, 32);
    if (p.theme == THEME_PRISON) {  // cobweb from the top-left corner
        Rgba silk = rgb(200, 200, 206), dim = rgb(130, 130, 140);
        for (int a = 0; a < 5; a++) {
            float t = static_cast<float>(a) / 4.f * 1.5708f;
            // The spokes are 40 long and run past the canvas, so line must clip.
            line(c, 0, 0, static_cast<int>(dm::cos(t) * 40), static_cast<int>(dm::sin(t) * 40), silk);
        }
        for (int ring = 6; ring < 40; ring += 6)
            for (int s = 0; s < 60; s++) {
                float t = static_cast<float>(s) / 59.f * 1.5708f;
                float rr = static_cast<float>(ring) + dm::sin(static_cast<float>(s) * 0.4f) * 1.2f;
                c.set(static_cast<int>(dm::cos(t) * rr), static_cast<int>(dm::sin(t) * rr), dim);
            }
        return c;
    }
    Ramp rope = make_ramp(rgb(180, 150, 96), 5, 0.4f, 1.2f);
    int step = p.theme == THEME_SHIP ? 8 : 6;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // The offset matters for the b == 1 test below: with step 8, x - y = -7 would give -7
            // instead of 1 without it.
            int a = (x + y) % step, b = (x - y + 64) % step;
            if (a == 0 && b == 0)
                c.set(x, y, rope.at(1));
            else if (a == 0 || b == 0)
                c.set(x, y, rope.at(a == 0 ? 4 : 2));
            else if (p.theme == THEME_SHIP && (a == 1 || b == 1))
                c.set(x, y, rope.at(1));
        }
    return c;
}

static Canvas chains(const Palette& p) {
    Canvas c(32, 32);
    Ramp rope = make_ramp(rgb(180, 150, 96), 5, 0.4f, 1.2f);
    for (int k = 0; k < 3; k++) {
        int x = 5 + k * 10, len = 32 - (k == 1 ? 6 : 0);
        for (int y = 0; y < len; y++) {
            if (p.theme == THEME_DOCK) {
                // The comparison adds 1 on every third row, which gives the strand a lighter
                // fleck.
                c.set(x + (y / 2) % 2, y, rope.at(2 + (y % 3 == 0)));
                c.set(x + 1 - (y / 2) % 2, y, rope.at(1));
                continue;
            }
            int ly = y % 6;
            if (ly == 0 || ly == 4)
                for (int i = -1; i <= 1; i++)
                    c.set(x + i, y, p.iron.at(4));
            else if (ly < 4) {
                c.set(x - 1, y, p.iron.at(3));
                c.set(x + 1, y, p.iron.at(1));
            } else
                c.set(x, y, p.iron.at(2));
        }
    }
    return c;
}

// Works on a copy, so the wall cell in the sheet is left as it was. The opening is 20 columns
// wide, 6 to 25, with a half circle of radius 10 above row 12 that peaks at row 3.
static Canvas arch(const Canvas& wall) {
    Canvas c = wall;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 12.f;
            bool open = (y >= 12 && std::abs(dx) < 10.f) || (y < 12 && dx * dx + dy * dy < 100.f);
            if (open)
                c.px[static_cast<size_t>(y) * 32 + x] = kClear;
        }
    // Has to follow the cutting, since the rim forms along the new edge.
    outline(c, Rgba{24, 22, 26, 255});
    return c;
}

// Clears the upper half of a wall copy and lays a three-row cap over the first rows that remain.
static Canvas low_wall(const Canvas& wall, const Ramp& cap) {
    Canvas c = wall;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 32; x++)
            c.px[static_cast<size_t>(y) * 32 + x] = kClear;
    for (int x = 0; x < 32; x++) {
        c.set(x, 16, cap.at(5));
        c.set(x, 17, cap.at(3));
        c.set(x, 18, cap.at(1));
    }
    return c;
}

void seethrough_cells(Canvas& s, const Palette& p) {
    put_cell(s, 64, bars(p.iron, false));
    put_cell(s, 65, bars(p.iron, true));
    put_cell(s, 66, grate(p.iron, p.theme == THEME_SHIP ? 4 : 8));
    put_cell(s, 67, bent_bars(p));
    put_cell(s, 68, window_frame(p));
    put_cell(s, 69, fence(p));
    put_cell(s, 70, railing(p));
    put_cell(s, 71, net(p));
    put_cell(s, 72, chains(p));
    put_cell(s, 73, arch(cell_of(s, 1)));
    put_cell(s, 74,
             low_wall(cell_of(s, p.theme == THEME_DOCK ? 4 : 1), p.theme == THEME_DOCK ? p.wood : p.stone));
    Canvas c = bars(p.iron, false);
    Ramp green = p.theme == THEME_SHIP ? make_ramp(rgb(150, 80, 40), 5, 0.4f, 1.2f)
                                       : make_ramp(rgb(70, 120, 50), 5, 0.4f, 1.2f);
    if (p.theme == THEME_DOCK)
        c = net(p);
    // Recolours painted pixels alone, so the openings stay open. The y term adds up to about 0.5
    // at the bottom, which makes the growth denser there.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            if (c.solid(x, y) && fbm(static_cast<float>(x), static_cast<float>(y), 32, p.seed + 75) +
                                         static_cast<float>(y) / 60.f >
                                     0.7f)
                c.set(x, y, green.pick(hashf(x, y, 1), x, y));
    // Scatters 30 two-pixel leaves over rows 12 to 31, and these may land in the openings.
    // Positions come from the palette's seed, so the same seed gives the same leaves. At column 31
    // the second pixel falls outside the canvas.
    if (p.theme != THEME_SHIP)
        for (int k = 0; k < 30; k++) {
            int x = static_cast<int>(hash3(k, 0, p.seed) % 32),
                y = 12 + static_cast<int>(hash3(k, 1, p.seed) % 20);
            c.set(x, y, green.at(3));
            c.set(x + 1, y, green.at(2));
        }
    put_cell(s, 75, c);
}
