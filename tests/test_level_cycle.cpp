// The level cycle driven through the frame tick.
#include <gtest/gtest.h>

#include <vector>

#include "audio.h"
#include "demo.h"
#include "enemy.h"
#include "messagePopup.h"
#include "platform/prng.h"
#include "platform/platform_test.h"
#include "player.h"
#include "test_support.h"
#include "vantorline.h"
#include "world.h"

namespace {

// The fixture runs one tick from the no-game state, so a test body begins with the first level
// already loaded. The game state is global and outlives a test, which is why the fields are reset
// here and not only at program start.
class LevelCycle : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        // With no game in progress the tick below starts one. The level index and gun count must
        // be set before it, because loading a level takes the player's guns from the count held at
        // the start of the map.
        vantor_game_in_progress = false;
        vantor_current_level_index = 0;
        is_needing_next_map = false;
        player_hand_count_at_start_of_map = 1;
        test_console_begin();
        vantorline_tick();
        test_console_end();
    }

    // Runs one tick with its console output captured, keeping the load messages out of the test
    // log.
    void tick_quietly() {
        test_console_begin();
        vantorline_tick();
        test_console_end();
    }
};

TEST_F(LevelCycle, FirstTickStartsPrisonBreak) {
    EXPECT_TRUE(vantor_game_in_progress);
    EXPECT_EQ(vantor_current_level_index, 0);
    EXPECT_STREQ(currentMessage, "PRISON BREAK");
    EXPECT_STREQ(vantor_spritesheet_filepath, "Assets/prison.png");
    EXPECT_STREQ(vantor_map_filepath, "Assets/PRISON.MAP");
    EXPECT_FLOAT_EQ(playerRotation, 0.0f);
}

// Starting from level 0, the three steps give (0 + 1) % 3 = 1, then 2, then (2 + 1) % 3 = 0, so
// the last one proves the wrap.
TEST_F(LevelCycle, NextMapAdvancesOneLevelPerFrameAndWraps) {
    const char* titles[] = {"DOCK DANGER", "SHIP SHAPE", "PRISON BREAK"};
    const char* maps[] = {"Assets/DOCK.MAP", "Assets/SHIP.MAP", "Assets/PRISON.MAP"};
    for (int step = 0; step < 3; step++) {
        // Two exits reached in one frame still ask for one level.
        is_needing_next_map = true;
        is_needing_next_map = true;
        tick_quietly();
        EXPECT_EQ(vantor_current_level_index, (step + 1) % 3);
        EXPECT_STREQ(currentMessage, titles[step]);
        EXPECT_STREQ(vantor_map_filepath, maps[step]);
        EXPECT_FALSE(is_needing_next_map);
        // A second tick with no new request must leave the index alone; a flag that stayed set
        // would advance another level here.
        tick_quietly();
        EXPECT_EQ(vantor_current_level_index, (step + 1) % 3);
    }
}

TEST_F(LevelCycle, NextMapCarriesTheGunsAlong) {
    vantor_current_level_index = 2;
    player_current_hand_count = 8;
    playerHands = 2;
    is_needing_next_map = true;
    tick_quietly();
    EXPECT_EQ(vantor_current_level_index, 0);
    // The guns held on leaving become the entry count of the new level, which a later reload
    // restores.
    EXPECT_EQ(player_hand_count_at_start_of_map, 8);
    EXPECT_EQ(player_current_hand_count, 8);
    EXPECT_EQ(playerHands, 1);  // a new level starts in pistol mode
    EXPECT_EQ(playerHealth, 100);
}

TEST_F(LevelCycle, ReloadRestoresTheGunsHeldAtEntry) {
    vantor_current_level_index = 0;
    player_current_hand_count = 2;
    // Going through a level change records 2 as the entry count; the 4 set afterwards stands for
    // guns gained on the level and must be lost on reload.
    is_needing_next_map = true;
    tick_quietly();
    ASSERT_EQ(vantor_current_level_index, 1);
    player_current_hand_count = 4;
    playerHealth = -3;
    playerScene = 1;
    vantorline_load_level(vantor_current_level_index);
    EXPECT_EQ(vantor_current_level_index, 1);
    EXPECT_EQ(player_current_hand_count, 2);
    EXPECT_EQ(playerScene, 0);
    EXPECT_EQ(playerHealth, 100);
    EXPECT_STREQ(currentMessage, "DOCK DANGER");
}

// The default start is written before the spawn search, so the level's
// marked tile wins.
TEST_F(LevelCycle, LevelStartsOnItsSpawnTileFacingNorth) {
    // Whole-number coordinates can't equal a tile centre, so a load that left the position
    // untouched would fail the checks below.
    playerPosition = Vector2{1.0f, 2.0f};
    playerRotation = 2.0f;
    test_console_begin();
    vantorline_load_level(0);
    test_console_end();
    int x = 0, y = 0;
    ASSERT_TRUE(world_find_spawn_tile(&x, &y));
    ASSERT_FALSE(x == 8 && y == 8)
        << "the first level's start must differ from the default to tell them apart";
    EXPECT_EQ(playerPosition.x, static_cast<float>(x) + 0.5f);
    EXPECT_EQ(playerPosition.y, static_cast<float>(y) + 0.5f);
    EXPECT_EQ(playerRotation, 0.0f);
}

// Space pressed in a frame: down at this poll, up at the next.
void press_space(void) {
    platform_test_key(KEY_SPACE, true);
    PlatformPollInput();
}

void release_space(void) {
    platform_test_key(KEY_SPACE, false);
    PlatformPollInput();
}

TEST_F(LevelCycle, SpaceWhileDeadReloadsWithoutPresenting) {
    vantor_current_level_index = 1;
    player_hand_count_at_start_of_map = 2;
    vantorline_load_level(1);
    player_current_hand_count = 4;
    playerScene = 1;
    playerHealth = 0;

    press_space();
    // Read after the key press and just before the tick, so any difference comes from that tick
    // alone.
    unsigned long presented = platform_test_presented_count();
    test_console_begin();
    vantorline_tick();
    test_console_end();
    EXPECT_EQ(platform_test_presented_count(), presented);  // no frame this tick
    EXPECT_EQ(playerScene, 0);
    EXPECT_EQ(playerHealth, 100);
    EXPECT_EQ(player_current_hand_count, 2);
    EXPECT_EQ(vantor_current_level_index, 1);
    // SetUp doesn't reset input, so a key left down would still be held in the next test.
    release_space();
}

TEST_F(LevelCycle, SpaceWhileAliveDoesNothing) {
    playerScene = 0;
    // A reload would put health back to 100, so an unchanged 37 shows that none happened.
    playerHealth = 37;
    press_space();
    unsigned long presented = platform_test_presented_count();
    tick_quietly();
    EXPECT_EQ(platform_test_presented_count(), presented + 1);
    EXPECT_EQ(playerHealth, 37);
    release_space();
}

// What a new process starts with of the state a level load keeps on
// purpose (the overlay's clocks and casings, the sprite slots' facings, the
// log of sounds played since start-up), so that only what the enemy table
// carries over can tell two runs apart.
void start_player_and_sprites_afresh(void) {
    playerScene = 0;  // alive, as at start-up, whatever the last test left
    playerDamageFlash = playerLightEmission = 0.0f;
    playerFrame = 0;
    playerRingVelocity = playerRingRotation = 0.0f;
    for (Shell& shell : player_shell_fx) {
        shell = Shell{};
    }
    for (Sprite& sprite : world.sprites) {
        sprite = Sprite{};
    }
    audio_sfx_log_reset();
    platform_test_reset_input();
}

// Replays the committed demo of the first level from its level load, as a
// game started with it would, and keeps the state hash every 30 ticks.
std::vector<uint64_t> replay_prison_start(void) {
    start_player_and_sprites_afresh();
    DemoHeader header;
    EXPECT_TRUE(platform_demo_play("tests/demos/prison-start.tdem", &header));
    prng_seed(header.seed);
    demo_settings_apply(header.settings);
    vantor_current_level_index = header.startLevel;
    vantor_game_in_progress = false;
    player_hand_count_at_start_of_map = 1;
    std::vector<uint64_t> hashes;
    test_console_begin();
    for (int tick = 1; platform_demo_playing(); tick++) {
        vantorline_tick();
        if (tick % 30 == 0) {
            hashes.push_back(demo_state_hash());
        }
    }
    test_console_end();
    return hashes;
}

// Enemies killed and shots spent leave their records behind; the enemies of
// a restarted level must not inherit anything from them.
TEST(LevelRestart, PlaysLikeAFreshStartAfterALevelWasPlayed) {
    test_init_game_once();
    for (Enemy& enemy : enemies) {
        enemy = Enemy{};
    }
    std::vector<uint64_t> fresh = replay_prison_start();
    ASSERT_GE(fresh.size(), 20u);
    bool reused = false;
    for (const Enemy& enemy : enemies) {
        reused = reused || (!enemy.active && enemy.kind != ENEMY_STATIC);
    }
    ASSERT_TRUE(reused) << "the demo must leave freed enemy records for the restart to reuse";
    std::vector<uint64_t> again = replay_prison_start();
    ASSERT_EQ(again.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); i++) {
        ASSERT_EQ(again[i], fresh[i]) << "tick " << (i + 1) * 30;
    }
}

// The committed demo of a death: the player falls, and Space (read from the
// demo, not the devices) starts the level again with full health.
TEST(LevelRestart, TheCommittedDeathDemoDiesAndRestartsWithSpace) {
    test_init_game_once();
    start_player_and_sprites_afresh();
    DemoHeader header;
    ASSERT_TRUE(platform_demo_play("tests/demos/death-restart.tdem", &header));
    prng_seed(header.seed);
    demo_settings_apply(header.settings);
    vantor_current_level_index = header.startLevel;
    vantor_game_in_progress = false;
    player_hand_count_at_start_of_map = 1;
    int diedAt = -1;
    int restartedAt = -1;
    bool spaceWhileDead = false;
    test_console_begin();
    for (int tick = 1; platform_demo_playing(); tick++) {
        bool dead = playerScene == 1;
        vantorline_tick();
        spaceWhileDead = spaceWhileDead || (dead && IsKeyDown(KEY_SPACE));
        if (diedAt < 0 && playerScene == 1) {
            diedAt = tick;
        }
        if (dead && playerScene == 0 && restartedAt < 0) {
            restartedAt = tick;
            EXPECT_EQ(playerHealth, 100);
            EXPECT_EQ(vantor_current_level_index, 0);
            EXPECT_EQ(blackoutSize, 1.0f) << "the restarted level shows no frame in its first tick";
        }
    }
    test_console_end();
    ASSERT_GT(diedAt, 0) << "the demo's player should die";
    EXPECT_TRUE(spaceWhileDead);
    EXPECT_GT(restartedAt, diedAt);
    EXPECT_EQ(playerScene, 0) << "and play on after the restart";
}

}  // namespace
