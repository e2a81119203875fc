// Fonts: a font file (TTF or OTF, TrueType or CFF outlines) is rasterised
// once by FreeType at a base size of 32 pixels into a glyph texture;
// text_layout.cpp draws text by scaling those glyphs by fontSize / baseSize.
//
// The base size is the distance from the font's ascender to its descender,
// and every position and advance is computed from the unscaled font units
// with that one float scale, so a line measures and lands the same whatever
// rasteriser fills the glyphs in. A damaged file is FreeType's to reject:
// any error while opening it or loading a printable glyph turns the whole
// font down with one warning line, and text then draws nothing.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/internal.h"

namespace {

constexpr int FONT_BASE_SIZE = PLATFORM_FONT_BASE_SIZE;
constexpr int FIRST_CHAR = PLATFORM_FONT_FIRST_CHAR;
constexpr int GLYPHS = PLATFORM_FONT_GLYPHS;

constexpr int ATLAS_COLUMNS = 16, ATLAS_ROWS = 6;
constexpr int CELL_W = FONT_BASE_SIZE + 8, CELL_H = FONT_BASE_SIZE * 2;
constexpr int ATLAS_W = ATLAS_COLUMNS * CELL_W, ATLAS_H = ATLAS_ROWS * CELL_H;
static_assert(ATLAS_COLUMNS * ATLAS_ROWS >= GLYPHS, "every glyph needs a cell");

// A glyph box corner further out than this (in pixels) is pinned there: it
// is already far off any cell, and keeps the int conversions below in range.
constexpr long GLYPH_EXTENT_MAX = 1L << 16;

FT_Library text_library = nullptr;

uint32_t read_be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// FreeType reads most tables only when asked and takes a missing `head` in
// its stride, so a damaged directory can still open and draw with wrong
// metrics. A table placed past the end of the file means the file is
// damaged: refuse it whole.
bool font_directory_sound(const unsigned char* file, size_t size) {
    if (size < 12)
        return false;
    size_t start = 0;
    if (memcmp(file, "ttcf", 4) == 0) {  // a collection: check its first font
        if (size < 16)
            return false;
        start = read_be32(file + 12);
        if (start > size - 12)
            return false;
    }
    uint32_t version = read_be32(file + start);
    bool sfnt = version == 0x00010000u || memcmp(file + start, "OTTO", 4) == 0 ||
                memcmp(file + start, "true", 4) == 0;
    if (!sfnt)
        return true;  // not a table font: FreeType judges it alone
    size_t tables = (size_t{file[start + 4]} << 8) | file[start + 5];
    if (tables > (size - start - 12) / 16)
        return false;
    for (size_t i = 0; i < tables; i++) {
        const unsigned char* record = file + start + 12 + 16 * i;
        uint64_t offset = read_be32(record + 8), length = read_be32(record + 12);
        if (offset + length > size)
            return false;
    }
    return true;
}

bool text_library_ready(void) {
    return text_library != nullptr || FT_Init_FreeType(&text_library) == 0;
}

long pixel_floor(FT_Pos v26_6) {
    return std::clamp(static_cast<long>(v26_6 >> 6), -GLYPH_EXTENT_MAX, GLYPH_EXTENT_MAX);
}

long pixel_ceil(FT_Pos v26_6) {
    return std::clamp(static_cast<long>(-((-v26_6) >> 6)), -GLYPH_EXTENT_MAX, GLYPH_EXTENT_MAX);
}

// Fills one atlas cell with the glyph's coverage and returns its placement.
// The bitmap is cut to the cell from the glyph's top-left corner; FreeType
// draws straight into the atlas, clipped, so no glyph box, however large,
// allocates anything.
bool glyph_build(FT_Face face, int code, float advance, float baseline, unsigned char* cell,
                 PlatformGlyph* out) {
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    long left = pixel_floor(box.xMin), right = pixel_ceil(box.xMax);
    long top = pixel_ceil(box.yMax), bottom = pixel_floor(box.yMin);
    int w = static_cast<int>(std::clamp(right - left, 0L, static_cast<long>(CELL_W)));
    int h = static_cast<int>(std::clamp(top - bottom, 0L, static_cast<long>(CELL_H)));
    if (w > 0 && h > 0 && slot->outline.n_points > 0) {
        // Bitmap row 0 is the glyph's top pixel row.
        FT_Outline_Translate(&slot->outline, -left * 64, (h - top) * 64);
        FT_Bitmap target{};
        target.rows = static_cast<unsigned int>(h);
        target.width = static_cast<unsigned int>(w);
        target.pitch = ATLAS_W;
        target.buffer = cell;
        target.num_grays = 256;
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        if (FT_Outline_Get_Bitmap(text_library, &slot->outline, &target) != 0)
            return false;
    } else {
        w = h = 0;
    }
    out->source = Rectangle{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    out->offset_x = static_cast<float>(left);
    out->offset_y = baseline - static_cast<float>(top);
    out->advance = advance;
    return true;
}

// Packs every glyph into one white picture whose alpha is the coverage.
bool font_build(PlatformFont* out, FT_Face face, const float advances[GLYPHS]) {
    int height_units = static_cast<int>(face->ascender) - static_cast<int>(face->descender);
    if (!FT_IS_SCALABLE(face) || height_units <= 0)
        return false;
    // The size is asked as the ascender-to-descender height, the same
    // measure the float scale below uses.
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, FONT_BASE_SIZE * 64, 0, 0};
    if (FT_Request_Size(face, &request) != 0)
        return false;
    float scale = static_cast<float>(FONT_BASE_SIZE) / static_cast<float>(height_units);
    float baseline = std::round(static_cast<float>(face->ascender) * scale);

    std::vector<unsigned char> coverage(static_cast<size_t>(ATLAS_W) * ATLAS_H, 0);
    for (int i = 0; i < GLYPHS; i++) {
        int cx = (i % ATLAS_COLUMNS) * CELL_W, cy = (i / ATLAS_COLUMNS) * CELL_H;
        PlatformGlyph& g = out->glyphs[i];
        if (!glyph_build(face, FIRST_CHAR + i, advances[i], baseline,
                         &coverage[static_cast<size_t>(cy) * ATLAS_W + cx], &g)) {
            return false;
        }
        g.source.x = static_cast<float>(cx);
        g.source.y = static_cast<float>(cy);
    }
    std::vector<Color> rgba(coverage.size());
    for (size_t i = 0; i < coverage.size(); i++)
        rgba[i] = Color{255, 255, 255, coverage[i]};
    unsigned int id = platform_texture_from_pixels(rgba.data(), ATLAS_W, ATLAS_H);
    out->texture = Texture2D{id, ATLAS_W, ATLAS_H, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    return id != 0;
}

}  // namespace

Font LoadFont(const char* fileName) {
    Font none{FONT_BASE_SIZE, 0, 0};
    unsigned int size = 0;
    unsigned char* file = LoadFileData(fileName, &size);
    if (file == nullptr)
        return none;  // already reported
    PlatformFont loaded{};
    bool ok = false;
    FT_Face face = nullptr;
    float advances[GLYPHS];
    if (font_directory_sound(file, size) && platform_font_advances(file, size, advances) &&
        text_library_ready() &&
        FT_New_Memory_Face(text_library, file, static_cast<FT_Long>(size), 0, &face) == 0) {
        ok = font_build(&loaded, face, advances);
        FT_Done_Face(face);  // before the bytes it reads from go
    }
    UnloadFileData(file);
    if (!ok) {
        platform_warn_missing("FONT", fileName);
        return none;
    }
    return platform_font_register(loaded);
}
