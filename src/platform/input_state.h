// The keys, mouse buttons and pointer as the game reads them, on every
// platform. A device layer (input.cpp natively, web_input.cpp in the page)
// reports each change as it learns of it; a poll then makes what changed
// since the last poll the state every query answers from, and the
// "pressed" and "released" edges compare that state with the poll before.
// Private to src/platform/; no device is touched here.
#pragma once

#include "platform/internal.h"

inline constexpr int INPUT_MOUSE_BUTTONS = 3;

// A key or button went down or up. Codes outside the tables are ignored. A
// key pressed and released between two polls is still down at the first
// poll; its release is seen at the next one.
void input_state_key(int key, bool down);
void input_state_button(int button, bool down);
// Releases every key and button held (the window lost the keyboard).
void input_state_release_all(void);
// The pointer moved by (dx, dy) (captured), or is now at (x, y).
void input_state_move(int dx, int dy);
void input_state_point(int x, int y);

// The poll: the changes reported since the last poll become the state, and
// a demo being recorded or played sees (or replaces) it.
void input_state_poll(void);
// Forgets every key, button and the pointer position.
void input_state_reset(void);

// The device layer's gamepad (the first one), behind the demo's: whether
// one is present and its axis (-1..1). Defined by each device layer.
bool input_device_pad_present(void);
float input_device_pad_axis(int axis);
