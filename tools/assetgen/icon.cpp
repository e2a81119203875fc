// The program's icon: PRISON BREAK's monk raising a fireball, in front of
// the level's main wall, cut from the level sheet itself, with rounded
// corners. The 32-pixel
// picture is the art at one texel per pixel; the larger sizes enlarge it by
// whole steps (48 shows the upper middle 24 x 24 texels doubled), and 16 is the
// average of each 2 x 2 block.
#include "assets.h"
#include "sheet.h"

namespace {

constexpr int kWallCell = 1;
constexpr int kMonkCastingCell = 176;

// Clears the corners of a picture made of texels `factor` pixels wide.
void round_corners(Canvas& c, int factor) {
    const int corner[3] = {2, 1, 1};  // clear texels per row from each corner
    for (int row = 0; row < 3 * factor; row++) {
        for (int i = 0; i < corner[row / factor] * factor; i++) {
            for (int y : {row, c.h - 1 - row}) {
                c.px[(size_t)y * c.w + i] = kClear;
                c.px[(size_t)y * c.w + c.w - 1 - i] = kClear;
            }
        }
    }
}

// The monk over the wall, the wall darkened so the figure stands out.
Canvas icon_art() {
    Canvas sheet = make_sheet(THEME_PRISON);
    Canvas wall = cell_of(sheet, kWallCell);
    Canvas monk = cell_of(sheet, kMonkCastingCell);
    Canvas art(32, 32);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            Rgba m = monk.get(x, y);
            bool figure = m.a != 0 && (m.r | m.g | m.b) != 0;
            art.set(x, y, figure ? m : scale(wall.get(x, y), 0.55f));
        }
    }
    return art;
}

Canvas enlarge(const Canvas& art, int x0, int y0, int texels, int factor) {
    Canvas out(texels * factor, texels * factor);
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++)
            out.px[(size_t)y * out.w + x] = art.get(x0 + x / factor, y0 + y / factor);
    round_corners(out, factor);
    return out;
}

Canvas halve(const Canvas& art) {
    Canvas out(art.w / 2, art.h / 2);
    for (int y = 0; y < out.h; y++) {
        for (int x = 0; x < out.w; x++) {
            int sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; k++) {
                Rgba c = art.get(2 * x + k % 2, 2 * y + k / 2);
                // Colour weighted by coverage, so clear corners do not darken the edge.
                sum[0] += c.r * c.a;
                sum[1] += c.g * c.a;
                sum[2] += c.b * c.a;
                sum[3] += c.a;
            }
            Rgba c = kClear;
            if (sum[3] > 0)
                c = Rgba{(uint8_t)(sum[0] / sum[3]), (uint8_t)(sum[1] / sum[3]), (uint8_t)(sum[2] / sum[3]),
                         (uint8_t)(sum[3] / 4)};
            out.px[(size_t)y * out.w + x] = c;
        }
    }
    return out;
}

}  // namespace

Canvas make_icon(int size) {
    Canvas art = icon_art();
    switch (size) {
    case 16: round_corners(art, 1); return halve(art);
    case 48: return enlarge(art, 4, 1, 24, 2);
    default: return enlarge(art, 0, 0, 32, size / 32 > 0 ? size / 32 : 1);
    }
}
