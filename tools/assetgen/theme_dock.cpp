// Dock: weathered planks, crates, rope, stone quay and sea water.
#include "sheet.h"
#include "textures.h"

#include <cmath>

// Draws cords along both diagonals, 8 pixels apart, with a knot where they cross. Other pixels are
// left as they were, so the backing shows through the mesh. Adding 64 keeps x - y from going
// negative, since its lowest value is -31.
static void net_over(Canvas& c, Rgba knot, Rgba cord) {
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int a = (x + y) % 8, b = (x - y + 64) % 8;
            if (a == 0 && b == 0)
                c.set(x, y, knot);
            else if (a == 0 || b == 0)
                c.set(x, y, cord);
        }
}

static void rope_coil(Canvas& c, const Ramp& rope) {
    for (int y = 6; y < 28; y++)
        for (int x = 5; x < 27; x++) {
            float dx = static_cast<float>(x) - 15.5f, dy = (static_cast<float>(y) - 16.5f) * 1.1f;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > 10.5f || d < 3.f)
                continue;
            // Splits the radius into strands 2.5 pixels wide. The sine is highest in the middle of
            // a strand and zero at its borders, which gives each turn a rounded look with dark
            // grooves. The dy term lightens the upper half a little.
            float ring = std::fmod(d, 2.5f) / 2.5f;
            c.set(x, y, rope.pick(0.25f + dm::sin(ring * 3.14159f) * 0.6f - dy * 0.01f, x, y));
        }
    line(c, 15, 1, 15, 7, rope.at(2));
    line(c, 16, 1, 16, 7, rope.at(4));
}

static Canvas logs(const Ramp& wood) {
    Canvas c(32, 32);
    for (int i = 0; i < 4; i++)
        for (int y = i * 8; y < i * 8 + 8; y++)
            for (int x = 0; x < 32; x++) {
                // ny runs from -0.875 to 0.875 down each log. Before grain is added, the shading
                // gives about 0.70 on the top row and 0.08 on the bottom one, so each log looks
                // round and throws a dark line above the next.
                float ny = (static_cast<float>(y - i * 8) - 3.5f) / 4.f;
                float v = 0.62f - ny * 0.35f - ny * ny * 0.3f +
                          (vnoise(static_cast<float>(x), static_cast<float>(y) * 4, 4, 8,
                                  9u + static_cast<uint32_t>(i)) -
                           0.5f) *
                              0.25f;
                c.set(x, y, wood.pick(v, x, y));
            }
    return c;
}

static Canvas half_timber(const Palette& p) {
    Canvas c = tex_plaster(p.plaster, p.seed + 39);
    // Three parallel lines make one beam, taking ramp entries 1, 2 and 3 from left to right. The
    // diagonal is drawn after the posts and so overlaps them.
    auto beam = [&](int x0, int y0, int x1, int y1) {
        for (int k = -1; k <= 1; k++)
            line(c, x0 + k, y0, x1 + k, y1, p.dark_wood.at(k + 2));
    };
    for (int x = 0; x < 32; x++)
        for (int y : {0, 1, 2, 29, 30, 31})
            c.set(x, y, p.dark_wood.at(y < 3 ? 3 - y : y - 28));
    beam(1, 3, 1, 28);
    beam(30, 3, 30, 28);
    beam(2, 28, 29, 3);
    return c;
}

static Canvas shingles(const Ramp& r, uint32_t seed) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // Odd rows shift by half a shingle. The shade hash uses the same shifted index as lx,
            // so a shingle keeps one shade over its whole width.
            int row = y / 5, off = (row % 2) * 3, lx = (x + off) % 6, ly = y % 5;
            float v = 0.6f - static_cast<float>(ly) * 0.08f + (hashf((x + off) / 6, row, seed) - 0.5f) * 0.3f;
            if (ly == 4 || lx == 0)
                v = 0.1f;
            c.set(x, y, r.pick(v, x, y));
        }
    return c;
}

// Fills the numbered cells of the sheet for this theme. Shared base tiles are built once, then
// each cell assigns one to c, decorates c and stores it, so the code relies on that assignment
// leaving the base unchanged. Editing wall, deck, tar, crates or quay changes every cell derived
// from it. Cell numbers are fixed slots with gaps, for example 46 to 51, and seeds are offsets
// from the palette seed.
void surfaces_dock(Canvas& s, const Palette& p) {
    const uint32_t k = p.seed;
    Canvas deck = tex_planks(p.wood, k + 2, false, 8);
    Canvas wall = tex_planks(p.wood, k + 1, true, 8);
    Canvas tar = tex_planks(p.dark_wood, k + 3, true, 8);
    Ramp crate_wood = make_ramp(rgb(170, 128, 76), 6, 0.35f, 1.25f);
    Canvas crates = tex_crates(crate_wood, k + 4);
    Canvas quay = tex_stone_blocks(p.stone, p.mortar, k + 6, 8, 10);
    Ramp weed = make_ramp(rgb(50, 90, 50), 5, 0.4f, 1.2f);
    Ramp rope = make_ramp(rgb(180, 150, 96), 5, 0.4f, 1.2f);

    put_cell(s, 0, deck);
    put_cell(s, 1, wall);
    Canvas c = wall;
    deco_studs(c, p.iron, 16);
    ball(c, 20, 12, 2.5f, 3.5f, p.dark_wood, -0.2f);
    put_cell(s, 2, c);
    put_cell(s, 3, tar);
    put_cell(s, 4, crates);
    c = crates;
    // The marks land on separate crates of the two by two tile: "B7" on the upper left, "X" on the
    // lower right, whose corner is at 16, 16.
    text3x5(c, 4, 5, "B7", crate_wood.at(0));
    text3x5(c, 20, 21, "X", crate_wood.at(0));
    put_cell(s, 5, c);
    put_cell(s, 6, quay);
    c = quay;
    deco_moss(c, weed, k + 7, 0.35f, false);
    put_cell(s, 7, c);
    c = wall;
    deco_door(c, p.wood, p.iron, 2);
    put_cell(s, 8, c);
    c = wall;
    deco_door(c, p.dark_wood, p.iron, 5);
    put_cell(s, 9, c);
    c = wall;
    deco_window(c, p.dark_wood, p.glass, true, false, false);
    put_cell(s, 10, c);
    c = tar;
    // The wall is dimmed before the thick post is drawn over it. The rope band then covers rows 10
    // to 13, with brightness cycling through 0.4, 0.6 and 0.8 along the diagonals to suggest
    // twisted strands.
    tone(c, 0.5f);
    cylinder_v(c, 4, 28, 0, 32, p.dark_wood);
    for (int y = 10; y < 14; y++)
        for (int x = 4; x < 28; x++)
            c.set(x, y, rope.pick(0.4f + ((x + y) % 3) * 0.2f, x, y));
    put_cell(s, 11, c);
    c = wall;
    net_over(c, rope.at(1), rope.at(3));
    put_cell(s, 12, c);
    c = wall;
    rope_coil(c, rope);
    put_cell(s, 13, c);
    c = wall;
    tone(c, 0.55f);
    put_cell(s, 14, c);
    c = quay;
    // Discs go on from largest to smallest, so each leaves a ring of the one before it and the
    // dark opening ends up on top.
    disc(c, 16, 25, 6, p.iron.at(3));
    disc(c, 16, 25, 4.5f, p.iron.at(1));
    disc(c, 16, 25, 3.5f, rgb(12, 14, 16));
    put_cell(s, 15, c);
    c = tex_planks(p.wood, k + 16, false, 8);
    tone(c, 0.92f);
    put_cell(s, 16, c);
    put_cell(s, 17, tex_speckle(p.plaster, k + 17, 0.25f, 1));
    c = tex_cells(p.stone, p.mortar, k + 18, 14);
    put_cell(s, 18, c);
    c = tex_planks(p.dark_wood, k + 19, false, 8);
    put_cell(s, 19, c);
    c = deck;
    // Outlines a square hatch with light top and left edges and dark bottom and right ones. At the
    // corners the later writes win.
    for (int i = 8; i < 24; i++) {
        c.set(i, 8, p.iron.at(4));
        c.set(i, 23, p.iron.at(1));
        c.set(8, i, p.iron.at(4));
        c.set(23, i, p.iron.at(1));
    }
    rect(c, 14, 14, 4, 2, p.iron.at(2));
    put_cell(s, 20, c);
    c = deck;
    tone(c, 0.65f);
    // Droplets go on after the darkening so they stay bright. Positions come from the hash of i
    // and the seed, so they repeat from run to run; two may land on one pixel.
    for (int i = 0; i < 14; i++)
        c.set(static_cast<int>(hash3(i, 0, k) % 32), static_cast<int>(hash3(i, 1, k) % 32),
              rgb(170, 200, 210));
    put_cell(s, 21, c);
    put_cell(s, 22, tex_water(p.water, k + 22));
    c = deck;
    net_over(c, rope.at(1), rope.at(3));
    put_cell(s, 23, c);
    put_cell(s, 24, tex_beams(p.wood, p.dark_wood, k + 24));
    // The same seed as cell 24 makes the beams identical, so the two cells can sit side by side.
    // The lamp hangs in the gap between beams, columns 7 to 15.
    c = tex_beams(p.wood, p.dark_wood, k + 24);
    ball(c, 11, 16, 4, 5, p.flame, 0.5f);
    rect(c, 8, 10, 7, 2, p.iron.at(1));
    rect(c, 8, 21, 7, 2, p.iron.at(1));
    put_cell(s, 25, c);
    c = tex_planks(p.wood, k + 26, false, 8);
    tone(c, 0.85f);
    put_cell(s, 26, c);
    c = tar;
    tone(c, 0.8f);
    put_cell(s, 27, c);
    c = tex_planks(p.wood, k + 28, false, 5);
    put_cell(s, 28, c);
    c = tar;
    tone(c, 0.45f);
    put_cell(s, 29, c);
    c = quay;
    tone(c, 0.8f);
    put_cell(s, 30, c);
    put_cell(s, 31, tex_cloth(p.cloth, k + 31, true));
    c = wall;
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 4; y++)
            c.set(x, y, p.dark_wood.pick(0.8f - static_cast<float>(y) * 0.2f, x, y));
    put_cell(s, 32, c);
    c = crates;
    tone(c, 0.85f);
    put_cell(s, 33, c);
    c = tex_planks(p.wood, k + 34, true, 6);
    put_cell(s, 34, c);
    put_cell(s, 35, tex_cloth(p.cloth, k + 35, true));
    c = tar;
    deco_door(c, p.wood, p.iron, 2);
    put_cell(s, 36, c);
    c = tar;
    deco_door(c, p.wood, p.dark_wood, 5);
    // Crossed boards over the double door; they must follow deco_door, which would paint over
    // them.
    line(c, 5, 3, 26, 31, p.dark_wood.at(3));
    line(c, 26, 3, 5, 31, p.dark_wood.at(3));
    put_cell(s, 37, c);
    put_cell(s, 38, shingles(p.dark_wood, k + 38));
    put_cell(s, 39, half_timber(p));
    c = wall;
    deco_plaque(c, p.brass, "EXIT", rgb(40, 24, 12), 12);
    put_cell(s, 40, c);
    c = wall;
    deco_arrow(c, rgb(220, 214, 200));
    put_cell(s, 41, c);
    c = wall;
    deco_blood(c, k + 42, 4);
    put_cell(s, 42, c);
    c = wall;
    deco_tally(c, rgb(226, 222, 210), k + 43);
    put_cell(s, 43, c);
    c = wall;
    {
        Ramp bottles[3] = {make_ramp(rgb(60, 120, 60), 5), make_ramp(rgb(120, 80, 40), 5), p.glass};
        // The count of 3 has to match the size of bottles, because the shelves pick a ramp by
        // random index below it.
        deco_shelves(c, p.dark_wood, bottles, 3, k + 44);
    }
    put_cell(s, 44, c);
    c = tar;
    deco_window(c, p.dark_wood, p.glass, true, false, false);
    put_cell(s, 45, c);
    put_cell(s, 52, tex_speckle(p.leaf, k + 52, 0.5f, 1));
    put_cell(s, 53, tex_cells(p.stone, p.mortar, k + 53, 40));
    put_cell(s, 54, tex_speckle(p.dark_wood, k + 54, 0.3f, 2));
    c = deck;
    deco_cracks(c, k + 55, 3);
    // The hole is painted after the cracks so that they appear to run up to its edge.
    rect(c, 9, 12, 12, 6, rgb(14, 16, 20));
    put_cell(s, 55, c);
    c = wall;
    deco_glow_niche(c, p.dark_wood, p.flame, false);
    put_cell(s, 59, c);
    put_cell(s, 62, logs(p.wood));
    c = wall;
    deco_studs(c, p.iron, 8);
    put_cell(s, 63, c);
    constexpr float tones[3] = {1.05f, 0.9f, 0.75f};
    // Each of these three floors gets its own seed as well as its own brightness, so they differ
    // in joints and grain and not just in tone.
    for (int i = 0; i < 3; i++) {
        c = tex_planks(p.wood, k + 240 + static_cast<uint32_t>(i), false, 8);
        tone(c, tones[i]);
        put_cell(s, 240 + i, c);
    }
    c = tex_planks(p.dark_wood, k + 243, false, 8);
    put_cell(s, 243, c);
    c = tex_cloth(p.cloth, k + 244, false);
    tone(c, 0.85f);
    put_cell(s, 244, c);
}
