// Fuzz target: random controls played through the real tick while a demo
// is recorded, then that demo replayed from the same start; the state hash
// must be the same after every tick of the two runs. The input is
//
//   bytes 0..3  random seed (u32)
//   byte 4      shipped level (0..2)
//   then 3 bytes per tick, at most TICKS_MAX ticks:
//     held mask: bit 0 forward, 1 back, 2 step left, 3 step right, 4 turn
//                left, 5 turn right, 6 left button, 7 right button
//     key byte:  bits 0..3 pick a key to hold this tick (none, 0..9, Space,
//                left Ctrl, F4), bit 7 a gamepad present
//     pointer or stick: signed pointer motion in pixels (the stick, /128,
//                while a gamepad is present)
//
// Escape is left out: a recording drops its tail from the last Escape on.
#include <cstdio>
#include <cstring>

#include "controls.h"
#include "demo.h"
#include "fuzz_support.h"
#include "platform/demo.h"
#include "platform/platform_test.h"
#include "vantorline.h"

namespace {

constexpr size_t HEADER_BYTES = 5;
constexpr size_t TICK_BYTES = 3;
constexpr int TICKS_MAX = 48;
const int EXTRA_KEYS[] = {KEY_NULL, KEY_ZERO,  KEY_ONE,   KEY_TWO,  KEY_THREE, KEY_FOUR,         KEY_FIVE,
                          KEY_SIX,  KEY_SEVEN, KEY_EIGHT, KEY_NINE, KEY_SPACE, KEY_LEFT_CONTROL, KEY_F4};
constexpr int EXTRA_KEY_COUNT = sizeof(EXTRA_KEYS) / sizeof(EXTRA_KEYS[0]);

struct Held {
    bool keys[PLATFORM_KEY_COUNT];
    bool buttons[2];
};
Held held;
uint64_t recorded[TICKS_MAX + 1];

void hold_key(int key, bool down) {
    if (key > 0 && held.keys[key] != down) {
        platform_test_key(key, down);
        held.keys[key] = down;
    }
}

void hold_button(int button, bool down) {
    if (held.buttons[button] != down) {
        platform_test_mouse_button(button, down);
        held.buttons[button] = down;
    }
}

// The devices as tick `t`'s bytes say; seen at the poll that ends the tick.
void inject(const uint8_t* bytes) {
    const int slots[] = {CONTROL_FORWARD,    CONTROL_BACKWARD,  CONTROL_STEP_LEFT,
                         CONTROL_STEP_RIGHT, CONTROL_TURN_LEFT, CONTROL_TURN_RIGHT};
    for (int i = 0; i < 6; i++) {
        hold_key(controls_button_mapping[slots[i]], (bytes[0] & (1u << i)) != 0);
    }
    hold_button(MOUSE_LEFT_BUTTON, (bytes[0] & 64) != 0);
    hold_button(MOUSE_RIGHT_BUTTON, (bytes[0] & 128) != 0);
    int pick = (bytes[1] & 15) % EXTRA_KEY_COUNT;
    for (int i = 1; i < EXTRA_KEY_COUNT; i++) {
        hold_key(EXTRA_KEYS[i], i == pick);
    }
    int motion = static_cast<int8_t>(bytes[2]);
    bool pad = (bytes[1] & 128) != 0;
    platform_test_gamepad(pad, pad ? static_cast<float>(motion) / 128.0f : 0.0f);
    if (!pad && motion != 0) {
        platform_test_mouse_move(motion, 0);
    }
}

void start(int level, uint32_t seed) {
    fuzz_fresh_start(level, seed);
    memset(&held, 0, sizeof(held));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_game();
    if (size < HEADER_BYTES) {
        return 0;
    }
    uint32_t seed;
    memcpy(&seed, data, sizeof(seed));
    int level = data[4] % VANTOR_LEVEL_COUNT;
    size_t available = (size - HEADER_BYTES) / TICK_BYTES;
    int ticks = static_cast<int>(available < TICKS_MAX ? available : TICKS_MAX);
    static std::string path = fuzz_scratch_path("replay.tdem");

    // Played and recorded. Each poll records the input the next tick reads,
    // so the tick after the last recorded poll is played too.
    start(level, seed);
    if (!platform_demo_record(path.c_str(), seed)) {
        __builtin_trap();
    }
    demo_record_header();
    for (int t = 0; t < ticks; t++) {
        inject(data + HEADER_BYTES + TICK_BYTES * static_cast<size_t>(t));
        fuzz_tick_unshown();
        recorded[t] = demo_state_hash();
    }
    platform_demo_record_finish();
    fuzz_tick_unshown();
    recorded[ticks] = demo_state_hash();

    // Replayed from the same start: the devices are not read.
    start(level, seed);
    DemoHeader header;
    if (!platform_demo_play(path.c_str(), &header) || header.seed != seed || header.startLevel != level) {
        __builtin_trap();
    }
    demo_settings_apply(header.settings);
    for (int t = 0; t <= ticks; t++) {
        platform_test_mouse_move(997, 0);  // devices must not matter
        fuzz_tick_unshown();
        if (demo_state_hash() != recorded[t]) {
            fprintf(stderr, "replay differs from the recorded run after tick %d of %d\n", t + 1, ticks + 1);
            __builtin_trap();
        }
    }
    if (platform_demo_playing()) {
        __builtin_trap();  // every record was read
    }
    start(0, 0);
    return 0;
}
