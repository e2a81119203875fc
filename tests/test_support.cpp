/*
 * Readies the state that tests in one process share, and hands them files, console text and pixels
 * to check. The game and the bare platform are each started at most once, guarded by static flags,
 * and the scratch folder's name is kept in the same way. A map passes from record to bytes to
 * scratch file, and the test gets the path. A scratch folder that cannot be made, or a working
 * folder that cannot be returned to, ends the process.
 */
#include "test_support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "controls.h"
#include "enemy.h"
#include "gib.h"
#include "platform/platform_test.h"
#include "platform/prng.h"
#include "scratch.h"
#include "sprite.h"
#include "vantorline.h"
#include "world.h"

void test_init_game_once(void) {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    // Started from the repository, whichever test comes first: one that has
    // gone into a scratch folder would leave the whole process without the
    // font, the sounds and the pictures.
    char here[4096];
    // The folder is changed only once the present one is recorded, so `moved` also means there is
    // a way back.
    bool moved = getcwd(here, sizeof(here)) != nullptr && chdir(TOLVE_SOURCE_DIR) == 0;
    vantorline_init();
    SetTargetFPS(0);
    if (moved && chdir(here) != 0) {
        fprintf(stderr, "cannot go back to %s: %s\n", here, strerror(errno));
        exit(1);
    }
}

void test_open_platform_once(void) {
    static bool opened = false;
    if (opened) {
        return;
    }
    opened = true;
    InitWindow(SCREEN_WIDTH * WINDOW_SCALE, SCREEN_HEIGHT * WINDOW_SCALE, "TOLVE");
    SetTargetFPS(0);
    InitAudioDevice();
}

void test_fresh_game(void) {
    test_init_game_once();
    platform_test_reset_input();
    PlatformPollInput();
    controls_set_defaults();
    prng_clear_queue();
}

void test_clear_world(void) {
    gib_remove_all();
    enemy_despawn_all();
    // The record holds sprites as well as walls and triggers, so this wipes them too; the waiting
    // spawners are a separate array and need their own memset.
    memset(&world, 0, sizeof(world));
    memset(world_untriggered_spawners, 0, sizeof(world_untriggered_spawners));
    sprite_init();
    enemy_init();
}

void test_release_input(void) {
    platform_test_reset_input();
    PlatformPollInput();
}

std::string test_scratch_path(const std::string& name) {
    static std::string folder;
    if (folder.empty()) {
        folder = scratch_folder_make("/tmp/tolve-tests-" + std::to_string(getpid()) + "-");
        if (folder.empty()) {
            fprintf(stderr, "cannot make a scratch folder in /tmp: %s\n", strerror(errno));
            exit(1);
        }
    }
    return folder + "/" + name;
}

std::string test_write_file(const std::string& name, const void* data, size_t size) {
    std::string path = test_scratch_path(name);
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return path;
    }
    // With size 0 the file is still created or emptied, and data is not read.
    if (size > 0) {
        fwrite(data, 1, size, file);
    }
    fclose(file);
    return path;
}

std::string test_write_map(const World& map, const std::string& name, size_t size) {
    std::vector<unsigned char> bytes(size, 0);
    // The cap keeps the copy from reading past the record when a larger size is asked for.
    memcpy(bytes.data(), &map, size < WORLD_FILE_SIZE ? size : WORLD_FILE_SIZE);
    return test_write_file(name, bytes.data(), bytes.size());
}

void test_console_begin(void) {
    platform_test_console_capture(true);
}

std::string test_console_end(void) {
    std::string printed = platform_test_console_out();
    platform_test_console_capture(false);
    return printed;
}

Color test_target_pixel(RenderTexture2D target, int x, int y) {
    int width = 0;
    int height = 0;
    const Color* pixels = platform_test_texture_pixels(target.texture, &width, &height);
    // In a target 240 rows high, y 0 reads stored row 239 and y 239 reads row 0. The position must
    // lie inside the target.
    return pixels[(height - 1 - y) * width + x];
}

std::string test_read_stream(FILE* stream) {
    std::string text;
    // A stream just written to stands at its end; without this the loop would read nothing.
    rewind(stream);
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), stream)) > 0)
        text.append(buffer, n);
    fclose(stream);
    return text;
}

std::string test_read_file(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    return file != nullptr ? test_read_stream(file) : std::string();
}
