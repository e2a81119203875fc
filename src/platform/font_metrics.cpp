// Glyph advances from a font file's unscaled font units: the base size is
// the ascender-to-descender height, so an advance is the glyph's units
// times 32 / (ascender - descender), rounded to a whole base pixel.
#include "platform/font_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>

bool platform_font_advances(const unsigned char* file, size_t size, float advances[PLATFORM_FONT_GLYPHS]) {
    FT_Library library = nullptr;
    if (file == nullptr || FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Memory_Face(library, file, static_cast<FT_Long>(size), 0, &face) == 0;
    int heightUnits = ok ? static_cast<int>(face->ascender) - static_cast<int>(face->descender) : 0;
    ok = ok && FT_IS_SCALABLE(face) && heightUnits > 0;
    float scale =
        static_cast<float>(PLATFORM_FONT_BASE_SIZE) / static_cast<float>(heightUnits > 0 ? heightUnits : 1);
    for (int i = 0; ok && i < PLATFORM_FONT_GLYPHS; i++) {
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(PLATFORM_FONT_FIRST_CHAR + i));
        FT_Fixed units = 0;
        ok = FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &units) == 0;
        advances[i] = std::round(static_cast<float>(units) * scale);
    }
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}
