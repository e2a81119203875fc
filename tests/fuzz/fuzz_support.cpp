/*
 * Runs one headless game per process in a scratch folder, so that fuzz inputs can be played as
 * maps. Start-up happens once: it links the assets, enters the folder and keeps the shipped maps
 * in memory. A map image then travels through a scratch file into the game's own level load and is
 * played with held input, tick by tick. fuzz_fresh_start has to come before that load, because it
 * clears the map override the load sets. A failed set-up step ends the process, so no input runs
 * on a half-made game.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio.h"
#include "content.h"
#include "controls.h"
#include "enemy.h"
#include "gib.h"
#include "messagePopup.h"
#include "platform/demo.h"
#include "platform/prng.h"
#include "platform/platform_test.h"
#include "player.h"
#include "scratch.h"
#include "raycaster.h"
#include "vantorline.h"
#include "world.h"

namespace {

// Doubles as the started flag: it is empty until fuzz_start_game has made the folder.
std::string fuzz_folder;
// Filled once at start and handed out by const reference, so a target edits its own copy and the
// next input sees the shipped map unchanged.
World fuzz_maps[VANTOR_LEVEL_COUNT];

// Does not return, so callers go on without handling the failed case themselves.
void fuzz_fail(const char* what, const std::string& path) {
    fprintf(stderr, "fuzz set-up: %s %s\n", what, path.c_str());
    abort();
}

bool fuzz_copy_file(const std::string& from, const std::string& to) {
    unsigned int size = 0;
    unsigned char* data = LoadFileData(from.c_str(), &size);
    bool ok = data != nullptr && fuzz_write_file(to, data, size);
    UnloadFileData(data);
    return ok;
}

// Assets/ in the scratch folder: a link per shipped file, except the sky,
// which is copied so a target can overwrite it without touching the
// repository.
void fuzz_make_assets(const std::string& source) {
    std::string assets = fuzz_folder + "/Assets";
    // The result is not checked: a folder that is already there will do, and a real failure shows
    // when the links or the sky are made.
    mkdir(assets.c_str(), 0700);
    DIR* dir = opendir((source + "/Assets").c_str());
    if (dir == nullptr) {
        fuzz_fail("cannot read", source + "/Assets");
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "sky.png") {
            continue;
        }
        std::string target = source + "/Assets/" + name;
        std::string link = assets + "/" + name;
        // symlink refuses a name that exists, so an old link goes first. unlink removes the link
        // and not the file it points at, and its failure when there is none does not matter.
        unlink(link.c_str());
        // A relative target would be resolved from the link's own folder, so `source` has to be an
        // absolute path.
        if (symlink(target.c_str(), link.c_str()) != 0) {
            fuzz_fail("cannot link", link);
        }
    }
    closedir(dir);
    if (!fuzz_copy_file(source + "/Assets/sky.png", assets + "/sky.png")) {
        fuzz_fail("cannot copy", source + "/Assets/sky.png");
    }
}

void fuzz_read_shipped_maps(void) {
    for (int level = 0; level < VANTOR_LEVEL_COUNT; level++) {
        unsigned int size = 0;
        unsigned char* data = LoadFileData(vantor_levels[level].map, &size);
        // The size must match exactly, since the copy below always takes WORLD_FILE_SIZE bytes.
        if (data == nullptr || size != WORLD_FILE_SIZE) {
            fuzz_fail("bad shipped map", vantor_levels[level].map);
        }
        memcpy(&fuzz_maps[level], data, WORLD_FILE_SIZE);
        UnloadFileData(data);
    }
}

void fuzz_hold(int key, bool down) {
    platform_test_key(key, down);
}

}  // namespace

void fuzz_start_game(void) {
    if (!fuzz_folder.empty()) {
        return;
    }
    platform_use_headless(PLATFORM_HEADLESS_ALWAYS);
    // The process number keeps fuzzers that run side by side in separate folders.
    std::string prefix = "/tmp/tolve-fuzz-" + std::to_string(getpid()) + "-";
    fuzz_folder = scratch_folder_make(prefix);
    if (fuzz_folder.empty()) {
        fuzz_fail("cannot make", prefix + "XXXXXX");
    }
    fuzz_make_assets(TOLVE_SOURCE_DIR);
    if (chdir(fuzz_folder.c_str()) != 0) {
        fuzz_fail("cannot enter", fuzz_folder);
    }
    vantorline_init();
    SetTargetFPS(0);
    fuzz_read_shipped_maps();
    // The first level's sheet and sky stay loaded for every map.
    vantorline_load_level(0);
}

std::string fuzz_scratch_path(const char* name) {
    return fuzz_folder + "/" + name;
}

bool fuzz_write_file(const std::string& path, const void* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // Zero bytes count as written and leave an empty file.
    bool ok = size == 0 || fwrite(data, 1, size, file) == size;
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail only when they are flushed.
    return fclose(file) == 0 && ok;
}

void fuzz_fresh_start(int level, uint32_t seed) {
    platform_demo_stop();
    platform_test_reset_input();
    EnableCursor();
    PlatformPollInput();
    controls_set_defaults();
    prng_clear_queue();
    prng_seed(seed);
    audio_sfx_log_reset();
    enemy_despawn_all();
    gib_remove_all();
    // Every slot is overwritten as a whole after the despawn, so no field of an earlier input's
    // enemies carries over into this one.
    for (Enemy& enemy : enemies) {
        enemy = Enemy{};
    }
    for (Sprite& sprite : world.sprites) {
        sprite = Sprite{};
    }
    for (Shell& shell : player_shell_fx) {
        shell = Shell{};
    }
    playerDamageFlash = playerLightEmission = 0.0f;
    playerFrame = 0;
    playerRingVelocity = playerRingRotation = 0.0f;
    raycaster_centre_column_distance = 0.0f;
    messagepopup_clear();
    vantor_map_override = nullptr;
    vantor_quit = false;
    is_needing_next_map = false;
    player_hand_count_at_start_of_map = 1;
    // The remainder of a negative number is negative in C++, hence the second step: with three
    // levels, 7 gives 1 and -1 gives 2.
    vantor_current_level_index = ((level % VANTOR_LEVEL_COUNT) + VANTOR_LEVEL_COUNT) % VANTOR_LEVEL_COUNT;
    vantor_game_in_progress = false;
}

const World& fuzz_shipped_map(int level) {
    return fuzz_maps[((level % VANTOR_LEVEL_COUNT) + VANTOR_LEVEL_COUNT) % VANTOR_LEVEL_COUNT];
}

// A record that holds the marker but lies on no tile is passed over, and the search goes on with
// the next number.
int fuzz_spawn_tile(const World& map) {
    for (int id = 0; id < MAX_TRIGGERS; id++) {
        if (strcmp(map.triggers[id].data, CONTENT_PLAYER_SPAWN) != 0) {
            continue;
        }
        for (int i = 0; i < MAP_TILES; i++) {
            if (map.triggerIds[i] == id) {
                return i;
            }
        }
    }
    return tile_index(8, 8);
}

void fuzz_load_map_file(const char* path) {
    // The game's own level load, as --map plays a designer's map in place of
    // the first level's: player reset, sheet, sky, map, spawn.
    static std::string mapPath;
    // The override keeps a bare pointer to this text, so the string is static and outlives the
    // call. The next load replaces it.
    mapPath = path;
    vantor_map_override = mapPath.c_str();
    vantor_map_override_level = 0;
    // The override is set for level 0, so the index moves there too, whatever level
    // fuzz_fresh_start chose.
    vantor_current_level_index = 0;
    vantorline_load_level(0);
    is_needing_next_map = false;
}

void fuzz_load_map(const World& map) {
    std::string path = fuzz_scratch_path("fuzz.MAP");
    if (!fuzz_write_file(path, &map, sizeof(map))) {
        fuzz_fail("cannot write", path);
    }
    fuzz_load_map_file(path.c_str());
}

void fuzz_play(int ticks, const FuzzInput& input) {
    platform_test_reset_input();
    // A left click captures the pointer; the mouse turns from then on.
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    // The press is polled before the button takes its real state below. Without this poll, a leg
    // that does not fire would lift the button before the click was seen.
    PlatformPollInput();
    fuzz_hold(controls_button_mapping[CONTROL_FORWARD], input.forward);
    fuzz_hold(controls_button_mapping[CONTROL_BACKWARD], input.back);
    fuzz_hold(controls_button_mapping[CONTROL_STEP_LEFT], input.left);
    fuzz_hold(controls_button_mapping[CONTROL_STEP_RIGHT], input.right);
    fuzz_hold(controls_button_mapping[CONTROL_TURN_LEFT], input.turnLeft);
    fuzz_hold(controls_button_mapping[CONTROL_TURN_RIGHT], input.turnRight);
    fuzz_hold(KEY_LEFT_CONTROL, input.ring);
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, input.fire);
    // Game ticks without showing the window, which does the same work for
    // every map; the last tick is a whole one.
    for (int tick = 0; tick < ticks; tick++) {
        // Motion is sent anew for each tick: 13 over ten ticks turns by 130 in all.
        if (input.mouseDx != 0) {
            platform_test_mouse_move(input.mouseDx, 0);
        }
        if (tick + 1 < ticks) {
            fuzz_tick_unshown();
        } else {
            vantorline_tick();
        }
        // Stay on the fuzzed map: a level switch would load a shipped one.
        is_needing_next_map = false;
    }
    platform_test_reset_input();
    // A quit asked for during these ticks must not carry over into the next leg.
    vantor_quit = false;
}

void fuzz_tick_unshown(void) {
    // Overlays and sound follow only an update that returns true, but the poll below runs either
    // way.
    if (vantorline_update()) {
        vantorline_draw_overlays();
        audio_tick();
    }
    PlatformPollInput();
}

void fuzz_render(float x, float y, float rotation) {
    // A frame of its own, top-down, unlike the game's buffer.
    static uint32_t pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
    world_calculate_sprite_lighting(Vector2{x, y}, playerLightEmission);
    raycaster_draw_view(Vector2{x, y}, rotation, PixelFrame{pixels, SCREEN_WIDTH, SCREEN_HEIGHT, false});
}

bool fuzz_read_u32(const uint8_t* data, size_t size, size_t offset, uint32_t* out) {
    // Testing the offset first keeps the unsigned subtraction from wrapping. With 6 bytes, offset
    // 2 leaves 4 and fits, while offset 3 leaves 3 and does not.
    if (offset > size || size - offset < sizeof(uint32_t)) {
        return false;
    }
    // A byte copy, because `data + offset` need not be aligned for a 32-bit read.
    memcpy(out, data + offset, sizeof(uint32_t));
    return true;
}

// Copies the bits without converting the number, so infinities and NaNs come through as well.
float fuzz_float_from_bits(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// The game starts before the first input, so its lasting start-up
// allocations are not taken for leaks of an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_game();
    return 0;
}
