// Fuzz target: the settings file "config.cc" (64 bytes when valid; any
// other length must fall back to the defaults). After loading it the game
// plays a few ticks with the bound keys held, so odd bindings and
// sensitivities reach the controls and the player's turning.
#include "controls.h"
#include "fuzz_support.h"
#include "vantorline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_game();
    fuzz_write_file(fuzz_scratch_path("config.cc"), data, size);
    vantor_load_config();
    FuzzInput input = {true, false, true, false, false, true, true, false, 301};
    fuzz_play(3, input);
    return 0;
}
