#include "controls.h"

int32_t controls_button_mapping[CONTROL_SLOTS];
bool controls_down[CONTROL_SLOTS];
float controls_input_x = 0.0f;
float controls_mouse_sensitivity = 1.0f;

// The captured pointer is put back here every frame, so each frame measures
// only the movement made since the last one.
static constexpr int CONTROLS_POINTER_HOME_X = SCREEN_WIDTH * WINDOW_SCALE / 2;
static constexpr int CONTROLS_POINTER_HOME_Y = SCREEN_HEIGHT * WINDOW_SCALE / 2;
static constexpr float CONTROLS_POINTER_SCALE = 0.25f;

static const int32_t CONTROLS_DEFAULT_MAPPING[CONTROL_SLOTS] = {
    0,          // unused
    KEY_W,      // walk forward
    KEY_S,      // walk backward
    KEY_A,      // step left
    KEY_D,      // step right
    KEY_Q,      // turn left
    KEY_E,      // turn right
    KEY_SPACE,  // act
    KEY_ONE,   KEY_TWO, -1, -1, MOUSE_LEFT_BUTTON,
};

// A binding can come from the settings file with any value: only codes
// inside the key table are asked about, everything else is never held.
static bool controls_key_held(int32_t code) {
    return code >= 0 && code < PLATFORM_KEY_COUNT && IsKeyDown(code);
}

void controls_tick(void) {
    for (int slot = CONTROL_FORWARD; slot <= CONTROL_TURN_RIGHT; slot++) {
        controls_down[slot] = controls_key_held(controls_button_mapping[slot]);
    }

    controls_input_x = 0.0f;
    if (IsCursorHidden()) {
        int moved = GetMouseX() - CONTROLS_POINTER_HOME_X;
        controls_input_x = static_cast<float>(moved) * CONTROLS_POINTER_SCALE * controls_mouse_sensitivity;
        controls_reset_mouse();
    }

    if (IsGamepadAvailable(0)) {
        controls_input_x += GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X);
    }
}

void controls_set_defaults(void) {
    for (int slot = 0; slot < CONTROL_SLOTS; slot++) {
        controls_button_mapping[slot] = CONTROLS_DEFAULT_MAPPING[slot];
    }
    controls_mouse_sensitivity = 1.0f;
}

void controls_set_mouse_sensitivity(float sensitivity) {
    if (static_cast<double>(sensitivity) < 0.1) {
        sensitivity = 0.1f;
    } else if (sensitivity > 3.0f) {
        sensitivity = 3.0f;
    }
    controls_mouse_sensitivity = sensitivity;
}

void controls_reset_mouse(void) {
    if (IsCursorHidden()) {
        SetMousePosition(CONTROLS_POINTER_HOME_X, CONTROLS_POINTER_HOME_Y);
    }
}
