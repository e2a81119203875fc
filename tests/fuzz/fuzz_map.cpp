// Fuzz target: a map file as the game reads it. The first 359,284 bytes are
// the file (any other length exercises the bad-size path); whatever follows
// is a list of cameras, 12 bytes each (x, y, facing as raw floats). The map
// is loaded, played for a few ticks with the player walking and firing, and
// rendered from the spawn and from every camera.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "player.h"

namespace {

constexpr size_t CAMERA_BYTES = 12;
constexpr int CAMERAS_MAX = 8;

void fuzz_map_cameras(const uint8_t* data, size_t size) {
    int cameras = 0;
    for (size_t at = WORLD_FILE_SIZE; at + CAMERA_BYTES <= size && cameras < CAMERAS_MAX;
         at += CAMERA_BYTES) {
        uint32_t x = 0, y = 0, r = 0;
        fuzz_read_u32(data, size, at, &x);
        fuzz_read_u32(data, size, at + 4, &y);
        fuzz_read_u32(data, size, at + 8, &r);
        fuzz_render(fuzz_float_from_bits(x), fuzz_float_from_bits(y), fuzz_float_from_bits(r));
        cameras++;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_game();
    size_t fileSize = size < WORLD_FILE_SIZE ? size : WORLD_FILE_SIZE;
    std::string path = fuzz_scratch_path("fuzz.MAP");
    if (size != WORLD_FILE_SIZE && size < WORLD_FILE_SIZE) {
        // A wrong size keeps the previous record; load a shipped map first.
        fuzz_load_map(fuzz_shipped_map(0));
    }
    fuzz_write_file(path, data, fileSize);
    fuzz_load_map_file(path.c_str());
    fuzz_render(playerPosition.x, playerPosition.y, playerRotation);
    FuzzInput input = {};
    input.forward = true;
    input.fire = true;
    input.mouseDx = 37;
    fuzz_play(3, input);
    fuzz_map_cameras(data, size);
    return 0;
}
