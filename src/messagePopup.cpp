#include "messagePopup.h"

const char* currentMessage = nullptr;
float messageTimeRemaining = 0.0f;

void messagepopup_show_message(const char* text) {
    currentMessage = text;
}

void messagepopup_clear(void) {
    messageTimeRemaining = 0.0f;
}

void messagepopup_render(void) {
}
