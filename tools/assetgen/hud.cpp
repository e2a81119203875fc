// The gun in the player's hand, its spent casings, and the HUD elements.
#include "assets.h"

#include <cmath>

// Builds two sprite sheets in code, one for the weapon and one for the HUD. make_pistol sets three
// gun frames side by side, lays the flash over the middle one and puts a row of turning casings
// underneath. make_ui places two bevelled plates, the ten digits and an infinity sign at fixed
// positions. The helpers share nothing but the canvas they are handed, and later drawing covers
// earlier drawing, so the order of calls decides what ends up on top.
static const Rgba kGunInk{12, 10, 14, 255};

// Steel slide, frame and grip, seen from behind and above; muzzle at the top.
static void draw_gun(Canvas& c, int ox, int oy, int slide_back) {
    Ramp steel = make_ramp(rgb(78, 84, 98), 7, 0.3f, 1.7f);
    Ramp grip = make_ramp(rgb(70, 48, 36), 5, 0.4f, 1.4f);
    Ramp skin = make_ramp(rgb(196, 144, 112), 6, 0.45f, 1.2f);
    Ramp sleeve = make_ramp(rgb(70, 80, 64), 5, 0.4f, 1.25f);
    // Everything goes on a scratch canvas first, so outline works on the joined shape of gun, hand
    // and sleeve and not on what the target already holds.
    Canvas g(96, 160);
    // slide: narrow at the muzzle, wider toward the viewer
    for (int y = 20; y < 84 + slide_back; y++) {
        // t is 0 at muzzle row 20 and 1 at row 84, so the half width grows from 6 to 11. At y =
        // 52, t = 0.5 and hw = 8.5, which fills x = 39 to 55. Rows added by slide_back carry t
        // slightly past 1.
        float t = static_cast<float>(y - 20) / 64.f;
        float hw = 6.f + t * 5.f;
        for (int x = static_cast<int>(48 - hw); x < static_cast<int>(48 + hw); x++) {
            float nx = (static_cast<float>(x) + 0.5f - 48.f) / hw;
            // The middle 55% is the bright flat top; the left flank gets 0.5 and the right 0.25,
            // as if lit from the left.
            float v = std::fabs(nx) < 0.55f ? 0.8f - t * 0.15f : (nx < 0 ? 0.5f : 0.25f);
            if (std::fabs(nx) > 0.9f)
                v -= 0.15f;
            g.set(x, y, steel.pick(v, x, y, 0.3f));
        }
    }
    // The muzzle stays at row 20 and the grooves move instead: rows 66 to 78 at rest, 71 to 83
    // when slide_back is 5.
    for (int y = 66 + slide_back; y < 80 + slide_back; y += 3)  // grip serrations on the slide
        for (int x = 40; x < 57; x++)
            if (g.solid(x, y))
                g.set(x, y, steel.at(1));
    rect(g, 47, 16, 2, 6, steel.at(5));               // front sight
    rect(g, 40, 80 + slide_back, 5, 4, steel.at(4));  // rear sight with notch
    rect(g, 51, 80 + slide_back, 5, 4, steel.at(4));
    disc(g, 48, 21, 2.2f, kGunInk);  // bore
    // frame and grip going down into the hand
    for (int y = 84; y < 130; y++)
        for (int x = 36; x < 60; x++) {
            float nx = (static_cast<float>(x) - 48.f) / 12.f;
            bool chequer = ((x + y) % 3 == 0);
            g.set(x, y, grip.pick(0.55f - nx * 0.3f + (chequer ? 0.12f : 0.f), x, y));
        }
    // hand: palm, wrapped fingers on the right, thumb along the left
    for (int y = 96; y < 160; y++)
        for (int x = 14; x < 84; x++) {
            // An ellipse centred on (50, 150) with radii 30 and 56. The canvas stops at row 160,
            // so the lower part is cut off.
            float dx = (static_cast<float>(x) - 50.f) / 30.f, dy = (static_cast<float>(y) - 150.f) / 56.f;
            if (dx * dx + dy * dy < 1.f) {
                float v = 0.6f - dx * 0.3f - dy * 0.15f;
                g.set(x, y, skin.pick(v, x, y));
            }
        }
    for (int f = 0; f < 4; f++) {
        // Finger centres sit 9 rows apart but the balls reach 4.8 up and down, so neighbours
        // overlap slightly; the crease drawn after each ball keeps them apart.
        float fy = 100.f + static_cast<float>(f) * 9.f;
        ball(g, 62.f, fy, 8.f, 4.8f, skin, 0.05f - static_cast<float>(f) * 0.05f);
        for (int x = 56; x < 70; x++)
            g.set(x, static_cast<int>(fy + 4.5f), skin.at(1));
    }
    for (int y = 88; y < 122; y++) {  // thumb
        float t = static_cast<float>(y - 88) / 34.f;
        // One small ball per row merges into a continuous thumb, its centre drifting from x = 34
        // to about 30.
        ball(g, 34.f - t * 4.f, static_cast<float>(y), 5.f, 3.f, skin, 0.12f - t * 0.1f);
    }
    ball(g, 35, 88, 4.5f, 4.f, skin, 0.25f);
    for (int y = 146; y < 160; y++)  // sleeve cuff
        for (int x = 18; x < 82; x++) {
            float dx = (static_cast<float>(x) - 50.f) / 32.f;
            g.set(x, y, sleeve.pick(0.55f - dx * 0.35f + (y == 146 ? 0.3f : 0.f), x, y));
        }
    outline(g, kGunInk);
    blit(c, g, ox, oy);
}

// Eight rays of shrinking balls around (48, 16) in the frame, 45 degrees apart, long and short in
// turn. The two core balls come last so they hide the point where the rays meet.
static void muzzle_flash(Canvas& c, int ox, int oy) {
    Ramp fire = make_ramp(rgb(255, 170, 60), 6, 0.55f, 1.3f);
    for (int k = 0; k < 8; k++) {
        float a = static_cast<float>(k) * 0.785f + 0.39f;
        float len = k % 2 ? 12.f : 18.f;
        for (int i = 0; i < static_cast<int>(len); i++) {
            float r = 3.5f * (1.f - static_cast<float>(i) / len) + 0.6f;
            ball(c, static_cast<float>(ox) + 48.f + dm::cos(a) * static_cast<float>(i),
                 static_cast<float>(oy) + 16.f + dm::sin(a) * static_cast<float>(i) * 0.8f, r, r, fire, 0.3f);
        }
    }
    ball(c, static_cast<float>(ox) + 48, static_cast<float>(oy) + 16, 9.f, 8.f, fire, 0.5f);
    ball(c, static_cast<float>(ox) + 48, static_cast<float>(oy) + 16, 5.f, 4.5f,
         make_ramp(rgb(255, 250, 220), 3, 0.95f, 1.05f));
}

// A brass casing turned by `angle` about the middle of its 16x32 frame.
static void casing(Canvas& c, int ox, int oy, float angle) {
    Ramp brass = make_ramp(rgb(200, 160, 70), 6, 0.4f, 1.35f);
    float ca = dm::cos(angle), sa = dm::sin(angle);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 16; x++) {
            float dx = static_cast<float>(x) + 0.5f - 8.f, dy = static_cast<float>(y) + 0.5f - 16.f;
            // Turns the pixel back into the casing's own axes, u across and v along. Testing
            // target pixels this way leaves no holes at any angle. At angle 0 the casing is 4 by
            // 10 pixels, its top row the mouth and its bottom row the rim.
            float u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
            if (std::fabs(u) > 2.2f || std::fabs(v) > 5.f)
                continue;
            float shade = 0.75f - u * 0.18f;
            if (v < -4.f)
                shade = 0.15f;  // open mouth
            if (v > 4.f)
                shade = 0.9f;  // rim
            c.set(ox + x, oy + y, brass.pick(shade, x, y, 0.2f));
        }
}

Canvas make_pistol() {
    Canvas c(288, 224);
    draw_gun(c, 0, 0, 0);
    draw_gun(c, 96, 6, 5);
    muzzle_flash(c, 96, 0);
    draw_gun(c, 192, 10, 3);
    // Ten steps of a tenth of a turn, so an eleventh frame would match the first and the spin can
    // repeat.
    for (int k = 0; k < 10; k++)
        casing(c, 16 * k, 192, static_cast<float>(k) * 0.6283185f);
    return c;
}

// Indexed as digit, row, column. Rows must stay 6 characters long, because make_ui reads exactly 6
// from each.
static const char* kDigits[10][11] = {
    {".####.", "##..##", "##..##", "##.###", "##.###", "###.##", "###.##", "##..##", "##..##", "##..##",
     ".####."},
    {"..##..", ".###..", "####..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..",
     "######"},
    {".####.", "##..##", "....##", "....##", "...##.", "..##..", ".##...", "##....", "##....", "##....",
     "######"},
    {".####.", "##..##", "....##", "....##", "..###.", "....##", "....##", "....##", "....##", "##..##",
     ".####."},
    {"...###", "..####", ".##.##", "##..##", "##..##", "######", "....##", "....##", "....##", "....##",
     "....##"},
    {"######", "##....", "##....", "#####.", "....##", "....##", "....##", "....##", "....##", "##..##",
     ".####."},
    {".####.", "##..##", "##....", "##....", "#####.", "##..##", "##..##", "##..##", "##..##", "##..##",
     ".####."},
    {"######", "....##", "....##", "...##.", "...##.", "..##..", "..##..", "..##..", ".##...", ".##...",
     ".##..."},
    {".####.", "##..##", "##..##", "##..##", ".####.", "##..##", "##..##", "##..##", "##..##", "##..##",
     ".####."},
    {".####.", "##..##", "##..##", "##..##", "##..##", ".#####", "....##", "....##", "....##", "##..##",
     ".####."},
};

// Row 0 gives a blend of 0 and row 10 gives 1, which fits the 11-row height shared by the digits
// and the infinity sign.
static Rgba digit_colour(int row) {
    return mix(rgb(255, 240, 150), rgb(230, 120, 40), static_cast<float>(row) / 10.f);
}

static void panel(Canvas& c, int ox, bool health) {
    Ramp plate = make_ramp(rgb(70, 66, 74), 5, 0.4f, 1.5f);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // The first matching test wins, so the corners (31, 0) and (0, 31) take the light edge
            // and not the dark one.
            float v = 0.45f;
            if (x == 0 || y == 0)
                v = 0.95f;
            else if (x == 31 || y == 31)
                v = 0.05f;
            else if (x == 1 || y == 1)
                v = 0.7f;
            else if (x == 30 || y == 30)
                v = 0.2f;
            c.set(ox + x, y, plate.pick(v + (hashf(x, y, 2) - 0.5f) * 0.08f, x, y, 0.2f));
        }
    rect(c, ox + 4, 11, 24, 15, rgb(20, 16, 22));  // number window
    // Repaints the bottom row of the window just filled, so it has to follow the rect.
    for (int x = ox + 4; x < ox + 28; x++)
        c.set(x, 25, plate.at(3));
    if (health) {
        rect(c, ox + 14, 3, 4, 7, rgb(210, 36, 36));
        rect(c, ox + 12, 5, 8, 3, rgb(210, 36, 36));
        rect(c, ox + 14, 3, 4, 1, rgb(250, 110, 100));
    } else {
        Ramp brass = make_ramp(rgb(200, 160, 70), 5, 0.45f, 1.3f);
        for (int k = 0; k < 3; k++) {
            int bx = ox + 10 + k * 5;
            rect(c, bx, 5, 3, 5, brass.at(3));
            rect(c, bx, 3, 3, 2, make_ramp(rgb(150, 150, 160), 4).at(3));
            c.set(bx, 5, brass.at(4));
        }
    }
}

Canvas make_ui() {
    Canvas c(128, 64);
    panel(c, 0, true);
    panel(c, 64, false);
    for (int d = 0; d < 10; d++)
        for (int y = 0; y < 11; y++)
            for (int x = 0; x < 6; x++)
                if (kDigits[d][y][x] == '#')
                    c.set(7 * d + 1 + x, 34 + y, digit_colour(y));
    // infinity: a lemniscate traced with a round pen
    for (int i = 0; i < 400; i++) {
        float t = static_cast<float>(i) / 400.f * 6.2831853f;
        // The centre is (11, 51.5). At i = 0 the pen is at x = 19.2, y = 51.5 and marks columns 18
        // and 19 in rows 51 and 52. Successive points lie less than a fifth of a pixel apart, so
        // the stroke has no gaps.
        float s = dm::sin(t), k = 1.f + s * s;
        float x = 1.f + 10.f + 8.2f * dm::cos(t) / k;
        float y = 46.f + 5.5f + 11.f * s * dm::cos(t) / k;
        for (int j = 0; j < 4; j++) {
            int px = static_cast<int>(std::floor(x + static_cast<float>(j % 2) - 0.5f)),
                py = static_cast<int>(std::floor(y + static_cast<float>(j / 2) - 0.5f));
            // Keeps the pen inside its 20 by 11 cell and the row passed to digit_colour within 0
            // to 10.
            if (px >= 1 && px < 21 && py >= 46 && py < 57)
                c.set(px, py, digit_colour(py - 46));
        }
    }
    return c;
}
