// The width of a block of text, line by line, from the advances of its
// glyphs: the one rule the game's text measure (MeasureTextEx) and the level
// compiler's message check share. No state and no library behind it.
#pragma once

// Widest line of `text` in pixels; `advance(ch)` is a byte's advance at the
// font's base size and `scale` turns base pixels into pixels. `spacing`
// stands between the characters of a line. `*lines` gets the line count.
template <typename AdvanceOf>
float platform_text_widest_line(const char* text, float scale, float spacing, AdvanceOf advance, int* lines) {
    float widest = 0.0f, line = 0.0f;
    int count = 1, inLine = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        if (*p == '\n') {
            widest = line > widest ? line : widest;
            line = 0.0f;
            inLine = 0;
            count++;
            continue;
        }
        if (inLine > 0)
            line += spacing;
        line += advance(*p) * scale;
        inLine++;
    }
    if (lines != nullptr)
        *lines = count;
    return line > widest ? line : widest;
}
