// Text of the web build: the browser rasterises the game's font once into a
// glyph texture (web_glue.js) with the same conventions as the native layer
// (base size 32 pixels from ascent to descent, printable ASCII, '?' for the
// rest); drawing scales those glyphs by fontSize / baseSize like natively.
#include <algorithm>
#include <cstdlib>

#include "platform/web/web.h"

namespace {

constexpr int FONT_BASE_SIZE = 32;
constexpr int FIRST_CHAR = 32;  // space
constexpr int GLYPHS = 95;      // space .. '~'
constexpr float LINE_ADVANCE = 1.5f; // line to line, in font sizes
constexpr int CELL_W = FONT_BASE_SIZE * 2, CELL_H = FONT_BASE_SIZE * 2;
constexpr int ATLAS_W = 16 * CELL_W, ATLAS_H = ((GLYPHS + 15) / 16) * CELL_H;
constexpr int FONTS_MAX = 4;

struct Glyph {
    Rectangle source;         // in the glyph texture
    float offset_x, offset_y; // from pen position / line top, base pixels
    float advance;            // base pixels
};

struct LoadedFont {
    Texture2D texture;
    Glyph glyphs[GLYPHS];
};

LoadedFont fonts[FONTS_MAX]; // font id i + 1
unsigned int font_count = 0;

const LoadedFont* font_get(Font font) {
    if (font.id == 0 || font.id > font_count) return nullptr;
    return &fonts[font.id - 1];
}

const Glyph& glyph_of(const LoadedFont& f, unsigned char ch) {
    if (ch < FIRST_CHAR || ch >= FIRST_CHAR + GLYPHS) ch = '?';
    return f.glyphs[ch - FIRST_CHAR];
}

bool font_build(LoadedFont* out, const char* fileName) {
    Color* atlas = static_cast<Color*>(calloc(static_cast<size_t>(ATLAS_W) * ATLAS_H, sizeof(Color)));
    float metrics[GLYPHS * 5];
    bool ok = atlas != nullptr && web_js_font_rasterise(fileName, static_cast<float>(FONT_BASE_SIZE), FIRST_CHAR,
                                                        GLYPHS, CELL_W, CELL_H, atlas, metrics) != 0;
    if (ok) {
        for (int i = 0; i < GLYPHS; i++) {
            const float* m = &metrics[i * 5];
            float cx = static_cast<float>((i % 16) * CELL_W), cy = static_cast<float>((i / 16) * CELL_H);
            out->glyphs[i] = Glyph{Rectangle{cx, cy, m[0], m[1]}, m[2], m[3], m[4]};
        }
        unsigned int id = platform_texture_from_pixels(atlas, ATLAS_W, ATLAS_H);
        out->texture = Texture2D{id, ATLAS_W, ATLAS_H, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
        ok = id != 0;
    }
    free(atlas);
    return ok;
}

} // namespace

Font LoadFont(const char* fileName) {
    Font none{FONT_BASE_SIZE, 0, 0};
    if (!FileExists(fileName) || font_count >= FONTS_MAX || !font_build(&fonts[font_count], fileName)) {
        platform_warn_missing("FONT", fileName);
        return none;
    }
    font_count++;
    return Font{FONT_BASE_SIZE, GLYPHS, font_count};
}

// Width of the widest line and height of the block: the first line is one
// font size high, each further line adds a line advance.
Vector2 MeasureTextEx(Font font, const char* text, float fontSize, float spacing) {
    const LoadedFont* f = font_get(font);
    if (f == nullptr || text == nullptr || text[0] == '\0') return Vector2{0.0f, 0.0f};
    float scale = fontSize / static_cast<float>(font.baseSize > 0 ? font.baseSize : FONT_BASE_SIZE);
    float widest = 0.0f, line = 0.0f;
    int lines = 1, in_line = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        if (*p == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            in_line = 0;
            lines++;
            continue;
        }
        if (in_line > 0) line += spacing;
        line += glyph_of(*f, *p).advance * scale;
        in_line++;
    }
    widest = std::max(widest, line);
    return Vector2{widest, fontSize + static_cast<float>(lines - 1) * fontSize * LINE_ADVANCE};
}

void DrawTextEx(Font font, const char* text, Vector2 position, float fontSize, float spacing, Color tint) {
    const LoadedFont* f = font_get(font);
    if (f == nullptr || text == nullptr) return;
    float scale = fontSize / static_cast<float>(font.baseSize > 0 ? font.baseSize : FONT_BASE_SIZE);
    float pen_x = position.x, line_top = position.y;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        if (*p == '\n') {
            pen_x = position.x;
            line_top += fontSize * LINE_ADVANCE;
            continue;
        }
        const Glyph& g = glyph_of(*f, *p);
        if (g.source.width > 0.0f && g.source.height > 0.0f) {
            Rectangle dest{pen_x + g.offset_x * scale, line_top + g.offset_y * scale, g.source.width * scale,
                           g.source.height * scale};
            DrawTexturePro(f->texture, g.source, dest, Vector2{0.0f, 0.0f}, 0.0f, tint);
        }
        pen_x += g.advance * scale + spacing;
    }
}
