// Props and pickups: furniture, lights and clutter that stand on the floor
// (bottom row of the cell) or hang from the ceiling (top row).
#include "sheet.h"
#include "textures.h"

#include "content.h"

#include <cmath>

// Paints 32 by 32 pixel sprites for floor and ceiling props and for two pickups, then copies them
// into the texture sheet. The small helpers draw recurring shapes onto a canvas owned by the
// caller, and prop() combines them in a switch on the cell id, picking shapes and colour ramps by
// theme. Later strokes cover earlier ones, so the order of the drawing calls decides which part
// appears in front. Once a shape is finished its rim is added, and the result is stored in its
// cell of the sheet.
static void flame(Canvas& c, float x, float y, float s, const Ramp& fl) {
    ball(c, x, y, 2.2f * s, 3.2f * s, fl, 0.35f);
    ball(c, x, y + 0.8f * s, 1.1f * s, 1.7f * s, fl, 0.8f);
}

// Builds the body one row at a time so its width can follow half a sine wave: 0.86 of hw at both
// ends and the full hw midway. With hw 8 that is about 6.9 at the rims and 8 at the belly. The
// height y1 - y0 must be at least 2, because t divides by the height minus one.
static void barrel(Canvas& c, float cx, int y0, int y1, float hw, const Ramp& body, const Ramp& hoop,
                   bool ribs) {
    for (int y = y0; y < y1; y++) {
        float t = static_cast<float>(y - y0) / static_cast<float>(y1 - y0 - 1);
        float w = hw * (0.86f + 0.14f * dm::sin(t * 3.14159f));
        cylinder_v(c, cx - w, cx + w, y, y + 1, body);
    }
    int h = y1 - y0;
    // The values are offsets from the top: a 22-row barrel gets bands at 2, 10 and 18, a 16-row
    // one at 2, 7 and 12. The inner loop spans the full hw, so the solid test keeps a band off
    // unpainted pixels beside the narrower rows. With ribs set the hoop ramp is not read;
    // otherwise the shade falls from 0.85 at the left edge to 0.25 at the right.
    for (int k : {2, h / 2 - 1, h - 4}) {
        int y = y0 + k;
        for (int x = static_cast<int>(cx - hw); x <= static_cast<int>(cx + hw); x++)
            if (c.solid(x, y))
                c.set(x, y,
                      ribs ? body.at(1) : hoop.pick(0.55f - (static_cast<float>(x) - cx) / hw * 0.3f, x, y));
    }
    // Painted last so that the lid replaces the body's top row.
    for (int x = static_cast<int>(cx - hw) + 1; x < static_cast<int>(cx + hw); x++)
        c.set(x, y0, body.at(ribs ? 4 : 1));
}

// Draws a box with its front, top and right side showing, so it takes w + w / 4 pixels both ways.
// For x0 5, y0 11 and w 18 the front begins at column 5, row 15, and the side fills columns 23 to
// 26. The front's last row is then 15 + 18 - 1 = 32, just below the canvas, so set has to ignore
// coordinates outside it.
static void crate(Canvas& c, int x0, int y0, int w, const Ramp& wood) {
    int h = w, top = w / 4;
    for (int y = 0; y < top; y++)  // top face in perspective
        for (int x = x0 + top - y; x < x0 + w + top - y; x++)
            c.set(x, y0 + y, wood.pick(0.75f + (hashf(x, y, 3) - 0.5f) * 0.1f, x, y));
    for (int y = y0 + top; y < y0 + top + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            int lx = x - x0, ly = y - y0 - top;
            // The frame is a two-pixel border plus a diagonal brace, three pixels wide, from the
            // top left to the bottom right corner.
            bool frame = lx < 2 || lx > w - 3 || ly < 2 || ly > h - 3 || std::abs(lx - ly) <= 1;
            c.set(
                x, y,
                wood.pick(frame ? 0.6f
                                : 0.4f + (vnoise(static_cast<float>(x) * 4, static_cast<float>(y), 4, 8, 2) -
                                          0.5f) *
                                             0.2f,
                          x, y));
        }
    // Lifts each column one pixel more than the one before, so the side's upper edge follows the
    // slant of the top face. With the numbers above, column 23 starts at row 14 and column 26 at
    // row 11.
    for (int x = x0 + w; x < x0 + w + top; x++) {
        int lift = x - (x0 + w) + 1;
        for (int y = y0 + top - lift; y < y0 + top + h - lift; y++)
            c.set(x, y, wood.pick(0.28f, x, y));
    }
}

// Fills three rows of a flat ellipse centred on row 30.5 with a half-height of 2. Row 29 reaches
// about two thirds of rx to either side and is lighter, which makes it read as the far edge.
static void pool(Canvas& c, const Ramp& r, float cx, float rx) {
    for (int y = 29; y < 32; y++)
        for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); x++) {
            float dx = (static_cast<float>(x) - cx) / rx, dy = (static_cast<float>(y) - 30.5f) / 2.f;
            if (dx * dx + dy * dy <= 1.f)
                c.set(x, y, r.pick(0.35f + (y == 29 ? 0.2f : 0.f), x, y));
        }
}

static void skull(Canvas& c, float x, float y, const Ramp& bone) {
    ball(c, x, y, 3.f, 2.6f, bone, 0.1f);
    rect(c, static_cast<int>(x) - 1, static_cast<int>(y) + 2, 3, 2, bone.at(2));
    // The eyes go in last, since the ball would paint over them.
    c.set(static_cast<int>(x) - 1, static_cast<int>(y), kInk);
    c.set(static_cast<int>(x) + 1, static_cast<int>(y), kInk);
}

// Rope is two strands in columns x and x + 1 that swap sides every two rows, which looks like a
// twist. Chain repeats every five rows: a closed row, two open rows, a closed row, then one pixel
// joining it to the next link. Both patterns count from row 0 of the cell, not from y0.
static void chain_v(Canvas& c, int x, int y0, int y1, const Ramp& r, bool rope) {
    for (int y = y0; y < y1; y++) {
        if (rope) {
            c.set(x + (y / 2) % 2, y, r.at(3));
            c.set(x + 1 - (y / 2) % 2, y, r.at(1));
            continue;
        }
        int ly = y % 5;
        if (ly == 0 || ly == 3) {
            c.set(x - 1, y, r.at(4));
            c.set(x, y, r.at(4));
            c.set(x + 1, y, r.at(3));
        } else if (ly < 3) {
            c.set(x - 1, y, r.at(3));
            c.set(x + 1, y, r.at(1));
        } else
            c.set(x, y, r.at(2));
    }
}

// Returns the finished sprite for one cell id in the palette's theme. An id without a case leaves
// the canvas empty and raises no error, so a new prop needs a case here as well as a table entry.
static Canvas prop(const Palette& p, int cell) {
    Canvas c(32, 32);
    const bool prison = p.theme == THEME_PRISON, dock = p.theme == THEME_DOCK, ship = p.theme == THEME_SHIP;
    Ramp rope = make_ramp(rgb(180, 150, 96), 5, 0.4f, 1.2f);
    Ramp bulb = make_ramp(rgb(250, 236, 170), 5, 0.6f, 1.15f);
    // Binds to one of two existing ramps without copying. It is read just in the non-prison
    // branches below; prison lights use p.flame directly.
    const Ramp& lightr = ship ? bulb : p.flame;
    switch (cell) {
    case CELL_PROP_TALL_LIGHT:  // tall standing light
        if (prison) {
            cylinder_v(c, 14, 18, 10, 32, p.dark_wood);
            rect(c, 12, 30, 8, 2, p.iron.at(2));
            cone_v(c, 16, 7, 11, 4.f, 2.f, p.iron);
            // The outer ball reaches 1.3 * 3.2, about 4.2 pixels, down from row 4, so it dips
            // below the bowl's rim at row 7. Drawing it after the bowl keeps the flame in front.
            flame(c, 16, 4, 1.3f, p.flame);
        } else {
            cylinder_v(c, 15, 17, 10, 32, p.iron);
            rect(c, 11, 29, 10, 3, p.iron.at(2));
            rect(c, 12, 2, 8, 9, p.iron.at(1));
            ball(c, 16, 6.5f, 3.f, 3.5f, lightr, 0.45f);
            rect(c, 11, 1, 10, 2, p.iron.at(3));
        }
        break;
    case CELL_PROP_HANGING_LIGHT:  // hanging light
        chain_v(c, 16, 0, 8, p.iron, false);
        if (ship) {
            ball(c, 16, 12, 4.f, 4.f, bulb, 0.5f);
            // The wires cross rows 8 to 16, the span of a radius 4 ball centred on row 12, and
            // must follow the ball to stay visible.
            for (int y = 8; y < 17; y += 2)
                line(c, 12, y, 20, y, p.iron.at(2));
            line(c, 16, 8, 16, 16, p.iron.at(2));
        } else {
            cone_v(c, 16, 8, 10, 2.f, 5.f, p.iron);
            ball(c, 16, 13, 3.5f, 3.5f, p.flame, 0.45f);
            for (int y = 10; y < 17; y++) {
                c.set(12, y, p.iron.at(1));
                c.set(20, y, p.iron.at(1));
            }
            rect(c, 12, 17, 9, 2, p.iron.at(2));
        }
        break;
    case CELL_PROP_BARREL:
        if (ship)
            barrel(c, 16, 10, 32, 8, make_ramp(rgb(60, 100, 150), 6), p.iron, true);
        else
            barrel(c, 16, 10, 32, 8, dock ? p.dark_wood : p.wood, p.iron, false);
        break;
    case CELL_PROP_TABLE:  // table
    case CELL_PROP_BENCH:  // bench
    {
        const Ramp& r = ship ? p.iron : p.wood;
        // Table and bench share one drawing and differ in the height of the top: the legs fill the
        // rest down to row 31, 12 rows for the table and 7 for the bench.
        int top = cell == CELL_PROP_TABLE ? 17 : 22;
        for (int x = 3; x < 29; x++) {
            c.set(x, top, r.at(5));
            c.set(x, top + 1, r.at(3));
            c.set(x, top + 2, r.at(1));
        }
        cylinder_v(c, 5, 8, top + 3, 32, r, -0.1f);
        cylinder_v(c, 24, 27, top + 3, 32, r, -0.1f);
        if (cell == CELL_PROP_TABLE && !ship) {
            cylinder_v(c, 19, 23, top - 4, top, make_ramp(rgb(130, 130, 150), 4));
            // The flame's lower end reaches past row 16, so the stub drawn next covers its foot
            // and the two join without a gap.
            flame(c, 10, top - 3, 0.7f, p.flame);
            rect(c, 9, top - 2, 3, 2, p.plaster.at(3));
        }
        if (cell == CELL_PROP_TABLE && ship)
            rect(c, 9, top - 3, 9, 3, make_ramp(rgb(220, 220, 200), 3).at(2));
        break;
    }
    case CELL_PROP_PLANT:  // plant in a pot
        cone_v(c, 16, 23, 32, 6.f, 4.5f, p.brick);
        for (int x = 9; x < 24; x++)
            c.set(x, 23, p.brick.at(4));
        for (int k = 0; k < 9; k++) {
            // Nine leaves fan out from -2.6 to 2.6 radians. Rows grow downwards, so negative
            // angles point up and the later leaves hang over the pot.
            float a = -2.6f + static_cast<float>(k) * 0.65f;
            float len = dock ? 13.f : 9.f;
            for (int i = 0; i < static_cast<int>(len); i++) {
                float t = static_cast<float>(i) / len;
                int x = 16 + static_cast<int>(dm::cos(a) * static_cast<float>(i) * 0.9f);
                // The squared term makes the leaf droop more towards its tip. At i = 8 of a
                // 9-pixel leaf, t is 0.89 and the tip sinks by almost 4 pixels.
                int y = 22 + static_cast<int>(dm::sin(a) * static_cast<float>(i) * 0.9f + t * t * 5.f);
                ball(c, static_cast<float>(x), static_cast<float>(y), dock ? 1.f : 1.6f, 1.2f, p.leaf,
                     0.1f - t * 0.2f);
            }
        }
        break;
    case CELL_PROP_HANGING_CHAIN:  // hanging chain or rope with a hook
        chain_v(c, 16, 0, 22, dock ? rope : p.iron, dock);
        // Traces a little over half a circle of radius 3 around (16, 24), bulging left. It starts
        // at row 21, the last row of the chain, so the hook joins it, and ends just past the
        // bottom at (17, 27).
        for (int a = 0; a < 14; a++) {
            float t = static_cast<float>(a) / 13.f * 3.4f;
            c.set(16 + static_cast<int>(std::lround(dm::sin(t) * -3.f)),
                  24 + static_cast<int>(std::lround(-dm::cos(t) * 3.f)), p.iron.at(4));
        }
        break;
    case CELL_PROP_CRATE:
        crate(c, 5, 11, 18, ship ? p.iron : make_ramp(rgb(170, 128, 76), 6, 0.35f, 1.25f));
        break;
    case CELL_PROP_BONES:
        if (dock) {
            line(c, 6, 29, 24, 29, p.bone.at(3));
            // Five pairs of ribs meet the spine on row 29. The lower ones start from row 32,
            // outside the canvas, so line must clip.
            for (int x = 9; x < 22; x += 3) {
                line(c, x, 26, x + 1, 29, p.bone.at(3));
                line(c, x, 32, x + 1, 29, p.bone.at(2));
            }
            ball(c, 26, 29, 3.f, 2.f, p.bone);
            c.set(27, 28, kInk);
        } else {
            skull(c, 12, 28, p.bone);
            line(c, 16, 30, 27, 28, p.bone.at(3));
            line(c, 17, 31, 26, 31, p.bone.at(2));
            ball(c, 27, 28, 1.2f, 1.2f, p.bone);
        }
        break;
    case CELL_PROP_BUCKET:  // bucket
        cone_v(c, 16, 22, 32, 6.f, 5.f, ship ? make_ramp(rgb(180, 40, 30), 5) : p.wood);
        for (int x = 10; x < 23; x++)
            c.set(x, 22, ship ? p.iron.at(4) : p.dark_wood.at(1));
        for (int a = 0; a < 24; a++) {  // handle, two pixels thick so its rim stays thin
            // Sweeps from column 22 up over row 16 and down to column 10. Both ends have hy 21, so
            // their second pixel lands on row 22, the rim, which spans the same columns.
            float t = static_cast<float>(a) / 23.f * 3.14159f;
            int hx = 16 + static_cast<int>(std::lround(dm::cos(t) * 6.f)),
                hy = 21 - static_cast<int>(std::lround(dm::sin(t) * 5.f));
            c.set(hx, hy, p.iron.at(4));
            c.set(hx, hy + 1, p.iron.at(2));
        }
        if (dock) {
            ball(c, 14, 21, 2.5f, 1.5f, make_ramp(rgb(140, 160, 170), 4));
        }
        break;
    case CELL_PROP_CHAIR: {  // stool or chair
        const Ramp& r = ship ? p.iron : p.wood;
        for (int x = 9; x < 24; x++) {
            c.set(x, 21, r.at(4));
            c.set(x, 22, r.at(2));
        }
        line(c, 10, 23, 9, 31, r.at(2));
        line(c, 22, 23, 23, 31, r.at(2));
        // The inner legs stop two rows higher and are darker, so they read as the far pair.
        line(c, 13, 23, 13, 29, r.at(1));
        line(c, 19, 23, 19, 29, r.at(1));
        // The ship variant alone gets a back. Its posts end at row 20, directly above the seat.
        if (ship) {
            rect(c, 10, 9, 2, 12, r.at(3));
            rect(c, 21, 9, 2, 12, r.at(3));
            rect(c, 10, 9, 13, 3, r.at(4));
        }
        break;
    }
    case CELL_PROP_BED:  // bunk, hammock
        if (dock) {
            cylinder_v(c, 2, 5, 8, 32, p.dark_wood);
            cylinder_v(c, 27, 30, 8, 32, p.dark_wood);
            for (int x = 5; x < 27; x++) {
                // A parabola gives the sag: the cloth hangs lowest at column 16, on row 18, and
                // rises to row 10 at the left post, where t is -1.
                float t = (static_cast<float>(x) - 16.f) / 11.f;
                int y = 18 - static_cast<int>(t * t * 8.f);
                for (int j = 0; j < 3; j++)
                    c.set(x, y + j, p.cloth.at(3 - j));
            }
        } else {
            const Ramp& r = ship ? p.iron : p.wood;
            rect(c, 2, 18, 28, 3, r.at(2));
            cylinder_v(c, 2, 5, 12, 32, r);
            cylinder_v(c, 27, 30, 12, 32, r);
            for (int y = 15; y < 18; y++)
                for (int x = 5; x < 27; x++)
                    c.set(x, y,
                          (prison ? p.cloth : make_ramp(rgb(140, 150, 170), 4))
                              .pick(0.5f + (y == 15 ? 0.3f : 0.f), x, y));
            ball(c, 8, 14, 3.f, 1.8f, make_ramp(rgb(220, 214, 200), 4));
        }
        break;
    case CELL_PROP_COLUMN:  // column
        cylinder_v(c, 9, 23, 3, 29, ship ? p.iron : dock ? p.dark_wood : p.stone);
        rect(c, 6, 0, 20, 3, (ship ? p.iron : dock ? p.dark_wood : p.stone).at(4));
        rect(c, 6, 29, 20, 3, (ship ? p.iron : dock ? p.dark_wood : p.stone).at(2));
        break;
    case CELL_PROP_CANDLES:  // candles
        for (int k = 0; k < 3; k++) {
            // The heights come out as 8, 5 and 10 for k = 0, 1 and 2. The flame position below is
            // derived from h, so it follows any change here.
            int x = 9 + k * 6, h = 8 - (k % 2) * 3 + (k == 2 ? 2 : 0);
            cylinder_v(c, static_cast<float>(x), static_cast<float>(x) + 3.f, 32 - h, 32,
                       make_ramp(rgb(230, 220, 190), 4, 0.6f, 1.1f));
            flame(c, static_cast<float>(x) + 1.5f, static_cast<float>(32 - h - 3), 0.6f, p.flame);
        }
        break;
    case CELL_PROP_SACK:  // sack
        ball(c, 16, 24, 8.f, 8.f, make_ramp(rgb(170, 150, 110), 5, 0.4f, 1.2f));
        rect(c, 9, 31, 14, 1, make_ramp(rgb(170, 150, 110), 5, 0.4f, 1.2f).at(1));
        cone_v(c, 16, 12, 17, 1.5f, 3.f, make_ramp(rgb(170, 150, 110), 5, 0.4f, 1.2f));
        line(c, 13, 17, 19, 17, rope.at(1));
        break;
    case CELL_PROP_RUBBLE:
        if (prison) {
            for (int k = 0; k < 7; k++)
                ball(c, 7.f + static_cast<float>(k * 3 % 17), 29.f - static_cast<float>(k % 3) * 2.f, 3.f,
                     2.5f, p.stone, -0.1f + static_cast<float>(k) * 0.03f);
        } else {
            const Ramp& r = dock ? rope : make_ramp(rgb(40, 40, 44), 4, 0.6f, 1.6f);
            // Stacks four ellipses, each smaller and higher than the last, into a coil. The dark
            // disc must come afterwards to form the hole.
            for (int ring = 0; ring < 4; ring++)
                ball(c, 16, 28.f - static_cast<float>(ring) * 1.5f, 10.f - static_cast<float>(ring), 3.f, r,
                     static_cast<float>(ring) * 0.05f);
            disc(c, 16, 24, 3.f, kInk);
        }
        break;
    case CELL_PROP_BLOOD_POOL:  // pool on the floor
        for (int y = 28; y < 32; y++)
            for (int x = 4; x < 28; x++) {
                float dx = (static_cast<float>(x) - 16.f) / 12.f, dy = (static_cast<float>(y) - 30.f) / 2.5f;
                // The hash moves the ellipse's limit by up to 0.15 either way for a ragged edge.
                // It depends on position and a constant, so the outline is the same on every run.
                if (dx * dx + dy * dy + (hashf(x, y, 9) - 0.5f) * 0.3f < 1.f)
                    c.set(x, y,
                          (ship && x > 16 ? make_ramp(rgb(40, 36, 50), 4) : p.flesh)
                              .pick(0.35f + (y == 28 ? 0.3f : 0.f), x, y));
            }
        break;
    case CELL_PROP_BRAZIER:  // brazier
        // Legs first, bowl next, flames last: the bowl hides the leg tops, and the larger middle
        // flame overlaps the two beside it.
        line(c, 10, 31, 14, 22, p.iron.at(2));
        line(c, 22, 31, 18, 22, p.iron.at(2));
        line(c, 16, 31, 16, 22, p.iron.at(1));
        cone_v(c, 16, 17, 23, 8.f, 5.f, p.iron);
        flame(c, 13, 13, 1.f, p.flame);
        flame(c, 19, 13, 1.f, p.flame);
        flame(c, 16, 11, 1.4f, p.flame);
        break;
    case CELL_PROP_PILLORY:
        if (prison) {  // pillory
            cylinder_v(c, 14, 18, 8, 32, p.wood);
            rect(c, 4, 8, 24, 6, p.wood.at(3));
            for (int x = 4; x < 28; x++)
                c.set(x, 8, p.wood.at(5));
            disc(c, 16, 11, 2.f, kInk);
            disc(c, 8, 11, 1.2f, kInk);
            disc(c, 24, 11, 1.2f, kInk);
        } else {  // anchor
            cylinder_v(c, 14, 18, 6, 29, p.iron);
            disc(c, 16, 5, 3.f, p.iron.at(3));
            disc(c, 16, 5, 1.5f, kClear);
            rect(c, 9, 11, 14, 2, p.iron.at(3));
            for (int a = 0; a < 20; a++) {
                // Angles 0.3 to 2.8 sweep from the right arm tip through (16, 29), the foot of the
                // shank, to the left tip.
                float t = 0.3f + static_cast<float>(a) / 19.f * 2.5f;
                ball(c, 16.f + dm::cos(t) * 10.f, 20.f + dm::sin(t) * 9.f, 1.5f, 1.5f, p.iron);
            }
            // Row times 32 plus column addresses pixel (16, 5), the centre of the ring.
            c.px[5 * 32 + 16] = kClear;
        }
        break;
    case CELL_PROP_LAMP_POST:  // lamp on a pole
        cylinder_v(c, 15, 17, 9, 32, ship ? p.iron : p.dark_wood);
        rect(c, 12, 30, 8, 2, p.iron.at(2));
        if (prison)
            flame(c, 16, 5, 1.3f, p.flame);
        else {
            rect(c, 12, 1, 8, 9, p.iron.at(1));
            ball(c, 16, 5.5f, 3.f, 3.5f, lightr, 0.45f);
        }
        break;
    case CELL_PROP_BODY:  // the dead
        if (prison) {
            chain_v(c, 8, 0, 14, p.iron, false);
            chain_v(c, 24, 0, 14, p.iron, false);
            skull(c, 16, 16, p.bone);
            line(c, 16, 19, 16, 28, p.bone.at(3));
            for (int y = 20; y < 27; y += 2)
                line(c, 13, y, 19, y, p.bone.at(2));
            // The arms end at (9, 13) and (23, 13), on the edges of the chains' last row. Moving
            // either chain means moving these points too.
            line(c, 15, 20, 9, 13, p.bone.at(3));
            line(c, 17, 20, 23, 13, p.bone.at(3));
            line(c, 15, 28, 12, 31, p.bone.at(3));
            line(c, 17, 28, 20, 31, p.bone.at(3));
        } else {
            Ramp coat = dock ? make_ramp(rgb(60, 80, 110), 5) : p.uniform;
            pool(c, p.flesh, 16, 12);
            cylinder_v(c, 6, 22, 25, 30, coat);
            ball(c, 25, 27, 3.5f, 3.f, dock ? make_ramp(rgb(150, 170, 150), 5) : p.skin);
            line(c, 8, 25, 4, 21, coat.at(2));
        }
        break;
    case CELL_PROP_BARREL_PILE:  // pile of barrels
        for (int k = 0; k < 3; k++) {
            // Two barrels stand at columns 9 and 23, and the third sits at column 16. It covers
            // rows 4 to 19, four of them shared with the lower pair, and is drawn last to stand in
            // front.
            float cx = k == 2 ? 16.f : 9.f + static_cast<float>(k) * 14.f;
            int y0 = k == 2 ? 4 : 16;
            if (ship)
                barrel(c, cx, y0, y0 + 16, 6.5f, make_ramp(rgb(160, 50, 40), 6), p.iron, true);
            else
                barrel(c, cx, y0, y0 + 16, 6.5f, dock ? p.dark_wood : p.wood, p.iron, false);
        }
        break;
    default: break;
    }
    if (content_prop_light(cell) == 0)
        outline(c);
    else {
        // lights keep their glow unframed but the fixtures get a rim
        Canvas fixture = c;
        // The copy taken before this call is what lets the loop tell rim pixels from painted ones:
        // clear in the copy but filled in c means the outline added it.
        outline(c);
        for (size_t i = 0; i < c.px.size(); i++)
            if (fixture.px[i].a == 0 && c.px[i].a) {
                int x = static_cast<int>(i % 32), y = static_cast<int>(i / 32);
                bool near_flame = false;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        Rgba q = fixture.get(x + dx, y + dy);
                        // Flame is recognised by colour alone, so other pale or yellow parts of a
                        // light count as well. Reading the copy instead of c keeps pixels already
                        // cleared from affecting later ones. Neighbours of edge pixels can be at
                        // -1 or 32, which get has to accept.
                        if (q.a && q.r > 200 && q.g > 100)
                            near_flame = true;
                    }
                if (near_flame)
                    c.px[i] = kClear;
            }
    }
    return c;
}

// Driven by the content table, so ids, not positions in the table, decide where a sprite lands.
void prop_cells(Canvas& s, const Palette& p) {
    for (const ContentProp& entry : content_props)
        put_cell(s, entry.cell, prop(p, entry.cell));
}

// The gun has fixed colours and looks the same in every theme; the kit takes just its handle from
// the palette.
void pickup_cells(Canvas& s, const Palette& p) {
    Canvas gun(32, 32);
    Ramp steel = make_ramp(rgb(80, 86, 96), 6, 0.35f, 1.6f);
    Ramp grip = make_ramp(rgb(110, 70, 44), 5, 0.4f, 1.3f);
    // a pistol lying on its side, muzzle to the right
    for (int y = 18; y < 23; y++)
        for (int x = 5; x < 27; x++)
            gun.set(x, y, steel.pick(0.75f - static_cast<float>(y - 18) * 0.14f, x, y));
    for (int x = 7; x < 25; x += 2)
        gun.set(x, 19, steel.at(1));
    // Slants the grip by moving it one pixel right every three rows, while the test trims its left
    // edge every four. Row 23 fills columns 6 to 12; row 31 drops two columns, shifts by two and
    // fills 10 to 14.
    for (int y = 23; y < 32; y++)
        for (int x = 6; x < 13; x++)
            if (x - 6 > (y - 23) / 4 - 1)
                gun.set(x + (y - 23) / 3, y, grip.pick(0.6f - static_cast<float>(x - 6) * 0.06f, x, y));
    // The trigger guard is a half circle below the slide, from (19, 24) through (16, 27) to (13,
    // 24).
    for (int a = 0; a < 10; a++) {
        float t = static_cast<float>(a) / 9.f * 3.14159f;
        gun.set(16 + static_cast<int>(std::lround(dm::cos(t) * 3.f)),
                24 + static_cast<int>(std::lround(dm::sin(t) * 3.f)), steel.at(2));
    }
    gun.set(25, 17, steel.at(4));
    outline(gun);
    put_cell(s, FRAME_GUN_PICKUP, gun);

    Canvas kit(32, 32);
    Ramp white = make_ramp(rgb(220, 220, 214), 5, 0.5f, 1.12f);
    for (int y = 16; y < 32; y++)
        for (int x = 6; x < 26; x++)
            kit.set(
                x, y,
                white.pick(y < 18 ? 0.95f : 0.6f - static_cast<float>(x - 6) * 0.015f - (y > 29 ? 0.3f : 0.f),
                           x, y));
    rect(kit, 13, 14, 6, 2, p.iron.at(2));
    // Two overlapping bars make the cross, and the last rect lightens its top row, so it must come
    // after them.
    rect(kit, 14, 19, 4, 10, rgb(200, 30, 30));
    rect(kit, 11, 22, 10, 4, rgb(200, 30, 30));
    rect(kit, 14, 19, 4, 1, rgb(240, 80, 70));
    outline(kit);
    put_cell(s, FRAME_HEALTH_PICKUP, kit);
}
