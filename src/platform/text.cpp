// Fonts and text: a font file (TTF or OTF, TrueType or CFF outlines) is
// rasterised once by stb_truetype at a base size of 32 pixels into a glyph
// texture; text is drawn by scaling those glyphs by fontSize / baseSize.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"

namespace {

constexpr int FONT_BASE_SIZE = 32;
constexpr int FIRST_CHAR = 32;  // space
constexpr int GLYPHS = 95;      // space .. '~'
constexpr float LINE_ADVANCE = 1.5f; // line to line, in font sizes

struct Glyph {
    Rectangle source; // in the glyph texture
    float offset_x, offset_y; // from pen position / line top, base pixels
    float advance;            // base pixels
};

struct LoadedFont {
    Texture2D texture;
    Glyph glyphs[GLYPHS];
};

std::vector<LoadedFont> fonts; // font id i + 1

const LoadedFont* font_get(Font font) {
    if (font.id == 0 || font.id > fonts.size()) return nullptr;
    return &fonts[font.id - 1];
}

// Glyph of a byte; anything outside the printable ASCII range shows '?'.
const Glyph& glyph_of(const LoadedFont& f, unsigned char ch) {
    if (ch < FIRST_CHAR || ch >= FIRST_CHAR + GLYPHS) ch = '?';
    return f.glyphs[ch - FIRST_CHAR];
}

// Packs every glyph into one white picture whose alpha is the coverage.
bool font_build(LoadedFont* out, const unsigned char* file) {
    stbtt_fontinfo info;
    int offset = stbtt_GetFontOffsetForIndex(file, 0);
    if (offset < 0 || !stbtt_InitFont(&info, file, offset)) return false;
    float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(FONT_BASE_SIZE));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    float baseline = std::round(ascent * scale);

    constexpr int ATLAS_W = 16 * (FONT_BASE_SIZE + 8), ATLAS_H = 6 * (FONT_BASE_SIZE * 2);
    const int cell_w = ATLAS_W / 16, cell_h = ATLAS_H / 6;
    std::vector<unsigned char> coverage(static_cast<size_t>(ATLAS_W) * ATLAS_H, 0);
    for (int i = 0; i < GLYPHS; i++) {
        int cp = FIRST_CHAR + i;
        int glyph = stbtt_FindGlyphIndex(&info, cp);
        int adv = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &adv, &lsb);
        stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
        int w = std::min(x1 - x0, cell_w), h = std::min(y1 - y0, cell_h);
        int cx = (i % 16) * cell_w, cy = (i / 16) * cell_h;
        if (w > 0 && h > 0) {
            stbtt_MakeGlyphBitmap(&info, &coverage[static_cast<size_t>(cy) * ATLAS_W + cx], w, h, ATLAS_W, scale,
                                  scale, glyph);
        }
        Glyph& g = out->glyphs[i];
        g.source = Rectangle{static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(std::max(w, 0)),
                             static_cast<float>(std::max(h, 0))};
        g.offset_x = static_cast<float>(x0);
        g.offset_y = baseline + static_cast<float>(y0);
        g.advance = std::round(adv * scale);
    }
    std::vector<Color> rgba(coverage.size());
    for (size_t i = 0; i < coverage.size(); i++) rgba[i] = Color{255, 255, 255, coverage[i]};
    unsigned int id = platform_texture_from_pixels(rgba.data(), ATLAS_W, ATLAS_H);
    out->texture = Texture2D{id, ATLAS_W, ATLAS_H, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    return id != 0;
}

} // namespace

Font LoadFont(const char* fileName) {
    Font none{FONT_BASE_SIZE, 0, 0};
    unsigned int size = 0;
    unsigned char* file = LoadFileData(fileName, &size);
    if (file == nullptr) return none;
    LoadedFont loaded{};
    bool ok = size > 0 && font_build(&loaded, file);
    UnloadFileData(file);
    if (!ok) {
        platform_warn_missing("FONT", fileName);
        return none;
    }
    fonts.push_back(loaded);
    return Font{FONT_BASE_SIZE, GLYPHS, static_cast<unsigned int>(fonts.size())};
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
