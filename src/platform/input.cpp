// Input: keyboard, mouse and game controller state, sampled at each poll.
// Every query answers from the state of the last poll; the "pressed" and
// "released" edges compare it with the poll before.
#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/demo.h"
#include "platform/internal.h"
#include "platform/platform_test.h"

namespace {

constexpr int MOUSE_BUTTONS = 3;

// One change of a device, from SDL or from a test.
struct InputEvent {
    enum Kind {
        KEY,
        BUTTON,
        MOTION
    } kind;
    int code;  // key code or button
    bool down;
    int dx, dy;  // motion
};

constexpr int INJECT_MAX = 64;
InputEvent input_injected[INJECT_MAX];
int input_injected_count = 0;

bool key_now[PLATFORM_KEY_COUNT], key_before[PLATFORM_KEY_COUNT], key_live[PLATFORM_KEY_COUNT];
// A key pressed and released between two polls still counts as down at the
// first poll; its release is held back to the next one.
bool key_release_late[PLATFORM_KEY_COUNT];
bool button_now[MOUSE_BUTTONS], button_before[MOUSE_BUTTONS], button_live[MOUSE_BUTTONS];
bool button_release_late[MOUSE_BUTTONS];

int mouse_x = 0, mouse_y = 0;  // virtual while captured, the pointer's otherwise
bool mouse_captured = false;

SDL_GameController* pad = nullptr;
bool pad_fake = false, pad_fake_connected = false;
float pad_fake_x = 0.0f;

bool input_ignore_devices = false;
// The pointer stays the game's while captured, but the window system gets
// it back while the window has no focus.
bool capture_suspended = false;

void input_focus_event(const SDL_Event& ev) {
    if (ev.type != SDL_WINDOWEVENT)
        return;
    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouse_captured && !capture_suspended) {
        capture_suspended = true;
        SDL_SetRelativeMouseMode(SDL_FALSE);
    } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && capture_suspended) {
        capture_suspended = false;
        if (mouse_captured)
            SDL_SetRelativeMouseMode(SDL_TRUE);
    }
}

int key_from_scancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return KEY_A + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return KEY_ONE + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return KEY_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return KEY_KP_1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
    case SDL_SCANCODE_0: return KEY_ZERO;
    case SDL_SCANCODE_KP_0: return KEY_KP_0;
    case SDL_SCANCODE_SPACE: return KEY_SPACE;
    case SDL_SCANCODE_APOSTROPHE: return KEY_APOSTROPHE;
    case SDL_SCANCODE_COMMA: return KEY_COMMA;
    case SDL_SCANCODE_MINUS: return KEY_MINUS;
    case SDL_SCANCODE_PERIOD: return KEY_PERIOD;
    case SDL_SCANCODE_SLASH: return KEY_SLASH;
    case SDL_SCANCODE_SEMICOLON: return KEY_SEMICOLON;
    case SDL_SCANCODE_EQUALS: return KEY_EQUAL;
    case SDL_SCANCODE_LEFTBRACKET: return KEY_LEFT_BRACKET;
    case SDL_SCANCODE_BACKSLASH: return KEY_BACKSLASH;
    case SDL_SCANCODE_RIGHTBRACKET: return KEY_RIGHT_BRACKET;
    case SDL_SCANCODE_GRAVE: return KEY_GRAVE;
    case SDL_SCANCODE_ESCAPE: return KEY_ESCAPE;
    case SDL_SCANCODE_RETURN: return KEY_ENTER;
    case SDL_SCANCODE_TAB: return KEY_TAB;
    case SDL_SCANCODE_BACKSPACE: return KEY_BACKSPACE;
    case SDL_SCANCODE_INSERT: return KEY_INSERT;
    case SDL_SCANCODE_DELETE: return KEY_DELETE;
    case SDL_SCANCODE_RIGHT: return KEY_RIGHT;
    case SDL_SCANCODE_LEFT: return KEY_LEFT;
    case SDL_SCANCODE_DOWN: return KEY_DOWN;
    case SDL_SCANCODE_UP: return KEY_UP;
    case SDL_SCANCODE_PAGEUP: return KEY_PAGE_UP;
    case SDL_SCANCODE_PAGEDOWN: return KEY_PAGE_DOWN;
    case SDL_SCANCODE_HOME: return KEY_HOME;
    case SDL_SCANCODE_END: return KEY_END;
    case SDL_SCANCODE_CAPSLOCK: return KEY_CAPS_LOCK;
    case SDL_SCANCODE_SCROLLLOCK: return KEY_SCROLL_LOCK;
    case SDL_SCANCODE_NUMLOCKCLEAR: return KEY_NUM_LOCK;
    case SDL_SCANCODE_PRINTSCREEN: return KEY_PRINT_SCREEN;
    case SDL_SCANCODE_PAUSE: return KEY_PAUSE;
    case SDL_SCANCODE_KP_PERIOD: return KEY_KP_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return KEY_KP_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return KEY_KP_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return KEY_KP_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return KEY_KP_ADD;
    case SDL_SCANCODE_KP_ENTER: return KEY_KP_ENTER;
    case SDL_SCANCODE_KP_EQUALS: return KEY_KP_EQUAL;
    case SDL_SCANCODE_LSHIFT: return KEY_LEFT_SHIFT;
    case SDL_SCANCODE_LCTRL: return KEY_LEFT_CONTROL;
    case SDL_SCANCODE_LALT: return KEY_LEFT_ALT;
    case SDL_SCANCODE_LGUI: return KEY_LEFT_SUPER;
    case SDL_SCANCODE_RSHIFT: return KEY_RIGHT_SHIFT;
    case SDL_SCANCODE_RCTRL: return KEY_RIGHT_CONTROL;
    case SDL_SCANCODE_RALT: return KEY_RIGHT_ALT;
    case SDL_SCANCODE_RGUI: return KEY_RIGHT_SUPER;
    case SDL_SCANCODE_APPLICATION: return KEY_KB_MENU;
    default: return KEY_NULL;
    }
}

int button_from_sdl(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return MOUSE_LEFT_BUTTON;
    case SDL_BUTTON_RIGHT: return MOUSE_RIGHT_BUTTON;
    case SDL_BUTTON_MIDDLE: return MOUSE_MIDDLE_BUTTON;
    default: return -1;
    }
}

// Applies one change to the live state; `fresh` is the state of the last poll.
void apply_switch(bool* live, bool* late, const bool* fresh, int index, bool down) {
    if (down) {
        live[index] = true;
        late[index] = false;
    } else if (live[index] && !fresh[index]) {
        late[index] = true;  // pressed since the last poll: let the next poll see it down
    } else {
        live[index] = false;
    }
}

void apply_event(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::KEY:
        if (e.code > 0 && e.code < PLATFORM_KEY_COUNT)
            apply_switch(key_live, key_release_late, key_now, e.code, e.down);
        break;
    case InputEvent::BUTTON:
        if (e.code >= 0 && e.code < MOUSE_BUTTONS)
            apply_switch(button_live, button_release_late, button_now, e.code, e.down);
        break;
    case InputEvent::MOTION:
        mouse_x += e.dx;
        mouse_y += e.dy;
        break;
    }
}

void open_first_controller(void) {
    if (pad != nullptr)
        return;
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        if (SDL_IsGameController(i)) {
            pad = SDL_GameControllerOpen(i);
            if (pad != nullptr)
                return;
        }
    }
}

void handle_sdl_event(const SDL_Event& ev) {
    if (ev.type == SDL_WINDOWEVENT || ev.type == SDL_KEYDOWN)
        platform_window_event(&ev);
    input_focus_event(ev);
    if (input_ignore_devices)
        return;
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (ev.key.repeat == 0) {
            apply_event(InputEvent{InputEvent::KEY, key_from_scancode(ev.key.keysym.scancode),
                                   ev.type == SDL_KEYDOWN, 0, 0});
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        apply_event(InputEvent{InputEvent::BUTTON, button_from_sdl(ev.button.button),
                               ev.type == SDL_MOUSEBUTTONDOWN, 0, 0});
        break;
    case SDL_MOUSEMOTION:
        if (capture_suspended)
            break;
        if (mouse_captured) {
            apply_event(InputEvent{InputEvent::MOTION, 0, false, ev.motion.xrel, ev.motion.yrel});
        } else {
            mouse_x = ev.motion.x;
            mouse_y = ev.motion.y;
        }
        break;
    case SDL_CONTROLLERDEVICEADDED: open_first_controller(); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad != nullptr && SDL_GameControllerGetAttached(pad) == SDL_FALSE) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
            open_first_controller();
        }
        break;
    default:
        // Quit requests (close button) and everything else are ignored.
        break;
    }
}

void queue_injected(const InputEvent& e) {
    if (input_injected_count < INJECT_MAX)
        input_injected[input_injected_count++] = e;
}

}  // namespace

void platform_input_init(void) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        open_first_controller();
}

void platform_input_poll(void) {
    // Releases held back from the last interval happen now.
    for (int k = 0; k < PLATFORM_KEY_COUNT; k++) {
        if (key_release_late[k])
            key_live[k] = key_release_late[k] = false;
    }
    for (int b = 0; b < MOUSE_BUTTONS; b++) {
        if (button_release_late[b])
            button_live[b] = button_release_late[b] = false;
    }
    for (int i = 0; i < input_injected_count; i++)
        apply_event(input_injected[i]);
    input_injected_count = 0;
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            handle_sdl_event(ev);
    }
    memcpy(key_before, key_now, sizeof(key_now));
    memcpy(key_now, key_live, sizeof(key_now));
    memcpy(button_before, button_now, sizeof(button_now));
    memcpy(button_now, button_live, sizeof(button_now));
    platform_demo_poll(key_now, key_before, button_now, button_before, &mouse_x);
}

bool IsKeyDown(int key) {
    return key > 0 && key < PLATFORM_KEY_COUNT && key_now[key];
}

bool IsKeyPressed(int key) {
    return key > 0 && key < PLATFORM_KEY_COUNT && key_now[key] && !key_before[key];
}

bool IsKeyReleased(int key) {
    return key > 0 && key < PLATFORM_KEY_COUNT && !key_now[key] && key_before[key];
}

bool IsMouseButtonDown(int button) {
    return button >= 0 && button < MOUSE_BUTTONS && button_now[button];
}

bool IsMouseButtonPressed(int button) {
    return button >= 0 && button < MOUSE_BUTTONS && button_now[button] && !button_before[button];
}

int GetMouseX(void) {
    return mouse_x;
}

void SetMousePosition(int x, int y) {
    mouse_x = x;
    mouse_y = y;
    SDL_Window* w = SDL_GetMouseFocus();
    if (!mouse_captured && w != nullptr)
        SDL_WarpMouseInWindow(w, x, y);
}

bool IsCursorHidden(void) {
    return mouse_captured;
}

void DisableCursor(void) {
    mouse_captured = true;
    capture_suspended = false;
    // A driver without relative mode (the dummy one) still gets the virtual pointer.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetRelativeMouseMode(SDL_TRUE);
}

void platform_input_ignore_devices(bool ignore) {
    input_ignore_devices = ignore;
}

void EnableCursor(void) {
    mouse_captured = false;
    capture_suspended = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetRelativeMouseMode(SDL_FALSE);
}

bool IsGamepadAvailable(int gamepad) {
    if (gamepad != 0)
        return false;
    bool demo_present = false;
    float demo_x = 0.0f;
    if (platform_demo_gamepad(&demo_present, &demo_x))
        return demo_present;
    return pad_fake ? pad_fake_connected : pad != nullptr;
}

float GetGamepadAxisMovement(int gamepad, int axis) {
    if (!IsGamepadAvailable(gamepad))
        return 0.0f;
    bool demo_present = false;
    float demo_x = 0.0f;
    if (platform_demo_gamepad(&demo_present, &demo_x))
        return axis == GAMEPAD_AXIS_LEFT_X ? demo_x : 0.0f;
    if (pad_fake)
        return axis == GAMEPAD_AXIS_LEFT_X ? pad_fake_x : 0.0f;
    SDL_GameControllerAxis which;
    if (axis == GAMEPAD_AXIS_LEFT_X)
        which = SDL_CONTROLLER_AXIS_LEFTX;
    else if (axis == GAMEPAD_AXIS_LEFT_Y)
        which = SDL_CONTROLLER_AXIS_LEFTY;
    else
        return 0.0f;
    float v = static_cast<float>(SDL_GameControllerGetAxis(pad, which)) / 32767.0f;
    return v < -1.0f ? -1.0f : v;
}

// ---------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------

void platform_test_key(int key, bool down) {
    queue_injected(InputEvent{InputEvent::KEY, key, down, 0, 0});
}

void platform_test_mouse_button(int button, bool down) {
    queue_injected(InputEvent{InputEvent::BUTTON, button, down, 0, 0});
}

void platform_test_mouse_move(int dx, int dy) {
    queue_injected(InputEvent{InputEvent::MOTION, 0, false, dx, dy});
}

void platform_test_gamepad(bool connected, float leftX) {
    pad_fake = true;
    pad_fake_connected = connected;
    pad_fake_x = std::isfinite(leftX) ? std::fmax(-1.0f, std::fmin(1.0f, leftX)) : 0.0f;
}

void platform_test_request_close(void) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&ev);
    SDL_zero(ev);
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
}

// Real SDL events, pushed onto SDL's queue so the next poll translates them
// exactly as it does a device's.
void platform_test_push_sdl_key(int scancode, bool down) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    SDL_PushEvent(&ev);
}

void platform_test_push_sdl_mouse_button(int sdlButton, bool down) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = static_cast<Uint8>(sdlButton);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    SDL_PushEvent(&ev);
}

void platform_test_reset_input(void) {
    memset(key_now, 0, sizeof(key_now));
    memset(key_before, 0, sizeof(key_before));
    memset(key_live, 0, sizeof(key_live));
    memset(key_release_late, 0, sizeof(key_release_late));
    memset(button_now, 0, sizeof(button_now));
    memset(button_before, 0, sizeof(button_before));
    memset(button_live, 0, sizeof(button_live));
    memset(button_release_late, 0, sizeof(button_release_late));
    input_injected_count = 0;
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    pad_fake = false;
    EnableCursor();
    mouse_x = mouse_y = 0;
}
