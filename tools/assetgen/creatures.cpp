// Creatures, their projectiles, the static kind, gibs and debris.
// Facing f: 0 back, 1 profile to screen right, 2 front, 3 profile to the left.
// Walkers stand on the bottom row of their cell.
#include "sheet.h"
#include "textures.h"

#include "content.h"

#include <cmath>
#include <functional>

// Colour of hood openings, pupils and launcher bores. Put twice into a Ramp it makes ball paint a
// flat shape, because whichever shade is picked is the same.
static const Rgba kHole{16, 10, 14, 255};

using Pose = std::function<void(Canvas&, int facing, int phase, bool moving)>;

// Lays out idle, moving, attack and remains cells from a base cell.
static void creature_block(Canvas& s, int base, const Pose& pose,
                           const std::function<void(Canvas&, int)>& attack,
                           const std::function<void(Canvas&)>& dead) {
    // Cells run by facing, then phase, so idle facing 2 in phase 1 lands at base + 5; the moving
    // set repeats this order CELL_BLOCK_MOVING further on.
    for (int moving = 0; moving < 2; moving++)
        for (int f = 0; f < 4; f++)
            for (int ph = 0; ph < 2; ph++) {
                Canvas c(32, 32);
                // The left profile is the right one flipped, so pose callbacks are never asked for
                // facing 3 and need only handle 0, 1 and 2.
                if (f == 3) {
                    Canvas r(32, 32);
                    pose(r, 1, ph, moving != 0);
                    outline(r);
                    blit_mirror(c, r, 0, 0);
                } else {
                    pose(c, f, ph, moving != 0);
                    outline(c);
                }
                put_cell(s, base + moving * CELL_BLOCK_MOVING + f * 2 + ph, c);
            }
    // Attacks have two phases but no facing, so the callbacks draw them from the front.
    for (int ph = 0; ph < 2; ph++) {
        Canvas c(32, 32);
        attack(c, ph);
        outline(c);
        put_cell(s, base + CELL_BLOCK_ATTACK + ph, c);
    }
    Canvas c(32, 32);
    dead(c);
    outline(c);
    put_cell(s, base + CELL_BLOCK_REMAINS, c);
}

static void thick_line(Canvas& c, float x0, float y0, float x1, float y1, float w, const Ramp& r,
                       float bias = 0.f) {
    // Two balls per pixel of the longer axis leave no gaps, and the added 1 keeps the division
    // below valid when both ends coincide. From (11,16) to (8,7) that is 19 steps, so 20 balls.
    int steps = static_cast<int>(std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2) + 1;
    for (int i = 0; i <= steps; i++) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        ball(c, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, w, w, r, bias);
    }
}

// Fills an ellipse over the bottom three rows of the cell. Row 29 lies farther from the centre at
// 30.5, so it is narrower, and it is drawn lighter as a rim. Callers paint it first so that the
// body covers its middle.
static void pool(Canvas& c, const Ramp& r, float cx, float rx) {
    for (int y = 29; y < 32; y++)
        for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); x++) {
            float dx = (static_cast<float>(x) - cx) / rx, dy = (static_cast<float>(y) - 30.5f) / 2.f;
            if (dx * dx + dy * dy <= 1.f)
                c.set(x, y, r.pick(0.35f + (y == 29 ? 0.2f : 0.f), x, y));
        }
}

// ---------------------------------------------------------------- monk

static void monk_pose(const Palette& p, Canvas& c, int f, int ph, bool moving) {
    const Ramp& robe = p.robe;
    // Standing still, phase 1 sinks the upper body by one pixel, like a breath; walking uses sway
    // instead, which changes sign between phases.
    int bob = !moving && ph ? 1 : 0;
    float sway = moving ? (ph ? 1.5f : -1.5f) : 0.f;
    // feet peek out under the hem while walking
    if (moving) {
        Ramp sandal = make_ramp(rgb(70, 50, 36), 4, 0.5f, 1.2f);
        if (f == 1) {
            // The feet sit 4.5 pixels either side of the middle and swap places between phases.
            // The darker one reads as the far foot.
            ball(c, 16 + sway * 3, 30.5f, 2.5f, 1.5f, sandal);
            ball(c, 16 - sway * 3, 30.5f, 2.5f, 1.5f, sandal, -0.2f);
        } else {
            ball(c, 13, ph ? 30.5f : 31.f, 2.f, 1.5f, sandal);
            ball(c, 19, ph ? 31.f : 30.5f, 2.f, 1.5f, sandal);
        }
    }
    // Walking shortens the robe to end at row 29, leaving rows 30 and 31 for the feet; standing,
    // it reaches the floor.
    float hem = moving ? 30.f : 32.f;
    // Each row is its own one-row cone, so the width and centre can change on the way down. In
    // front view the half-width grows from 5.5 to 9, and sway is scaled by t, so the hem swings
    // while the shoulders stay put.
    for (int y = 11 + bob; y < static_cast<int>(hem); y++) {  // robe, widening to the hem
        float t = static_cast<float>(y - 11) / 20.f;
        float hw = (f == 1 ? 4.5f : 5.5f) + t * (f == 1 ? 4.5f : 3.5f);
        float cx = 16.f + (f == 1 ? -1.f : 0.f) + sway * t;
        cone_v(c, cx, y, y + 1, hw, hw, robe, f == 0 ? -0.05f : 0.f);
    }
    // rope belt
    Ramp rope = make_ramp(rgb(190, 160, 100), 4, 0.5f, 1.2f);
    // Only pixels already covered by the robe are recoloured, so the belt follows its outline at
    // whatever width and sway it has there. The robe must therefore be drawn first.
    for (int x = 10; x < 23; x++)
        if (c.solid(x, 19 + bob))
            c.set(x, 19 + bob, rope.at(x % 3 ? 2 : 1));
    // The hanging rope end is at the front, so the back view leaves it out.
    if (f != 0) {
        c.set(f == 1 ? 13 : 15, 20 + bob, rope.at(2));
        c.set(f == 1 ? 13 : 15, 21 + bob, rope.at(2));
        c.set(f == 1 ? 13 : 15, 22 + bob, rope.at(3));
    }
    float hy = 8.f + static_cast<float>(bob);
    if (f == 0) {
        ball(c, 16, hy, 5.f, 5.5f, robe, 0.05f);
        // A dark seam down the hood and back gives the plain back view some depth.
        for (int y = static_cast<int>(hy) + 3; y < 28; y++)
            c.set(16, y, robe.at(1));
        ball(c, 10.5f, 15.f + bob, 2.5f, 4.f, robe, -0.1f);
        ball(c, 21.5f, 15.f + bob, 2.5f, 4.f, robe, -0.1f);
    } else if (f == 2) {
        ball(c, 16, hy, 5.f, 5.5f, robe, 0.1f);
        // The order matters: the hood opening covers the robe, then the eyes go on top. The eyes
        // glow one shade brighter in the second idle phase.
        ball(c, 16, hy + 1.f, 3.f, 3.5f, Ramp{{kHole, kHole}});
        Rgba eye = ph && !moving ? p.flame.at(5) : p.flame.at(4);
        c.set(14, static_cast<int>(hy) + 1, eye);
        c.set(17, static_cast<int>(hy) + 1, eye);
        ball(c, 12.f, 16.f + bob, 3.f, 4.f, robe, 0.05f);
        ball(c, 20.f, 16.f + bob, 3.f, 4.f, robe, -0.05f);
        ball(c, 16.f, 18.f + bob, 2.f, 1.6f, p.skin);
    } else {
        ball(c, 15, hy, 5.f, 5.5f, robe, 0.1f);
        ball(c, 11.5f, hy + 2.f, 2.f, 3.f, robe, -0.1f);
        ball(c, 18.f, hy + 1.f, 2.f, 3.f, Ramp{{kHole, kHole}});
        c.set(19, static_cast<int>(hy) + 1, p.flame.at(4));
        // The sleeve and hand swing by 0.9 pixels, the same way as the hem.
        float arm = moving ? sway * 0.6f : 0.f;
        ball(c, 18.f + arm, 16.f + bob, 3.5f, 3.f, robe, 0.05f);
        ball(c, 21.5f + arm, 17.f + bob, 1.6f, 1.6f, p.skin);
    }
}

static void monk_attack(const Palette& p, Canvas& c, int ph) {
    // Starts from the idle front view, so what follows is painted over a finished monk; the raised
    // arms and the flame have to come after it.
    monk_pose(p, c, 2, 0, false);
    // erase the clasped hands: arms go up
    for (int y = 12; y < 21; y++)
        for (int x = 8; x < 24; x++)
            if (y > 14 && c.solid(x, y) && std::abs(x - 16) > 3)
                c.set(x, y, p.robe.pick(0.4f, x, y));
    thick_line(c, 11, 16, 8, 7, 2.2f, p.robe, 0.05f);
    thick_line(c, 21, 16, 24, 7, 2.2f, p.robe, -0.05f);
    ball(c, 8, 5, 1.8f, 1.8f, p.skin);
    ball(c, 24, 5, 1.8f, 1.8f, p.skin);
    float r = ph ? 4.5f : 3.f;
    // The bias of 0.6 lifts even the unlit side to 0.78, so only the bright end of the flame ramp
    // shows. Phase 1 enlarges the ball from 3 to 4.5.
    ball(c, 16, 3.5f, r, r * 0.8f, p.flame, 0.6f);
    c.set(14, 9, p.flame.at(5));
    c.set(17, 9, p.flame.at(5));
}

static void monk_dead(const Palette& p, Canvas& c) {
    pool(c, p.flesh, 17, 12);
    ball(c, 17, 26.5f, 10.f, 4.5f, p.robe);
    ball(c, 6.5f, 27.f, 4.5f, 4.f, p.robe, 0.1f);
    ball(c, 7.5f, 27.5f, 2.f, 2.f, Ramp{{kHole, kHole}});
    ball(c, 26, 29, 1.8f, 1.5f, p.skin);
    ball(c, 21, 24, 2.5f, 2.f, p.robe, 0.15f);
}

// ----------------------------------------------------------------- dog

// A dog drawn on the full cell would be pony-sized beside a monk: scale the
// drawing to three quarters, feet still on the bottom row.
static void shrink_onto_floor(Canvas& dst, const Canvas& src) {
    // Fills a 24 by 24 area by nearest pixel, which skips every fourth source row and column and
    // mixes no new colours. Row 31 reads source row 30, so a drawing has to reach row 30 to touch
    // the floor. Outlining comes after this step; a rim drawn earlier would lose parts to the
    // skipped rows.
    for (int y = 8; y < 32; y++)
        for (int x = 4; x < 28; x++) {
            Rgba p = src.get((x - 4) * 4 / 3, (y - 8) * 4 / 3);
            if (p.a)
                dst.set(x, y, p);
        }
}

static void dog_pose(const Palette& p, Canvas& c, int f, int ph, bool moving) {
    const Ramp& fur = p.fur;
    // A darker ramp taken from the fur itself sets far legs and ears apart from the body whatever
    // the palette.
    Ramp dark = make_ramp(scale(fur.at(2), 0.8f), 4, 0.5f, 1.2f);
    if (f == 1) {
        float lift = moving ? 1.f : 0.f;
        // legs: running alternates a stretched and a gathered stride
        float a = moving ? (ph ? 4.f : -3.f) : 0.f;
        thick_line(c, 9, 22, 9 - a, 30, 1.1f, dark);
        thick_line(c, 19, 22, 19 + a, 30, 1.1f, dark);
        thick_line(c, 11, 22, 11 + a * 0.6f, 30, 1.2f, fur);
        thick_line(c, 21, 22, 21 - a * 0.6f, 30, 1.2f, fur);
        ball(c, 15, 19.f - lift, 8.5f, 4.8f, fur);
        // When idle, the second phase flicks the tail tip by two pixels and dips the head by one.
        float wag = !moving && ph ? -2.f : 0.f;
        thick_line(c, 7, 17 - lift, 3 + wag, 11, 1.f, fur);
        float hx = 24.f, hy = 13.f - lift + (!moving && ph ? 1.f : 0.f);
        ball(c, hx, hy, 4.5f, 4.f, fur, 0.05f);
        ball(c, hx + 4.f, hy + 2.f, 3.f, 2.f, fur, 0.1f);
        c.set(static_cast<int>(hx) + 6, static_cast<int>(hy) + 1, kHole);
        c.set(static_cast<int>(hx) + 1, static_cast<int>(hy) - 1, kHole);
        c.set(static_cast<int>(hx) + 1, static_cast<int>(hy) - 2, p.flame.at(3));
        // The ear is four stacked rows; the integer division gives them widths 1, 1, 2 and 2 from
        // the bottom up.
        for (int i = 0; i < 4; i++)
            line(c, static_cast<int>(hx) - 2, static_cast<int>(hy) - 3 - i, static_cast<int>(hx) - 2 + i / 2,
                 static_cast<int>(hy) - 3 - i, dark.at(2));
        line(c, static_cast<int>(hx) + 2, static_cast<int>(hy) + 3, static_cast<int>(hx) + 6,
             static_cast<int>(hy) + 3, dark.at(0));
        return;
    }
    if (f == 2) {
        // One of the two is 2 in each running phase and both are 0 at rest. Each is shared by a
        // front leg and the hind leg on the other side, so diagonal pairs leave the floor
        // together, as in a trot.
        int l0 = moving && ph ? 2 : 0, l1 = moving && !ph ? 2 : 0;
        cylinder_v(c, 9, 12, 25, 32 - l1, dark);
        cylinder_v(c, 20, 23, 25, 32 - l0, dark);
        ball(c, 16, 20, 6.5f, 6.f, fur);
        cylinder_v(c, 12, 15, 23, 32 - l0, fur);
        cylinder_v(c, 17, 20, 23, 32 - l1, fur);
        float hy = 11.f + (!moving && ph ? 1.f : 0.f);
        for (int side = 0; side < 2; side++) {
            int ex = side ? 20 : 10;
            for (int i = 0; i < 4; i++)
                line(c, ex, static_cast<int>(hy) - 6 + i, ex + (side ? 2 : 2) - i / 2,
                     static_cast<int>(hy) - 6 + i, dark.at(2));
        }
        ball(c, 16, hy, 5.f, 4.5f, fur, 0.05f);
        ball(c, 16, hy + 3.5f, 2.8f, 2.2f, fur, 0.15f);
        c.set(15, static_cast<int>(hy) + 2, kHole);
        c.set(16, static_cast<int>(hy) + 2, kHole);
        c.set(14, static_cast<int>(hy) - 1, p.flame.at(3));
        c.set(18, static_cast<int>(hy) - 1, p.flame.at(3));
        c.set(14, static_cast<int>(hy), kHole);
        c.set(18, static_cast<int>(hy), kHole);
        return;
    }
    // back view: rump, tail and the top of the head
    int l0 = moving && ph ? 2 : 0, l1 = moving && !ph ? 2 : 0;
    // The head goes down first because it is farthest away here; the legs, the rump and finally
    // the tail are painted over it.
    ball(c, 16, 15, 4.5f, 3.5f, fur, -0.1f);
    for (int side = 0; side < 2; side++) {
        int ex = side ? 20 : 10;
        for (int i = 0; i < 4; i++)
            line(c, ex, 10 + i, ex + 2 - i / 2, 10 + i, dark.at(2));
    }
    cylinder_v(c, 10, 14, 24, 32 - l0, fur);
    cylinder_v(c, 18, 22, 24, 32 - l1, fur);
    ball(c, 16, 21, 7.f, 6.f, fur, -0.05f);
    float wag = !moving && ph ? 3.f : 0.f;
    thick_line(c, 16, 17, 16 + wag, 10, 1.1f, fur, 0.1f);
}

static void dog_attack(const Palette& p, Canvas& c, int ph) {
    const Ramp& fur = p.fur;
    Ramp dark = make_ramp(scale(fur.at(2), 0.8f), 4, 0.5f, 1.2f);
    // In phase 1 the front legs and head rise by 4 and the body by half of that, while the hind
    // legs stay on the floor, so the dog rears. The head also grows, which reads as coming closer.
    int lift = ph ? 4 : 0;
    cylinder_v(c, 9, 12, 25, 32, dark);
    cylinder_v(c, 20, 23, 25, 32, dark);
    ball(c, 16, 20.f - lift * 0.5f, 7.f, 6.f, fur);
    cylinder_v(c, 11, 14, 23 - lift, 32 - lift, fur);
    cylinder_v(c, 18, 21, 23 - lift, 32 - lift, fur);
    float hy = 13.f - static_cast<float>(lift), r = ph ? 6.5f : 5.5f;
    for (int side = 0; side < 2; side++) {
        int ex = side ? 21 : 9;
        for (int i = 0; i < 5; i++)
            line(c, ex, static_cast<int>(hy) - 7 + i, ex + 2 - i / 2, static_cast<int>(hy) - 7 + i,
                 dark.at(2));
    }
    ball(c, 16, hy, r, r * 0.85f, fur, 0.05f);
    // open jaws
    ball(c, 16, hy + 3.f, r * 0.6f, r * 0.45f, Ramp{{rgb(120, 20, 24), rgb(150, 30, 30)}});
    // Teeth take every second column, with the lower row shifted by one so that it fits between
    // the upper teeth.
    for (int x = static_cast<int>(16 - r * 0.5f); x <= static_cast<int>(16 + r * 0.5f); x += 2) {
        c.set(x, static_cast<int>(hy + 3.f - r * 0.35f), rgb(240, 236, 220));
        c.set(x + 1, static_cast<int>(hy + 3.f + r * 0.35f), rgb(240, 236, 220));
    }
    c.set(13, static_cast<int>(hy) - 2, p.flame.at(5));
    c.set(19, static_cast<int>(hy) - 2, p.flame.at(5));
}

static void dog_dead(const Palette& p, Canvas& c) {
    pool(c, p.flesh, 16, 13);
    Ramp dark = make_ramp(scale(p.fur.at(2), 0.8f), 4, 0.5f, 1.2f);
    // The stiff legs are drawn before the body, which then hides where they start.
    thick_line(c, 10, 27, 8, 21, 1.f, dark);
    thick_line(c, 20, 27, 23, 21, 1.f, dark);
    ball(c, 15, 27, 9.f, 4.f, p.fur);
    ball(c, 26, 27.5f, 4.f, 3.5f, p.fur, 0.05f);
    c.set(27, 27, kHole);
    thick_line(c, 6, 28, 2, 29, 0.9f, p.fur);
}

// ------------------------------------------------------------ rocketeer

static void launcher_side(const Palette& p, Canvas& c, float x0, float x1, float y) {
    // Five flat rows make the tube look round: light at the top, darkest underneath. The end rings
    // are seven rows high, so they stand out one pixel above and below it.
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); x++)
        for (int j = -2; j <= 2; j++)
            c.set(x, static_cast<int>(y) + j, p.iron.at(j == -2 ? 4 : j == -1 ? 5 : j == 2 ? 1 : 3));
    rect(c, static_cast<int>(x1) - 1, static_cast<int>(y) - 3, 2, 7, p.iron.at(2));
    rect(c, static_cast<int>(x0), static_cast<int>(y) - 3, 2, 7, p.iron.at(2));
    rect(c, static_cast<int>(x0 + x1) / 2, static_cast<int>(y) + 2, 2, 3, p.iron.at(1));
}

static void rocketeer_pose(const Palette& p, Canvas& c, int f, int ph, bool moving) {
    const Ramp& u = p.uniform;
    Ramp boots = make_ramp(rgb(50, 40, 34), 4, 0.5f, 1.3f);
    Ramp helm = make_ramp(scale(u.at(3), 0.85f), 5, 0.4f, 1.3f);
    int bob = !moving && ph ? 1 : 0;
    if (f == 1) {
        // Legs and boots share this offset, so each boot stays under its own leg while the two
        // swing in opposite directions.
        float a = moving ? (ph ? 3.5f : -3.5f) : 0.f;
        thick_line(c, 15, 22, 15 - a, 29, 1.6f, u, -0.15f);
        thick_line(c, 17, 22, 17 + a, 29, 1.6f, u);
        ball(c, 15 - a + 1, 30.5f, 2.5f, 1.5f, boots);
        ball(c, 17 + a + 1, 30.5f, 2.5f, 1.5f, boots);
        cylinder_v(c, 12, 21, 12 + bob, 23, u);
        rect(c, 12, 20 + bob, 9, 1, boots.at(1));
        ball(c, 16.5f, 8.f + bob, 3.5f, 4.f, p.skin);
        ball(c, 16.f, 6.f + bob, 4.f, 3.f, helm);
        c.set(19, 8 + bob, kHole);
        // Drawn after the head, so the tube passes in front of it; the hand and forearm follow and
        // appear to hold it.
        launcher_side(p, c, 7, 28, 10.f + static_cast<float>(bob));
        ball(c, 21, 14.f + bob, 1.8f, 1.8f, p.skin);
        thick_line(c, 16, 14 + bob, 21, 14 + bob, 1.3f, u);
        return;
    }
    // The lifted leg is cut short by two pixels and its boot is raised by the same amount, so the
    // two stay joined.
    int l0 = moving && ph ? 2 : 0, l1 = moving && !ph ? 2 : 0;
    cylinder_v(c, 12, 16, 22, 30 - l0, u, -0.1f);
    cylinder_v(c, 17, 21, 22, 30 - l1, u);
    ball(c, 14, 30.5f - l0, 2.5f, 1.6f, boots);
    ball(c, 19, 30.5f - l1, 2.5f, 1.6f, boots);
    // Only the top of the torso follows the bob. The bottom stays at row 23, so no gap opens above
    // the legs.
    cylinder_v(c, 10, 23, 12 + bob, 23, u);
    rect(c, 10, 21 + bob, 13, 1, boots.at(1));
    ball(c, 16, 8.f + bob, 3.5f, 4.f, p.skin);
    ball(c, 16, 6.f + bob, 4.f, 3.f, helm);
    if (f == 2) {
        rect(c, 14, 8 + bob, 5, 1, rgb(40, 44, 50));
        c.set(14, 8 + bob, rgb(120, 200, 220));
        c.set(17, 8 + bob, rgb(120, 200, 220));
        cylinder_v(c, 22, 25, 13 + bob, 22, u, -0.1f);
        ball(c, 23.5f, 22.5f + bob, 1.6f, 1.6f, p.skin);
        ball(c, 10, 9.f + bob, 4.f, 4.f, p.iron, 0.05f);  // launcher, seen end-on
        disc(c, 10, 9.f + bob, 2.2f, kHole);
        ball(c, 11, 15.f + bob, 2.f, 2.f, p.skin);
    } else {
        ball(c, 16, 6.f + bob, 4.f, 3.6f, helm, -0.05f);
        rect(c, 12, 13 + bob, 9, 8, boots.at(2));  // backpack
        rect(c, 13, 14 + bob, 7, 6, boots.at(3));
        // Column 22 mirrors the front view's 10 about the middle column 16, so the launcher stays
        // on the same shoulder when the figure turns.
        ball(c, 22, 9.f + bob, 4.f, 4.f, p.iron, -0.05f);
        disc(c, 22, 9.f + bob, 2.2f, p.iron.at(0));
    }
}

static void rocketeer_attack(const Palette& p, Canvas& c, int ph) {
    rocketeer_pose(p, c, 2, 0, false);
    ball(c, 16, 12, 4.5f, 4.5f, p.iron, 0.05f);  // launcher aimed at the viewer
    disc(c, 16, 12, 2.6f, kHole);
    // Phase 1 covers the bore with a muzzle flash whose inner ball, at bias 0.9, takes the
    // brightest flame shade throughout. Phase 0 shows just a spark inside the barrel.
    if (ph) {
        ball(c, 16, 12, 6.f, 6.f, p.flame, 0.55f);
        ball(c, 16, 12, 3.f, 3.f, p.flame, 0.9f);
    } else {
        c.set(16, 12, p.flame.at(3));
    }
    ball(c, 12, 16, 1.8f, 1.8f, p.skin);
    ball(c, 20, 16, 1.8f, 1.8f, p.skin);
}

static void rocketeer_dead(const Palette& p, Canvas& c) {
    pool(c, p.flesh, 15, 12);
    Ramp helm = make_ramp(scale(p.uniform.at(3), 0.85f), 5, 0.4f, 1.3f);
    cylinder_v(c, 5, 22, 25, 30, p.uniform);
    ball(c, 25, 27, 3.5f, 3.f, p.skin);
    ball(c, 27, 26, 3.f, 3.f, helm);
    launcher_side(p, c, 3, 20, 22.f);
}

// ------------------------------------------------------------- floater

static void floater_body(const Palette& p, Canvas& c, int f, int ph, bool moving, bool angry, int mouth) {
    const Ramp& skin = p.robe;
    // The body rises and sinks with the phase in each state, moving or not, since it hovers and
    // has no feet to keep on the floor.
    float bob = static_cast<float>(ph);
    for (int t = 0; t < 4; t++) {  // tentacles
        float x = 10.f + static_cast<float>(t) * 4.f;
        float sw = moving ? 2.5f : 1.2f;
        for (int y = 18; y < 29; y++) {
            // Grows from 0 at the root to 1 at the tip and scales the wave, so the tentacles stay
            // attached while their tips swing. The 1.7 per tentacle keeps them out of step, and
            // the phase shifts the whole wave.
            float k = static_cast<float>(y - 18) / 10.f;
            float dx = dm::sin(static_cast<float>(y) * 0.6f + static_cast<float>(t) * 1.7f +
                               static_cast<float>(ph) * 2.f) *
                       sw * k;
            // In profile the tips trail up to two pixels to the left, behind a body moving right.
            if (moving)
                dx -= k * 2.f * (f == 1 ? 1.f : 0.f);
            c.set(static_cast<int>(x + dx), y + static_cast<int>(bob),
                  skin.pick(0.5f - k * 0.3f, static_cast<int>(x), y));
            // A second pixel thickens the upper part; from row 24 down a tentacle is one pixel
            // wide.
            if (y < 24)
                c.set(static_cast<int>(x + dx) + 1, y + static_cast<int>(bob),
                      skin.pick(0.3f, static_cast<int>(x), y));
        }
    }
    ball(c, 16, 12.f + bob, 9.5f, 9.f, skin, 0.05f);
    if (f == 0) {
        for (int v = 0; v < 3; v++) {
            // Seeding anew for each vein repeats the same wander in both phases, so the veins move
            // with the body and do not flicker.
            Rng rng(p.seed + static_cast<uint32_t>(v));
            float x = 12.f + static_cast<float>(v) * 4.f, y = 5.f + bob;
            for (int i = 0; i < 10; i++) {
                c.set(static_cast<int>(x), static_cast<int>(y), skin.at(1));
                x += rng.between(-1.f, 1.f);
                y += 1.f;
            }
        }
        return;
    }
    // In profile the eye moves towards the right edge and narrows from 5.5 to 3, as if seen around
    // the curve of the body.
    float ex = f == 2 ? 16.f : 21.5f, erx = f == 2 ? 5.5f : 3.f, ey = 11.f + bob;
    ball(c, ex, ey, erx, 5.5f, Ramp{{rgb(200, 190, 180), rgb(236, 230, 220), rgb(250, 248, 240)}});
    Ramp iris =
        angry ? make_ramp(rgb(230, 40, 30), 4, 0.5f, 1.3f) : make_ramp(rgb(220, 190, 40), 4, 0.5f, 1.3f);
    // The idle front view glances one pixel aside in phase 1; in profile the iris sits one pixel
    // forward.
    float ix = ex + (f == 2 ? (!moving && ph ? 1.f : 0.f) : 1.f);
    ball(c, ix, ey, f == 2 ? 3.f : 1.8f, 3.f, iris, 0.2f);
    disc(c, ix, ey, 1.3f, kHole);
    c.set(static_cast<int>(ix) - 1, static_cast<int>(ey) - 2, rgb(255, 255, 255));
    // The value is the mouth's half-width and 0 means closed. Attacks pass 3, then 5; with 3 the
    // teeth stand at columns 14, 16 and 18.
    if (mouth > 0) {
        float my = 19.f + bob, mw = static_cast<float>(mouth);
        ball(c, 16, my, mw, mw * 0.55f, Ramp{{rgb(90, 10, 20), rgb(130, 20, 30)}});
        for (int x = static_cast<int>(16 - mw) + 1; x < static_cast<int>(16 + mw); x += 2) {
            c.set(x, static_cast<int>(my - mw * 0.45f), rgb(240, 236, 210));
            c.set(x, static_cast<int>(my + mw * 0.45f), rgb(240, 236, 210));
        }
    }
}

static void floater_dead(const Palette& p, Canvas& c) {
    pool(c, p.flesh, 16, 13);
    ball(c, 16, 28, 11.f, 3.5f, p.robe);
    for (int k = 0; k < 4; k++)
        ball(c, 5.f + static_cast<float>(k) * 7.f, 30, 2.f, 1.5f, p.robe, -0.1f);
    ball(c, 19, 27, 2.5f, 2.f, Ramp{{rgb(200, 190, 180), rgb(240, 236, 220)}});
    disc(c, 19.5f, 27, 1.f, kHole);
}

// ------------------------------------------------- static kind, shots

static void static_kind(const Palette& p, Canvas& c, int ph, bool broken) {
    // The theme picks the object: a turret on the ship, a stone figure in the prison, a wooden one
    // elsewhere. The phase changes only the lamp or the eyes, so the two intact cells alternate as
    // a blink.
    if (p.theme == THEME_SHIP) {  // wall turret on a pedestal
        cylinder_v(c, 12, 20, 20, 32, p.iron);
        rect(c, 9, 29, 14, 3, p.iron.at(1));
        if (broken) {
            ball(c, 16, 22, 6.f, 3.f, p.iron, -0.2f);
            thick_line(c, 18, 21, 27, 27, 1.f, p.iron, -0.2f);
            c.set(14, 20, p.flame.at(4));
            return;
        }
        ball(c, 16, 15, 7.5f, 6.f, p.iron, 0.05f);
        ball(c, 16, 16, 3.f, 3.f, p.iron, -0.1f);
        disc(c, 16, 16, 1.6f, kHole);
        disc(c, 16, 10.5f, 1.5f, ph ? rgb(255, 60, 40) : rgb(120, 20, 20));
        return;
    }
    const Ramp& mat = p.theme == THEME_PRISON ? p.stone : p.wood;
    if (broken) {
        // Rubble is six overlapping lumps whose centres alternate between rows 29 and 27, which
        // gives the heap an uneven top.
        for (int k = 0; k < 6; k++)
            ball(c, 6.f + static_cast<float>(k) * 4.f, 29.f - static_cast<float>(k % 2) * 2.f, 3.f, 2.5f, mat,
                 -0.1f);
        ball(c, 15, 26, 4.f, 3.5f, mat);
        return;
    }
    rect(c, 8, 28, 16, 4, mat.at(1));
    for (int x = 8; x < 24; x++)
        c.set(x, 28, mat.at(4));
    cone_v(c, 16, 14, 28, 5.f, 7.f, mat);
    ball(c, 16, 10, 6.f, 6.f, mat, 0.05f);
    if (p.theme == THEME_DOCK) {  // carved post with a beak
        ball(c, 16, 13, 2.f, 3.f, mat, 0.2f);
        for (int y = 16; y < 28; y += 4)
            for (int x = 11; x < 22; x++)
                c.set(x, y, mat.at(1));
    } else {
        for (int x = 12; x < 21; x++)
            c.set(x, 20, mat.at(1));
        ball(c, 16, 24, 3.f, 2.f, mat, -0.15f);
    }
    Ramp glow = make_ramp(rgb(120, 255, 140), 4, 0.6f, 1.3f);
    float r = ph ? 1.6f : 1.1f;
    disc(c, 13.5f, 9, r, ph ? glow.at(3) : glow.at(1));
    disc(c, 18.5f, 9, r, ph ? glow.at(3) : glow.at(1));
}

static void fireball(const Palette& p, Canvas& c, int ph) {
    for (int k = 0; k < 5; k++) {
        // Five blobs sit 72 degrees apart. The second phase turns the ring by about 34 degrees,
        // nearly half a gap, so alternating the two cells looks like churning fire.
        float a = static_cast<float>(k) * 1.2566f + static_cast<float>(ph) * 0.6f;
        ball(c, 16 + dm::cos(a) * 4.f, 16 + dm::sin(a) * 4.f, 2.5f, 2.5f, p.flame, 0.2f);
    }
    ball(c, 16, 16, ph ? 5.f : 4.5f, ph ? 4.5f : 5.f, p.flame, 0.5f);
    ball(c, 16, 16, 2.5f, 2.5f, make_ramp(rgb(255, 240, 180), 3, 0.9f, 1.1f));
}

static void rocket(const Palette& p, Canvas& c, int ph) {
    // The rocket is seen head-on: a ring of exhaust first, then the body over it, the crossed fins
    // and the red nose. Between phases the ring turns by about half a gap and its wide and narrow
    // blobs trade places.
    for (int k = 0; k < 6; k++) {
        float a = static_cast<float>(k) * 1.047f + static_cast<float>(ph) * 0.5f;
        ball(c, 16 + dm::cos(a) * 5.f, 16 + dm::sin(a) * 5.f, 2.f + static_cast<float>((k + ph) % 2), 2.f,
             p.flame, 0.1f);
    }
    ball(c, 16, 16, 4.f, 4.f, p.iron, 0.1f);
    line(c, 11, 16, 21, 16, p.iron.at(1));
    line(c, 16, 11, 16, 21, p.iron.at(1));
    ball(c, 16, 16, 1.8f, 1.8f, make_ramp(rgb(200, 60, 40), 3, 0.7f, 1.2f));
}

// ---------------------------------------------------- gibs and debris

static void gib(const Palette& p, Canvas& c, int i) {
    // Each piece is seeded from its own cell number, so changing how many draws one piece makes
    // leaves the others as they were.
    Rng rng(p.seed + static_cast<uint32_t>(CELL_GIB_FIRST + i));
    const Ramp& r = i == 3 || i == 6 ? p.bone : p.flesh;
    int blobs = rng.range(2, 4);
    for (int k = 0; k < blobs; k++)
        ball(c, 16 + rng.between(-3, 3), 16 + rng.between(-2, 2), rng.between(2, 4), rng.between(1.5f, 3), r,
             rng.between(-0.1f, 0.15f));
    // Pieces 3 and 6 are bones with a knob at each end; the other odd pieces are flesh with a chip
    // of bone showing.
    if (i == 3 || i == 6) {
        thick_line(c, 11, 18, 21, 14, 1.f, p.bone, 0.1f);
        ball(c, 11, 18, 2, 2, p.bone);
        ball(c, 21, 14, 2, 2, p.bone);
    } else if (i % 2) {
        ball(c, 17, 15, 1.5f, 1.f, p.bone, 0.2f);
    }
    if (i == 5)
        ball(c, 14, 17, 3.f, 2.f, p.robe);
    // Gibs and splinters draw their own rim because they do not pass through creature_block. A
    // second call would thicken the rim to two pixels.
    outline(c);
}

static void splinter(const Palette& p, Canvas& c, int i) {
    Ramp wood = make_ramp(rgb(170, 130, 80), 6, 0.35f, 1.25f);
    Rng rng(p.seed + static_cast<uint32_t>(CELL_DEBRIS_FIRST + i));
    for (int k = 0; k < 2 + i % 2; k++) {
        // Half a turn covers all directions, since a sliver extends both ways from its centre. The
        // length is a half-length, so slivers are 10 to 18 pixels long.
        float a = rng.between(0, 3.14159f), len = rng.between(5, 9);
        float cx = 16 + rng.between(-3, 3), cy = 16 + rng.between(-3, 3);
        thick_line(c, cx - dm::cos(a) * len, cy - dm::sin(a) * len, cx + dm::cos(a) * len,
                   cy + dm::sin(a) * len, 0.9f, wood, 0.05f);
    }
    outline(c);
}

// Fills the creature part of a level sheet. The cell blocks are shared between themes: CELL_MONK
// holds the floater on the ship and the monk elsewhere, and CELL_DOG holds the dog in the prison
// and the rocketeer elsewhere. The sheet must already be large enough, as put_cell does not check.
void creature_cells(Canvas& s, const Palette& p) {
    for (int i = 0; i < CELL_GIB_COUNT; i++) {
        Canvas c(32, 32);
        gib(p, c, i);
        put_cell(s, CELL_GIB_FIRST + i, c);
    }
    for (int i = 0; i < CELL_DEBRIS_COUNT; i++) {
        Canvas c(32, 32);
        splinter(p, c, i);
        put_cell(s, CELL_DEBRIS_FIRST + i, c);
    }
    if (p.theme == THEME_SHIP)
        creature_block(
            s, CELL_MONK, [&](Canvas& c, int f, int ph, bool mv) { floater_body(p, c, f, ph, mv, false, 0); },
            [&](Canvas& c, int ph) { floater_body(p, c, 2, ph, false, true, ph ? 5 : 3); },
            [&](Canvas& c) { floater_dead(p, c); });
    else
        creature_block(
            s, CELL_MONK, [&](Canvas& c, int f, int ph, bool mv) { monk_pose(p, c, f, ph, mv); },
            [&](Canvas& c, int ph) { monk_attack(p, c, ph); }, [&](Canvas& c) { monk_dead(p, c); });
    if (p.theme == THEME_PRISON)
        creature_block(
            s, CELL_DOG,
            [&](Canvas& c, int f, int ph, bool mv) {
                // The dog is drawn at full size on a scratch canvas and shrunk into c, which
                // creature_block outlines afterwards, so its rim is one pixel wide like the
                // others.
                Canvas d(32, 32);
                dog_pose(p, d, f, ph, mv);
                shrink_onto_floor(c, d);
            },
            [&](Canvas& c, int ph) {
                Canvas d(32, 32);
                dog_attack(p, d, ph);
                shrink_onto_floor(c, d);
            },
            [&](Canvas& c) {
                Canvas d(32, 32);
                dog_dead(p, d);
                shrink_onto_floor(c, d);
            });
    else
        creature_block(
            s, CELL_DOG, [&](Canvas& c, int f, int ph, bool mv) { rocketeer_pose(p, c, f, ph, mv); },
            [&](Canvas& c, int ph) { rocketeer_attack(p, c, ph); }, [&](Canvas& c) { rocketeer_dead(p, c); });
    for (int ph = 0; ph < 2; ph++) {
        Canvas f(32, 32);
        // Fireballs and rockets go in without a rim, unlike the static object, so their glow has
        // no dark edge.
        fireball(p, f, ph);
        put_cell(s, CELL_FIREBALL + ph, f);
        Canvas k(32, 32);
        static_kind(p, k, ph, false);
        outline(k);
        put_cell(s, CELL_IDOL + ph, k);
        Canvas r(32, 32);
        rocket(p, r, ph);
        put_cell(s, CELL_ROCKET + ph, r);
    }
    // The wreck is drawn the same in both phases, so one cell is enough.
    Canvas b(32, 32);
    static_kind(p, b, 0, true);
    outline(b);
    put_cell(s, CELL_IDOL_REMAINS, b);
}
