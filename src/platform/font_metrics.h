// A font file's glyph advances, read from its outlines with FreeType
// alone: what the text layout needs to measure a line, without a window or
// a glyph texture. The native font loader takes its advances from here, and
// tools that must know how wide a text will be (the level compiler) link
// this unit and FreeType only.
#pragma once

#include <cstddef>

inline constexpr int PLATFORM_FONT_BASE_SIZE = 32;   // pixels, ascender to descender
inline constexpr int PLATFORM_FONT_FIRST_CHAR = 32;  // space
inline constexpr int PLATFORM_FONT_GLYPHS = 95;      // space .. '~'

// Advances of the printable glyphs at the base size, in whole base pixels.
// False for a file FreeType cannot open as a scalable font, or a glyph
// without an advance.
bool platform_font_advances(const unsigned char* file, size_t size, float advances[PLATFORM_FONT_GLYPHS]);
