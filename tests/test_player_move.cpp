// The player's frame through the real tick: held keys and the pointer in,
// position, facing and the overlay's state out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "content.h"
#include "controls.h"
#include "enemy.h"
#include "messagePopup.h"
#include "platform/platform_test.h"
#include "player.h"
#include "test_support.h"
#include "vantorline.h"
#include "world.h"

namespace {

class PlayerMove : public testing::Test {
protected:
    void SetUp() override {
        test_fresh_game();
        // Load a level the way the game does, then swap in an empty room so
        // each test builds only what it needs.
        vantor_game_in_progress = false;
        vantor_current_level_index = 0;
        tick();
        clear_world();
        player_hand_count_at_start_of_map = 1;
        player_reset();
        playerPosition = Vector2{20.5f, 20.5f};
        playerRotation = 0.0f;
        playerDamageFlash = 0.0f;
        playerLightEmission = 0.0f;
        playerHandsActivation = 1.0f;
        // Casings another test left in flight would move on their own.
        for (Shell& shell : player_shell_fx) {
            shell.frame = -1;
        }
    }
    void TearDown() override {
        test_release_input();
        controls_set_defaults();
    }
    static void clear_world() {
        memset(world.walls, 0, sizeof(world.walls));
        memset(world.eastEdgeSolid, 0, sizeof(world.eastEdgeSolid));
        memset(world.southEdgeSolid, 0, sizeof(world.southEdgeSolid));
        memset(world.triggerIds, 0, sizeof(world.triggerIds));
        memset(world_untriggered_spawners, 0, sizeof(world_untriggered_spawners));
        for (Sprite& sprite : world.sprites) {
            sprite.active = 0;
        }
        for (Sprite*& pickup : world_pickup_sprites) {
            pickup = nullptr;
        }
    }
    // Input injected before this takes effect at the poll here, as a device
    // event between two frames would.
    static void tick() {
        PlatformPollInput();
        test_console_begin();
        vantorline_tick();
        test_console_end();
    }
    static void hold(int key, bool down = true) { platform_test_key(key, down); }
    static float distance(Vector2 a, Vector2 b) { return hypotf(a.x - b.x, a.y - b.y); }
};

TEST_F(PlayerMove, WalkingForwardFollowsTheFacingAndSlidesAlongAWall) {
    hold(KEY_W);
    tick();
    EXPECT_FLOAT_EQ(playerPosition.x, 20.5f);
    EXPECT_FLOAT_EQ(playerPosition.y, 20.5f - 0.0625f) << "facing 0 looks toward -y";

    // Facing north-east into a wall to the east: x is held, y goes on.
    for (int y = 0; y < MAP_SIZE; y++) {
        // The wall fills the whole column, so the player can't slip round its end.
        world.walls[tile_index(21, y)] = 1;
    }
    playerPosition = Vector2{20.4f, 20.5f};
    playerRotation = 0.7853982f;
    // Each step adds 0.0625 * 0.7071, about 0.0442, per axis. Two steps bring x from 20.4 to about
    // 20.488; a third would pass 20.5, so x stops there. y takes all 20 steps and ends near
    // 19.616.
    for (int frame = 0; frame < 20; frame++) {
        tick();
    }
    EXPECT_LT(playerPosition.x, 20.5f) << "half a tile before the wall";
    EXPECT_GT(playerPosition.x, 20.45f);
    EXPECT_NEAR(playerPosition.y, 20.5f - 20 * 0.0625f * 0.70710678f, 1e-4f);
}

TEST_F(PlayerMove, EveryDirectionStepsTheSameLengthAndOppositesCancel) {
    struct Case {
        // A 0 in the second place means that the case uses one key.
        int keys[2];
        float rotation;
    };
    const Case cases[] = {
        {{KEY_W, KEY_D}, 0.3f}, {{KEY_S, KEY_A}, 2.0f}, {{KEY_D, 0}, 5.5f}, {{KEY_S, 0}, 1.0f}};
    for (const Case& c : cases) {
        playerPosition = Vector2{20.5f, 20.5f};
        playerRotation = c.rotation;
        for (int key : c.keys) {
            if (key != 0) {
                hold(key);
            }
        }
        Vector2 before = playerPosition;
        tick();
        // Two keys simply added would step about 0.088, so the diagonal must be scaled back to
        // 0.0625. The tolerance is about one float step, since floats near 20.5 lie some 1.9e-6
        // apart.
        EXPECT_NEAR(distance(before, playerPosition), 0.0625f, 2e-6f) << c.keys[0] << " at " << c.rotation;
        // Lets go of this case's keys, which would otherwise add to those of the next one.
        platform_test_reset_input();
    }

    // Forward with strafe right at facing 0 goes north-east.
    playerPosition = Vector2{20.5f, 20.5f};
    playerRotation = 0.0f;
    hold(KEY_W);
    hold(KEY_D);
    tick();
    EXPECT_NEAR(playerPosition.x - 20.5f, 0.0625f * 0.70710678f, 1e-6f);
    EXPECT_NEAR(playerPosition.y - 20.5f, -0.0625f * 0.70710678f, 1e-6f);

    // W and D are still held, so all four directions are now pressed and cancel out.
    hold(KEY_S);
    hold(KEY_A);
    Vector2 before = playerPosition;
    // Standing still takes 0.1 off the sway, giving 0.25; a walking frame would add 0.05 and give
    // 0.40.
    playerHandsSwingEnergy = 0.35f;
    tick();
    EXPECT_EQ(playerPosition.x, before.x);
    EXPECT_EQ(playerPosition.y, before.y);
    EXPECT_FLOAT_EQ(playerHandsSwingEnergy, 0.25f) << "cancelled keys sway down like standing still";
}

TEST_F(PlayerMove, TurningWrapsIntoZeroToTwoPiAndShiftsTheCasings) {
    for (Shell& shell : player_shell_fx) {
        shell.x = 100.0f;
    }
    hold(KEY_Q);
    tick();
    EXPECT_FLOAT_EQ(playerRotation, 6.2831855f - 0.0484f);
    // The casings shift by 60 per radian turned: 0.0484 * 60 = 2.904, to the right when the player
    // turns left.
    EXPECT_FLOAT_EQ(player_shell_fx[0].x, 100.0f + 0.0484f * 60.0f);
    EXPECT_FLOAT_EQ(player_shell_fx[15].x, 100.0f + 0.0484f * 60.0f) << "every record, in use or not";
    hold(KEY_Q, false);

    // A turn that lands exactly on 2 pi stays there; only more than that wraps.
    float start = 6.2831855f - 0.0484f;
    // The case rests on float rounding, so this first makes sure that the sum lands exactly on the
    // limit.
    ASSERT_EQ(start + 0.0484f, 6.2831855f);
    playerRotation = start;
    hold(KEY_E);
    tick();
    EXPECT_EQ(playerRotation, 6.2831855f);
    tick();
    EXPECT_NEAR(playerRotation, 0.0484f, 1e-6f);

    // Adding a turn no longer changes a facing this large, so plain
    // subtraction would never end: it is brought into range all the same.
    hold(KEY_E, false);
    // Near 3.0e12 neighbouring floats are 262144 apart, so taking off 6.28 leaves the value as it
    // was.
    for (float wild : {3.0e12f, -7.5e20f, INFINITY, NAN}) {
        playerRotation = wild;
        tick();
        // A comparison with NaN is false, so these two checks also fail if the facing stays NaN.
        EXPECT_GE(playerRotation, 0.0f) << wild;
        EXPECT_LE(playerRotation, 6.2831855f) << wild;
    }
}

TEST_F(PlayerMove, ALeftClickCapturesThePointerSoMovingTheMouseTurns) {
    platform_test_mouse_move(200, 0);
    tick();
    EXPECT_EQ(playerRotation, 0.0f) << "a free pointer does not turn";

    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    tick();
    EXPECT_TRUE(IsCursorHidden());
    EXPECT_EQ(GetMouseX(), 640);
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, false);

    // Moving 40 at mouse speed 1.0 turns by ten key steps, 0.484. The total starts from 0, so
    // neither the earlier move of 200 nor the jump of the pointer to 640 counted as a turn. The
    // button is already up, so the capture outlasts the click.
    platform_test_mouse_move(40, 0);
    tick();
    EXPECT_FLOAT_EQ(playerRotation, 10.0f * 0.0484f);

    platform_test_mouse_button(MOUSE_RIGHT_BUTTON, true);
    tick();
    EXPECT_FALSE(IsCursorHidden());
    platform_test_mouse_move(40, 0);
    tick();
    EXPECT_FLOAT_EQ(playerRotation, 10.0f * 0.0484f);
}

TEST_F(PlayerMove, NumberKeysSetTheMouseSpeedAndTheLastHeldWins) {
    hold(KEY_THREE);
    hold(KEY_FIVE);
    tick();
    EXPECT_FLOAT_EQ(controls_mouse_sensitivity, 1.26f);
    EXPECT_STREQ(currentMessage, "Mouse speed 5");
    // Releases 3 and 5, so that 0 is the one number key held at the next poll.
    platform_test_reset_input();

    hold(KEY_ZERO);
    tick();
    EXPECT_FLOAT_EQ(controls_mouse_sensitivity, 14.6f) << "stored without the settings file's limit";
    EXPECT_STREQ(currentMessage, "Mouse speed 9000+");
    controls_mouse_sensitivity = 1.0f;
    tick();
    EXPECT_FLOAT_EQ(controls_mouse_sensitivity, 14.6f) << "a held key sets it every frame";
}

// Each number key alone, pressed on a real keyboard (the keyboard's own
// event through the poll's translation), including the last of the digit row.
TEST_F(PlayerMove, EachNumberKeyAloneSetsItsOwnMouseSpeed) {
    struct Row {
        int key;
        const char* message;
        float sensitivity;
    };
    const Row rows[] = {{KEY_ONE, "Mouse speed 1", 0.1f},    {KEY_TWO, "Mouse speed 2", 0.39f},
                        {KEY_THREE, "Mouse speed 3", 0.68f}, {KEY_FOUR, "Mouse speed 4", 0.97f},
                        {KEY_FIVE, "Mouse speed 5", 1.26f},  {KEY_SIX, "Mouse speed 6", 1.55f},
                        {KEY_SEVEN, "Mouse speed 7", 1.84f}, {KEY_EIGHT, "Mouse speed 8", 2.13f},
                        {KEY_NINE, "Mouse speed 9", 2.42f},  {KEY_ZERO, "Mouse speed 9000+", 14.6f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        controls_mouse_sensitivity = 1.0f;
        messagepopup_clear();
        currentMessage = nullptr;
        platform_test_push_device_key(row.key, true);
        tick();
        EXPECT_EQ(controls_mouse_sensitivity, row.sensitivity);
        ASSERT_NE(currentMessage, nullptr);
        EXPECT_STREQ(currentMessage, row.message);
        platform_test_push_device_key(row.key, false);
        tick();
    }
    // The keypad's digits and the function keys set nothing.
    for (int key : {KEY_F1, KEY_F12, KEY_KP_1, KEY_KP_9, KEY_KP_0}) {
        controls_mouse_sensitivity = 1.0f;
        platform_test_push_device_key(key, true);
        tick();
        EXPECT_EQ(controls_mouse_sensitivity, 1.0f) << "key " << key;
        platform_test_push_device_key(key, false);
        tick();
    }
}

// Strafing follows the facing's right-hand side at any angle, not only on
// the axes where sine and cosine are 0 or 1.
TEST_F(PlayerMove, StrafingOffTheAxesStepsAlongTheRightHandVector) {
    struct Case {
        int key;
        float rotation;
        float side;  // +1 right, -1 left
    };
    const Case cases[] = {{KEY_D, 0.3f, 1.0f},
                          {KEY_A, 0.3f, -1.0f},
                          {KEY_D, 2.0f, 1.0f},
                          {KEY_A, 4.0f, -1.0f},
                          {KEY_D, 5.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        playerPosition = Vector2{20.5f, 20.5f};
        playerRotation = c.rotation;
        hold(c.key);
        tick();
        hold(c.key, false);
        // Right of facing r is (sin(r + pi/2), -cos(r + pi/2)) = (cos r, sin r).
        EXPECT_NEAR(playerPosition.x - 20.5f, c.side * 0.0625f * cosf(c.rotation), 2e-6f);
        EXPECT_NEAR(playerPosition.y - 20.5f, c.side * 0.0625f * sinf(c.rotation), 2e-6f);
    }
}

// Starting from raised hands and no flash, so the steps are seen before
// the limits of 0 and 1 take over.
TEST_F(PlayerMove, DeadHandsSinkAndTheFlashRisesByTheirSteps) {
    playerScene = 1;
    playerHandsActivation = 1.0f;
    playerDamageFlash = 0.0f;
    const float activation[] = {0.9875f, 0.975f, 0.9625f};
    const float flash[] = {0.05f, 0.1f, 0.15f};
    for (int frame = 0; frame < 3; frame++) {
        tick();
        EXPECT_FLOAT_EQ(playerHandsActivation, activation[frame]) << "frame " << frame;
        EXPECT_FLOAT_EQ(playerDamageFlash, flash[frame]) << "frame " << frame;
    }
    playerScene = 0;
}

// The enemies run before the player in a tick, so a bite is judged by where
// the player stood before this frame's step.
TEST_F(PlayerMove, EnemiesActOnThePositionFromBeforeTheStep) {
    struct Case {
        float dogY;  // the player walks north from 20.5
        bool bitten;
    };
    // 0.97 behind and walking away: in reach before the step, 1.03 after.
    // 1.03 ahead and walking towards it: out of reach before, 0.97 after.
    const Case cases[] = {{20.5f + 0.97f, true}, {20.5f - 1.03f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dogY);
        enemy_despawn_all();
        playerPosition = Vector2{20.5f, 20.5f};
        playerRotation = 0.0f;
        playerHealth = 100;
        Enemy* dog = enemy_create(20.5f, c.dogY, ENEMY_DOG);
        ASSERT_NE(dog, nullptr);
        enemy_set_action(dog, ACTION_ATTACK);
        ASSERT_EQ(dog->action, ACTION_ATTACK);
        dog->timer = 41;  // the reach check comes in the next tick
        hold(KEY_W);
        tick();
        hold(KEY_W, false);
        ASSERT_NEAR(playerPosition.y, 20.5f - 0.0625f, 1e-6f) << "the player stepped";
        EXPECT_EQ(playerHealth, c.bitten ? 95 : 100);
        EXPECT_EQ(dog->action == ACTION_ATTACK, c.bitten);
    }
    enemy_despawn_all();
    playerHealth = 100;
}

TEST_F(PlayerMove, EachFrameRaisesTheHandsAndFadesLightFlashAndSway) {
    // One frame adds 0.05 to the hands, takes an eighth off the light (255 to 223.125) and takes
    // 0.05 off the flash.
    playerHandsActivation = 0.0f;
    playerLightEmission = 255.0f;
    playerDamageFlash = 0.5f;
    playerHandsSwingEnergy = 0.05f;
    tick();
    EXPECT_FLOAT_EQ(playerHandsActivation, 0.05f);
    EXPECT_FLOAT_EQ(playerLightEmission, 255.0f - 255.0f * 0.125f);
    EXPECT_FLOAT_EQ(playerDamageFlash, 0.45f);
    EXPECT_EQ(playerHandsSwingEnergy, 0.0f) << "0.1 or less drops to rest";

    // Both values would overshoot: 0.98 + 0.05 is held at 1 and 0.02 - 0.05 at 0.
    playerHandsActivation = 0.98f;
    playerDamageFlash = 0.02f;
    // Walking adds 0.05, making 3.17. That is past pi, so about 0.028 remains.
    playerHandsSwingEnergy = 3.12f;
    hold(KEY_W);
    tick();
    EXPECT_EQ(playerHandsActivation, 1.0f);
    EXPECT_EQ(playerDamageFlash, 0.0f);
    EXPECT_NEAR(playerHandsSwingEnergy, 3.12f + 0.05f - 3.1415927f, 1e-6f) << "the sway wraps past pi";
}

TEST_F(PlayerMove, PickupsWithinReachAreTakenAndSolidSpritesPushAStandingPlayer) {
    Sprite& gun = world.sprites[3];
    gun = Sprite{};
    gun.active = 1;
    gun.frame = FRAME_GUN_PICKUP;
    gun.x = 20.5f;
    // 0.9 away, just within the reach of 1.0.
    gun.y = 21.4f;
    Sprite& health = world.sprites[4];
    health = gun;
    health.frame = FRAME_HEALTH_PICKUP;
    health.y = 21.5f;  // exactly 1.0 away: out of reach
    // The pickup list holds pointers into world.sprites, so taking the gun shows up as its active
    // flag going to 0.
    world_pickup_sprites[0] = &gun;
    world_pickup_sprites[1] = &health;

    tick();
    EXPECT_EQ(player_current_hand_count, 2);
    // The hands started at 1.0. Ending at 0.05 and not 0 shows that the pickup comes before the
    // raise within the frame.
    EXPECT_FLOAT_EQ(playerHandsActivation, 0.05f) << "a new gun drops the hands, then they rise";
    EXPECT_EQ(gun.active, 0);
    EXPECT_EQ(playerHealth, 100);
    EXPECT_EQ(health.active, 1);

    Sprite& barrel = world.sprites[5];
    barrel = Sprite{};
    barrel.active = 1;
    barrel.solid = 1;
    // The barrel stands 0.1 to the east on the same y, so the push goes straight west until the
    // two are 0.275 apart.
    barrel.x = 20.6f;
    barrel.y = 20.5f;
    tick();
    EXPECT_NEAR(playerPosition.x, 20.6f - 0.275f, 1e-5f) << "pushed aside without a key held";
    EXPECT_FLOAT_EQ(playerPosition.y, 20.5f);
}

// Entering a tile fires its trigger once. Type 9 spawners are used up when
// offered, so the entries left show the square swept: 32 tiles before to 31
// after the tile left, clipped to the map.
TEST_F(PlayerMove, EnteringANewTileFiresItsTriggerAndSweepsTheSpawnersAroundTheTileLeft) {
    // Around tile (10, 10) the sweep runs from -22, clipped to 0, up to 41 on both axes. A 42 in
    // either coordinate is therefore just outside, while (0, 0), (41, 41) and (41, 0) are inside.
    const int spawners[][2] = {{0, 0}, {41, 41}, {42, 10}, {10, 42}, {41, 0}};
    auto arm = [&] {
        for (const auto& at : spawners) {
            world_untriggered_spawners[tile_index(at[0], at[1])] = 9;
        }
    };
    auto armed = [&](int i) {
        return world_untriggered_spawners[tile_index(spawners[i][0], spawners[i][1])] != 0;
    };

    arm();
    Trigger& trigger = world.triggers[7];
    trigger.activable = TRIGGER_REPEAT;
    trigger.type = TRIGGER_MESSAGE;
    strcpy(trigger.data, "tile (11, 10)");
    trigger.activationCount = 0;
    // Trigger 7 lies on both the tile left and the tile entered, so a call for each would bring
    // the count to 2.
    world.triggerIds[tile_index(10, 10)] = 7;
    world.triggerIds[tile_index(11, 10)] = 7;
    playerPosition = Vector2{10.5f, 10.5f};
    playerRotation = 1.5707964f;  // east
    hold(KEY_W);
    // Seven steps reach 10.5 + 7 * 0.0625 = 10.9375, still tile 10. The eighth lands on 11.0 and
    // enters the next tile.
    for (int frame = 0; frame < 7; frame++) {
        tick();
    }
    ASSERT_EQ(static_cast<int>(playerPosition.x), 10) << "still inside the first tile";
    for (int i = 0; i < 5; i++) {
        EXPECT_TRUE(armed(i)) << "no sweep while inside one tile, spawner " << i;
    }
    EXPECT_EQ(trigger.activationCount, 0) << "no trigger call while inside one tile";
    tick();
    ASSERT_EQ(static_cast<int>(playerPosition.x), 11);
    EXPECT_EQ(trigger.activationCount, 1) << "one trigger call, for the tile entered";
    // In the order of the spawners list. A sweep around the new tile would reach x 42 and use up
    // (42, 10) as well.
    const bool swept[] = {true, true, false, false, true};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(!armed(i), swept[i]) << "spawner " << i;
    }

    // A diagonal step that changes both coordinates sweeps around the old tile.
    hold(KEY_W, false);
    // The first sweep used up three of the spawners, so they are set again.
    arm();
    // One step adds about 0.044 to each axis, giving 11.034, so x and y change tile in the same
    // frame. A sweep around (11, 11) would reach 42 and take the two spawners that must stay.
    playerPosition = Vector2{10.99f, 10.99f};
    playerRotation = 2.3561945f;  // south-east
    hold(KEY_W);
    tick();
    ASSERT_EQ(static_cast<int>(playerPosition.x), 11);
    ASSERT_EQ(static_cast<int>(playerPosition.y), 11);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(!armed(i), swept[i]) << "spawner " << i;
    }
}

TEST_F(PlayerMove, WhileDeadOnlyTheDeathFadeRuns) {
    playerScene = 1;
    // Death reverses both fades: the hands sink and the flash grows. These starting values are
    // close enough to the ends that two frames must stop at exactly 0 and 1.
    playerHandsActivation = 0.01f;
    playerDamageFlash = 0.98f;
    playerLightEmission = 100.0f;
    Vector2 before = playerPosition;
    // Walking, turning, mouse speed, pointer capture and a gun at the player's own position are
    // all offered at once, and none of them may act.
    hold(KEY_W);
    hold(KEY_E);
    hold(KEY_ZERO);
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    Sprite& gun = world.sprites[3];
    gun = Sprite{};
    gun.active = 1;
    gun.frame = FRAME_GUN_PICKUP;
    gun.x = playerPosition.x;
    gun.y = playerPosition.y;
    world_pickup_sprites[0] = &gun;

    for (int frame = 0; frame < 2; frame++) {
        // Cleared before each frame, so the text found afterwards was set by that frame.
        messagepopup_clear();
        tick();
        EXPECT_STREQ(currentMessage, "YOU DIED\nPRESS SPACE TO RESTART") << "shown again every frame";
    }
    EXPECT_EQ(playerHandsActivation, 0.0f);
    EXPECT_EQ(playerDamageFlash, 1.0f);
    // A living player's light would have dropped to 87.5 after one frame.
    EXPECT_EQ(playerLightEmission, 100.0f);
    EXPECT_EQ(playerPosition.x, before.x);
    EXPECT_EQ(playerPosition.y, before.y);
    EXPECT_EQ(playerRotation, 0.0f);
    // Still the default; the held 0 key would have set 14.6.
    EXPECT_EQ(controls_mouse_sensitivity, 1.0f);
    EXPECT_FALSE(IsCursorHidden());
    EXPECT_EQ(gun.active, 1);
    EXPECT_EQ(player_current_hand_count, 1);
}

}  // namespace
