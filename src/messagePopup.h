// The centred, fading message line over the view.
#pragma once

#include "tolve.h"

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
