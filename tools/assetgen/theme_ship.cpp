// Ship: riveted steel, pipes, portholes, green paint and brass.
#include "sheet.h"
#include "textures.h"

#include <cmath>

// Draws an upright beam over darkened plating, in columns 6 to 25. The plating stays visible only
// on both sides.
static Canvas girder(const Ramp& steel, uint32_t seed) {
    Canvas c = tex_plates(steel, seed, 32, false);
    tone(c, 0.5f);
    for (int y = 0; y < 32; y++) {
        for (int x = 6; x < 26; x++) {
            bool flange = x < 10 || x > 21;
            // The left flange gets 0.62, the right one 0.47 and the web between them 0.35. The
            // first column of each flange is raised by 0.25, to 0.87 and 0.72, as a lit edge.
            float v = flange ? 0.62f - (x < 10 ? 0.f : 0.15f) : 0.35f;
            if (x == 6 || x == 22)
                v += 0.25f;
            c.set(x, y, steel.pick(v, x, y));
        }
        // Rivets sit on rows 4, 12, 20 and 28. They are set once the row is painted, because the
        // loop above would cover them.
        if (y % 8 == 4) {
            c.set(8, y, steel.at(5));
            c.set(23, y, steel.at(5));
        }
    }
    return c;
}

static Canvas lockers(const Palette& p) {
    Canvas c(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // Folding x to 0 to 15 draws two equal doors side by side. Column 0 of each is bright
            // (0.75) and column 15 dark (0.1), which separates them.
            int lx = x % 16;
            float v = 0.5f + (lx == 0 ? 0.25f : lx == 15 ? -0.4f : 0.f);
            // Cuts three vent slots per door, on rows 4, 6 and 8, across columns 4 to 11 of the
            // door.
            if (y > 3 && y < 10 && lx > 3 && lx < 12 && y % 2 == 0)
                v = 0.1f;
            c.set(x, y, p.plaster.pick(v, x, y));
        }
    // The second handle is the first moved by one door width, 12 + 16 = 28. Both are painted after
    // the doors.
    rect(c, 12, 16, 2, 4, p.brass.at(3));
    rect(c, 28, 16, 2, 4, p.brass.at(3));
    return c;
}

static Canvas linoleum(const Palette& p) {
    Canvas c = tex_plaster(p.plaster, p.seed + 23);
    // Each 16-pixel tile is lined only on its last row and column. Repeated cells therefore meet
    // at a single line, where lining both edges would double it.
    for (int i = 0; i < 32; i++) {
        c.set(i, 15, p.plaster.at(1));
        c.set(15, i, p.plaster.at(1));
        c.set(i, 31, p.plaster.at(1));
        c.set(31, i, p.plaster.at(1));
    }
    return c;
}

static Canvas light_panel(const Palette& p, uint32_t seed) {
    Canvas c = tex_plates(p.iron, seed, 32, true);
    tone(c, 0.8f);
    // A dark frame two pixels wide stays visible around the lit area, which covers 7 to 24 both
    // ways.
    rect(c, 5, 5, 22, 22, p.iron.at(1));
    for (int y = 7; y < 25; y++)
        for (int x = 7; x < 25; x++)
            c.set(x, y, (x % 4 == 0 || y % 4 == 0) ? rgb(200, 210, 200) : rgb(246, 250, 226));
    return c;
}

// Works like surfaces_prison and fills the same cell numbers: a few base canvases are made once,
// then copied into c, decorated and put on the sheet. Decorate the copy and never a base, or the
// change shows up in later cells.
void surfaces_ship(Canvas& s, const Palette& p) {
    const uint32_t k = p.seed;
    Ramp rust = make_ramp(rgb(150, 80, 40), 5, 0.4f, 1.2f);
    Canvas hull = tex_plates(p.iron, k + 1, 16, true);
    Canvas deck = tex_plates(p.stone, k + 2, 16, true);
    Ramp copper = make_ramp(rgb(140, 104, 74), 6, 0.35f, 1.25f);
    Canvas pipes = tex_pipes(copper, p.iron, k + 4);
    Canvas green = tex_plates(p.plaster, k + 6, 16, true);

    put_cell(s, 0, deck);
    put_cell(s, 1, hull);
    Canvas c = hull;
    deco_streaks(c, rust, k + 2, 7);
    put_cell(s, 2, c);
    c = hull;
    deco_vent(c, p.iron, 7, 8, 18, 12);
    put_cell(s, 3, c);
    put_cell(s, 4, pipes);
    c = pipes;
    // Draws a valve wheel around (16, 12) as two rings of radius 6 and 5. Rounding, unlike a plain
    // cast, does not pull points toward the centre. On the diagonals the rings can meet: at a = 4
    // both give (20, 16), and the darker inner ring wins because it is set second.
    for (int a = 0; a < 32; a++) {
        float t = static_cast<float>(a) / 32.f * 6.2831853f;
        c.set(16 + static_cast<int>(std::lround(dm::cos(t) * 6)),
              12 + static_cast<int>(std::lround(dm::sin(t) * 6)), rgb(170, 40, 30));
        c.set(16 + static_cast<int>(std::lround(dm::cos(t) * 5)),
              12 + static_cast<int>(std::lround(dm::sin(t) * 5)), rgb(120, 26, 20));
    }
    // The spokes span the full diameter, 10 to 22 and 6 to 18, and come last so that they cross
    // the inner ring unbroken.
    line(c, 10, 12, 22, 12, rgb(170, 40, 30));
    line(c, 16, 6, 16, 18, rgb(170, 40, 30));
    put_cell(s, 5, c);
    put_cell(s, 6, green);
    c = green;
    deco_stripe(c, rgb(230, 190, 40), rgb(24, 22, 20), 24, 6);
    put_cell(s, 7, c);
    c = hull;
    deco_door(c, p.plaster, p.iron, 3);
    put_cell(s, 8, c);
    c = hull;
    deco_door(c, p.iron, p.iron, 4);
    put_cell(s, 9, c);
    c = hull;
    deco_window(c, p.brass, p.glass, false, false, true);
    put_cell(s, 10, c);
    put_cell(s, 11, girder(p.iron, k + 11));
    c = green;
    deco_gauges(c, p.iron, p.brass, false);
    put_cell(s, 12, c);
    c = hull;
    deco_gauges(c, p.iron, p.brass, true);
    put_cell(s, 13, c);
    c = hull;
    tone(c, 0.55f);
    put_cell(s, 14, c);
    c = hull;
    deco_vent(c, p.iron, 6, 24, 20, 8);
    put_cell(s, 15, c);
    c = tex_plates(p.stone, k + 16, 16, true);
    tone(c, 0.92f);
    put_cell(s, 16, c);
    put_cell(s, 17, tex_checker_plate(p.stone, k + 17));
    c = deck;
    deco_streaks(c, rust, k + 18, 10);
    // The moss routine is given the rust ramp here, and again for cell 31, so it paints patches of
    // rust.
    deco_moss(c, rust, k + 18, 0.25f, false);
    put_cell(s, 18, c);
    put_cell(s, 19, tex_planks(p.wood, k + 19, false, 6));
    c = deck;
    deco_vent(c, p.iron, 10, 10, 12, 12);
    put_cell(s, 20, c);
    c = deck;
    tone(c, 0.6f);
    // Tints the patches where the noise passes 0.62 halfway to violet, after the darkening, so the
    // tint itself is not toned down.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            if (fbm(static_cast<float>(x), static_cast<float>(y), 32, k + 21) > 0.62f)
                c.set(x, y, mix(c.get(x, y), rgb(60, 40, 90), 0.5f));
    put_cell(s, 21, c);
    put_cell(s, 22, tex_water(p.water, k + 22));
    put_cell(s, 23, linoleum(p));
    c = tex_pipes(p.iron, p.iron, k + 24);
    tone(c, 0.8f);
    put_cell(s, 24, c);
    put_cell(s, 25, light_panel(p, k + 25));
    c = tex_plates(p.iron, k + 26, 8, true);
    put_cell(s, 26, c);
    put_cell(s, 27, tex_beams(p.wood, p.dark_wood, k + 27));
    put_cell(s, 28, tex_grille(p.iron, k + 28));
    c = hull;
    tone(c, 0.45f);
    put_cell(s, 29, c);
    c = green;
    tone(c, 0.85f);
    put_cell(s, 30, c);
    c = hull;
    deco_moss(c, rust, k + 31, 0.45f, true);
    put_cell(s, 31, c);
    c = hull;
    // Three rows, bright, mid and dark, make a rail with a shadow under it.
    for (int x = 0; x < 32; x++) {
        c.set(x, 4, p.iron.at(5));
        c.set(x, 5, p.iron.at(2));
        c.set(x, 6, p.iron.at(0));
    }
    // The brackets at x = 2, 10, 18 and 26 start on row 6, so they must follow the rail and break
    // through its dark row.
    for (int x = 2; x < 32; x += 8)
        for (int y = 6; y < 12; y++)
            c.set(x, y, p.iron.at(4));
    put_cell(s, 32, c);
    c = pipes;
    tone(c, 0.85f);
    put_cell(s, 33, c);
    c = tex_plates(p.iron, k + 34, 32, true);
    put_cell(s, 34, c);
    put_cell(s, 35, tex_cloth(p.cloth, k + 35, true));
    c = hull;
    deco_door(c, p.iron, p.iron, 0);
    put_cell(s, 36, c);
    // Made by the same calls as cell 8, so the two cells look alike; a change to one door has to
    // be repeated here to keep them so.
    c = hull;
    deco_door(c, p.plaster, p.iron, 3);
    put_cell(s, 37, c);
    c = tex_plates(p.brick, k + 38, 8, true);
    deco_stripe(c, rgb(24, 22, 24), rgb(30, 28, 30), 0, 8);
    put_cell(s, 38, c);
    c = hull;
    deco_stripe(c, p.plaster.at(2), p.plaster.at(3), 26, 6);
    put_cell(s, 39, c);
    c = hull;
    // The backing fills columns 6 to 25 and rows 10 to 20, and has to be painted before the
    // letters.
    rect(c, 6, 10, 20, 11, rgb(20, 60, 30));
    text3x5(c, 9, 13, "EXIT", rgb(120, 250, 140));
    put_cell(s, 40, c);
    c = hull;
    deco_arrow(c, rgb(230, 190, 40));
    put_cell(s, 41, c);
    c = hull;
    deco_blood(c, k + 42, 4);
    put_cell(s, 42, c);
    c = hull;
    text3x5(c, 5, 8, "B-7", rgb(230, 226, 210), 2);
    put_cell(s, 43, c);
    put_cell(s, 44, lockers(p));
    c = hull;
    deco_window(c, p.brass, p.flame, true, false, true);
    put_cell(s, 45, c);
    c = tex_grille(p.iron, k + 52);
    tone(c, 0.7f);
    put_cell(s, 52, c);
    c = tex_speckle(make_ramp(rgb(50, 52, 56), 4, 0.6f, 1.2f), k + 53, 0.2f, 2);
    // Dark lines on rows 2, 6 and so on to 30. The next cell's first line is again four rows on,
    // so the spacing holds across the border.
    for (int y = 2; y < 32; y += 4)
        for (int x = 0; x < 32; x++)
            c.set(x, y, rgb(30, 32, 34));
    put_cell(s, 53, c);
    c = deck;
    deco_stripe(c, rgb(230, 190, 40), rgb(200, 160, 30), 12, 8);
    put_cell(s, 54, c);
    c = deck;
    deco_cracks(c, k + 55, 2);
    ball(c, 12, 20, 5, 4, p.stone, -0.25f);
    put_cell(s, 55, c);
    c = hull;
    // This glow has a fixed pale ramp of its own, unlike the lit window in cell 45, which follows
    // the palette's flame.
    deco_glow_niche(c, p.iron, make_ramp(rgb(240, 230, 170), 6, 0.5f, 1.15f), true);
    put_cell(s, 59, c);
    c = tex_plates(p.iron, k + 62, 32, false);
    deco_studs(c, p.iron, 10);
    put_cell(s, 62, c);
    c = hull;
    deco_studs(c, p.brass, 8);
    put_cell(s, 63, c);
    constexpr float tones[3] = {1.05f, 0.9f, 0.75f};
    // Seeds and cell numbers run together, 240 to 242, so each plate variant has its own pattern
    // besides its tone.
    for (int i = 0; i < 3; i++) {
        c = tex_plates(p.stone, k + 240 + static_cast<uint32_t>(i), 16, true);
        tone(c, tones[i]);
        put_cell(s, 240 + i, c);
    }
    c = tex_plates(p.iron, k + 243, 16, true);
    tone(c, 0.8f);
    put_cell(s, 243, c);
    put_cell(s, 244, light_panel(p, k + 244));
}
