// Text from rasterised fonts: measuring and drawing lines by scaling the
// glyphs of a PlatformFont by fontSize / baseSize. Which rasteriser filled
// the glyphs (FreeType natively, the browser in the web build) does not
// matter here.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/platform_test.h"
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

namespace {

// Every glyph of a line of text with its destination rectangle, as drawn.
template <typename Each>
void text_each_glyph(const PlatformFont& f, Font font, const char* text, Vector2 position, float fontSize,
                     float spacing, Each each) {
    float scale = font_scale(font, fontSize);
    float pen_x = position.x, line_top = position.y;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        if (*p == '\n') {
            pen_x = position.x;
            line_top += fontSize * LINE_ADVANCE;
            continue;
        }
        const PlatformGlyph& g = glyph_of(f, *p);
        if (g.source.width > 0.0f && g.source.height > 0.0f) {
            Rectangle dest{pen_x + g.offset_x * scale, line_top + g.offset_y * scale, g.source.width * scale,
                           g.source.height * scale};
            each(g, dest);
        }
        pen_x += g.advance * scale + spacing;
    }
}

void text_draw_glyphs(const PlatformFont& f, Font font, const char* text, Vector2 position, float fontSize,
                      float spacing, Color tint) {
    text_each_glyph(f, font, text, position, fontSize, spacing, [&](const PlatformGlyph& g, Rectangle dest) {
        DrawTexturePro(f.texture, g.source, dest, Vector2{0.0f, 0.0f}, 0.0f, tint);
    });
}

// A line of text drawn onto a texture, as far as what it leaves there goes
// (the tint is applied afterwards): the same key, the same texels.
constexpr int TEXT_RUN_CHARS = 256;
struct TextRunKey {
    unsigned int font, sheet, sheet_version;
    int base_size;
    float x, y, size, spacing;
    int target_width, target_height;
    bool target_bottom_up;
    char text[TEXT_RUN_CHARS];
};

enum class TextRunState {
    EMPTY,
    SEEN,
    KEPT,
    REFUSED
};

// The runs the layer slots hold, slot for slot. A run is kept the second
// time it is drawn in a row of sightings, so text that changes every frame
// costs nothing extra.
struct TextRun {
    TextRunKey key;
    TextRunState state;
    unsigned long used;
};
TextRun text_runs[PLATFORM_LAYER_SLOTS];
unsigned long text_run_clock = 0;
bool text_keep_runs = true;
unsigned long text_kept_draws = 0;

bool text_run_key(const PlatformFont& f, Font font, const char* text, Vector2 position, float fontSize,
                  float spacing, TextRunKey* key) {
    const PlatformSurface* target = platform_draw_target();
    const PlatformSurface* sheet = platform_texture_surface(f.texture.id);
    size_t length = strnlen(text, TEXT_RUN_CHARS);
    if (target == nullptr || sheet == nullptr || target == sheet || length == TEXT_RUN_CHARS ||
        !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(fontSize) ||
        !std::isfinite(spacing))
        return false;
    memset(key, 0, sizeof(*key));  // the padding too: keys are compared whole
    *key = TextRunKey{font.id,  f.texture.id, sheet->version, font.baseSize,  position.x,        position.y,
                      fontSize, spacing,      target->width,  target->height, target->bottom_up, {}};
    memcpy(key->text, text, length);
    return true;
}

bool text_run_same(const TextRunKey& a, const TextRunKey& b) {
    return a.font == b.font && a.sheet == b.sheet && a.sheet_version == b.sheet_version &&
           a.base_size == b.base_size && a.x == b.x && a.y == b.y && a.size == b.size &&
           a.spacing == b.spacing && a.target_width == b.target_width && a.target_height == b.target_height &&
           a.target_bottom_up == b.target_bottom_up && strcmp(a.text, b.text) == 0;
}

// Records the run into its slot; false when it does not fit one.
bool text_run_record(int slot, const PlatformFont& f, Font font, const char* text, Vector2 position,
                     float fontSize, float spacing) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    text_each_glyph(f, font, text, position, fontSize, spacing, [&](const PlatformGlyph&, Rectangle dest) {
        x0 = std::min(x0, static_cast<double>(dest.x));
        y0 = std::min(y0, static_cast<double>(dest.y));
        x1 = std::max(x1, static_cast<double>(dest.x) + dest.width);
        y1 = std::max(y1, static_cast<double>(dest.y) + dest.height);
    });
    if (x1 < x0) {
        x0 = y0 = x1 = y1 = 0.0;  // no glyph with pixels: an empty box
    }
    // A pixel past either end of the box is taken in as well; the layer
    // refuses a run that leaves it anyway.
    static constexpr double FAR = 1e8;
    auto edge = [](double v) { return static_cast<int>(std::clamp(v, -FAR, FAR)); };
    if (!platform_layer_record_begin(slot, edge(std::floor(x0) - 1.0), edge(std::floor(y0) - 1.0),
                                     edge(std::ceil(x1) + 1.0), edge(std::ceil(y1) + 1.0)))
        return false;
    text_draw_glyphs(f, font, text, position, fontSize, spacing, WHITE);
    return platform_layer_record_end();
}

// Draws a line of text from its kept layers; false when it is to be drawn
// glyph by glyph.
bool text_draw_kept(const PlatformFont& f, Font font, const char* text, Vector2 position, float fontSize,
                    float spacing, Color tint) {
    TextRunKey key;
    if (!text_keep_runs || !text_run_key(f, font, text, position, fontSize, spacing, &key))
        return false;
    int slot = -1, oldest = 0;
    for (int i = 0; i < PLATFORM_LAYER_SLOTS; i++) {
        if (text_runs[i].state != TextRunState::EMPTY && text_run_same(text_runs[i].key, key))
            slot = i;
        if (text_runs[i].used < text_runs[oldest].used)
            oldest = i;
    }
    if (slot < 0) {
        text_runs[oldest] = TextRun{key, TextRunState::SEEN, ++text_run_clock};
        return false;
    }
    TextRun& run = text_runs[slot];
    run.used = ++text_run_clock;
    if (run.state == TextRunState::SEEN) {
        bool kept = text_run_record(slot, f, font, text, position, fontSize, spacing);
        run.state = kept ? TextRunState::KEPT : TextRunState::REFUSED;
    }
    if (run.state != TextRunState::KEPT)
        return false;
    platform_layer_draw(slot, tint);
    text_kept_draws++;
    return true;
}

}  // namespace

void platform_test_keep_text(bool on) {
    text_keep_runs = on;
}

unsigned long platform_test_kept_text_draws(void) {
    return text_kept_draws;
}

void DrawTextEx(Font font, const char* text, Vector2 position, float fontSize, float spacing, Color tint) {
    const PlatformFont* f = font_get(font);
    if (f == nullptr || text == nullptr)
        return;
    if (text_draw_kept(*f, font, text, position, fontSize, spacing, tint))
        return;
    text_draw_glyphs(*f, font, text, position, fontSize, spacing, tint);
}
