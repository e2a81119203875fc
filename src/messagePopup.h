// The centred, fading message line over the view.
#pragma once

#include "tolve.h"

// How messages are set: the font file, its size and spacing, and the widest
// line that still fits the view with a margin of 4 pixels either side (sizes
// of the 320 x 240 layout, enlarged with the view). The level compiler
// measures every message with these too.
inline constexpr const char* MESSAGE_FONT_PATH = "Assets/YoungSerif-Regular.otf";
inline constexpr float MESSAGE_FONT_SIZE = 16.0f * LAYOUT_SCALE;
inline constexpr float MESSAGE_SPACING = 1.0f * LAYOUT_SCALE;
inline constexpr float MESSAGE_WIDEST_LINE = SCREEN_WIDTH - 8.0f * LAYOUT_SCALE;
inline constexpr size_t MESSAGE_MAX_LENGTH = 127;  // longer texts are not shown

// The interface font; the shell loads it at start-up.
extern Font vantor_font_ui;
extern const char* currentMessage;  // not copied: callers pass lasting text
extern float messageTimeRemaining;  // drops by 0.016 per presented frame

void messagepopup_show_message(const char* text);
void messagepopup_clear(void);
void messagepopup_render(void);

// Opacity (0..255) of a message with this much display time left: opaque
// down to 1, then fading, and fully transparent once too faint to matter.
int messagepopup_alpha(float remaining);
