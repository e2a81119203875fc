// Hooks for the tests: inject input, advance input without presenting, and
// read back pictures and audio voices. The game never calls these.
#pragma once

#include "platform/platform.h"

// --- input: each injected change takes effect at the next poll (EndDrawing
// or PlatformPollInput), in the order injected, like a real device event.
void platform_test_key(int key, bool down);
void platform_test_mouse_button(int button, bool down);
// Pointer motion by (dx, dy) pixels (moves the virtual pointer while captured).
void platform_test_mouse_move(int dx, int dy);
// Pretends a game controller is (or is no longer) plugged in with its left
// stick at leftX (-1..1), from the next poll on (a real controller's state
// also changes only at a poll). Overrides any real controller until called
// again.
void platform_test_gamepad(bool connected, float leftX);
// Queues a real window focus change, or real pointer motion, as the window
// system would send it; seen at the next poll.
void platform_test_push_focus(bool gained);
void platform_test_push_motion(int dx, int dy);
// Sends the window a close request, as the window's close button does.
void platform_test_request_close(void);
// Sends a game key (KEY_*) or mouse button (MOUSE_*_BUTTON) as a real
// keyboard or mouse sends it: as the device's own event, which the next
// poll translates back exactly as it does a device's. A key no keyboard
// sends is dropped.
void platform_test_push_device_key(int key, bool down);
void platform_test_push_device_button(int button, bool down);
// Forgets all held keys and buttons, queued events and the fake gamepad.
void platform_test_reset_input(void);
// Moves input on by one poll without presenting a frame.
void PlatformPollInput(void);

// --- pictures
// The window frame as last presented (rows from the top; the game draws it
// only between BeginDrawing and EndDrawing); nullptr before the window exists.
const Color* platform_test_presented_frame(int* width, int* height);
// The whole window as last presented (window pixels, black bars included)
// and where the picture lies in it. The accelerated path keeps a copy only
// after platform_test_read_back_frames(true).
const Color* platform_test_window_pixels(int* width, int* height, Rectangle* picture);
void platform_test_read_back_frames(bool on);
// Whether the software path may send the picture to an X server through its
// own picture-sized shared image (the default) or must use the window surface.
void platform_test_x11_present(bool allowed);
// True when the last frame went to the X server through that image.
bool platform_test_x11_presented(void);
// True when the last presented frame was shown from its kept base picture
// and overlays (the fast path), false when from the full-size software frame.
bool platform_test_frame_kept(void);
// Window rows the last frame wrote (the software path): 0 when the picture
// was the same as the one before.
int platform_test_rows_written(void);
// The width of the square icon the window was given, 0 when none.
int platform_test_window_icon_size(void);
// Frames presented since start-up.
unsigned long platform_test_presented_count(void);
// Turned pictures are drawn a run of texels at a time (from the start);
// on, every pixel of the turned rectangle's rows is looked up and tested
// on its own (for comparing the two).
void platform_test_plain_walks(bool on);
// Text drawn onto a texture is kept as layers from the second time the same
// line is drawn (on from the start); off, every glyph is drawn every time
// (for comparing the two).
void platform_test_keep_text(bool on);
// Lines of text drawn from their kept layers since start-up.
unsigned long platform_test_kept_text_draws(void);
// A texture's colour words in memory order (a render texture's rows are
// bottom-up); nullptr for no texture.
const Color* platform_test_texture_pixels(Texture2D texture, int* width, int* height);

// The path of the last picture F12 saved ("" before any).
const char* platform_screenshot_last(void);
// What F12 does with the frame: saves width * height colour words (rows
// from the top) as a new PNG in the pictures folder and prints its path; a
// failure is one line on standard error and false.
bool platform_screenshot_save(const Color* pixels, int width, int height);

// --- audio
inline constexpr int PLATFORM_VOICES = 16;
bool platform_test_audio_open(void);
// The Sound id voice `voice` (0..15) is playing, or 0 when it is idle.
unsigned int platform_test_voice_sound(int voice);
// How often PlaySoundMulti was asked to play this loaded sound since it
// was loaded (counted whether or not a voice could take it).
unsigned long platform_test_sound_plays(unsigned int soundId);
// The limiter on the mixed output is on from the start; off, the plain mix
// goes to the device (for comparing the two).
void platform_test_audio_limiter(bool on);
// A limiter of its own, apart from the device's: reset starts it afresh, and
// run limits count stereo float frames in place exactly as the mixed output
// is limited, one callback's block at a time.
void platform_test_limiter_reset(void);
void platform_test_limiter_run(float* frames, int count);
// The decoded samples of a loaded sound and their size in bytes; nullptr
// (and 0) for no sound.
const unsigned char* platform_test_sound_samples(unsigned int soundId, unsigned int* bytes);
// The id of the Music playing, or 0.
unsigned int platform_test_music_playing(void);

// --- console
// Starts (on) or stops capturing console lines, emptying both captures.
// While capturing, lines printed with platform_print and the platform's
// warnings are kept here instead of reaching the terminal (16 KiB each).
void platform_test_console_capture(bool on);
const char* platform_test_console_out(void);  // standard output lines
const char* platform_test_console_err(void);  // warning lines

// Captures the console for as long as it lives.
class PlatformConsoleCapture {
public:
    PlatformConsoleCapture() { platform_test_console_capture(true); }
    ~PlatformConsoleCapture() { platform_test_console_capture(false); }
    PlatformConsoleCapture(const PlatformConsoleCapture&) = delete;
    PlatformConsoleCapture& operator=(const PlatformConsoleCapture&) = delete;
    const char* out() const { return platform_test_console_out(); }
    const char* err() const { return platform_test_console_err(); }
};
