// Fuzz target: demo file bytes. A demo that is accepted replaces the input
// devices and is played through the real tick (at most a few dozen ticks,
// from a fresh start of its level with its settings); a damaged one must be
// refused with a reason.
#include "demo.h"
#include "fuzz_support.h"
#include "platform/platform_test.h"
#include "vantorline.h"

namespace {
constexpr int FUZZ_DEMO_TICKS = 40;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The game must be running for the replay to reach the tick: without a
    // window the input poll, and with it every replayed record, never runs.
    fuzz_start_game();
    DemoHeader header;
    char error[160];
    if (!platform_demo_play_bytes(data, size, &header, error, sizeof(error))) {
        if (error[0] == '\0') {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    // A demo made on another map is refused in one line, as the game does.
    if (!demo_check_map(header, "(fuzz input)", "fuzz_demo")) {
        platform_demo_stop();
        return 0;
    }
    demo_settings_apply(header.settings);
    prng_seed(header.seed);
    // Any starting level number: the level load keeps it inside the cycle.
    vantor_current_level_index =
        ((header.startLevel % VANTOR_LEVEL_COUNT) + VANTOR_LEVEL_COUNT) % VANTOR_LEVEL_COUNT;
    vantor_game_in_progress = false;
    for (int tick = 0; tick < FUZZ_DEMO_TICKS && platform_demo_playing() && !vantor_quit; tick++) {
        vantorline_tick();
    }
    platform_demo_stop();
    platform_test_reset_input();
    vantor_quit = false;
    return 0;
}
