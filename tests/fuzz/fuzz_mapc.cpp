// Fuzz target: the level compiler's source text. Every text must end in a
// map or in error lines; a map it accepts is loaded, played and rendered
// like a shipped one.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "mapc.h"
#include "player.h"

namespace {
World fuzz_compiled;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_game();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    if (!mapc_compile("fuzz.lvl", text, fuzz_compiled, errors)) {
        return 0;
    }
    fuzz_load_map(fuzz_compiled);
    fuzz_render(playerPosition.x, playerPosition.y, playerRotation);
    FuzzInput input = {true, false, false, true, false, false, true, false, 11};
    fuzz_play(3, input);
    return 0;
}
