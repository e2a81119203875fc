// Input devices through SDL: keyboard, mouse and game controller events,
// read at each poll and handed to the shared key and button state
// (input_state.cpp), which answers the game's queries.
#include <SDL.h>

#include <cmath>

#include "platform/input_state.h"
#include "platform/platform_test.h"
#include "platform/window_internal.h"

namespace {

// One change of a device, from SDL or from a test.
struct InputEvent {
    enum Kind {
        KEY,
        BUTTON,
        MOTION
    } kind;
    // For KEY this is the game's key code, not SDL's scancode: device events are translated before
    // they become an InputEvent, and injected ones arrive already in game codes.
    int code;  // key code or button
    bool down;
    int dx, dy;  // motion
};

// Room for the events tests inject between two polls; queue_injected drops whatever comes after
// the 64th.
constexpr int INJECT_MAX = 64;
InputEvent input_injected[INJECT_MAX];
int input_injected_count = 0;

bool mouse_captured = false;  // the pointer is virtual while captured

// The one open controller, owned here: it is closed when SDL reports it detached. Null means none
// is open.
SDL_GameController* pad = nullptr;
// Once pad_fake is set, both gamepad queries answer from the fake and ignore a real controller,
// until platform_test_reset_input clears it.
bool pad_fake = false, pad_fake_connected = false;
float pad_fake_x = 0.0f;
// A pretended controller changes at the next poll, as a real one's state
// changes only when the poll pumps its events.
bool pad_fake_pending = false, pad_fake_pending_connected = false;
float pad_fake_pending_x = 0.0f;

// Drops key, button, motion and controller events from SDL. Injected events still get through,
// since the poll applies them without passing handle_sdl_event.
bool input_ignore_devices = false;
// The pointer stays the game's while captured, but the window system gets
// it back while the window has no focus.
bool capture_suspended = false;

void input_focus_event(const SDL_Event& ev) {
    if (ev.type != SDL_WINDOWEVENT)
        return;
    // mouse_captured stays true through the suspension, so IsCursorHidden keeps its answer and the
    // return of focus knows to take the pointer back. A second loss in a row changes nothing.
    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouse_captured && !capture_suspended) {
        capture_suspended = true;
        SDL_SetRelativeMouseMode(SDL_FALSE);
    } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && capture_suspended) {
        capture_suspended = false;
        if (mouse_captured)
            SDL_SetRelativeMouseMode(SDL_TRUE);
    }
}

// The scancodes a keyboard sends and the game's keys for them, which both
// the poll's translation and the test hooks' keyboard read: runs of
// consecutive codes first, then single keys.
struct InputKeyRun {
    SDL_Scancode first;
    int key;
    int count;
};
// A run needs consecutive codes on both sides. SDL numbers 0 after 9, on the main row and the
// keypad alike, so both zeros sit in the single-key table instead.
constexpr InputKeyRun INPUT_KEY_RUNS[] = {
    {SDL_SCANCODE_A, KEY_A, 26},
    {SDL_SCANCODE_1, KEY_ONE, 9},
    {SDL_SCANCODE_F1, KEY_F1, 12},
    {SDL_SCANCODE_KP_1, KEY_KP_1, 9},
};
struct InputKey {
    SDL_Scancode scancode;
    int key;
};
constexpr InputKey INPUT_KEYS[] = {
    {SDL_SCANCODE_0, KEY_ZERO},
    {SDL_SCANCODE_KP_0, KEY_KP_0},
    {SDL_SCANCODE_SPACE, KEY_SPACE},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE},
    {SDL_SCANCODE_COMMA, KEY_COMMA},
    {SDL_SCANCODE_MINUS, KEY_MINUS},
    {SDL_SCANCODE_PERIOD, KEY_PERIOD},
    {SDL_SCANCODE_SLASH, KEY_SLASH},
    {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
    {SDL_SCANCODE_EQUALS, KEY_EQUAL},
    {SDL_SCANCODE_LEFTBRACKET, KEY_LEFT_BRACKET},
    {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHT_BRACKET},
    {SDL_SCANCODE_GRAVE, KEY_GRAVE},
    {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
    {SDL_SCANCODE_RETURN, KEY_ENTER},
    {SDL_SCANCODE_TAB, KEY_TAB},
    {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
    {SDL_SCANCODE_INSERT, KEY_INSERT},
    {SDL_SCANCODE_DELETE, KEY_DELETE},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT},
    {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_DOWN, KEY_DOWN},
    {SDL_SCANCODE_UP, KEY_UP},
    {SDL_SCANCODE_PAGEUP, KEY_PAGE_UP},
    {SDL_SCANCODE_PAGEDOWN, KEY_PAGE_DOWN},
    {SDL_SCANCODE_HOME, KEY_HOME},
    {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPS_LOCK},
    {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLL_LOCK},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUM_LOCK},
    {SDL_SCANCODE_PRINTSCREEN, KEY_PRINT_SCREEN},
    {SDL_SCANCODE_PAUSE, KEY_PAUSE},
    {SDL_SCANCODE_KP_PERIOD, KEY_KP_DECIMAL},
    {SDL_SCANCODE_KP_DIVIDE, KEY_KP_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_KP_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, KEY_KP_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, KEY_KP_ADD},
    {SDL_SCANCODE_KP_ENTER, KEY_KP_ENTER},
    {SDL_SCANCODE_KP_EQUALS, KEY_KP_EQUAL},
    {SDL_SCANCODE_LSHIFT, KEY_LEFT_SHIFT},
    {SDL_SCANCODE_LCTRL, KEY_LEFT_CONTROL},
    {SDL_SCANCODE_LALT, KEY_LEFT_ALT},
    {SDL_SCANCODE_LGUI, KEY_LEFT_SUPER},
    {SDL_SCANCODE_RSHIFT, KEY_RIGHT_SHIFT},
    {SDL_SCANCODE_RCTRL, KEY_RIGHT_CONTROL},
    {SDL_SCANCODE_RALT, KEY_RIGHT_ALT},
    {SDL_SCANCODE_RGUI, KEY_RIGHT_SUPER},
    {SDL_SCANCODE_APPLICATION, KEY_KB_MENU},
};

// Within a run the offset carries over: SDL_SCANCODE_C is two past SDL_SCANCODE_A, so it gives
// KEY_A + 2. A scancode in neither table gives KEY_NULL, which input_state_key ignores.
int key_from_scancode(SDL_Scancode sc) {
    for (const InputKeyRun& run : INPUT_KEY_RUNS) {
        if (sc >= run.first && sc < run.first + run.count)
            return run.key + (sc - run.first);
    }
    for (const InputKey& k : INPUT_KEYS) {
        if (k.scancode == sc)
            return k.key;
    }
    return KEY_NULL;
}

// The scancode a keyboard sends for a game key (the test hooks' keyboard).
SDL_Scancode scancode_of_key(int key) {
    // The same tables searched from the key side, so an entry added to either table serves both
    // directions. The fourth key of the F1 run, KEY_F1 + 3, gives SDL_SCANCODE_F1 + 3.
    for (const InputKeyRun& run : INPUT_KEY_RUNS) {
        if (key >= run.key && key < run.key + run.count)
            return static_cast<SDL_Scancode>(run.first + (key - run.key));
    }
    for (const InputKey& k : INPUT_KEYS) {
        if (k.key == key)
            return k.scancode;
    }
    return SDL_SCANCODE_UNKNOWN;
}

int button_from_sdl(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return MOUSE_LEFT_BUTTON;
    case SDL_BUTTON_RIGHT: return MOUSE_RIGHT_BUTTON;
    case SDL_BUTTON_MIDDLE: return MOUSE_MIDDLE_BUTTON;
    // -1 lies outside the button table, so the shared state ignores a press of any further mouse
    // button.
    default: return -1;
    }
}

Uint8 sdl_button_of(int button) {
    switch (button) {
    case MOUSE_LEFT_BUTTON: return SDL_BUTTON_LEFT;
    case MOUSE_RIGHT_BUTTON: return SDL_BUTTON_RIGHT;
    case MOUSE_MIDDLE_BUTTON: return SDL_BUTTON_MIDDLE;
    // SDL numbers its buttons from 1, so 0 is free to mean "no such button".
    default: return 0;
    }
}

void apply_event(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::KEY: input_state_key(e.code, e.down); break;
    case InputEvent::BUTTON: input_state_button(e.code, e.down); break;
    case InputEvent::MOTION: input_state_move(e.dx, e.dy); break;
    }
}

void open_first_controller(void) {
    // Keeps a controller that is already open, which makes repeated calls harmless, such as those
    // for each SDL_CONTROLLERDEVICEADDED.
    if (pad != nullptr)
        return;
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        if (SDL_IsGameController(i)) {
            pad = SDL_GameControllerOpen(i);
            // A device that fails to open leaves pad null, and the loop goes on to the next one.
            if (pad != nullptr)
                return;
        }
    }
}

// The window's own events, the fullscreen keys (F11, Alt+Enter) and the
// screenshot key (F12), before the game's handling of the event.
void input_window_event(const SDL_Event& ev) {
    // Key repeats are skipped, or holding F11 would keep toggling fullscreen.
    if (ev.type == SDL_KEYDOWN && ev.key.repeat == 0) {
        SDL_Scancode sc = ev.key.keysym.scancode;
        bool altEnter =
            (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (ev.key.keysym.mod & KMOD_ALT);
        if (sc == SDL_SCANCODE_F11 || altEnter)
            ToggleFullscreen();
        if (sc == SDL_SCANCODE_F12)
            platform_screenshot_request();
        // This return ends only the window's handling: handle_sdl_event still passes the same key
        // press on to the game.
        return;
    }
    if (ev.type != SDL_WINDOWEVENT)
        return;
    switch (ev.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: platform_window_damaged(); break;
    default: break;
    }
}

void handle_sdl_event(const SDL_Event& ev) {
    input_window_event(ev);
    input_focus_event(ev);
    // The check comes after the two calls above, so fullscreen, screenshots, window damage and
    // focus changes still work while devices are ignored.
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
        // Without focus the pointer belongs to the window system, so its movement must not shift
        // the game's virtual pointer.
        if (capture_suspended)
            break;
        // A captured pointer adds up relative steps and is not bounded by the window; a free one
        // takes the position SDL reports.
        if (mouse_captured) {
            apply_event(InputEvent{InputEvent::MOTION, 0, false, ev.motion.xrel, ev.motion.yrel});
        } else {
            input_state_point(ev.motion.x, ev.motion.y);
        }
        break;
    case SDL_CONTROLLERDEVICEADDED: open_first_controller(); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // The event may concern another controller, so the open one is asked whether it is still
        // attached. pad must be null before the search for a replacement, because
        // open_first_controller returns at once otherwise.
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

// Gathers everything that changed since the last poll, in order: injected events, the pretended
// controller, then SDL's queue. Without SDL's event subsystem the injected input still works.
void platform_input_poll(void) {
    for (int i = 0; i < input_injected_count; i++)
        apply_event(input_injected[i]);
    input_injected_count = 0;
    if (pad_fake_pending) {
        pad_fake = true;
        pad_fake_connected = pad_fake_pending_connected;
        pad_fake_x = pad_fake_pending_x;
        pad_fake_pending = false;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            handle_sdl_event(ev);
    }
    // Must come last: it turns the reported changes into the state the queries read, so an event
    // applied after it would stay unseen until the next poll.
    input_state_poll();
}

void SetMousePosition(int x, int y) {
    // Takes effect at once, without waiting for a poll. The real pointer follows only while it is
    // free and over one of the program's windows.
    input_state_point(x, y);
    SDL_Window* w = SDL_GetMouseFocus();
    if (!mouse_captured && w != nullptr)
        SDL_WarpMouseInWindow(w, x, y);
}

bool IsCursorHidden(void) {
    return mouse_captured;
}

void DisableCursor(void) {
    // The pointer's position is left alone, so relative movement continues from where it last was.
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

bool input_device_pad_present(void) {
    return pad_fake ? pad_fake_connected : pad != nullptr;
}

float input_device_pad_axis(int axis) {
    // The fake has a left stick x only; other axes read 0, as does a disconnected fake.
    if (pad_fake)
        return pad_fake_connected && axis == GAMEPAD_AXIS_LEFT_X ? pad_fake_x : 0.0f;
    SDL_GameControllerAxis which;
    if (axis == GAMEPAD_AXIS_LEFT_X)
        which = SDL_CONTROLLER_AXIS_LEFTX;
    else if (axis == GAMEPAD_AXIS_LEFT_Y)
        which = SDL_CONTROLLER_AXIS_LEFTY;
    else
        return 0.0f;
    if (pad == nullptr)
        return 0.0f;
    // SDL's axis runs from -32768 to 32767. Dividing by 32767 makes full right exactly 1, but full
    // left about -1.00003, so the next line pins it to -1.
    float v = static_cast<float>(SDL_GameControllerGetAxis(pad, which)) / 32767.0f;
    return v < -1.0f ? -1.0f : v;
}

// ---------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------

void platform_test_key(int key, bool down) {
    // Takes the game's key code straight to the shared state at the next poll, bypassing SDL and
    // so the fullscreen and screenshot keys.
    queue_injected(InputEvent{InputEvent::KEY, key, down, 0, 0});
}

void platform_test_mouse_button(int button, bool down) {
    queue_injected(InputEvent{InputEvent::BUTTON, button, down, 0, 0});
}

void platform_test_mouse_move(int dx, int dy) {
    queue_injected(InputEvent{InputEvent::MOTION, 0, false, dx, dy});
}

void platform_test_gamepad(bool connected, float leftX) {
    // A second call before the next poll replaces the first; changes are not queued.
    pad_fake_pending = true;
    pad_fake_pending_connected = connected;
    // Clamps to -1..1, so 1.7 becomes 1. The finite test is needed because fmin returns its other
    // argument for NaN, which would turn NaN into a full right push.
    pad_fake_pending_x = std::isfinite(leftX) ? std::fmax(-1.0f, std::fmin(1.0f, leftX)) : 0.0f;
}

void platform_test_request_close(void) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&ev);
    // SDL_PushEvent copies the event, so the variable can be reused. Clearing it first removes the
    // window fields, which share the union's memory.
    SDL_zero(ev);
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
}

// Real SDL events, pushed onto SDL's queue so the next poll translates them
// exactly as it does a device's.
void platform_test_push_device_key(int key, bool down) {
    SDL_Scancode scancode = scancode_of_key(key);
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || scancode == SDL_SCANCODE_UNKNOWN)
        return;
    SDL_Event ev;
    // Zeroing leaves repeat at 0, without which the handlers would skip the press, and the
    // modifiers empty, so a pushed Enter never counts as Alt+Enter.
    SDL_zero(ev);
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = scancode;
    SDL_PushEvent(&ev);
}

void platform_test_push_device_button(int button, bool down) {
    Uint8 sdlButton = sdl_button_of(button);
    // Unlike platform_test_mouse_button, this needs SDL's event subsystem running, and its event
    // is dropped while devices are ignored.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || sdlButton == 0)
        return;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = sdlButton;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    SDL_PushEvent(&ev);
}

void platform_test_reset_input(void) {
    input_state_reset();
    input_injected_count = 0;
    // SDL's event numbers from SDL_KEYDOWN to SDL_MOUSEWHEEL span the keyboard and mouse events;
    // queued window and controller events remain.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    // Clearing the pending flag too keeps a change requested before the reset from bringing the
    // fake back at the next poll.
    pad_fake = pad_fake_pending = false;
    EnableCursor();
    input_state_point(0, 0);
}
