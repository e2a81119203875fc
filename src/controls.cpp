#include "controls.h"

int32_t controls_button_mapping[CONTROL_SLOTS];
bool controls_down[CONTROL_SLOTS];
float controls_input_x = 0.0f;
float controls_mouse_sensitivity = 1.0f;

void controls_tick(void) {
}

void controls_set_defaults(void) {
}

void controls_set_mouse_sensitivity(float sensitivity) {
    (void)sensitivity;
}

void controls_reset_mouse(void) {
}
