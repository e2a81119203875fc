// Key bindings, the captured pointer and the gamepad stick.
#pragma once

#include "tolve.h"

// Highest slot, 12, plus one. The demo settings block stores this many 4-byte bindings, so a
// change here shifts its layout.
inline constexpr int CONTROL_SLOTS = 13;

enum ControlSlot {
    CONTROL_NONE = 0,
    CONTROL_FORWARD = 1,
    CONTROL_BACKWARD = 2,
    CONTROL_STEP_LEFT = 3,
    CONTROL_STEP_RIGHT = 4,
    CONTROL_TURN_LEFT = 5,
    CONTROL_TURN_RIGHT = 6,
    CONTROL_ACT = 7,
    CONTROL_ACT_MOUSE = 12,
};

extern int32_t controls_button_mapping[CONTROL_SLOTS];
// Indexed by ControlSlot; controls_tick refreshes slots 1 to 6 only.
extern bool controls_down[CONTROL_SLOTS];
extern float controls_input_x;
extern float controls_mouse_sensitivity;

void controls_tick(void);
void controls_set_defaults(void);
void controls_set_mouse_sensitivity(float sensitivity);
void controls_reset_mouse(void);
