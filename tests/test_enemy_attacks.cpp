// Enemies' attacks and projectiles, damage and death, alerts and removal.
#include <cmath>

#include "test_enemies.h"

namespace {

// ---------------------------------------------------------------------------
// Attacks and projectiles
// ---------------------------------------------------------------------------

TEST_F(Enemies, DogBitesAfterTenTicksThenEveryForty) {
    playerPosition = Vector2{10.5f, 9.6f};  // 0.9 away
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f);
    // Made before the switch to attacking, because the attack sound is checked straight after the
    // switch, before a single tick has run.
    SoundLog log;
    enemy_set_action(dog, ACTION_ATTACK);
    ASSERT_EQ(dog->action, ACTION_ATTACK);
    EXPECT_EQ(log.played(SFX_DOG_ATTACK), 1u);
    std::vector<int> biteTicks;
    // The last tick is chosen to end on a bite: 10, then 40 more each time, gives 50, 90 and 130.
    // Four bites of 5 take the health from 100 to 80, so the player is never near death.
    for (int tick = 1; tick <= 130; tick++) {
        int before = playerHealth;
        enemy_tick_all();
        if (playerHealth != before) {
            EXPECT_EQ(before - playerHealth, 5);
            biteTicks.push_back(tick);
        }
    }
    EXPECT_EQ(biteTicks, (std::vector<int>{10, 50, 90, 130}));
    EXPECT_EQ(dog->action, ACTION_ATTACK);
}

TEST_F(Enemies, DogOutOfReachStrafesOrApproaches) {
    for (int r : {64, 65}) {
        Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f);
        playerPosition = Vector2{10.5f, 9.6f};
        enemy_set_action(dog, ACTION_ATTACK);
        // The first bite falls on the tenth attack tick, so nine ticks with the player in reach
        // bring the dog to the brink. Moving the player only now shows that reach is judged on the
        // biting tick itself.
        for (int i = 0; i < 9; i++) {
            enemy_tick_attack(dog);
        }
        playerPosition = Vector2{10.5f, 9.5f};  // exactly 1.0: out of reach
        // The queued draw picks what a dog that cannot bite does next: up to 64 it strafes, from
        // 65 it approaches.
        queue_draws({r});
        enemy_tick_attack(dog);
        EXPECT_EQ(dog->action, r <= 64 ? ACTION_STRAFE : ACTION_APPROACH);
        EXPECT_EQ(playerHealth, 100);
        enemy_despawn_all();
    }
}

TEST_F(Enemies, MonkFiresABurstOfFourWithOneSound) {
    playerPosition = Vector2{40.5f, 10.5f};
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f);
    enemy_set_action(monk, ACTION_ATTACK);
    ASSERT_EQ(monk->action, ACTION_ATTACK);
    SoundLog log;
    std::vector<int> shotTicks;
    std::vector<int> soundTicks;
    for (int tick = 1; tick <= 90; tick++) {
        // New shots are seen as a rise in the number of live projectiles. That works because none
        // is lost meanwhile: the player is 30 away, and at 0.18 a tick the first shot covers
        // little more than 1 before the loop ends.
        int before = active_enemies_of_kind(ENEMY_UNGUIDED_PROJECTILE);
        unsigned long soundsBefore = log.played(SFX_MONK_SHOOT);
        // Queued only for the final tick, since draws queued earlier would be used up by the shots
        // before it. The second draw keeps the monk attacking, which the action and the timer of
        // 30 confirm below.
        if (tick == 90) {
            queue_draws({0, 0});  // the last projectile's facing, then stay
        }
        enemy_tick_all();
        if (active_enemies_of_kind(ENEMY_UNGUIDED_PROJECTILE) > before) {
            shotTicks.push_back(tick);
        }
        if (log.played(SFX_MONK_SHOOT) > soundsBefore) {
            soundTicks.push_back(tick);
        }
    }
    EXPECT_EQ(shotTicks, (std::vector<int>{84, 86, 88, 90}));
    EXPECT_EQ(soundTicks, (std::vector<int>{84})) << "the sound comes with the burst's first shot";
    EXPECT_EQ(log.played(SFX_MONK_SHOOT), 1u);
    EXPECT_EQ(monk->action, ACTION_ATTACK);
    EXPECT_EQ(monk->timer, 30);
}

TEST_F(Enemies, ProjectileLeavesFourStepsAhead) {
    playerPosition = Vector2{15.5f, 10.5f};
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f);
    enemy_set_action(monk, ACTION_ATTACK);
    // With the timer at 7 the very next attack tick fires, which saves running the long wait
    // before a burst.
    monk->timer = 7;
    enemy_tick_attack(monk);
    // The monk took the first record of the emptied table, so its shot is expected in the second.
    Enemy* shot = &enemies[1];
    ASSERT_EQ(shot->active, 1);
    EXPECT_EQ(shot->kind, ENEMY_UNGUIDED_PROJECTILE);
    // The player is 5 away along x, yet the speed is 0.18: the offset gives only the direction,
    // not the pace.
    EXPECT_FLOAT_EQ(shot->velocityX, 0.18f);
    EXPECT_EQ(shot->velocityY, 0.0f);
    // Four steps of 0.18 make 0.72, added to the monk's own x.
    EXPECT_FLOAT_EQ(shot->sprite->x, 10.5f + 0.72f);
    EXPECT_EQ(shot->sprite->y, 10.5f);
}

TEST_F(Enemies, RocketeerFiresOneGuidedProjectileAndDecides) {
    playerPosition = Vector2{30.5f, 10.5f};
    Enemy* rocketeer = make(ENEMY_ROCKETEER, 10.5f, 10.5f);
    enemy_set_action(rocketeer, ACTION_ATTACK);
    SoundLog log;
    struct Case {
        int decision;
        EnemyAction action;
    };
    const Case cases[] = {
        {63, ACTION_ATTACK}, {64, ACTION_APPROACH}, {80, ACTION_STRAFE}, {110, ACTION_BACKOFF}};
    for (const Case& c : cases) {
        // The case before may have left the rocketeer approaching or strafing, so each one puts it
        // back to attacking before the timer is set.
        enemy_set_action(rocketeer, ACTION_ATTACK);
        rocketeer->timer = 1;
        // The first draw goes to the new projectile's facing and the second to the decision. 63
        // and 64 sit on either side of the line between attacking on and approaching.
        queue_draws({0, c.decision});
        enemy_tick_attack(rocketeer);
        EXPECT_EQ(rocketeer->action, c.action) << c.decision;
        if (c.action == ACTION_ATTACK) {
            EXPECT_EQ(rocketeer->timer, 30);
        }
    }
    // Only the rocketeer is ticked, never its projectiles, so all four shots are still there to be
    // counted.
    EXPECT_EQ(active_enemies_of_kind(ENEMY_GUIDED_PROJECTILE), 4);
    EXPECT_EQ(log.played(SFX_ROCKETEER_SHOOT), 4u);
}

TEST_F(Enemies, ProjectileStrikesWithinReachAndFliesOnOtherwise) {
    struct Case {
        EnemyKind kind;
        float gap;  // distance to the player after the move
        int health;
        bool flying;
    };
    const Case cases[] = {
        {ENEMY_UNGUIDED_PROJECTILE, 0.7f, 95, false},
        {ENEMY_UNGUIDED_PROJECTILE, 0.71f, 100, true},
        {ENEMY_GUIDED_PROJECTILE, 0.7f, 85, false},
        {ENEMY_GUIDED_PROJECTILE, 0.71f, 100, true},
    };
    for (const Case& c : cases) {
        playerHealth = 100;
        Enemy* shot = make(c.kind, 10.0f, 10.5f);
        shot->velocityX = 0.125f;
        // The projectile moves before its reach is tested. It goes from 10.0 to 10.125, so the
        // player is placed at the gap from there; measured from the start, the distance would be
        // 0.125 more and even the 0.7 cases would look out of reach.
        playerPosition = Vector2{10.125f + c.gap, 10.5f};
        enemy_tick_all();
        EXPECT_EQ(playerHealth, c.health) << c.kind << " " << c.gap;
        EXPECT_EQ(shot->active != 0, c.flying);
        EXPECT_EQ(shot->sprite->active != 0, c.flying);
        enemy_despawn_all();
    }
}

TEST_F(Enemies, ProjectileStoppedOrDeflectedByAWallVanishes) {
    set_wall(11, 10);
    Enemy* shot = make(ENEMY_UNGUIDED_PROJECTILE, 10.45f, 10.5f);
    // The path is diagonal so that one axis stays free. A shot flying straight at the wall would
    // not show that sliding along it also ends the flight.
    shot->velocityX = 0.1f;
    shot->velocityY = 0.1f;  // x blocked, y slides: still the end of it
    SoundLog log;
    enemy_tick_all();
    EXPECT_EQ(shot->active, 0);
    EXPECT_EQ(shot->sprite->active, 0);
    EXPECT_EQ(playerHealth, 100);
    EXPECT_EQ(log.total(), 0u);
}

TEST_F(Enemies, ShotFromOnTopOfThePlayerFollowsTheFacing) {
    // The offset has no length (or one too small to square): the shot goes
    // along the attacker's facing and every number stays finite.
    struct Case {
        float x;
        float y;
        Vector2 player;
    };
    // The first offset is exactly zero. The second is 1e-30, whose square of 1e-60 is too small
    // for a float and becomes 0, so dividing by the length would spoil the numbers in both cases.
    const Case cases[] = {
        {10.5f, 10.5f, {10.5f, 10.5f}},
        {1e-30f, 0.0f, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        playerPosition = c.player;
        // The angle is a quarter turn, and the shot is expected along positive x. The y part is
        // compared with a tolerance because the rounded angle leaves a tiny remainder.
        Enemy* monk = make(ENEMY_MONK, c.x, c.y, 1.5707964f);
        enemy_set_action(monk, ACTION_ATTACK);
        monk->timer = 7;
        enemy_tick_attack(monk);
        Enemy* shot = &enemies[1];
        ASSERT_EQ(shot->active, 1);
        EXPECT_FLOAT_EQ(shot->velocityX, 0.18f);
        EXPECT_NEAR(shot->velocityY, 0.0f, 1e-6f);
        EXPECT_TRUE(std::isfinite(shot->sprite->x) && std::isfinite(shot->sprite->y));
        // One more tick moves the shot, so a bad velocity would show in its position even if the
        // starting point was fine.
        enemy_tick_all();
        EXPECT_TRUE(std::isfinite(shot->sprite->x) && std::isfinite(shot->sprite->y));
        enemy_despawn_all();
    }
}

// ---------------------------------------------------------------------------
// Damage, alerts, removal
// ---------------------------------------------------------------------------

TEST_F(Enemies, MonkDiesOnItsThirdHitWithGibsRemainsAndSound) {
    Enemy* monk = make(ENEMY_MONK, 10.5f, 12.5f, 0.0f, ACTION_APPROACH);
    SoundLog log;
    enemy_hit(monk);
    enemy_hit(monk);
    EXPECT_EQ(monk->active, 1);
    // Three hits kill a monk, so two leave 1. It is approaching, not idle, and so keeps its action
    // through both.
    EXPECT_EQ(monk->health, 1);
    EXPECT_EQ(monk->flashTicks, 16);
    EXPECT_EQ(monk->action, ACTION_APPROACH);
    EXPECT_EQ(active_gibs(), 0);

    // Gib count first (6 + 6 = 12), then each gib's life, speeds and cell.
    queue_draws({6, 3, 50, 50, 0, 5});
    enemy_hit(monk);
    EXPECT_EQ(monk->active, 0);
    EXPECT_EQ(monk->sprite->active, 0);
    EXPECT_EQ(active_gibs(), 12);
    // Only the first gib has queued draws, so only its numbers can be exact: the draw of 3 shows
    // in the life of 183 and the 5 in frame 149.
    EXPECT_EQ(gibs[0].life, 183);
    EXPECT_EQ(gibs[0].vz, 10.0f);
    EXPECT_EQ(gibs[0].sprite->frame, 149);
    EXPECT_EQ(gibs[0].sprite->x, 10.5f);
    const Sprite* remains = find_remains(178);
    ASSERT_NE(remains, nullptr);
    EXPECT_EQ(remains->x, 10.5f);
    EXPECT_EQ(remains->y, 12.5f);
    EXPECT_EQ(remains->solid, 0);
    EXPECT_EQ(log.played(SFX_MONK_DEATH), 1u);
    EXPECT_EQ(log.total(), 1u);
}

TEST_F(Enemies, GibCountRunsFromSixToTwelve) {
    // The count is the draw modulo 7, plus 6: 0 gives 6, 6 gives 12, and 13 wraps round to 12
    // again.
    for (int draw : {0, 6, 13}) {
        gib_remove_all();
        Enemy* idol = make(ENEMY_STATIC, 10.5f, 10.5f);
        queue_draws({draw});
        enemy_hit(idol);
        EXPECT_EQ(active_gibs(), draw % 7 + 6);
    }
}

TEST_F(Enemies, HitDogReactsToEveryHitItSurvives) {
    struct Case {
        EnemyAction before;
        std::vector<int> draws;
        EnemyAction after;
        unsigned long yelps;
    };
    // An idle dog decides twice on one hit: first as other idle kinds do (51 flees, 50 strafes),
    // then as a dog (33 flees, 32 strafes). Starting to flee yelps and takes one more draw. So 51,
    // 0, 0 reads: flee, the flight's own draw, strafe.
    const Case cases[] = {
        {ACTION_APPROACH, {33, 0}, ACTION_FLEE, 1},  {ACTION_APPROACH, {32}, ACTION_STRAFE, 0},
        {ACTION_IDLE, {51, 0, 0}, ACTION_STRAFE, 1},  // flees, then strafes
        {ACTION_IDLE, {50, 127, 0}, ACTION_FLEE, 1},  // strafes, then flees
        {ACTION_FLEE, {127}, ACTION_FLEE, 0},         // already fleeing
    };
    for (const Case& c : cases) {
        Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, 0.0f, c.before);
        SoundLog log;
        queue_draws(c.draws);
        // Reset after the dog is made and set going, so that only the draws of the hit are
        // counted.
        prng_reset_draw_count();
        enemy_hit(dog);
        EXPECT_EQ(dog->action, c.after) << c.before;
        EXPECT_EQ(log.played(SFX_DOG_PAIN), c.yelps) << c.before;
        // An exact match proves that the hit used every queued number and took none beyond them.
        EXPECT_EQ(prng_draw_count(), c.draws.size()) << c.before;
        enemy_despawn_all();
    }

    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, 0.0f, ACTION_APPROACH);
    enemy_hit(dog);
    // Made after the first hit, whose reaction is left to chance here and may include a yelp.
    SoundLog log;
    enemy_hit(dog);
    EXPECT_EQ(dog->active, 0);
    EXPECT_EQ(log.played(SFX_DOG_DEATH), 1u);
    EXPECT_NE(find_remains(210), nullptr);
}

TEST_F(Enemies, OtherKindsOnlyReactWhenIdle) {
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f);
    queue_draws({50});
    enemy_hit(monk);
    EXPECT_EQ(monk->action, ACTION_STRAFE);
    // The monk is now strafing, so the second hit must neither change its action nor take a draw.
    prng_reset_draw_count();
    enemy_hit(monk);
    EXPECT_EQ(monk->action, ACTION_STRAFE);
    EXPECT_EQ(prng_draw_count(), 0u);

    Enemy* rocketeer = make(ENEMY_ROCKETEER, 20.5f, 10.5f);
    // 51 chooses to flee, and the 0 serves the draw that starting to flee takes.
    queue_draws({51, 0});
    enemy_hit(rocketeer);
    EXPECT_EQ(rocketeer->action, ACTION_FLEE);
}

TEST_F(Enemies, StaticDiesSilentlyAndFloaterTakesThirty) {
    Enemy* idol = make(ENEMY_STATIC, 10.5f, 10.5f);
    SoundLog log;
    enemy_hit(idol);
    EXPECT_EQ(idol->active, 0);
    EXPECT_EQ(log.total(), 0u);
    EXPECT_NE(find_remains(186), nullptr);

    // Approaching from the start, so the 29 hits it survives draw nothing and cause no change of
    // action.
    Enemy* floater = make(ENEMY_FLOATER, 20.5f, 10.5f, 0.0f, ACTION_APPROACH);
    for (int i = 0; i < 29; i++) {
        enemy_hit(floater);
    }
    EXPECT_EQ(floater->active, 1);
    enemy_hit(floater);
    EXPECT_EQ(floater->active, 0);
    EXPECT_EQ(log.played(SFX_FLOATER_DEATH), 1u);
    EXPECT_NE(find_remains(178), nullptr);
}

// One kill of every kind that can die: the hits it takes, the remains it
// leaves and the one sound it makes.
TEST_F(Enemies, EveryKillableKindDiesOnItsLastHit) {
    struct Case {
        EnemyKind kind;
        int hits;
        int remains;
        int sound;  // 0: none
    };
    // Some kinds share results: the rocketeer dies with the monk's sound and the dog's remains,
    // and the floater leaves the monk's remains.
    const Case cases[] = {{ENEMY_STATIC, 1, 186, 0},
                          {ENEMY_MONK, 3, 178, SFX_MONK_DEATH},
                          {ENEMY_DOG, 2, 210, SFX_DOG_DEATH},
                          {ENEMY_ROCKETEER, 15, 210, SFX_MONK_DEATH},
                          {ENEMY_FLOATER, 30, 178, SFX_FLOATER_DEATH}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Approaching (or idle, for the idol), so surviving hits draw nothing.
        Enemy* enemy =
            make(c.kind, 10.5f, 10.5f, 0.0f, c.kind == ENEMY_STATIC ? ACTION_IDLE : ACTION_APPROACH);
        ASSERT_NE(enemy, nullptr);
        queue_draws({127, 127, 127});  // a dog that survives a hit flees
        for (int hit = 1; hit < c.hits; hit++) {
            enemy_hit(enemy);
            ASSERT_EQ(enemy->active, 1) << "hit " << hit;
        }
        // Started just before the last hit, so a yelp from a dog that survived the first one does
        // not spoil the total of one sound.
        SoundLog log;
        gib_remove_all();
        enemy_hit(enemy);
        EXPECT_EQ(enemy->active, 0);
        const Sprite* remains = find_remains(c.remains);
        ASSERT_NE(remains, nullptr);
        EXPECT_EQ(remains->x, 10.5f);
        EXPECT_EQ(log.total(), c.sound == 0 ? 0u : 1u);
        // Effect ids start at 1 and the log looks them up at id - 1, so 0 must not reach it.
        if (c.sound != 0) {
            EXPECT_EQ(log.played(c.sound), 1u);
        }
        EXPECT_GE(active_gibs(), 6);
        enemy_despawn_all();
        // Monk and floater both leave frame 178, dog and rocketeer both 210. Without an emptied
        // table the search could find the remains of an earlier kind.
        sprite_init();
        prng_clear_queue();
    }
}

TEST_F(Enemies, KillWithoutRoomForRemainsStillSounds) {
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f, 0.0f, ACTION_APPROACH);
    monk->health = 1;
    // Filled after the monk is made, as the monk needs a record too. The filler has the same
    // priority as remains but frame 0, so the search for frame 178 cannot mistake it for them.
    fill_sprite_table(1);
    SoundLog log;
    enemy_hit(monk);
    EXPECT_EQ(monk->active, 0);
    EXPECT_EQ(find_remains(178), nullptr);
    EXPECT_EQ(active_gibs(), 0);
    EXPECT_EQ(log.played(SFX_MONK_DEATH), 1u);
}

TEST_F(Enemies, AlertWakesIdleEnemiesStrictlyInside) {
    // The area is 16 wide around x 10, so its edges lie at 2 and 18. 17.9 is inside, while the
    // dogs exactly on either edge must sleep on.
    Enemy* inside = make(ENEMY_DOG, 17.9f, 10.0f);
    Enemy* onEdge = make(ENEMY_DOG, 18.0f, 10.0f);
    Enemy* farLeft = make(ENEMY_DOG, 2.0f, 10.0f);
    Enemy* idol = make(ENEMY_STATIC, 10.0f, 10.0f);
    Enemy* shot = make(ENEMY_UNGUIDED_PROJECTILE, 10.0f, 11.0f);
    Enemy* busy = make(ENEMY_MONK, 11.0f, 10.0f, 0.0f, ACTION_STRAFE);
    // A marker value: if the alert started the action afresh or stopped the monk, this speed would
    // not survive.
    busy->velocityX = 0.01f;
    prng_reset_draw_count();
    enemy_alert_to_player_in_area(10.0f, 10.0f, 16.0f, 16.0f);
    EXPECT_EQ(inside->action, ACTION_APPROACH);
    EXPECT_EQ(inside->frame, 200);
    EXPECT_EQ(onEdge->action, ACTION_IDLE);
    EXPECT_EQ(farLeft->action, ACTION_IDLE);
    EXPECT_EQ(idol->action, ACTION_IDLE);
    EXPECT_EQ(shot->action, ACTION_UNGUIDED_PROJECTILE);
    EXPECT_EQ(busy->action, ACTION_STRAFE);
    EXPECT_EQ(busy->velocityX, 0.01f);
    EXPECT_EQ(prng_draw_count(), 0u);
}

TEST_F(Enemies, DespawnRemovesEnemiesAndProjectilesQuietly) {
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f);
    Enemy* shot = make(ENEMY_GUIDED_PROJECTILE, 12.5f, 10.5f);
    SoundLog log;
    enemy_despawn_all();
    EXPECT_EQ(monk->active, 0);
    EXPECT_EQ(shot->active, 0);
    // No sprites at all means that no remains were left either, unlike after a kill.
    EXPECT_EQ(active_sprites(), 0);
    EXPECT_EQ(active_gibs(), 0);
    EXPECT_EQ(log.total(), 0u);
}

}  // namespace
