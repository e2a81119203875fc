// Prison: grey stone, red brick, plaster, iron and old wood.
#include "sheet.h"
#include "textures.h"

#include <cmath>

// Scatters 26 stalks over the canvas it is given. That canvas comes in by value, so the caller's
// floor stays bare and can still be used for later cells.
static Canvas straw(const Palette& p, Canvas c) {
    Ramp hay = make_ramp(rgb(160, 136, 80), 5, 0.45f, 1.15f);
    Rng rng(p.seed + 17);
    for (int k = 0; k < 26; k++) {
        // The draws happen in this order, and one more follows for each pixel of a stalk.
        // Swapping, adding or dropping a draw changes all the straw after it for the same seed.
        int x = rng.range(0, 31), y = rng.range(0, 31), dx = rng.range(-1, 1), len = rng.range(3, 7);
        // A slanted stalk moves one column every two rows, since i * dx / 2 drops the fraction:
        // with dx = 1, rows 0 to 4 shift by 0, 0, 1, 1, 2. An upright one (dx = 0) zigzags between
        // x and x + 1 instead. Stalks can run past the cell's edges, hence setw and not set.
        for (int i = 0; i < len; i++)
            c.setw(x + i * dx / 2 + (dx ? 0 : i % 2), y + i, hay.pick(rng.between(0.3f, 1.f), x, y + i));
    }
    return c;
}

static Canvas rug(const Palette& p) {
    Canvas c = tex_cloth(p.cloth, p.seed + 23, false);
    Ramp gold = make_ramp(rgb(180, 140, 60), 4, 0.5f, 1.2f);
    // Columns and rows 2 and 29 lie equally far from the two edges (31 - 2 = 29), so the gold
    // border is symmetric.
    for (int i = 0; i < 32; i++) {
        c.set(i, 2, gold.at(2));
        c.set(i, 29, gold.at(2));
        c.set(2, i, gold.at(2));
        c.set(29, i, gold.at(2));
    }
    // Measured from the centre 15.5, the sum of the two distances is a whole number, so the
    // diamond takes sums 1 to 6 and spans columns 10 to 21. The test on x + y keeps one diagonal
    // in three.
    for (int y = 8; y < 24; y++)
        for (int x = 8; x < 24; x++)
            if (std::abs(x - 15.5f) + std::abs(y - 15.5f) < 7.f && (x + y) % 3 == 0)
                c.set(x, y, gold.at(1));
    // Cracks come last so that they can cut through the gold as well as the cloth.
    deco_cracks(c, p.seed + 5, 1);
    return c;
}

static Canvas roof_tiles(const Ramp& r, uint32_t seed) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // Tiles are 8 wide and 6 high, and odd rows shift by half a tile. Pixel (5, 7) is in
            // row 1, so off is 4, lx is (5 + 4) % 8 = 1 and ly is 1.
            int row = y / 6, off = (row % 2) * 4, lx = (x + off) % 8, ly = y % 6;
            float dx = (static_cast<float>(lx) - 3.5f) / 4.f;
            // Each tile darkens downward and toward both sides, which makes it look rounded.
            // Before the noise, lx = 3 gives about 0.64 at ly = 0 and 0.32 at ly = 4.
            float v =
                0.65f - static_cast<float>(ly) * 0.08f - dx * dx * 0.35f + (hashf(x, y, seed) - 0.5f) * 0.1f;
            // The dark line under a tile fills its whole last row, but the gap between neighbours
            // shows only from ly = 3 down, so the upper halves seem to join.
            if (ly == 5 || (ly > 2 && (lx == 0)))
                v = 0.08f;
            c.set(x, y, r.pick(v, x, y));
        }
    return c;
}

static Canvas pillar(const Ramp& stone, const Ramp& mortar, uint32_t seed) {
    Canvas c = tex_stone_blocks(stone, mortar, seed, 8, 12);
    tone(c, 0.5f);
    cylinder_v(c, 3, 29, 0, 32, stone);
    // Joints must follow the cylinder, which would paint over them. They fall on rows 7, 15, 23
    // and 31, so the spacing of 8 carries on when the cell is stacked.
    for (int y = 7; y < 32; y += 8)
        for (int x = 4; x < 28; x++)
            c.set(x, y, mortar.at(1));
    return c;
}

static Canvas arch_top(const Palette& p) {
    Canvas c = tex_stone_blocks(p.stone, p.mortar, p.seed + 39, 8, 8);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // The circle's centre is at (15.5, 34), below the cell, so only the top of the arch
            // shows. In the middle columns the ring covers rows 17 to 21 and the dark opening
            // starts at row 22.
            float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 34.f;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < 13.f)
                c.set(x, y, p.mortar.at(0));
            else if (d < 18.f) {
                // Here dy is always negative, so the scaled angle is too, and fmod keeps that
                // sign; hence the abs. A joint lies just past each even number: -8.05 is one,
                // -7.95 is not. That puts joints a third of a radian apart.
                bool joint = (static_cast<int>(dm::atan2(dy, dx) * 6.f)) % 2 == 0 &&
                             std::abs(std::fmod(dm::atan2(dy, dx) * 6.f, 1.f)) < 0.12f;
                c.set(x, y, joint ? p.mortar.at(1) : p.stone.pick(0.75f - (d - 13.f) * 0.06f, x, y));
            }
        }
    return c;
}

// Fills the numbered cells of the sheet with prison surfaces. Cells 46 to 51, 56 to 58, 60, 61, 64
// to 239 and those from 245 on are left alone; surfaces_ship fills the same set, so a cell added
// to one theme probably belongs in the other.
void surfaces_prison(Canvas& s, const Palette& p) {
    const uint32_t k = p.seed;
    Canvas wall = tex_stone_blocks(p.stone, p.mortar, k + 1);
    Canvas floor = tex_cells(p.stone, p.mortar, k + 2, 7);
    // Toned before any use, so cells 0, 17, 20, 21 and 55, which all start from floor, share the
    // same shade.
    tone(floor, 0.85f);
    Canvas brick = tex_bricks(p.brick, p.mortar, k + 4);
    Canvas plaster = tex_plaster(p.plaster, k + 6);
    Ramp moss = make_ramp(rgb(72, 112, 52), 5, 0.4f, 1.2f);

    put_cell(s, 0, floor);
    put_cell(s, 1, wall);
    // From here c is the scratch canvas. It is assigned afresh before each decoration, so marks do
    // not pile up and the base canvases stay clean for later cells.
    Canvas c = wall;
    deco_cracks(c, k + 20, 3);
    put_cell(s, 2, c);
    c = wall;
    deco_moss(c, moss, k + 21, 0.3f, false);
    put_cell(s, 3, c);
    put_cell(s, 4, brick);
    c = brick;
    // Soot that is thickest at the top: without the noise the weight is 0.45 at y = 0 and reaches
    // zero at y = 18. Below that it would go negative, which the clamp prevents.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            c.set(x, y,
                  mix(c.get(x, y), rgb(20, 18, 20),
                      clampf(0.6f - static_cast<float>(y) / 40.f +
                             fbm(static_cast<float>(x), static_cast<float>(y), 32, k) * 0.3f - 0.15f)));
    put_cell(s, 5, c);
    put_cell(s, 6, plaster);
    c = plaster;
    // Plaster falls away more toward the floor: the noise needed to bare a pixel drops from 0.68
    // at the top to about 0.29 at row 31. The brick is read at the same x and y, so its courses
    // line up with cell 4.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            if (fbm(static_cast<float>(x), static_cast<float>(y), 32, k + 60) + static_cast<float>(y) / 80.f >
                0.68f)
                c.set(x, y, brick.get(x, y));
    deco_cracks(c, k + 61, 2);
    put_cell(s, 7, c);
    c = wall;
    deco_door(c, p.iron, p.iron, 0);
    put_cell(s, 8, c);
    c = wall;
    deco_door(c, p.wood, p.iron, 1);
    put_cell(s, 9, c);
    c = wall;
    deco_window(c, p.stone, p.glass, false, true, false);
    put_cell(s, 10, c);
    put_cell(s, 11, pillar(p.stone, p.mortar, k + 11));
    c = wall;
    deco_banner(c, p.cloth, p.brass);
    put_cell(s, 12, c);
    c = wall;
    deco_shackles(c, p.iron);
    put_cell(s, 13, c);
    c = wall;
    tone(c, 0.55f);
    put_cell(s, 14, c);
    c = wall;
    deco_vent(c, p.iron, 9, 24, 14, 8);
    put_cell(s, 15, c);
    c = tex_cells(p.stone, p.mortar, k + 16, 8);
    tone(c, 0.85f);
    put_cell(s, 16, c);
    put_cell(s, 17, straw(p, floor));
    c = brick;
    tone(c, 0.8f);
    put_cell(s, 18, c);
    put_cell(s, 19, tex_planks(p.wood, k + 19, false));
    c = floor;
    deco_vent(c, p.iron, 10, 10, 12, 12);
    put_cell(s, 20, c);
    c = floor;
    tone(c, 0.6f);
    // Glints are set after the tone so that they keep their full colour. Two may land on one
    // pixel, so there are at most 12.
    for (int i = 0; i < 12; i++)
        c.set(static_cast<int>(hash3(i, 0, k) % 32), static_cast<int>(hash3(i, 1, k) % 32), p.glass.at(4));
    put_cell(s, 21, c);
    put_cell(s, 22, tex_water(p.water, k + 22));
    put_cell(s, 23, rug(p));
    c = tex_stone_blocks(p.stone, p.mortar, k + 24, 16, 12);
    tone(c, 0.8f);
    put_cell(s, 24, c);
    // Same seed, sizes and tone as cell 24, so the lamp sits on identical stonework; change both
    // together. The iron disc goes first and is wider than the flame, leaving a rim.
    c = tex_stone_blocks(p.stone, p.mortar, k + 24, 16, 12);
    tone(c, 0.8f);
    disc(c, 16, 16, 7, p.iron.at(1));
    ball(c, 16, 16, 5.5f, 5.5f, p.flame, 0.5f);
    put_cell(s, 25, c);
    c = plaster;
    tone(c, 0.9f);
    put_cell(s, 26, c);
    put_cell(s, 27, tex_beams(p.wood, p.dark_wood, k + 27));
    put_cell(s, 28, tex_grille(p.iron, k + 28));
    c = wall;
    tone(c, 0.45f);
    put_cell(s, 29, c);
    c = brick;
    tone(c, 0.75f);
    put_cell(s, 30, c);
    c = tex_stone_blocks(p.stone, p.mortar, k + 31, 16, 12);
    deco_moss(c, moss, k + 31, 0.5f, true);
    put_cell(s, 31, c);
    c = wall;
    deco_cornice(c, p.stone);
    put_cell(s, 32, c);
    c = brick;
    deco_cornice(c, p.stone);
    put_cell(s, 33, c);
    put_cell(s, 34, tex_planks(p.wood, k + 34, true));
    put_cell(s, 35, tex_cloth(p.cloth, k + 35, true));
    c = tex_planks(p.dark_wood, k + 36, true);
    deco_door(c, p.wood, p.iron, 2);
    put_cell(s, 36, c);
    c = tex_plates(p.iron, k + 37);
    deco_door(c, p.iron, p.iron, 0);
    put_cell(s, 37, c);
    put_cell(s, 38, roof_tiles(p.brick, k + 38));
    put_cell(s, 39, arch_top(p));
    c = wall;
    deco_plaque(c, p.brass, "EXIT", rgb(40, 24, 12), 12);
    put_cell(s, 40, c);
    c = wall;
    deco_arrow(c, p.plaster.at(4));
    put_cell(s, 41, c);
    c = wall;
    deco_blood(c, k + 42, 4);
    put_cell(s, 42, c);
    c = plaster;
    deco_tally(c, rgb(60, 50, 44), k + 43);
    put_cell(s, 43, c);
    c = wall;
    {
        // The count passed below must match the length of this array.
        Ramp books[3] = {p.cloth, make_ramp(rgb(60, 80, 130), 5), make_ramp(rgb(70, 110, 60), 5)};
        deco_shelves(c, p.wood, books, 3, k + 44);
    }
    put_cell(s, 44, c);
    c = wall;
    deco_window(c, p.stone, p.flame, true, true, false);
    put_cell(s, 45, c);
    c = tex_cells(p.leaf, p.mortar, k + 52, 20);
    deco_moss(c, moss, k + 52, 0.6f, true);
    put_cell(s, 52, c);
    put_cell(s, 53, tex_cells(p.stone, p.mortar, k + 53, 40));
    put_cell(s, 54, tex_speckle(p.fur, k + 54, 0.35f, 1));
    c = floor;
    deco_cracks(c, k + 55, 4);
    put_cell(s, 55, c);
    c = wall;
    deco_glow_niche(c, p.stone, p.flame, true);
    put_cell(s, 59, c);
    put_cell(s, 62, tex_stone_blocks(p.stone, p.mortar, k + 62, 16, 14));
    c = wall;
    deco_studs(c, p.iron, 8);
    put_cell(s, 63, c);
    constexpr float tones[3] = {1.05f, 0.9f, 0.75f};
    for (int i = 0; i < 3; i++) {
        // Each variant has its own seed, so the three differ from one another and from cell 0 in
        // pattern as well as tone.
        c = tex_cells(p.stone, p.mortar, k + 240 + static_cast<uint32_t>(i), 7);
        tone(c, tones[i]);
        put_cell(s, 240 + i, c);
    }
    c = tex_stone_blocks(p.stone, p.mortar, k + 243, 16, 16);
    tone(c, 0.8f);
    put_cell(s, 243, c);
    c = plaster;
    tone(c, 0.85f);
    put_cell(s, 244, c);
}
