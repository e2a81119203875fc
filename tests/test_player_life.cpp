// The player's life: reset at each level, damage and death, pickups, and the
// spawn tile chosen from the level's triggers.
#include <gtest/gtest.h>

#include <cstring>

#include "audio.h"
#include "player.h"
#include "test_support.h"
#include "test_voices.h"
#include "world.h"

namespace {

// Calls the player's functions directly, without running a frame, and checks the globals they
// change. The first fixture brings the player to a known start through player_reset, so each test
// can damage, heal or arm the player from 100 health and one gun. The second writes markers into
// the shared world record and lets player_teleport_to_spawn search them. That record outlives a
// test, so the fixture copies it before the first change and puts it back afterwards.
class PlayerLife : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        // Must be set before player_reset, which takes the current hand count from it.
        player_hand_count_at_start_of_map = 1;
        player_reset();
        // player_reset leaves the flash alone, so one left by an earlier test has to be cleared
        // here.
        playerDamageFlash = 0.0f;
    }
};

TEST_F(PlayerLife, ResetRestoresTheLevelStartAndLeavesTheRest) {
    // The fields that reset must restore get values different from the expected ones, so a field
    // it skips fails its check. The last four hold odd values that must survive.
    player_hand_count_at_start_of_map = 3;
    playerHealth = -12;
    playerScene = 1;
    playerHands = 2;
    player_current_hand_count = 8;
    player_next_gun_to_fire = 5;
    playerHandsActivation = 0.7f;
    playerHandsSwingEnergy = 1.5f;
    for (int& frame : playerHandsAnimationFrames) {
        frame = 4;
    }
    blackoutSize = 0.0f;
    blackoutSizeTarget = 1.0f;
    playerUI = 0;
    playerPosition = Vector2{3.5f, 4.5f};
    playerRingVelocity = 6.0f;
    playerFrame = 77;
    playerDamageFlash = 1.0f;
    playerLightEmission = 200.0f;

    player_reset();
    EXPECT_EQ(playerHealth, 100);
    EXPECT_EQ(playerScene, 0);
    EXPECT_EQ(playerHands, 1);
    EXPECT_EQ(player_current_hand_count, 3);
    EXPECT_EQ(player_next_gun_to_fire, 0);
    EXPECT_EQ(playerHandsActivation, 0.0f);
    EXPECT_EQ(playerHandsSwingEnergy, 0.0f);
    for (int frame : playerHandsAnimationFrames) {
        EXPECT_EQ(frame, 0);
    }
    EXPECT_EQ(blackoutSize, 1.0f);
    EXPECT_EQ(blackoutSizeTarget, 0.0f);
    EXPECT_EQ(playerUI, 1);
    // Untouched: set by the level load or carried across it.
    EXPECT_EQ(playerPosition.x, 3.5f);
    EXPECT_EQ(playerRingVelocity, 6.0f);
    EXPECT_EQ(playerFrame, 77);
    EXPECT_EQ(playerDamageFlash, 1.0f);
    EXPECT_EQ(playerLightEmission, 200.0f);

    // A ring of eight carried into a level starts it in pistol mode.
    player_hand_count_at_start_of_map = 8;
    player_reset();
    EXPECT_EQ(player_current_hand_count, 8);
    EXPECT_EQ(playerHands, 1);

    // Drops the carried count of 8 back to 1, and the current count follows it.
    player_init();
    EXPECT_EQ(player_hand_count_at_start_of_map, 1);
    EXPECT_EQ(player_current_hand_count, 1);
}

TEST_F(PlayerLife, HitsHurtAndTheOneReachingZeroKills) {
    player_receive_damage(30);
    EXPECT_EQ(playerHealth, 70);
    EXPECT_EQ(playerDamageFlash, 0.5f);
    EXPECT_EQ(playerScene, 0);

    // Lowered below 0.5 so the check shows that the killing hit raises the flash again.
    playerDamageFlash = 0.1f;
    player_receive_damage(70);
    EXPECT_EQ(playerHealth, 0) << "a hit equal to the health kills";
    EXPECT_EQ(playerScene, 1);
    EXPECT_EQ(playerDamageFlash, 0.5f);

    // Differs from the 0.5 a live hit sets, so a hit that still counted while dead would show.
    playerDamageFlash = 0.9f;
    player_receive_damage(25);
    EXPECT_EQ(playerHealth, 0) << "hits while dead change nothing";
    EXPECT_EQ(playerDamageFlash, 0.9f);
    EXPECT_EQ(playerScene, 1);

    // Needed to revive the player, since damage is ignored while playerScene is 1. Then 100 - 150
    // leaves -50, with no clamp at zero.
    player_reset();
    player_receive_damage(150);
    EXPECT_EQ(playerHealth, -50) << "health may end below zero";
    EXPECT_EQ(playerScene, 1);
}

TEST_F(PlayerLife, HitsAndPickupsPlayTheirSounds) {
    // A sound still playing from an earlier test could satisfy the checks below, so the voices
    // must be idle first.
    ASSERT_TRUE(test_wait_for_idle_voices());
    player_receive_damage(10);
    EXPECT_TRUE(test_voice_plays(audio_sfx_player_pain.id));
    EXPECT_FALSE(test_voice_plays(audio_sfx_player_death.id));

    // The first hit left 90 health, so this one lands exactly on zero and kills.
    player_receive_damage(90);
    EXPECT_TRUE(test_voice_plays(audio_sfx_player_death.id));

    // The pain and death sounds may still be playing here, so silence can't be demanded. Each
    // voice may keep its sound or drop to 0, but may not take a different one.
    unsigned int before[PLATFORM_VOICES];
    for (int voice = 0; voice < PLATFORM_VOICES; voice++) {
        before[voice] = platform_test_voice_sound(voice);
    }
    player_receive_damage(10);
    for (int voice = 0; voice < PLATFORM_VOICES; voice++) {
        unsigned int now = platform_test_voice_sound(voice);
        EXPECT_TRUE(now == 0 || now == before[voice]) << "no sound for a hit while dead, voice " << voice;
    }

    // The player is still dead at this point; the pickup functions play their sounds regardless.
    player_pickup_gun();
    EXPECT_TRUE(test_voice_plays(audio_sfx_pickup_gun.id));
    player_pickup_health();
    EXPECT_TRUE(test_voice_plays(audio_sfx_pickup_health.id));
}

TEST_F(PlayerLife, HealthPickupsStackWithoutLimit) {
    // Two pickups take 100 to 140, so the starting health is not a cap.
    player_pickup_health();
    player_pickup_health();
    EXPECT_EQ(playerHealth, 140);
}

TEST_F(PlayerLife, GunPickupsGrowToSixThenTheRingOfEight) {
    // Starts from one gun, so five pickups reach six.
    for (int expected = 2; expected <= 6; expected++) {
        playerHandsActivation = 1.0f;
        player_pickup_gun();
        EXPECT_EQ(player_current_hand_count, expected);
        EXPECT_EQ(playerHands, 1);
        EXPECT_EQ(playerHandsActivation, 0.0f) << "the hands drop and rise again";
    }
    // Seven is skipped: the count jumps from 6 to 8 and playerHands changes to 2 in the same call.
    player_pickup_gun();
    EXPECT_EQ(player_current_hand_count, 8);
    EXPECT_EQ(playerHands, 2);

    playerHandsActivation = 1.0f;
    player_pickup_gun();
    EXPECT_EQ(player_current_hand_count, 8);
    EXPECT_EQ(playerHands, 2);
    EXPECT_EQ(playerHandsActivation, 0.0f);
}

TEST_F(PlayerLife, RestartGivesBackTheGunsHeldAtTheLevelStart) {
    // Two held at the start plus two picked up make 4, and the reset after death returns to 2.
    // This holds only while pickups leave the start count untouched.
    player_hand_count_at_start_of_map = 2;
    player_reset();
    player_pickup_gun();
    player_pickup_gun();
    ASSERT_EQ(player_current_hand_count, 4);
    player_receive_damage(100);
    ASSERT_EQ(playerScene, 1);
    player_reset();
    EXPECT_EQ(player_current_hand_count, 2);
    EXPECT_EQ(playerHealth, 100);
    EXPECT_EQ(playerScene, 0);
}

// Spawn marking on a blank level record; the real record is put back after.
class PlayerSpawn : public testing::Test {
protected:
    void SetUp() override {
        saved = new World(world);
        // Puts id 0 on every tile and empties every trigger text, so no marker of a loaded level
        // can match.
        memset(world.triggerIds, 0, sizeof(world.triggerIds));
        for (Trigger& trigger : world.triggers) {
            memset(trigger.data, 0, sizeof(trigger.data));
        }
        // No test expects a spawn here, so finding the player at 8, 8 means no teleport happened.
        playerPosition = Vector2{8.0f, 8.0f};
    }
    void TearDown() override {
        world = *saved;
        delete saved;
    }
    // The text and its terminator must fit in the trigger's data, as strcpy does not check the
    // length.
    void mark(int id, const char* text) { strcpy(world.triggers[id].data, text); }
    void place(int id, int x, int y) { world.triggerIds[tile_index(x, y)] = static_cast<uint8_t>(id); }
    void expect_position(float x, float y) {
        EXPECT_EQ(playerPosition.x, x);
        EXPECT_EQ(playerPosition.y, y);
    }

    World* saved = nullptr;
};

// Trigger 3 beats 5 although 5 lies on the earlier tile (1, 1). Among the tiles of 3, x 10 beats x
// 12 despite its larger y, then y 90 beats 91. The half added to each coordinate is the tile's
// centre.
TEST_F(PlayerSpawn, LowestPlacedTriggerWinsAtItsFirstTileInXThenY) {
    mark(3, "PLAYERSPAWN");
    mark(5, "PLAYERSPAWN");
    place(5, 1, 1);
    place(3, 12, 4);
    place(3, 10, 90);
    place(3, 10, 91);
    player_teleport_to_spawn();
    expect_position(10.5f, 90.5f);
}

TEST_F(PlayerSpawn, UnplacedMarkersAreSkipped) {
    mark(3, "PLAYERSPAWN");
    mark(5, "PLAYERSPAWN");
    // Trigger 3 is marked but lies on no tile, so the search has to go on to 5.
    place(5, 127, 127);
    player_teleport_to_spawn();
    expect_position(127.5f, 127.5f);
}

TEST_F(PlayerSpawn, WithoutAPlacedMarkerThePlayerStaysPut) {
    mark(4, "playerspawn");  // the comparison is exact
    mark(6, "PLAYERSPAWN ");
    // Both near misses are placed, so only their text, lower case or a trailing space, rules them
    // out.
    place(4, 20, 20);
    place(6, 30, 30);
    mark(7, "PLAYERSPAWN");  // marked but on no tile
    player_teleport_to_spawn();
    expect_position(8.0f, 8.0f);
}

TEST_F(PlayerSpawn, MarkerZeroMatchesTheFirstTileWithoutTrigger) {
    // Id 0 normally fills the tiles without a trigger. Filling with 9 first leaves 0 on just the
    // two tiles placed below, where x 4 comes before x 5. Trigger 9 is marked too and covers (0,
    // 0), but the lower id wins.
    memset(world.triggerIds, 9, sizeof(world.triggerIds));
    place(0, 5, 0);
    place(0, 4, 100);
    mark(0, "PLAYERSPAWN");
    mark(9, "PLAYERSPAWN");
    player_teleport_to_spawn();
    expect_position(4.5f, 100.5f);
}

}  // namespace
