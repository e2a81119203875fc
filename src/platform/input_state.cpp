// Key and button state between polls, and the queries the game asks of it;
// the device layers feed it (see input_state.h).
#include "platform/input_state.h"

#include <cstring>

#include "platform/demo.h"

namespace {

// One table of switches (keys or mouse buttons): the state the queries
// answer from (`now`), the poll before (`before`), the state as the devices
// report it (`live`), and the releases held back to the next poll (`late`).
template <int N>
struct Switches {
    bool now[N], before[N], live[N], late[N];
};

Switches<PLATFORM_KEY_COUNT> input_keys;
Switches<INPUT_MOUSE_BUTTONS> input_buttons;
int input_mouse_x = 0, input_mouse_y = 0;

template <int N>
void switch_change(Switches<N>& s, int index, bool down) {
    if (index < 0 || index >= N)
        return;
    if (down) {
        s.live[index] = true;
        s.late[index] = false;
    } else if (s.live[index] && !s.now[index]) {
        s.late[index] = true;  // pressed since the last poll: let this poll see it down
    } else {
        s.live[index] = false;
    }
}

// The live state becomes the polled one; releases held back take effect in
// the live state at once, so the next poll sees them.
template <int N>
void switch_poll(Switches<N>& s) {
    memcpy(s.before, s.now, sizeof(s.now));
    memcpy(s.now, s.live, sizeof(s.live));
    for (int i = 0; i < N; i++) {
        if (s.late[i])
            s.live[i] = s.late[i] = false;
    }
}

template <int N>
void switch_release_all(Switches<N>& s) {
    for (int i = 0; i < N; i++) {
        if (s.live[i])
            switch_change(s, i, false);
    }
}

}  // namespace

void input_state_key(int key, bool down) {
    // Code 0 is "no key" (KEY_NULL) and is never held.
    if (key > 0)
        switch_change(input_keys, key, down);
}

void input_state_button(int button, bool down) {
    switch_change(input_buttons, button, down);
}

void input_state_release_all(void) {
    switch_release_all(input_keys);
    switch_release_all(input_buttons);
}

void input_state_move(int dx, int dy) {
    input_mouse_x += dx;
    input_mouse_y += dy;
}

void input_state_point(int x, int y) {
    input_mouse_x = x;
    input_mouse_y = y;
}

void input_state_poll(void) {
    switch_poll(input_keys);
    switch_poll(input_buttons);
    platform_demo_poll(input_keys.now, input_keys.before, input_buttons.now, input_buttons.before,
                       &input_mouse_x);
}

void input_state_reset(void) {
    memset(&input_keys, 0, sizeof(input_keys));
    memset(&input_buttons, 0, sizeof(input_buttons));
    input_mouse_x = input_mouse_y = 0;
}

// ---------------------------------------------------------------------------
// The game's queries
// ---------------------------------------------------------------------------

bool IsKeyDown(int key) {
    return key > 0 && key < PLATFORM_KEY_COUNT && input_keys.now[key];
}

bool IsKeyPressed(int key) {
    return key > 0 && key < PLATFORM_KEY_COUNT && input_keys.now[key] && !input_keys.before[key];
}

bool IsKeyReleased(int key) {
    return key > 0 && key < PLATFORM_KEY_COUNT && !input_keys.now[key] && input_keys.before[key];
}

bool IsMouseButtonDown(int button) {
    return button >= 0 && button < INPUT_MOUSE_BUTTONS && input_buttons.now[button];
}

bool IsMouseButtonPressed(int button) {
    return button >= 0 && button < INPUT_MOUSE_BUTTONS && input_buttons.now[button] &&
           !input_buttons.before[button];
}

int GetMouseX(void) {
    return input_mouse_x;
}

// A demo being played supplies the gamepad it recorded (left stick x only).
bool IsGamepadAvailable(int gamepad) {
    if (gamepad != 0)
        return false;
    bool present = false;
    float stickX = 0.0f;
    if (platform_demo_gamepad(&present, &stickX))
        return present;
    return input_device_pad_present();
}

float GetGamepadAxisMovement(int gamepad, int axis) {
    if (!IsGamepadAvailable(gamepad))
        return 0.0f;
    bool present = false;
    float stickX = 0.0f;
    if (platform_demo_gamepad(&present, &stickX))
        return axis == GAMEPAD_AXIS_LEFT_X ? stickX : 0.0f;
    return input_device_pad_axis(axis);
}
