// Firing: pistols in turn gated by their recoil, the ring of eight that
// spins up and fires as each gun passes the bottom, the hitscan against the
// enemies as last drawn, and the casings each shot throws.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio.h"
#include "enemy.h"
#include "gib.h"
#include "platform/platform_test.h"
#include "player.h"
#include "raycaster.h"
#include "test_support.h"
#include "test_voices.h"
#include "world.h"

namespace {

// Frames of the weapon step and the hands' clock, as the tick runs them:
// input polled, weapons, then the overlay drawn (which steps the clock).
class Weapons : public testing::Test {
protected:
    // The snapshots are taken before anything is cleared, because the tests write straight into
    // the game's global tables and TearDown has to put the same contents back for whichever test
    // runs next.
    void SetUp() override {
        test_init_game_once();
        // A static local is initialised once per process, so the tests share one render target
        // instead of making a new one for each fixture.
        static RenderTexture2D target = LoadRenderTexture(SCREEN_WIDTH, SCREEN_HEIGHT);
        overlay = target;
        // The copy goes on the heap because a World holds the whole level, several hundred
        // kilobytes. The fixture owns it until TearDown deletes it.
        savedWorld = new World(world);
        memcpy(savedGibs, gibs, sizeof(gibs));
        memcpy(savedEnemies, enemies, sizeof(enemies));
        for (Enemy& enemy : enemies) {
            enemy = Enemy{};
        }
        memset(fixtureSprites, 0, sizeof(fixtureSprites));
        // Puts the wall far beyond the depths used for enemies here, so it blocks no shot unless a
        // test brings it closer.
        raycaster_centre_column_distance = 10000.0f;
        platform_test_reset_input();
        // Polling after the reset makes the released state the current one, so a button set down
        // by the test counts as freshly pressed at the next poll.
        PlatformPollInput();
        prng_clear_queue();
        player_hand_count_at_start_of_map = 1;
        player_reset();
        playerFrame = 1;
        playerRingVelocity = 0.0f;
        playerRingRotation = 0.0f;
        free_all_shells();
    }
    // Restoring enemies is not optional: place_enemy leaves records pointing into fixtureSprites,
    // which is destroyed with the fixture. The world is copied back into the same global object,
    // so pointers into its tables keep their addresses.
    void TearDown() override {
        // Kills leave gibs and remains in the level's sprite table.
        world = *savedWorld;
        delete savedWorld;
        memcpy(gibs, savedGibs, sizeof(gibs));
        memcpy(enemies, savedEnemies, sizeof(enemies));
        platform_test_reset_input();
        PlatformPollInput();
        prng_clear_queue();
        free_all_shells();
        player_reset();
    }
    // A frame of -1 marks a casing record as free; 0 and up is a casing in flight.
    static void free_all_shells() {
        for (Shell& shell : player_shell_fx) {
            shell.frame = -1;
        }
    }
    // Holds the left button from an earlier frame (no fresh press).
    static void hold_trigger() {
        platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
        // The first poll sees the button go down and the second sees it still down, so the press
        // is no longer new when the weapons are next stepped.
        PlatformPollInput();
        PlatformPollInput();
    }
    // One frame; returns the gun that fired in it, or -1.
    int frame() {
        PlatformPollInput();
        // Cleared so that a value of 255 after the step can only come from a shot in this frame.
        playerLightEmission = 0.0f;
        // Read before the step, because a pistol shot moves this index on to the next hand.
        int gun = player_next_gun_to_fire;
        int before[MAX_HANDS];
        memcpy(before, playerHandsAnimationFrames, sizeof(before));
        player_update_weapons();
        int fired = -1;
        if (playerLightEmission == 255.0f) {
            fired = gun;
            // The ring does not use the next-gun index, so its gun is found from the counters: the
            // one that has just become 1 and was not 1 before the step.
            if (playerHands == 2) {
                for (int k = 0; k < MAX_HANDS; k++) {
                    if (playerHandsAnimationFrames[k] == 1 && before[k] != 1) {
                        fired = k;
                    }
                }
            }
        }
        // The drawing is needed even though no test looks at the pixels. Without it the recoil
        // counters would stand still and a held pistol would not come round to its next shot.
        BeginTextureMode(overlay);
        player_render_hands();
        EndTextureMode();
        return fired;
    }
    // Frame numbers (from 1) of the shots in the next `frames` frames.
    std::vector<int> shots_over(int frames, std::vector<int>* guns = nullptr) {
        std::vector<int> at;
        for (int f = 1; f <= frames; f++) {
            int gun = frame();
            if (gun >= 0) {
                at.push_back(f);
                // Guns are appended in step with the frame numbers, so guns[i] fired in frame
                // at[i]. The vector is not cleared here; a caller that reuses it for a second run
                // must clear it first.
                if (guns != nullptr) {
                    guns->push_back(gun);
                }
            }
        }
        return at;
    }
    // An enemy of `kind` whose sprite was last drawn over columns
    // [left, left + width) at `depth`. Columns are those of a 320-wide view
    // (aim band 155..165), widened with the view.
    Enemy* place_enemy(int slot, EnemyKind kind, float left, float width, float depth) {
        // With a 640-wide screen the factor would be 2, and a sprite given at column 150 with
        // width 20 would cover 300 to 340.
        constexpr float columnScale = static_cast<float>(SCREEN_WIDTH) / 320.0f;
        // The slot picks both the sprite and the enemy record, so a lower slot is also an earlier
        // record, which decides ties. The screen fields are written by hand in place of a render
        // pass; the map position x, y is left alone, and a test that depends on distance must set
        // it.
        Sprite& sprite = fixtureSprites[slot];
        sprite.active = 1;
        sprite.screenX = left * columnScale;
        sprite.screenWidth = width * columnScale;
        sprite.depth = depth;
        Enemy& enemy = enemies[slot];
        enemy.active = 1;
        enemy.sprite = &sprite;
        enemy.kind = kind;
        // One pistol hit takes 1, so a single shot leaves 2 and does not kill.
        enemy.health = 3;
        enemy.action = ACTION_IDLE;
        return &enemy;
    }

    RenderTexture2D overlay{};
    World* savedWorld = nullptr;
    Gib savedGibs[MAX_GIBS];
    Enemy savedEnemies[MAX_ENEMIES];
    // These stand apart from the level's sprite table, one for each enemy slot.
    Sprite fixtureSprites[MAX_ENEMIES];
};

TEST_F(Weapons, OnePistolHeldFiresEveryThirtyFrames) {
    hold_trigger();
    EXPECT_EQ(shots_over(100), (std::vector<int>{1, 31, 61, 91}));
}

// The button is set but not polled, so the poll in the first frame sees a new press. Only that
// frame is affected: the first gap is 24 (1 to 25) and the next is back to 30 (25 to 55).
TEST_F(Weapons, AFreshPressStepsTheRecoilSoTheNextShotComesAfterTwentyFour) {
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    EXPECT_EQ(shots_over(60), (std::vector<int>{1, 25, 55}));
}

// Each gun keeps its own 30-frame recoil: gun 0 fires at 1 and 31, gun 1 at 7 and 37. The 6 frames
// are the gap between one hand and the next.
TEST_F(Weapons, TwoPistolsHeldAlternateSixFramesApart) {
    player_current_hand_count = 2;
    hold_trigger();
    std::vector<int> guns;
    EXPECT_EQ(shots_over(40, &guns), (std::vector<int>{1, 7, 31, 37}));
    EXPECT_EQ(guns, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(Weapons, TwoPistolsFromAFreshPressFireInConsecutiveFrames) {
    player_current_hand_count = 2;
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    std::vector<int> guns;
    std::vector<int> at = shots_over(8, &guns);
    // An ASSERT, not an EXPECT, since the lines below index the second shot.
    ASSERT_GE(at.size(), 2u);
    EXPECT_EQ(at[0], 1);
    EXPECT_EQ(at[1], 2);
    EXPECT_EQ(guns[1], 1);
}

TEST_F(Weapons, PistolsAnswerTheLeftButtonOnly) {
    platform_test_key(KEY_LEFT_CONTROL, true);
    platform_test_mouse_button(MOUSE_RIGHT_BUTTON, true);
    EXPECT_TRUE(shots_over(10).empty());
    playerHands = 3;  // no such mode: nothing fires
    hold_trigger();
    EXPECT_TRUE(shots_over(10).empty());
}

// Each case sets the state by hand and steps the weapons without a poll, so the button stays held
// as hold_trigger left it. The four queued draws fix the casing: 25 % 10 gives cell 5, 11 % 8
// gives 3 eighths of a turn or 135 degrees, and 37 / 15 + 4 gives an upward speed of about 6.47.
TEST_F(Weapons, APistolShotSetsItsClockLightSoundAndCasing) {
    struct Case {
        int gun;
        float x, y, vx, vy;
    };
    // Draws: a = 37, b = 80, then the casing's cell 25 % 10 and turn 11 % 8.
    const Case cases[] = {
        {0, 250.0f, 170.0f, 2.0f, -(37.0f / 15.0f + 4.0f)},
        {1, 100.0f, 170.0f, -2.0f, -(37.0f / 15.0f + 4.0f)},
        {2, 260.0f, 80.0f, -2.0f, 37.0f / 15.0f + 2.0f},
        {3, 70.0f, 80.0f, 2.0f, 37.0f / 15.0f + 2.0f},
        {5, 250.0f, 170.0f, 2.0f, -(37.0f / 15.0f + 4.0f)},
    };
    hold_trigger();
    ASSERT_TRUE(test_wait_for_idle_voices());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        // Six hands make the last case, gun 5, wrap the next-gun index to 0.
        player_current_hand_count = 6;
        player_next_gun_to_fire = c.gun;
        // Clears the recoil, and below it the casings, so that the chosen gun is ready and its
        // casing lands in record 0.
        memset(playerHandsAnimationFrames, 0, sizeof(playerHandsAnimationFrames));
        free_all_shells();
        // Any value other than 1 would do; it shows that the shot itself sets the clock back to 1.
        playerFrame = 40;
        playerLightEmission = 0.0f;
        const int draws[4] = {37, 80, 25, 11};
        prng_queue(draws, 4);
        player_update_weapons();

        EXPECT_EQ(playerFrame, 1);
        EXPECT_EQ(playerHandsAnimationFrames[c.gun], 1);
        EXPECT_EQ(player_next_gun_to_fire, (c.gun + 1) % 6);
        EXPECT_EQ(playerLightEmission, 255.0f);
        // Only the first case checks the sound. The voices were idle just before it, while later
        // cases could be hearing the shot of an earlier one.
        if (&c == &cases[0]) {
            EXPECT_TRUE(test_voice_plays(audio_sfx_fire_pistol.id));
        }
        const Shell& shell = player_shell_fx[0];
        EXPECT_EQ(shell.frame, 5);
        EXPECT_EQ(shell.rotation, 135.0f);
        EXPECT_EQ(shell.x, c.x);
        EXPECT_EQ(shell.y, c.y);
        EXPECT_FLOAT_EQ(shell.vx, c.vx);
        EXPECT_FLOAT_EQ(shell.vy, c.vy);
        EXPECT_EQ(player_shell_fx[1].frame, -1);
    }
}

TEST_F(Weapons, CasingsTakeTheFirstFreeRecordAndAFullTableDrawsNothingMore) {
    for (Shell& shell : player_shell_fx) {
        shell.frame = 4;
    }
    player_shell_fx[9].frame = -1;
    player_shell_fx[12].frame = -1;
    const int draws[2] = {13, 6};
    // 13 % 10 gives cell 3, and 6 % 8 gives 6 steps of 45 degrees, which is 270.
    prng_queue(draws, 2);
    player_spawn_shell(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(player_shell_fx[9].frame, 3);
    EXPECT_EQ(player_shell_fx[9].rotation, 270.0f);
    EXPECT_EQ(player_shell_fx[9].vy, 4.0f);
    EXPECT_EQ(player_shell_fx[12].frame, -1);

    // Cell 0 counts as in use, so this fills the last free record and the next spawn has nowhere
    // to go.
    player_shell_fx[12].frame = 0;
    prng_reset_draw_count();
    player_spawn_shell(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(prng_draw_count(), 0u);

    // A shot with every record in use still lights, sounds and counts; it
    // makes its own two draws and throws nothing.
    hold_trigger();
    Shell before[MAX_SHELLS];
    memcpy(before, player_shell_fx, sizeof(before));
    ASSERT_TRUE(test_wait_for_idle_voices());
    prng_reset_draw_count();
    playerLightEmission = 0.0f;
    player_update_weapons();
    EXPECT_EQ(playerLightEmission, 255.0f);
    EXPECT_EQ(prng_draw_count(), 2u);
    EXPECT_TRUE(test_voice_plays(audio_sfx_fire_pistol.id));
    EXPECT_EQ(playerHandsAnimationFrames[0], 1);
    EXPECT_EQ(memcmp(before, player_shell_fx, sizeof(before)), 0);
}

// A slot is 45 degrees. The step adds 0.05 to the velocity, then turns the ring by it, and
// entering slot s fires gun (8 - s) % 8. In the first case 0.95 becomes 1.0 and 44.5 becomes 45.5,
// which enters slot 1 and fires gun 7.
TEST_F(Weapons, TheRingFiresTheGunThatReachesTheBottom) {
    playerHands = 2;
    player_current_hand_count = 8;
    struct Case {
        float rotation, velocity;  // velocity before this frame's spin-up
        int gun;                   // -1: no slot boundary crossed
    };
    const Case cases[] = {
        {44.5f, 0.95f, 7},                          // slot 0 -> 1: gun 7
        {10.0f, 1.0f, -1},       {89.0f, 2.0f, 6},  // slot 1 -> 2
        {359.5f, 0.5f, 0},                          // slot 7 -> 8, which is slot 0 again
        {360.0f, 0.0f, -1},                         // 360 is slot 0, as is 360.05
        {314.0f, 13.333333f, 1},                    // at top speed, slot 6 -> 7
    };
    hold_trigger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        memset(playerHandsAnimationFrames, 0, sizeof(playerHandsAnimationFrames));
        free_all_shells();
        playerRingRotation = c.rotation;
        playerRingVelocity = c.velocity;
        playerLightEmission = 0.0f;
        const int draws[4] = {30, 60, 1, 2};
        prng_queue(draws, 4);
        prng_reset_draw_count();
        player_update_weapons();
        EXPECT_LE(playerRingVelocity, 13.333333f);
        if (c.gun < 0) {
            EXPECT_EQ(playerLightEmission, 0.0f);
            EXPECT_EQ(prng_draw_count(), 0u);
            // No shot means the four queued draws are still waiting; left there, they would be
            // taken ahead of the next case's own.
            prng_clear_queue();
            continue;
        }
        EXPECT_EQ(playerLightEmission, 255.0f);
        for (int k = 0; k < MAX_HANDS; k++) {
            EXPECT_EQ(playerHandsAnimationFrames[k], k == c.gun ? 1 : 0) << "gun " << k;
        }
        const Shell& shell = player_shell_fx[0];
        EXPECT_EQ(shell.x, 160.0f);
        EXPECT_EQ(shell.y, 190.0f);
        // The draws 30 and 60 give vy = -(2 + 4) = -6 and vx = 1.5 + 5 = 6.5. The start point is
        // the same for every gun, since the ring fires at the bottom.
        EXPECT_FLOAT_EQ(shell.vx, 60.0f / 40.0f + 5.0f);
        EXPECT_FLOAT_EQ(shell.vy, -(30.0f / 15.0f + 4.0f));
    }
    EXPECT_EQ(playerFrame, 1) << "the ring leaves the pistols' clock alone";
    EXPECT_EQ(player_next_gun_to_fire, 0);
}

TEST_F(Weapons, TheRingSpinsUpToTopSpeedAndFiresOnEverySlot) {
    playerHands = 2;
    player_current_hand_count = 8;
    platform_test_key(KEY_LEFT_CONTROL, true);  // left Control spins it too
    std::vector<int> guns;
    // 266 frames at 0.05 reach 13.3, just under the limit; the next step would give 13.35 and is
    // capped.
    shots_over(266, &guns);
    EXPECT_LT(playerRingVelocity, 13.333333f);
    shots_over(1, &guns);  // 13.333333 / 0.05: top speed in frame 267
    EXPECT_EQ(playerRingVelocity, 13.333333f);
    guns.clear();
    std::vector<int> at = shots_over(270, &guns);  // 3600 degrees: 80 slots
    EXPECT_EQ(playerRingVelocity, 13.333333f);
    // One shot either way is allowed, because the count depends on where in a slot the run starts
    // and on rounding.
    EXPECT_NEAR(static_cast<int>(at.size()), 80, 1);
    for (size_t i = 1; i < guns.size(); i++) {
        // Adding 7 modulo 8 is stepping back by one: as the angle grows, gun 7 follows gun 0, then
        // gun 6.
        EXPECT_EQ(guns[i], (guns[i - 1] + 7) % 8) << "each gun in turn passes the bottom";
    }
    for (size_t i = 1; i < at.size(); i++) {
        EXPECT_TRUE(at[i] - at[i - 1] == 3 || at[i] - at[i - 1] == 4) << "one gun every 3.4 frames";
    }
}

// Each frame without the trigger takes 0.1 off the velocity before the ring turns, so the first
// turn is 0.9, not 1.0. The speed runs out after about ten frames and the last two show it staying
// at exactly 0.
TEST_F(Weapons, ReleasedTheRingCoastsDownWithoutFiring) {
    playerHands = 2;
    player_current_hand_count = 8;
    playerRingVelocity = 1.0f;
    playerRingRotation = 10.0f;
    std::vector<float> speeds;
    for (int f = 0; f < 12; f++) {
        EXPECT_EQ(frame(), -1);
        speeds.push_back(playerRingVelocity);
    }
    EXPECT_NEAR(speeds[0], 0.9f, 1e-6);
    EXPECT_NEAR(speeds[4], 0.5f, 1e-6);
    EXPECT_EQ(speeds[11], 0.0f) << "never below 0";
    EXPECT_NEAR(playerRingRotation, 10.0f + 0.9f + 0.8f + 0.7f + 0.6f + 0.5f + 0.4f + 0.3f + 0.2f + 0.1f,
                1e-4)
        << "it keeps turning while it slows down";

    // Coasting across a slot boundary fires nothing.
    playerRingRotation = 44.0f;
    // The velocity drops to 4.9 and the ring goes from 44 to 48.9, past the boundary at 45.
    playerRingVelocity = 5.0f;
    EXPECT_EQ(frame(), -1);
}

TEST_F(Weapons, TheHitscanTakesTheNearestEnemyInTheBandInFrontOfTheWall) {
    struct Case {
        const char* what;
        float left, width, depth;
        bool hit;
    };
    // Both edges of the band are inclusive: 120 + 35 = 155 still hits and 154.5 misses. Depth is
    // strict at both ends, so it must be above 0 and below the wall's 8.
    const Case cases[] = {
        {"over the centre", 150.0f, 20.0f, 5.0f, true},
        {"left edge on column 165", 165.0f, 30.0f, 5.0f, true},
        {"left edge past 165", 165.5f, 30.0f, 5.0f, false},
        {"right edge on column 155", 120.0f, 35.0f, 5.0f, true},
        {"right edge short of 155", 120.0f, 34.5f, 5.0f, false},
        {"as far as the wall", 150.0f, 20.0f, 8.0f, false},
        {"behind the wall", 150.0f, 20.0f, 9.0f, false},
        {"at depth 0", 150.0f, 20.0f, 0.0f, false},
        {"behind the camera", 150.0f, 20.0f, -2.0f, false},
    };
    raycaster_centre_column_distance = 8.0f;
    for (const Case& c : cases) {
        Enemy* enemy = place_enemy(3, ENEMY_MONK, c.left, c.width, c.depth);
        EXPECT_EQ(player_weapon_hitscan(), c.hit ? enemy : nullptr) << c.what;
    }
}

TEST_F(Weapons, TheHitscanSkipsProjectilesAndFreeRecordsAndKeepsTheEarlierOfATie) {
    raycaster_centre_column_distance = 10000.0f;
    // The farthest of the first five. Each of the others is nearer and in the band, so any one
    // that was not skipped would be returned instead.
    Enemy* far = place_enemy(0, ENEMY_DOG, 150.0f, 20.0f, 6.0f);
    place_enemy(1, ENEMY_UNGUIDED_PROJECTILE, 150.0f, 20.0f, 1.0f);
    place_enemy(2, ENEMY_GUIDED_PROJECTILE, 150.0f, 20.0f, 1.0f);
    Enemy* freed = place_enemy(3, ENEMY_MONK, 150.0f, 20.0f, 1.5f);
    freed->active = 0;
    Enemy* spriteless = place_enemy(4, ENEMY_MONK, 150.0f, 20.0f, 1.5f);
    spriteless->sprite = nullptr;
    EXPECT_EQ(player_weapon_hitscan(), far);

    Enemy* near = place_enemy(10, ENEMY_STATIC, 100.0f, 100.0f, 3.0f);
    place_enemy(11, ENEMY_FLOATER, 160.0f, 2.0f, 3.0f);
    place_enemy(12, ENEMY_ROCKETEER, 160.0f, 2.0f, 4.0f);
    EXPECT_EQ(player_weapon_hitscan(), near) << "of two at the same depth the earlier record wins";
    EXPECT_EQ(near->health, 3) << "the scan changes nothing";
}

TEST_F(Weapons, APistolShotHitsTheEnemyUnderAimAndWakesThoseWithinEightTiles) {
    playerPosition = Vector2{10.5f, 10.5f};
    Enemy* target = place_enemy(0, ENEMY_MONK, 140.0f, 40.0f, 3.0f);
    fixtureSprites[0].x = 10.5f;
    fixtureSprites[0].y = 7.5f;
    // The offsets are 7.9 and 6.5, both under 8, though the straight distance is about 10.2; the
    // test is a square, not a circle. The sprite's columns lie outside the aim band, so the dog is
    // woken and not shot.
    Enemy* near = place_enemy(1, ENEMY_DOG, 0.0f, 10.0f, 3.0f);
    fixtureSprites[1].x = 18.4f;  // inside the 16 x 16 square, behind the player
    fixtureSprites[1].y = 17.0f;
    Enemy* far = place_enemy(2, ENEMY_DOG, 0.0f, 10.0f, 3.0f);
    fixtureSprites[2].x = 18.5f;  // on its edge: outside
    fixtureSprites[2].y = 10.5f;
    hold_trigger();
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(target->health, 2);
    EXPECT_EQ(near->action, ACTION_APPROACH);
    EXPECT_EQ(far->action, ACTION_IDLE);

    // With every casing record in use the shot still hits.
    for (Shell& shell : player_shell_fx) {
        shell = Shell{0, 0.0f, 0.0f, 0.0f, 0.0f, -100.0f};
    }
    // Without this the pistol would still be in recoil from the shot above and would not fire.
    memset(playerHandsAnimationFrames, 0, sizeof(playerHandsAnimationFrames));
    PlatformPollInput();
    player_update_weapons();
    EXPECT_EQ(target->health, 1);
}

TEST_F(Weapons, TheRingScansTwiceAboveFortyNinthsSoTheEnemyBehindIsHitToo) {
    playerHands = 2;
    player_current_hand_count = 8;
    hold_trigger();
    struct Case {
        float velocity;  // before this frame's spin-up
        int behindHealth;
    };
    // The limit is 40 / 9, about 4.444, compared after the spin-up: 4.35 becomes 4.40 and scans
    // once, 4.40 becomes 4.45 and scans twice.
    const Case cases[] = {{4.35f, 3}, {4.40f, 2}, {13.333333f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity);
        Enemy* front = place_enemy(0, ENEMY_MONK, 150.0f, 20.0f, 2.0f);
        // With 1 health the front enemy is freed by the first scan, so a second scan passes over
        // it and reaches the one behind.
        front->health = 1;
        Enemy* behind = place_enemy(1, ENEMY_MONK, 150.0f, 20.0f, 4.0f);
        // From 44 degrees each of the three velocities carries the ring past 45, so every case
        // fires one gun.
        playerRingRotation = 44.0f;
        playerRingVelocity = c.velocity;
        player_update_weapons();
        EXPECT_EQ(front->active, 0) << "the first scan kills the front enemy";
        EXPECT_EQ(behind->health, c.behindHealth);
        // Clears what the kill threw out before the next case sets up the same two slots again.
        gib_remove_all();
    }
}

}  // namespace
