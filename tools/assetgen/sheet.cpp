/*
 * Paints the texture atlas for one theme. palette_for picks the colours and a base seed, and
 * make_sheet passes them to a chain of painters that all draw on the same canvas. Order matters:
 * the theme's own surfaces come first, because common_surfaces reads some of those cells back to
 * make darker and lighter copies. Random details take their seeds from the palette seed plus a
 * small offset, so a sheet comes out the same on every run.
 */
#include "sheet.h"

#include "textures.h"

#include "content.h"

Palette palette_for(Theme t) {
    Palette p;
    p.theme = t;
    // The wide step keeps the seeds of different themes far apart (1000, 8919 and 16838), so the
    // small offsets added by the painters don't collide between themes.
    p.seed = 1000u + static_cast<uint32_t>(t) * 7919u;
    // Shared across themes so creatures and pickups keep their identity.
    p.flame = make_ramp(rgb(250, 150, 50), 6, 0.45f, 1.25f);
    p.skin = make_ramp(rgb(200, 150, 118), 5, 0.45f, 1.2f);
    p.flesh = make_ramp(rgb(160, 40, 40), 5, 0.35f, 1.2f);
    p.bone = make_ramp(rgb(210, 200, 176), 5, 0.45f, 1.15f);
    p.brass = make_ramp(rgb(190, 150, 60), 5, 0.4f, 1.3f);
    p.fur = make_ramp(rgb(120, 92, 66), 6, 0.35f, 1.3f);
    p.leaf = make_ramp(rgb(70, 130, 60), 5, 0.35f, 1.3f);
    // Each case must set all twelve ramps that the shared block leaves out. There is no default,
    // so a new theme without a case would return with those ramps never assigned.
    switch (t) {
    case THEME_PRISON:
        p.stone = make_ramp(rgb(112, 114, 124), 6, 0.35f, 1.3f);
        p.mortar = make_ramp(rgb(60, 58, 64), 4, 0.4f, 1.0f);
        p.brick = make_ramp(rgb(150, 72, 54), 6, 0.35f, 1.25f);
        p.plaster = make_ramp(rgb(186, 172, 146), 5, 0.55f, 1.15f);
        p.wood = make_ramp(rgb(122, 86, 54), 6, 0.35f, 1.3f);
        p.dark_wood = make_ramp(rgb(84, 60, 42), 5, 0.35f, 1.2f);
        p.iron = make_ramp(rgb(90, 92, 104), 6, 0.3f, 1.45f);
        p.cloth = make_ramp(rgb(150, 32, 36), 5, 0.35f, 1.2f);
        p.glass = make_ramp(rgb(70, 90, 120), 5, 0.3f, 1.4f);
        p.water = make_ramp(rgb(60, 80, 58), 5, 0.35f, 1.3f);
        p.robe = make_ramp(rgb(96, 66, 44), 6, 0.32f, 1.35f);
        p.uniform = make_ramp(rgb(80, 90, 60), 6, 0.32f, 1.3f);
        break;
    case THEME_DOCK:
        p.stone = make_ramp(rgb(104, 112, 106), 6, 0.35f, 1.3f);
        p.mortar = make_ramp(rgb(56, 60, 56), 4, 0.4f, 1.0f);
        p.brick = make_ramp(rgb(160, 104, 60), 6, 0.35f, 1.25f);
        p.plaster = make_ramp(rgb(196, 180, 140), 5, 0.55f, 1.15f);
        p.wood = make_ramp(rgb(136, 104, 70), 6, 0.35f, 1.3f);
        p.dark_wood = make_ramp(rgb(78, 62, 48), 5, 0.35f, 1.2f);
        p.iron = make_ramp(rgb(96, 90, 88), 6, 0.3f, 1.4f);
        p.cloth = make_ramp(rgb(196, 184, 150), 5, 0.45f, 1.15f);
        p.glass = make_ramp(rgb(200, 160, 80), 5, 0.3f, 1.3f);
        p.water = make_ramp(rgb(40, 96, 110), 6, 0.35f, 1.35f);
        p.robe = make_ramp(rgb(62, 70, 96), 6, 0.32f, 1.35f);
        p.uniform = make_ramp(rgb(110, 90, 60), 6, 0.32f, 1.3f);
        break;
    case THEME_SHIP:
        p.stone = make_ramp(rgb(98, 110, 122), 6, 0.35f, 1.35f);
        p.mortar = make_ramp(rgb(50, 56, 64), 4, 0.4f, 1.0f);
        p.brick = make_ramp(rgb(168, 88, 48), 6, 0.35f, 1.25f);
        p.plaster = make_ramp(rgb(76, 112, 84), 5, 0.45f, 1.2f);
        p.wood = make_ramp(rgb(130, 96, 62), 6, 0.35f, 1.3f);
        p.dark_wood = make_ramp(rgb(70, 56, 44), 5, 0.35f, 1.2f);
        p.iron = make_ramp(rgb(104, 112, 120), 6, 0.3f, 1.45f);
        p.cloth = make_ramp(rgb(60, 110, 70), 5, 0.35f, 1.2f);
        p.glass = make_ramp(rgb(120, 180, 200), 5, 0.3f, 1.3f);
        p.water = make_ramp(rgb(50, 62, 52), 5, 0.35f, 1.3f);
        p.robe = make_ramp(rgb(120, 60, 110), 6, 0.32f, 1.35f);
        p.uniform = make_ramp(rgb(70, 84, 110), 6, 0.32f, 1.3f);
        break;
    }
    return p;
}

// Nailed boards and stacked crates that look ready to splinter.
static Canvas breakable_boards(const Palette& p) {
    Canvas c = tex_planks(p.wood, p.seed + 50, false, 8);
    Rng rng(p.seed + 51);
    for (int b = 0; b < 3; b++) {  // cross boards
        // Starting rows of at most 26 keep the five-pixel board inside the 32-pixel cell, as 26 +
        // 4 = 30.
        int y0 = rng.range(2, 26), y1 = rng.range(2, 26);
        for (int x = 0; x < 32; x++) {
            // Dividing by 31 makes the board hit y0 at x = 0 and y1 at x = 31. From 2 to 26, the
            // middle column x = 15 lands on row 2 + 24 * 15 / 31 = 13.
            int y = y0 + (y1 - y0) * x / 31;
            // Four rows step down in shade from 0.75 to 0.39, and the ramp's first colour closes
            // the lower edge.
            for (int k = 0; k < 4; k++)
                c.set(x, y + k, p.wood.pick(0.75f - static_cast<float>(k) * 0.12f, x, y + k));
            c.set(x, y + 4, p.wood.at(0));
        }
    }
    deco_cracks(c, p.seed + 52, 3);
    // Nails are drawn last so that neither boards nor cracks cover them.
    for (int i = 0; i < 6; i++)
        c.set(rng.range(2, 29), rng.range(2, 29), p.iron.at(5));
    return c;
}

static Canvas breakable_crates(const Palette& p) {
    // A fixed colour instead of a palette ramp, so the crates look alike in every theme and only
    // the seeded pattern varies.
    Ramp light = make_ramp(rgb(170, 130, 80), 6, 0.35f, 1.25f);
    Canvas c = tex_crates(light, p.seed + 53);
    deco_cracks(c, p.seed + 54, 4);
    return c;
}

// Darker and lighter copies of the main surfaces, and the trap walls.
static void common_surfaces(Canvas& s, const Palette& p) {
    // Source cells 1, 4 and 6 give dark copies in 46 to 48 and light ones in 56 to 58. They must
    // already be painted when this runs.
    constexpr int dark_from[3] = {1, 4, 6};
    for (int i = 0; i < 3; i++) {
        Canvas c = cell_of(s, dark_from[i]);
        tone(c, 0.7f);
        put_cell(s, 46 + i, c);
        // The cell is fetched again because tone changed c itself; reusing it would stack 1.18 on
        // top of 0.7.
        c = cell_of(s, dark_from[i]);
        tone(c, 1.18f);
        put_cell(s, 56 + i, c);
    }
    Canvas c = cell_of(s, 14);
    tone(c, 0.75f);
    put_cell(s, 49, c);
    c = cell_of(s, 24);
    tone(c, 1.2f);
    put_cell(s, 60, c);
    c = cell_of(s, 24);
    tone(c, 0.7f);
    put_cell(s, 61, c);
    put_cell(s, CELL_TRAP_BOARDS, breakable_boards(p));
    put_cell(s, CELL_TRAP_CRATES, breakable_crates(p));
}

Canvas make_sheet(Theme t) {
    Palette p = palette_for(t);
    // 256 cells in 512x512 pixels makes a grid of 16 by 16 cells, each 32 pixels wide.
    Canvas sheet(512, 512);
    if (t == THEME_PRISON)
        surfaces_prison(sheet, p);
    if (t == THEME_DOCK)
        surfaces_dock(sheet, p);
    if (t == THEME_SHIP)
        surfaces_ship(sheet, p);
    common_surfaces(sheet, p);
    seethrough_cells(sheet, p);
    creature_cells(sheet, p);
    prop_cells(sheet, p);
    pickup_cells(sheet, p);
    return sheet;
}
