// Enemies: creation and actions, and the per-tick behaviours (sighting,
// turning, animation, the movement of each action).
#include <cmath>

#include "content.h"
#include "test_enemies.h"

namespace {

// ---------------------------------------------------------------------------
// Records and actions
// ---------------------------------------------------------------------------

TEST_F(Enemies, CreateDogFillsTheRecordAndItsSprite) {
    queue_draws({31});
    Enemy* dog = enemy_create(10.5f, 20.5f, ENEMY_DOG);
    // The table was just emptied, so the first record is the one taken.
    ASSERT_EQ(dog, &enemies[0]);
    EXPECT_EQ(dog->active, 1);
    EXPECT_EQ(dog->kind, ENEMY_DOG);
    EXPECT_FLOAT_EQ(dog->speed, 0.1f);
    EXPECT_EQ(dog->health, 2);
    EXPECT_EQ(dog->baseFrame, 192);
    EXPECT_EQ(dog->frame, 192);
    EXPECT_EQ(dog->action, ACTION_IDLE);
    EXPECT_EQ(dog->ticks, 0);
    EXPECT_EQ(dog->timer, 0);
    EXPECT_EQ(dog->flashTicks, 0);
    EXPECT_EQ(dog->velocityX, 0.0f);
    EXPECT_EQ(dog->velocityY, 0.0f);
    const Sprite* sprite = dog->sprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->x, 10.5f);
    EXPECT_EQ(sprite->y, 20.5f);
    EXPECT_EQ(sprite->frame, 192);
    EXPECT_EQ(sprite->active, 1);
    EXPECT_EQ(sprite->solid, 1);
    EXPECT_EQ(sprite->directional, 1);
    EXPECT_EQ(sprite->light, 0);
    EXPECT_EQ(sprite->z, 0.0f);
    EXPECT_EQ(sprite->priority, 10);
    // The facing draw: 31 / 10 - pi, in single precision.
    EXPECT_EQ(sprite->angle, 3.1f - 3.1415927f);
}

TEST_F(Enemies, EveryKindStartsFromItsRow) {
    struct Row {
        EnemyKind kind;
        float speed;
        int health;
        int frame;
        int directional;
        EnemyAction action;
    };
    const Row rows[] = {
        {ENEMY_STATIC, 0.0f, 1, 182, 0, ACTION_IDLE},
        {ENEMY_MONK, 0.015f, 3, 160, 1, ACTION_IDLE},
        {ENEMY_DOG, 0.1f, 2, 192, 1, ACTION_IDLE},
        {ENEMY_ROCKETEER, 0.025f, 15, 192, 1, ACTION_IDLE},
        {ENEMY_UNGUIDED_PROJECTILE, 0.18f, -1, 180, 0, ACTION_UNGUIDED_PROJECTILE},
        {ENEMY_GUIDED_PROJECTILE, 0.2f, -1, 212, 0, ACTION_GUIDED_PROJECTILE},
        {ENEMY_FLOATER, 0.03f, 30, 160, 1, ACTION_IDLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        Enemy* enemy = enemy_create(5.5f, 5.5f, row.kind);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->speed, row.speed);
        // The -1 in the projectile rows means that their health is not checked.
        if (row.health >= 0) {
            EXPECT_EQ(enemy->health, row.health);
        }
        EXPECT_EQ(enemy->frame, row.frame);
        EXPECT_EQ(enemy->sprite->frame, row.frame);
        EXPECT_EQ(enemy->action, row.action);
        EXPECT_EQ(enemy->sprite->directional, row.directional);
        EXPECT_EQ(enemy->sprite->solid, 1);
    }
    // Every facing lies on the tenth-radian grid from -pi to 2.9584073.
    for (const Enemy& enemy : enemies) {
        if (enemy.active) {
            // The bounds match whole draws from 0 to 61: 0 / 10 - pi is -3.1415927 and 61 / 10 -
            // pi is 2.9584073.
            EXPECT_GE(enemy.sprite->angle, -3.1415927f);
            EXPECT_LE(enemy.sprite->angle, 2.9584074f);
        }
    }
}

TEST_F(Enemies, FullTablesCreateNothing) {
    for (int i = 0; i < MAX_ENEMIES; i++) {
        ASSERT_NE(enemy_create(1.5f + i, 3.5f, ENEMY_MONK), nullptr);
    }
    // Counted before the refused call, so that a sprite taken and then left behind would show.
    int sprites = active_sprites();
    EXPECT_EQ(enemy_create(70.5f, 3.5f, ENEMY_DOG), nullptr);
    EXPECT_EQ(active_sprites(), sprites) << "a full enemy table takes no sprite";

    // A free record but no sprite to be had: the record stays free.
    enemy_despawn_all();
    fill_sprite_table(10);
    EXPECT_EQ(enemy_create(70.5f, 3.5f, ENEMY_DOG), nullptr);
    // A failure halfway must not leave an active record without a sprite, because the tick and the
    // helpers work through that pointer.
    EXPECT_EQ(enemies[0].active, 0);
    EXPECT_EQ(enemies[0].sprite, nullptr);
}

TEST_F(Enemies, SameActionChangesNothing) {
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f, 0.0f, ACTION_STRAFE);
    // Velocity and timer get values that a real change of action would reset, so a reset cannot go
    // unnoticed.
    monk->velocityX = 0.01f;
    monk->timer = 17;
    prng_reset_draw_count();
    enemy_set_action(monk, ACTION_STRAFE);
    EXPECT_EQ(monk->velocityX, 0.01f);
    EXPECT_EQ(monk->timer, 17);
    EXPECT_EQ(prng_draw_count(), 0u);
}

TEST_F(Enemies, FleeingDogYelpsAndMovesToItsRunningCells) {
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f);
    dog->velocityX = 0.05f;
    SoundLog log;
    // The flight time is 180 ticks plus the draw modulo 100: 199 gives 99 + 180 = 279, and the
    // monk's draw of 0 gives 180.
    queue_draws({199});
    enemy_set_action(dog, ACTION_FLEE);
    EXPECT_EQ(dog->action, ACTION_FLEE);
    EXPECT_EQ(dog->timer, 99 + 180);
    // The running cells start 8 after the dog's base frame of 192.
    EXPECT_EQ(dog->frame, 200);
    EXPECT_EQ(dog->sprite->frame, 200);
    EXPECT_EQ(dog->velocityX, 0.0f);
    EXPECT_EQ(log.played(SFX_DOG_PAIN), 1u);

    // A monk flees in silence.
    Enemy* monk = make(ENEMY_MONK, 20.5f, 10.5f);
    queue_draws({0});
    enemy_set_action(monk, ACTION_FLEE);
    EXPECT_EQ(monk->timer, 180);
    EXPECT_EQ(log.total(), 1u);
}

TEST_F(Enemies, AttackNeedsALineOfSight) {
    playerPosition = Vector2{20.5f, 10.5f};
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f);
    SoundLog log;
    enemy_set_action(monk, ACTION_ATTACK);
    EXPECT_EQ(monk->action, ACTION_ATTACK);
    // The attack cells start 16 after the monk's base frame of 160. They are not directional, so
    // the flag has to come back on when it leaves the attack.
    EXPECT_EQ(monk->frame, 176);
    EXPECT_EQ(monk->sprite->frame, 176);
    EXPECT_EQ(monk->timer, 90);
    EXPECT_EQ(monk->sprite->directional, 0);
    EXPECT_EQ(log.played(SFX_MONK_ATTACK), 1u);

    // A wall between them: a strafing monk approaches instead, silently.
    set_wall(15, 10);
    enemy_set_action(monk, ACTION_STRAFE);
    // A timer of 5 makes the reset visible: the approach that replaces the attack starts again
    // from 0.
    monk->timer = 5;
    enemy_set_action(monk, ACTION_ATTACK);
    EXPECT_EQ(monk->action, ACTION_APPROACH);
    EXPECT_EQ(monk->frame, 168);
    EXPECT_EQ(monk->sprite->frame, 168);
    EXPECT_EQ(monk->timer, 0);
    EXPECT_EQ(monk->sprite->directional, 1);
    EXPECT_EQ(log.played(SFX_MONK_ATTACK), 1u);

    // Already approaching: it keeps the action but its velocity and timer
    // are cleared; the sprite keeps its animation cell.
    monk->velocityX = 0.01f;
    monk->velocityY = 0.02f;
    monk->timer = 9;
    monk->sprite->frame = 169;
    enemy_set_action(monk, ACTION_ATTACK);
    EXPECT_EQ(monk->action, ACTION_APPROACH);
    EXPECT_EQ(monk->velocityX, 0.0f);
    EXPECT_EQ(monk->velocityY, 0.0f);
    EXPECT_EQ(monk->timer, 0);
    EXPECT_EQ(monk->sprite->frame, 169);
}

TEST_F(Enemies, FloaterSpeedGoesBackOnEveryChange) {
    Enemy* floater = make(ENEMY_FLOATER, 10.5f, 10.5f, 0.0f, ACTION_APPROACH);
    // 0.2 stands for a speed built up during an approach. Repeating the same action keeps it, and
    // a real change returns it to the starting 0.03.
    floater->speed = 0.2f;
    enemy_set_action(floater, ACTION_APPROACH);
    EXPECT_EQ(floater->speed, 0.2f) << "same action: nothing changes";
    enemy_set_action(floater, ACTION_BACKOFF);
    EXPECT_EQ(floater->speed, 0.03f);
}

TEST_F(Enemies, SeeingThePlayerNeedsTheWallPointFartherAway) {
    // A solid edge east of tile (11, 4) stops the ray at x = 12.
    world.eastEdgeSolid[tile_index(11, 4)] = 1;
    Enemy* dog = make(ENEMY_DOG, 10.5f, 4.5f);
    // The player is 1.4 away and the point where the ray stops is 1.5 away, so the dog sees him.
    // At x = 12.0 both distances are 1.5.
    playerPosition = Vector2{11.9f, 4.5f};
    EXPECT_TRUE(enemy_can_see_player(dog));
    playerPosition = Vector2{12.0f, 4.5f};
    EXPECT_FALSE(enemy_can_see_player(dog)) << "equal distances do not count";
    playerPosition = Vector2{13.5f, 4.5f};
    EXPECT_FALSE(enemy_can_see_player(dog));
}

// ---------------------------------------------------------------------------
// The tick and the movement behaviours
// ---------------------------------------------------------------------------

TEST_F(Enemies, IdleDogSpotsThePlayerInFront) {
    playerPosition = Vector2{10.5f, 5.5f};  // due -y, where facing 0 looks
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, 0.0f);
    SoundLog log;
    // 120 is above 114, so the dog acts this tick; 0 keeps it from turning; 10 is at most 63 and
    // selects the approach.
    queue_draws({120, 0, 10});
    enemy_tick_all();
    EXPECT_EQ(dog->action, ACTION_APPROACH);
    EXPECT_EQ(dog->frame, 200);
    EXPECT_EQ(dog->sprite->frame, 200);
    EXPECT_EQ(log.played(SFX_DOG_ALERT), 1u);

    // r3 above 63 strafes instead.
    Enemy* other = make(ENEMY_DOG, 12.5f, 10.5f, 0.0f);
    playerPosition = Vector2{12.5f, 5.5f};
    queue_draws({120, 0, 64});
    // The idle step is called directly, because a full tick would let the first dog, now
    // approaching, take some of the queued draws.
    enemy_tick_idle(other);
    EXPECT_EQ(other->action, ACTION_STRAFE);
}

TEST_F(Enemies, IdleDogFacingAwayNeverReacts) {
    playerPosition = Vector2{10.5f, 5.5f};
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, 3.1415927f);
    // 115 is the lowest draw that lets an idle enemy act. The second draw, 0, means no turn, and
    // with the player behind it the dog takes no third one.
    for (int r : {115, 120, 127}) {
        queue_draws({r, 0, 0});
        prng_reset_draw_count();
        enemy_tick_idle(dog);
        EXPECT_EQ(dog->action, ACTION_IDLE);
        EXPECT_EQ(prng_draw_count(), r <= 114 ? 1u : 2u) << "no sighting draw outside the view cone";
    }
}

TEST_F(Enemies, ViewConeWrapsAroundPi) {
    // Facing 3.0 and heading -3.0 differ by about 0.28 across the wrap.
    float heading = -3.0f;
    // A heading h points along (sin h, -cos h), so 0 is towards -y. Plain subtraction gives 6.0
    // radians between heading and facing, while the short way round is 2 pi - 6.0, about 0.28.
    playerPosition = Vector2{10.5f + 5.0f * sinf(heading), 10.5f - 5.0f * cosf(heading)};
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, 3.0f);
    queue_draws({120, 0, 10});
    enemy_tick_idle(dog);
    EXPECT_EQ(dog->action, ACTION_APPROACH);
}

TEST_F(Enemies, IdleTurnsByWholeRadiansAndWraps) {
    playerPosition = Vector2{10.5f, 100.5f};
    set_wall(10, 12);  // out of sight whichever way the turn goes
    struct Case {
        float angle;
        int quarterDraw;  // (draw % 31415) / 10000 picks -1, 0, 0, +1
        float expected;
    };
    // A draw of 0 gives 0 / 10000 = 0 and turns by -1; 15000 gives 1 and no turn; 31414 gives 3
    // and turns by +1. From 2.5 a turn of +1 reaches 3.5, past pi, so a full circle is taken off
    // and the result is about -2.78.
    const Case cases[] = {
        {0.0f, 0, -1.0f},
        {0.0f, 15000, 0.0f},
        {0.0f, 31414, 1.0f},
        {2.5f, 30000, 3.5f - 6.2831855f},
        {-2.5f, 5, -3.5f + 6.2831855f},
    };
    for (const Case& c : cases) {
        Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f, c.angle);
        // 127 lets the monk act, 116 makes it turn and the last number picks which way.
        queue_draws({127, 116, c.quarterDraw});
        enemy_tick_idle(monk);
        EXPECT_FLOAT_EQ(monk->sprite->angle, c.expected) << c.angle << " " << c.quarterDraw;
        enemy_despawn_all();
    }
}

// The cone is |rel| < pi/4 on either side of the facing; just outside it
// the enemy makes no sighting draw at all.
TEST_F(Enemies, IdleViewConeEndsAtAQuarterPiEitherSide) {
    playerPosition = Vector2{10.5f, 5.5f};  // heading 0 from the dog
    struct Case {
        float angle;
        bool spots;
    };
    const Case cases[] = {{0.785f, true}, {-0.785f, true}, {0.7854f, false}, {-0.7854f, false}};
    for (const Case& c : cases) {
        Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, c.angle);
        queue_draws({120, 0, 10});
        prng_reset_draw_count();
        enemy_tick_idle(dog);
        EXPECT_EQ(dog->action, c.spots ? ACTION_APPROACH : ACTION_IDLE) << c.angle;
        EXPECT_EQ(prng_draw_count(), c.spots ? 3u : 2u) << c.angle;
        enemy_despawn_all();
        prng_clear_queue();
    }
}

// A look around turns only when the second draw is above 115.
TEST_F(Enemies, IdleTurnsOnlyAboveOneHundredFifteen) {
    playerPosition = Vector2{10.5f, 100.5f};
    set_wall(10, 12);
    for (int r2 : {114, 115, 116, 127}) {
        Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f, 0.0f);
        queue_draws({127, r2, 0});
        prng_reset_draw_count();
        enemy_tick_idle(monk);
        bool turns = r2 > 115;
        EXPECT_EQ(monk->sprite->angle, turns ? -1.0f : 0.0f) << r2;
        EXPECT_EQ(prng_draw_count(), turns ? 3u : 2u) << r2;
        enemy_despawn_all();
        prng_clear_queue();
    }
}

TEST_F(Enemies, StaticKindDrawsNothingAndStaysPut) {
    Enemy* idol = make(ENEMY_STATIC, 10.5f, 10.5f, 0.0f);
    // The player stands two tiles straight ahead in open view, where another kind could react.
    playerPosition = Vector2{10.5f, 8.5f};
    prng_reset_draw_count();
    for (int i = 0; i < 50; i++) {
        enemy_tick_all();
    }
    EXPECT_EQ(prng_draw_count(), 0u);
    EXPECT_EQ(idol->action, ACTION_IDLE);
    EXPECT_EQ(idol->sprite->x, 10.5f);
}

TEST_F(Enemies, HitFlashBlinksAndAnimationStepsEveryTenTicks) {
    // A rocketeer holding an attack far from its shot draws nothing.
    playerPosition = Vector2{10.5f, 30.5f};
    Enemy* rocketeer = make(ENEMY_ROCKETEER, 10.5f, 10.5f, 0.0f, ACTION_ATTACK);
    ASSERT_EQ(rocketeer->action, ACTION_ATTACK);
    // The shot comes when the timer runs out, so 1000 keeps it and its draws out of the 31 ticks
    // watched here.
    rocketeer->timer = 1000;
    rocketeer->animPhase = 0;  // a reused record keeps its last phase
    // Three ticks before the hit set the count, so the first tick of the loop below is number 4.
    for (int i = 0; i < 3; i++) {
        enemy_tick_all();
    }
    enemy_hit(rocketeer);
    EXPECT_EQ(rocketeer->action, ACTION_ATTACK);
    std::vector<int> flashes;
    std::vector<int> frames;
    for (int tick = 4; tick <= 31; tick++) {
        enemy_tick_all();
        if (tick <= 11) {
            flashes.push_back(rocketeer->sprite->flash);
        }
        frames.push_back(rocketeer->sprite->frame);
    }
    // One hit is worth 8 flash ticks, and the sprite lights up on every second one, starting with
    // the first.
    EXPECT_EQ(flashes, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(rocketeer->sprite->flash, 0);
    // Ticks 4..31: cell 208 until tick 10, 209 from 10, 208 from 20, 209 from 30.
    for (size_t i = 0; i < frames.size(); i++) {
        int tick = static_cast<int>(i) + 4;
        // Integer division does the stepping: ticks 4 to 9 give 0 and cell 208, ticks 10 to 19
        // give 1 and cell 209, and tick 20 returns to 208.
        int expected = 208 + (tick / 10) % 2;
        EXPECT_EQ(frames[i], expected) << "tick " << tick;
    }
}

TEST_F(Enemies, FloaterSpeedsUpUntilAWallStopsIt) {
    // The player is far enough away that 300 ticks of growing speed do not bring the floater to
    // him.
    playerPosition = Vector2{120.5f, 64.5f};
    Enemy* floater = make(ENEMY_FLOATER, 5.5f, 64.5f, 0.0f, ACTION_APPROACH);
    for (int i = 0; i < 300; i++) {
        enemy_tick_all();
    }
    EXPECT_EQ(floater->action, ACTION_APPROACH);
    // Going from 0.03 to about 0.3 in 300 ticks is a gain of some 0.0009 a tick. The mean speed of
    // about 0.165 covers some 50 tiles, inside the bounds on x below.
    EXPECT_GE(floater->speed, 0.3f);
    EXPECT_LT(floater->speed, 0.302f);
    float x = floater->sprite->x;
    EXPECT_GT(x, 40.0f);
    EXPECT_LT(x, 110.0f);

    // Pressed against a wall it creeps up to half a tile from the face and
    // then drops back to 0.015 every tick.
    int wallX = static_cast<int>(x) + 1;
    set_wall(wallX, 64);
    for (int i = 0; i < 60; i++) {
        enemy_tick_all();
    }
    EXPECT_EQ(floater->speed, 0.015f);
    EXPECT_LT(floater->sprite->x, static_cast<float>(wallX) - 0.5f);
    EXPECT_GT(floater->sprite->x, static_cast<float>(wallX) - 0.6f);
    // Leaving the approach restores the starting speed from below as well as from above.
    enemy_set_action(floater, ACTION_STRAFE);
    EXPECT_EQ(floater->speed, 0.03f);
}

TEST_F(Enemies, ApproachAimsAtThePlayerAndAttacksWithinATile) {
    playerPosition = Vector2{20.5f, 14.5f};
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, 0.0f, ACTION_APPROACH);
    queue_draws({60});
    enemy_tick_approach(dog);
    // The offset of (10, 4) has length 10.77, so at speed 0.1 the velocity is about (0.093,
    // 0.037). The dog moves by it in the same tick that it aims.
    float d = sqrtf(10.0f * 10.0f + 4.0f * 4.0f);
    EXPECT_FLOAT_EQ(dog->velocityX, 10.0f / d * 0.1f);
    EXPECT_FLOAT_EQ(dog->velocityY, 4.0f / d * 0.1f);
    EXPECT_FLOAT_EQ(dog->sprite->x, 10.5f + dog->velocityX);
    EXPECT_FLOAT_EQ(dog->sprite->angle, atan2f(10.0f, -4.0f));

    // Within one tile at a re-aim: the attack begins.
    dog->sprite->x = 20.0f;
    dog->sprite->y = 14.0f;
    queue_draws({121});
    enemy_tick_approach(dog);
    EXPECT_EQ(dog->action, ACTION_ATTACK);
    EXPECT_EQ(dog->velocityX, 0.0f);
}

TEST_F(Enemies, StrafeAndBackOffAndFleeAim) {
    playerPosition = Vector2{10.5f, 5.5f};  // heading 0 from (10.5, 10.5)
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f, 0.0f, ACTION_STRAFE);
    // With these draws the monk goes a quarter turn from the heading to the player: pi / 2, which
    // is along +x at its speed of 0.015.
    queue_draws({10, 32});
    enemy_tick_strafe(monk);
    EXPECT_FLOAT_EQ(monk->sprite->angle, 1.5707964f);
    EXPECT_FLOAT_EQ(monk->velocityX, 0.015f);
    // NEAR is needed because the cosine of a float pi / 2 is not exactly zero.
    EXPECT_NEAR(monk->velocityY, 0.0f, 1e-9f);

    enemy_set_action(monk, ACTION_BACKOFF);
    // The strafe moved the monk by 0.015; putting it back in the player's column makes the retreat
    // run along y alone.
    monk->sprite->x = 10.5f;
    queue_draws({10});
    enemy_tick_backoff(monk);
    EXPECT_FLOAT_EQ(monk->velocityY, 0.0075f);  // away from the player, half speed
    EXPECT_EQ(monk->velocityX, 0.0f);

    enemy_set_action(monk, ACTION_FLEE);
    monk->timer = 200;
    queue_draws({127});
    enemy_tick_flee(monk);
    EXPECT_EQ(monk->action, ACTION_FLEE) << "a timer of 200 outlasts any draw";
    EXPECT_FLOAT_EQ(monk->velocityY, 0.015f);
    EXPECT_FLOAT_EQ(monk->sprite->angle, -3.1415927f);

    // Flight ends on a draw above the timer, and the tick still aims away.
    monk->timer = 51;
    queue_draws({60});
    enemy_tick_flee(monk);
    EXPECT_EQ(monk->action, ACTION_STRAFE);
    EXPECT_FLOAT_EQ(monk->velocityY, 0.015f);
}

TEST_F(Enemies, DroppedWhenAnotherOwnerTookTheSprite) {
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f);
    // Clearing the flag imitates a sprite record that was taken away. The tick must let go of the
    // enemy before it counts the tick, draws or plays a sound.
    dog->sprite->active = 0;
    SoundLog log;
    prng_reset_draw_count();
    enemy_tick_all();
    EXPECT_EQ(dog->active, 0);
    EXPECT_EQ(dog->ticks, 0);
    EXPECT_EQ(prng_draw_count(), 0u);
    EXPECT_EQ(log.total(), 0u);
}

// What sets one kind apart from another comes from its catalogue row, so a
// new row gets its behaviours without a word in the enemy code. Each row that
// is not a projectile is put through the branches its fields choose.
TEST_F(Enemies, EveryKindBehavesAsItsRowSays) {
    playerPosition = Vector2{10.5f, 20.5f};  // in plain sight, straight south
    for (const ContentKind& row : content_kinds) {
        if (row.projectile) {
            continue;  // never idle, approaching or hit
        }
        SCOPED_TRACE(row.label);

        // Idle: one that looks around draws for it; one that does not, nothing.
        Enemy* enemy = make(row.kind, 10.5f, 10.5f);
        queue_draws({0});
        prng_reset_draw_count();
        enemy_tick_idle(enemy);
        EXPECT_EQ(prng_draw_count(), row.looksAround ? 1u : 0u);
        prng_clear_queue();

        // Approaching on open ground it speeds up by its step; against a wall
        // it drops to its blocked speed.
        enemy_set_action(enemy, ACTION_APPROACH);
        queue_draws({127});
        enemy_tick_approach(enemy);
        float expected = row.speedStep > 0.0f ? row.speed + row.speedStep : row.speed;
        EXPECT_EQ(enemy->speed, expected);
        set_wall(10, 11);
        float y = enemy->sprite->y;
        queue_draws({127});
        enemy_tick_approach(enemy);
        if (row.speed > 0.0f) {
            if (row.speedStep > 0.0f) {
                expected += row.speedStep;
            }
            EXPECT_EQ(enemy->sprite->y, y) << "the wall stopped the step";
            EXPECT_EQ(enemy->speed, row.blockedSpeed > 0.0f ? row.blockedSpeed : expected);
        }
        world.walls[tile_index(10, 11)] = 0;

        // The lowest draw of an approach starts an attack only from afar.
        queue_draws({0});
        enemy_tick_approach(enemy);
        EXPECT_EQ(enemy->action, row.attacksFromAfar ? ACTION_ATTACK : ACTION_APPROACH);
        prng_clear_queue();

        // A hit it survives while busy sends it off only if it flees when hit.
        if (row.health > 1) {
            enemy_set_action(enemy, ACTION_STRAFE);
            queue_draws({127, 0});
            prng_reset_draw_count();
            enemy_hit(enemy);
            EXPECT_EQ(enemy->action, row.fleesWhenHit ? ACTION_FLEE : ACTION_STRAFE);
            EXPECT_EQ(prng_draw_count(), row.fleesWhenHit ? 2u : 0u);
            prng_clear_queue();
        }
        enemy_despawn_all();
    }
}

}  // namespace
