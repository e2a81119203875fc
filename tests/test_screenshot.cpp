// F12 saves the picture on screen as a new PNG in the user's pictures
// folder, saying where; a folder that cannot be made is one line and no file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "controls.h"
#include "demo.h"
#include "enemy.h"
#include "gib.h"
#include "messagePopup.h"
#include "platform/platform_test.h"
#include "platform/prng.h"
#include "player.h"
#include "world.h"
#include "test_support.h"
#include "vantorline.h"

namespace {

std::string pictures_folder() {
    return std::string(getenv("XDG_PICTURES_DIR")) + "/tolve";
}

TEST(Screenshot, F12SavesThePresentedFrame) {
    test_init_game_once();
    vantorline_tick();
    platform_test_push_device_key(KEY_F12, true);
    vantorline_tick();  // the press is read at this frame's poll
    platform_test_push_device_key(KEY_F12, false);
    test_console_begin();
    vantorline_tick();  // and this frame is saved as it is shown
    std::string said = test_console_end();
    std::string path = platform_screenshot_last();
    ASSERT_EQ(path.rfind(pictures_folder() + "/tolve-", 0), 0u) << path;
    EXPECT_EQ(said, "TOLVE: saved the picture on screen as " + path + "\n");
    int w = 0, h = 0;
    const Color* shown = platform_test_presented_frame(&w, &h);
    ASSERT_NE(shown, nullptr);
    Image saved = LoadImage(path.c_str());
    ASSERT_EQ(saved.width, w);
    ASSERT_EQ(saved.height, h);
    EXPECT_EQ(memcmp(saved.data, shown, static_cast<size_t>(w) * h * 4), 0) << "the file is the frame shown";
    UnloadImage(saved);
    // A second picture in the same second gets a name of its own, and no
    // temporary file is left.
    ASSERT_TRUE(platform_screenshot_save(shown, w, h));
    EXPECT_NE(std::string(platform_screenshot_last()), path);
    std::string listing;
    FILE* ls = popen(("ls -a " + pictures_folder()).c_str(), "r");
    char line[512];
    while (fgets(line, sizeof(line), ls) != nullptr)
        listing += line;
    pclose(ls);
    EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
    unlink(path.c_str());
    unlink(platform_screenshot_last());
}

TEST(Screenshot, AFolderThatCannotBeMadeIsOneLine) {
    test_init_game_once();
    std::string saved = getenv("XDG_PICTURES_DIR");
    std::string blocker = test_write_file("not-a-folder", "x", 1);
    setenv("XDG_PICTURES_DIR", blocker.c_str(), 1);
    const Color pixel = {1, 2, 3, 255};
    test_console_begin();
    EXPECT_FALSE(platform_screenshot_save(&pixel, 1, 1));
    std::string said = platform_test_console_err();
    test_console_end();
    setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
    EXPECT_EQ(said, "TOLVE: cannot save the picture: cannot create " + blocker + "/tolve: Not a directory\n");
}

}  // namespace

namespace {

// The state hash after `ticks` ticks of the first level from a fresh start
// (what outlives a level load put back, a fixed seed, no play input), with
// F12 pressed on tick 30 when `picture` is set.
uint64_t hash_of_first_level(int ticks, bool picture) {
    platform_test_reset_input();
    PlatformPollInput();
    controls_set_defaults();
    prng_clear_queue();
    prng_seed(1234);
    enemy_despawn_all();
    gib_remove_all();
    for (Enemy& enemy : enemies)
        enemy = Enemy{};
    for (Sprite& sprite : world.sprites)
        sprite = Sprite{};
    for (Shell& shell : player_shell_fx)
        shell = Shell{};
    playerDamageFlash = playerLightEmission = 0.0f;
    playerFrame = 0;
    playerRingVelocity = playerRingRotation = 0.0f;
    messagepopup_clear();
    player_hand_count_at_start_of_map = 1;
    vantor_current_level_index = 0;
    vantor_game_in_progress = false;
    for (int t = 0; t < ticks; t++) {
        if (picture && (t == 30 || t == 31))
            platform_test_push_device_key(KEY_F12, t == 30);
        vantorline_tick();
    }
    return demo_state_hash();
}

TEST(Screenshot, APictureChangesNothingTheGameComputes) {
    test_init_game_once();
    uint64_t plain = hash_of_first_level(120, false);
    ASSERT_EQ(hash_of_first_level(120, false), plain) << "a fresh start replays alike";
    ASSERT_NE(hash_of_first_level(119, false), plain) << "the state moves on by itself";
    test_console_begin();
    uint64_t withPicture = hash_of_first_level(120, true);
    std::string said = test_console_end();
    ASSERT_NE(said.find("TOLVE: saved the picture on screen as "), std::string::npos) << said;
    EXPECT_EQ(withPicture, plain);
    unlink(platform_screenshot_last());
}

}  // namespace
