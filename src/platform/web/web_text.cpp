// Fonts of the web build: the browser rasterises the game's font once into
// a glyph texture (web_glue.js) with the native conventions (base size 32
// pixels from ascent to descent, printable ASCII); text_layout.cpp draws
// text from it as natively.
#include <cstdlib>

#include "platform/font_metrics.h"
#include "platform/web/web.h"

namespace {

constexpr int CELL_W = PLATFORM_FONT_BASE_SIZE * 2, CELL_H = PLATFORM_FONT_BASE_SIZE * 2;
constexpr int ATLAS_W = 16 * CELL_W, ATLAS_H = ((PLATFORM_FONT_GLYPHS + 15) / 16) * CELL_H;

bool font_build(PlatformFont* out, const char* fileName) {
    Color* atlas = static_cast<Color*>(calloc(static_cast<size_t>(ATLAS_W) * ATLAS_H, sizeof(Color)));
    float metrics[PLATFORM_FONT_GLYPHS * 5];
    bool ok = atlas != nullptr && web_js_font_rasterise(fileName, static_cast<float>(PLATFORM_FONT_BASE_SIZE),
                                                        PLATFORM_FONT_FIRST_CHAR, PLATFORM_FONT_GLYPHS,
                                                        CELL_W, CELL_H, atlas, metrics) != 0;
    if (ok) {
        for (int i = 0; i < PLATFORM_FONT_GLYPHS; i++) {
            const float* m = &metrics[i * 5];
            float cx = static_cast<float>((i % 16) * CELL_W), cy = static_cast<float>((i / 16) * CELL_H);
            out->glyphs[i] = PlatformGlyph{Rectangle{cx, cy, m[0], m[1]}, m[2], m[3], m[4]};
        }
        unsigned int id = platform_texture_from_pixels(atlas, ATLAS_W, ATLAS_H);
        out->texture = Texture2D{id, ATLAS_W, ATLAS_H, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
        ok = id != 0;
    }
    free(atlas);
    return ok;
}

}  // namespace

Font LoadFont(const char* fileName) {
    PlatformFont loaded{};
    if (!FileExists(fileName) || !font_build(&loaded, fileName)) {
        platform_warn_missing("FONT", fileName);
        return Font{PLATFORM_FONT_BASE_SIZE, 0, 0};
    }
    return platform_font_register(loaded);
}

// The page reads no font file itself (the browser sets the text), so it
// knows no advances: the level compiler's width warnings stay off here.
bool platform_font_advances(const unsigned char*, size_t, float[PLATFORM_FONT_GLYPHS]) {
    return false;
}
