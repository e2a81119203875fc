// Fuzz target: picture bytes, read as a level's sprite sheet and as the sky
// ("Assets/sky.png" of the working directory, a scratch copy here). The
// atlas and sky are rebuilt from them and a frame is rendered and presented
// with them, under an open roof so the sky is drawn.
#include "fuzz_support.h"
#include "player.h"
#include "vantorline.h"
#include "world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start_game();
    static std::string sheet = fuzz_scratch_path("sheet.png");
    static std::string sky = fuzz_scratch_path("Assets/sky.png");
    fuzz_write_file(sheet, data, size);
    fuzz_write_file(sky, data, size);
    vantor_spritesheet_filepath = sheet.c_str();
    world_load_textures();
    fuzz_render(playerPosition.x, playerPosition.y, playerRotation);
    fuzz_render(40.5f, 40.5f, 1.0f);
    FuzzInput input = {};
    fuzz_play(1, input);
    return 0;
}
