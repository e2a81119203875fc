// Contact sheet: every cell of a level sheet enlarged three times, numbered,
// with transparent parts shown as a dark checkerboard.
#include "assets.h"

Canvas make_contact_sheet(const Canvas& sheet) {
    constexpr int zoom = 3, pad = 12, cw = 32 * zoom + 4, ch = 32 * zoom + pad + 4;
    Canvas out(16 * cw, 16 * ch);
    fill(out, rgb(36, 34, 40));
    for (int n = 0; n < 256; n++) {
        int ox = (n % 16) * cw + 2, oy = (n / 16) * ch + 2;
        text3x5(out, ox, oy, std::to_string(n), rgb(230, 220, 160), 2);
        Canvas cell = cell_of(sheet, n);
        for (int y = 0; y < 32 * zoom; y++)
            for (int x = 0; x < 32 * zoom; x++) {
                Rgba p = cell.get(x / zoom, y / zoom);
                bool clear = p.r == 0 && p.g == 0 && p.b == 0;
                if (clear)
                    p = ((x / 6 + y / 6) % 2) ? rgb(60, 40, 64) : rgb(44, 30, 48);
                out.set(ox + x, oy + pad + y, p);
            }
    }
    return out;
}
