/*
 * Shows one text at a time, centred over the view, for a time that grows with its length. Showing
 * a text sets the remaining time; each render takes a fixed step off it and draws the shadow, then
 * the text, at the opacity that time gives.
 */
#include "messagePopup.h"

#include <cstring>

Font vantor_font_ui;
const char* currentMessage = nullptr;
float messageTimeRemaining = 0.0f;

// The shadow's offset in the 320 x 240 layout, enlarged with the view.
static constexpr float MESSAGE_SHADOW_OFFSET = 2.0f * LAYOUT_SCALE;
static constexpr int MESSAGE_FAINTEST_ALPHA = 10;

void messagepopup_show_message(const char* text) {
    currentMessage = text;
    // Null counts as too long, so both get no time and stay undrawn. An empty text still gets 3
    // seconds, and 50 characters get 3.0 + 0.04 * 50 = 5.
    size_t length = text == nullptr ? MESSAGE_MAX_LENGTH + 1 : strlen(text);
    if (length == 0) {
        messageTimeRemaining = 3.0f;
    } else if (length <= MESSAGE_MAX_LENGTH) {
        messageTimeRemaining = static_cast<float>(3.0 + 0.04 * static_cast<double>(length));
    } else {
        messageTimeRemaining = 0.0f;
    }
}

void messagepopup_clear(void) {
    messageTimeRemaining = 0.0f;
}

int messagepopup_alpha(float remaining) {
    if (remaining >= 1.0f) {
        return 255;
    }
    int alpha = static_cast<int>(remaining * 255.0f);
    // A remaining time of 0.5 gives 127, while 0.03 gives 7 and becomes 0. The step in
    // messagepopup_render can leave the time just below zero; that also ends as 0 here, which
    // keeps its cast to unsigned char in range.
    return alpha < MESSAGE_FAINTEST_ALPHA ? 0 : alpha;
}

void messagepopup_render(void) {
    if (messageTimeRemaining <= 0.0f || currentMessage == nullptr) {
        return;
    }
    messageTimeRemaining = static_cast<float>(messageTimeRemaining - 0.016);

    Vector2 size = MeasureTextEx(vantor_font_ui, currentMessage, MESSAGE_FONT_SIZE, MESSAGE_SPACING);
    unsigned char alpha = static_cast<unsigned char>(messagepopup_alpha(messageTimeRemaining));
    Vector2 position = {SCREEN_WIDTH / 2.0f - size.x / 2.0f, SCREEN_HEIGHT / 2.0f - size.y / 2.0f};
    Vector2 shadow = {position.x + MESSAGE_SHADOW_OFFSET, position.y + MESSAGE_SHADOW_OFFSET};

    DrawTextEx(vantor_font_ui, currentMessage, shadow, MESSAGE_FONT_SIZE, MESSAGE_SPACING,
               Color{0, 0, 0, alpha});
    DrawTextEx(vantor_font_ui, currentMessage, position, MESSAGE_FONT_SIZE, MESSAGE_SPACING,
               Color{255, 255, 255, alpha});
}
