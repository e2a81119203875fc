// Text from rasterised fonts: measuring and drawing lines by scaling the
// glyphs of a PlatformFont by fontSize / baseSize. Which rasteriser filled
// the glyphs (FreeType natively, the browser in the web build) does not
// matter here.
#include <algorithm>
#include <vector>

#include "platform/internal.h"
#include "platform/text_measure.h"

namespace {

constexpr float LINE_ADVANCE = 1.5f;  // line to line, in font sizes

std::vector<PlatformFont> fonts;  // font id i + 1; a free slot has no texture

PlatformFont* font_get(Font font) {
    if (font.id == 0 || font.id > fonts.size() || fonts[font.id - 1].texture.id == 0)
        return nullptr;
    return &fonts[font.id - 1];
}

// Glyph of a byte; anything outside the printable ASCII range shows '?'.
const PlatformGlyph& glyph_of(const PlatformFont& f, unsigned char ch) {
    if (ch < PLATFORM_FONT_FIRST_CHAR || ch >= PLATFORM_FONT_FIRST_CHAR + PLATFORM_FONT_GLYPHS)
        ch = '?';
    return f.glyphs[ch - PLATFORM_FONT_FIRST_CHAR];
}

float font_scale(Font font, float fontSize) {
    return fontSize / static_cast<float>(font.baseSize > 0 ? font.baseSize : PLATFORM_FONT_BASE_SIZE);
}

}  // namespace

Font platform_font_register(const PlatformFont& font) {
    // The slot of an unloaded font is taken again, so loading and unloading
    // fonts for ever keeps the table small.
    size_t slot = 0;
    while (slot < fonts.size() && fonts[slot].texture.id != 0)
        slot++;
    if (slot == fonts.size())
        fonts.push_back(font);
    else
        fonts[slot] = font;
    return Font{PLATFORM_FONT_BASE_SIZE, PLATFORM_FONT_GLYPHS, static_cast<unsigned int>(slot + 1)};
}

void UnloadFont(Font font) {
    PlatformFont* f = font_get(font);
    if (f == nullptr)
        return;
    UnloadTexture(f->texture);
    *f = PlatformFont{};
}

// Width of the widest line and height of the block: the first line is one
// font size high, each further line adds a line advance.
Vector2 MeasureTextEx(Font font, const char* text, float fontSize, float spacing) {
    const PlatformFont* f = font_get(font);
    if (f == nullptr || text == nullptr || text[0] == '\0')
        return Vector2{0.0f, 0.0f};
    int lines = 1;
    float widest = platform_text_widest_line(
        text, font_scale(font, fontSize), spacing, [f](unsigned char ch) { return glyph_of(*f, ch).advance; },
        &lines);
    return Vector2{widest, fontSize + static_cast<float>(lines - 1) * fontSize * LINE_ADVANCE};
}

void DrawTextEx(Font font, const char* text, Vector2 position, float fontSize, float spacing, Color tint) {
    const PlatformFont* f = font_get(font);
    if (f == nullptr || text == nullptr)
        return;
    float scale = font_scale(font, fontSize);
    float pen_x = position.x, line_top = position.y;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        if (*p == '\n') {
            pen_x = position.x;
            line_top += fontSize * LINE_ADVANCE;
            continue;
        }
        const PlatformGlyph& g = glyph_of(*f, *p);
        if (g.source.width > 0.0f && g.source.height > 0.0f) {
            Rectangle dest{pen_x + g.offset_x * scale, line_top + g.offset_y * scale, g.source.width * scale,
                           g.source.height * scale};
            DrawTexturePro(f->texture, g.source, dest, Vector2{0.0f, 0.0f}, 0.0f, tint);
        }
        pen_x += g.advance * scale + spacing;
    }
}
