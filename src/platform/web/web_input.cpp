// Input devices of the web build: the browser's keyboard, mouse, pointer
// lock and Gamepad API. Their events arrive between polls and go to the
// shared key and button state (input_state.cpp), which the native layer
// uses too. Keys are read by physical position (KeyboardEvent.code), so
// W A S D stay where they are on any keyboard layout.
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

#include "platform/input_state.h"
#include "platform/web/web.h"

namespace {

constexpr const char* CANVAS = "#canvas";

bool mouse_captured = false;  // the pointer is virtual while captured

bool input_ignored = false;
bool pad_connected = false;
float pad_axis[2] = {0.0f, 0.0f};

struct NamedKey {
    const char* code;
    int key;
};

// KeyboardEvent.code names that are not a letter, digit or function key.
constexpr NamedKey NAMED_KEYS[] = {
    {"Space", KEY_SPACE},
    {"Quote", KEY_APOSTROPHE},
    {"Comma", KEY_COMMA},
    {"Minus", KEY_MINUS},
    {"Period", KEY_PERIOD},
    {"Slash", KEY_SLASH},
    {"Semicolon", KEY_SEMICOLON},
    {"Equal", KEY_EQUAL},
    {"BracketLeft", KEY_LEFT_BRACKET},
    {"Backslash", KEY_BACKSLASH},
    {"BracketRight", KEY_RIGHT_BRACKET},
    {"Backquote", KEY_GRAVE},
    {"Escape", KEY_ESCAPE},
    {"Enter", KEY_ENTER},
    {"Tab", KEY_TAB},
    {"Backspace", KEY_BACKSPACE},
    {"Insert", KEY_INSERT},
    {"Delete", KEY_DELETE},
    {"ArrowRight", KEY_RIGHT},
    {"ArrowLeft", KEY_LEFT},
    {"ArrowDown", KEY_DOWN},
    {"ArrowUp", KEY_UP},
    {"PageUp", KEY_PAGE_UP},
    {"PageDown", KEY_PAGE_DOWN},
    {"Home", KEY_HOME},
    {"End", KEY_END},
    {"CapsLock", KEY_CAPS_LOCK},
    {"ScrollLock", KEY_SCROLL_LOCK},
    {"NumLock", KEY_NUM_LOCK},
    {"PrintScreen", KEY_PRINT_SCREEN},
    {"Pause", KEY_PAUSE},
    {"NumpadDecimal", KEY_KP_DECIMAL},
    {"NumpadDivide", KEY_KP_DIVIDE},
    {"NumpadMultiply", KEY_KP_MULTIPLY},
    {"NumpadSubtract", KEY_KP_SUBTRACT},
    {"NumpadAdd", KEY_KP_ADD},
    {"NumpadEnter", KEY_KP_ENTER},
    {"NumpadEqual", KEY_KP_EQUAL},
    {"ShiftLeft", KEY_LEFT_SHIFT},
    {"ControlLeft", KEY_LEFT_CONTROL},
    {"AltLeft", KEY_LEFT_ALT},
    {"MetaLeft", KEY_LEFT_SUPER},
    {"ShiftRight", KEY_RIGHT_SHIFT},
    {"ControlRight", KEY_RIGHT_CONTROL},
    {"AltRight", KEY_RIGHT_ALT},
    {"MetaRight", KEY_RIGHT_SUPER},
    {"ContextMenu", KEY_KB_MENU},
};

bool digit_at(const char* s, int at) {
    return s[at] >= '0' && s[at] <= '9';
}

int key_from_code(const char* code) {
    if (strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
        return KEY_A + (code[3] - 'A');
    }
    if (strncmp(code, "Digit", 5) == 0 && digit_at(code, 5) && code[6] == '\0')
        return KEY_ZERO + (code[5] - '0');
    if (strncmp(code, "Numpad", 6) == 0 && digit_at(code, 6) && code[7] == '\0')
        return KEY_KP_0 + (code[6] - '0');
    if (code[0] == 'F' && digit_at(code, 1)) {
        int n = code[1] - '0';
        if (digit_at(code, 2) && code[3] == '\0')
            n = n * 10 + (code[2] - '0');
        else if (code[2] != '\0')
            return KEY_NULL;
        return n >= 1 && n <= 12 ? KEY_F1 + n - 1 : KEY_NULL;
    }
    for (const NamedKey& k : NAMED_KEYS) {
        if (strcmp(code, k.code) == 0)
            return k.key;
    }
    return KEY_NULL;
}

int button_from_dom(unsigned short b) {
    switch (b) {
    case 0: return MOUSE_LEFT_BUTTON;
    case 1: return MOUSE_MIDDLE_BUTTON;
    case 2: return MOUSE_RIGHT_BUTTON;
    default: return -1;
    }
}

// The browser's own keys (function keys, and shortcuts with Control or
// Meta held) keep working; every other key the game knows stays in the game
// instead of scrolling the page.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
    int key = key_from_code(e->code);
    if (key == KEY_NULL || input_ignored)
        return EM_FALSE;
    if (!e->repeat)
        input_state_key(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
    bool browser_key = (key >= KEY_F1 && key <= KEY_F12) || e->metaKey ||
                       (e->ctrlKey && key != KEY_LEFT_CONTROL && key != KEY_RIGHT_CONTROL);
    return browser_key ? EM_FALSE : EM_TRUE;
}

// Pointer position in window pixels: the canvas is shown scaled, so the
// position on the element is mapped back onto the frame's own size.
void pointer_to_frame(const EmscriptenMouseEvent* e) {
    double css_w = 0.0, css_h = 0.0;
    const PlatformSurface* frame = platform_frame.logical;
    if (frame == nullptr ||
        emscripten_get_element_css_size(CANVAS, &css_w, &css_h) != EMSCRIPTEN_RESULT_SUCCESS ||
        css_w <= 0.0 || css_h <= 0.0) {
        return;
    }
    input_state_point(static_cast<int>(e->targetX * frame->width / css_w),
                      static_cast<int>(e->targetY * frame->height / css_h));
}

EM_BOOL on_mouse_button(int type, const EmscriptenMouseEvent* e, void*) {
    int button = button_from_dom(e->button);
    if (button < 0 || input_ignored)
        return EM_FALSE;
    input_state_button(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
    return EM_TRUE;
}

EM_BOOL on_mouse_move(int, const EmscriptenMouseEvent* e, void*) {
    if (input_ignored)
        return EM_FALSE;
    if (mouse_captured) {
        input_state_move(static_cast<int>(e->movementX), static_cast<int>(e->movementY));
    } else {
        pointer_to_frame(e);
    }
    return EM_FALSE;
}

// The browser can end the pointer lock on its own (Escape, a lost focus);
// the game then sees the pointer released, as after a right click.
EM_BOOL on_pointer_lock(int, const EmscriptenPointerlockChangeEvent* e, void*) {
    if (!e->isActive && mouse_captured)
        mouse_captured = false;
    return EM_FALSE;
}

// Leaving the page (another tab or window) takes the key and button
// releases with it: let go of everything, as if released at that moment.
EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
    input_state_release_all();
    return EM_FALSE;
}

void sample_gamepad(void) {
    pad_connected = false;
    pad_axis[0] = pad_axis[1] = 0.0f;
    if (input_ignored || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS)
        return;
    int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; i++) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
            continue;
        pad_connected = true;
        for (int a = 0; a < 2 && a < pad.numAxes; a++) {
            double v = pad.axis[a];
            pad_axis[a] = std::isfinite(v) ? static_cast<float>(std::fmax(-1.0, std::fmin(1.0, v))) : 0.0f;
        }
        return;
    }
}

}  // namespace

void web_input_listen(void) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_mousedown_callback(CANVAS, nullptr, EM_TRUE, on_mouse_button);
    // Releases count wherever the pointer is, so a button is never left held.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_mouse_button);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_mouse_move);
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE,
                                              on_pointer_lock);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_blur);
}

void platform_input_ignore_devices(bool ignore) {
    input_ignored = ignore;
}

void platform_input_init(void) {
    web_input_listen();
}

// The browser's events came in since the last poll; the gamepad is read now.
void platform_input_poll(void) {
    sample_gamepad();
    input_state_poll();
}

void SetMousePosition(int x, int y) {
    // A page cannot move the pointer; while captured the position is ours.
    input_state_point(x, y);
}

bool IsCursorHidden(void) {
    return mouse_captured;
}

void DisableCursor(void) {
    mouse_captured = true;
    web_js_pointer_lock(1);
}

void EnableCursor(void) {
    mouse_captured = false;
    web_js_pointer_lock(0);
}

bool input_device_pad_present(void) {
    return pad_connected;
}

float input_device_pad_axis(int axis) {
    return pad_connected && (axis == GAMEPAD_AXIS_LEFT_X || axis == GAMEPAD_AXIS_LEFT_Y) ? pad_axis[axis]
                                                                                         : 0.0f;
}
