// Enemies: creation and actions, the per-tick behaviours, attacks and
// projectiles, damage and death, alerts and removal. Random draws are queued
// so each case runs exactly the branch it names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio.h"
#include "enemy.h"
#include "gib.h"
#include "player.h"
#include "sprite.h"
#include "test_support.h"
#include "test_voices.h"
#include "world.h"

namespace {

void queue_draws(const std::vector<int>& draws) {
    prng_queue(draws.data(), static_cast<int>(draws.size()));
}

// Counts the effects the game asked for since it was made.
struct SoundLog {
    unsigned long before[16];
    SoundLog() {
        for (int i = 0; i < 16; i++) {
            before[i] = platform_test_sound_plays(EFFECTS[i]->id);
        }
    }
    unsigned long played(int id) const {
        return platform_test_sound_plays(EFFECTS[id - 1]->id) - before[id - 1];
    }
    unsigned long total() const {
        unsigned long sum = 0;
        for (int id = 1; id <= 16; id++) {
            sum += played(id);
        }
        return sum;
    }
};

int active_enemies_of_kind(EnemyKind kind) {
    int count = 0;
    for (const Enemy& enemy : enemies) {
        count += enemy.active && enemy.kind == kind;
    }
    return count;
}

int active_gibs(void) {
    int count = 0;
    for (const Gib& gib : gibs) {
        count += gib.active;
    }
    return count;
}

int active_sprites(void) {
    int count = 0;
    for (const Sprite& sprite : world.sprites) {
        count += sprite.active;
    }
    return count;
}

// Every sprite record taken by a placed object of this priority.
void fill_sprite_table(int priority) {
    for (Sprite& sprite : world.sprites) {
        if (!sprite.active) {
            sprite = Sprite{};
            sprite.active = 1;
            sprite.priority = priority;
        }
    }
}

const Sprite* find_remains(int frame) {
    for (const Sprite& sprite : world.sprites) {
        if (sprite.active && sprite.frame == frame && sprite.priority == 1) {
            return &sprite;
        }
    }
    return nullptr;
}

void set_wall(int x, int y) {
    world.walls[tile_index(x, y)] = 1;
}

class Enemies : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        ASSERT_TRUE(platform_test_audio_open());
        gib_remove_all();
        enemy_despawn_all();
        memset(&world, 0, sizeof(world));
        memset(world_untriggered_spawners, 0, sizeof(world_untriggered_spawners));
        sprite_init();
        enemy_init();
        prng_clear_queue();
        playerPosition = Vector2{64.5f, 64.5f};
        playerHealth = 100;
        playerScene = 0;
    }
    void TearDown() override { prng_clear_queue(); }

    // An enemy of `kind` at (x, y) facing `angle`, already in `action`.
    Enemy* make(EnemyKind kind, float x, float y, float angle = 0.0f, EnemyAction action = ACTION_IDLE) {
        Enemy* enemy = enemy_create(x, y, kind);
        EXPECT_NE(enemy, nullptr);
        if (enemy == nullptr) {
            return nullptr;
        }
        enemy->sprite->angle = angle;
        if (action != ACTION_IDLE) {
            enemy_set_action(enemy, action);
        }
        return enemy;
    }
};

// ---------------------------------------------------------------------------
// Records and actions
// ---------------------------------------------------------------------------

TEST_F(Enemies, CreateDogFillsTheRecordAndItsSprite) {
    queue_draws({31});
    Enemy* dog = enemy_create(10.5f, 20.5f, ENEMY_DOG);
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
            EXPECT_GE(enemy.sprite->angle, -3.1415927f);
            EXPECT_LE(enemy.sprite->angle, 2.9584074f);
        }
    }
}

TEST_F(Enemies, FullTablesCreateNothing) {
    for (int i = 0; i < MAX_ENEMIES; i++) {
        ASSERT_NE(enemy_create(1.5f + i, 3.5f, ENEMY_MONK), nullptr);
    }
    int sprites = active_sprites();
    EXPECT_EQ(enemy_create(70.5f, 3.5f, ENEMY_DOG), nullptr);
    EXPECT_EQ(active_sprites(), sprites) << "a full enemy table takes no sprite";

    // A free record but no sprite to be had: the record stays free.
    enemy_despawn_all();
    fill_sprite_table(10);
    EXPECT_EQ(enemy_create(70.5f, 3.5f, ENEMY_DOG), nullptr);
    EXPECT_EQ(enemies[0].active, 0);
    EXPECT_EQ(enemies[0].sprite, nullptr);
}

TEST_F(Enemies, SameActionChangesNothing) {
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f, 0.0f, ACTION_STRAFE);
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
    queue_draws({199});
    enemy_set_action(dog, ACTION_FLEE);
    EXPECT_EQ(dog->action, ACTION_FLEE);
    EXPECT_EQ(dog->timer, 99 + 180);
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
    EXPECT_EQ(monk->frame, 176);
    EXPECT_EQ(monk->sprite->frame, 176);
    EXPECT_EQ(monk->timer, 90);
    EXPECT_EQ(monk->sprite->directional, 0);
    EXPECT_EQ(log.played(SFX_MONK_ATTACK), 1u);

    // A wall between them: a strafing monk approaches instead, silently.
    set_wall(15, 10);
    enemy_set_action(monk, ACTION_STRAFE);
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
    enemy_tick_idle(other);
    EXPECT_EQ(other->action, ACTION_STRAFE);
}

TEST_F(Enemies, IdleDogFacingAwayNeverReacts) {
    playerPosition = Vector2{10.5f, 5.5f};
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, 3.1415927f);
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
    const Case cases[] = {
        {0.0f, 0, -1.0f},
        {0.0f, 15000, 0.0f},
        {0.0f, 31414, 1.0f},
        {2.5f, 30000, 3.5f - 6.2831855f},
        {-2.5f, 5, -3.5f + 6.2831855f},
    };
    for (const Case& c : cases) {
        Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f, c.angle);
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
    rocketeer->timer = 1000;
    rocketeer->animPhase = 0;  // a reused record keeps its last phase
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
    EXPECT_EQ(flashes, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(rocketeer->sprite->flash, 0);
    // Ticks 4..31: cell 208 until tick 10, 209 from 10, 208 from 20, 209 from 30.
    for (size_t i = 0; i < frames.size(); i++) {
        int tick = static_cast<int>(i) + 4;
        int expected = 208 + (tick / 10) % 2;
        EXPECT_EQ(frames[i], expected) << "tick " << tick;
    }
}

TEST_F(Enemies, FloaterSpeedsUpUntilAWallStopsIt) {
    playerPosition = Vector2{120.5f, 64.5f};
    Enemy* floater = make(ENEMY_FLOATER, 5.5f, 64.5f, 0.0f, ACTION_APPROACH);
    for (int i = 0; i < 300; i++) {
        enemy_tick_all();
    }
    EXPECT_EQ(floater->action, ACTION_APPROACH);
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
    enemy_set_action(floater, ACTION_STRAFE);
    EXPECT_EQ(floater->speed, 0.03f);
}

TEST_F(Enemies, ApproachAimsAtThePlayerAndAttacksWithinATile) {
    playerPosition = Vector2{20.5f, 14.5f};
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, 0.0f, ACTION_APPROACH);
    queue_draws({60});
    enemy_tick_approach(dog);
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
    queue_draws({10, 32});
    enemy_tick_strafe(monk);
    EXPECT_FLOAT_EQ(monk->sprite->angle, 1.5707964f);
    EXPECT_FLOAT_EQ(monk->velocityX, 0.015f);
    EXPECT_NEAR(monk->velocityY, 0.0f, 1e-9f);

    enemy_set_action(monk, ACTION_BACKOFF);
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
    dog->sprite->active = 0;
    SoundLog log;
    prng_reset_draw_count();
    enemy_tick_all();
    EXPECT_EQ(dog->active, 0);
    EXPECT_EQ(dog->ticks, 0);
    EXPECT_EQ(prng_draw_count(), 0u);
    EXPECT_EQ(log.total(), 0u);
}

// ---------------------------------------------------------------------------
// Attacks and projectiles
// ---------------------------------------------------------------------------

TEST_F(Enemies, DogBitesAfterTenTicksThenEveryForty) {
    playerPosition = Vector2{10.5f, 9.6f};  // 0.9 away
    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f);
    SoundLog log;
    enemy_set_action(dog, ACTION_ATTACK);
    ASSERT_EQ(dog->action, ACTION_ATTACK);
    EXPECT_EQ(log.played(SFX_DOG_ATTACK), 1u);
    std::vector<int> biteTicks;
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
        for (int i = 0; i < 9; i++) {
            enemy_tick_attack(dog);
        }
        playerPosition = Vector2{10.5f, 9.5f};  // exactly 1.0: out of reach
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
        int before = active_enemies_of_kind(ENEMY_UNGUIDED_PROJECTILE);
        unsigned long soundsBefore = log.played(SFX_MONK_SHOOT);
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
    monk->timer = 7;
    enemy_tick_attack(monk);
    Enemy* shot = &enemies[1];
    ASSERT_EQ(shot->active, 1);
    EXPECT_EQ(shot->kind, ENEMY_UNGUIDED_PROJECTILE);
    EXPECT_FLOAT_EQ(shot->velocityX, 0.18f);
    EXPECT_EQ(shot->velocityY, 0.0f);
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
        enemy_set_action(rocketeer, ACTION_ATTACK);
        rocketeer->timer = 1;
        queue_draws({0, c.decision});
        enemy_tick_attack(rocketeer);
        EXPECT_EQ(rocketeer->action, c.action) << c.decision;
        if (c.action == ACTION_ATTACK) {
            EXPECT_EQ(rocketeer->timer, 30);
        }
    }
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
    const Case cases[] = {
        {10.5f, 10.5f, {10.5f, 10.5f}},
        {1e-30f, 0.0f, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        playerPosition = c.player;
        Enemy* monk = make(ENEMY_MONK, c.x, c.y, 1.5707964f);
        enemy_set_action(monk, ACTION_ATTACK);
        monk->timer = 7;
        enemy_tick_attack(monk);
        Enemy* shot = &enemies[1];
        ASSERT_EQ(shot->active, 1);
        EXPECT_FLOAT_EQ(shot->velocityX, 0.18f);
        EXPECT_NEAR(shot->velocityY, 0.0f, 1e-6f);
        EXPECT_TRUE(std::isfinite(shot->sprite->x) && std::isfinite(shot->sprite->y));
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
        prng_reset_draw_count();
        enemy_hit(dog);
        EXPECT_EQ(dog->action, c.after) << c.before;
        EXPECT_EQ(log.played(SFX_DOG_PAIN), c.yelps) << c.before;
        EXPECT_EQ(prng_draw_count(), c.draws.size()) << c.before;
        enemy_despawn_all();
    }

    Enemy* dog = make(ENEMY_DOG, 10.5f, 10.5f, 0.0f, ACTION_APPROACH);
    enemy_hit(dog);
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
    prng_reset_draw_count();
    enemy_hit(monk);
    EXPECT_EQ(monk->action, ACTION_STRAFE);
    EXPECT_EQ(prng_draw_count(), 0u);

    Enemy* rocketeer = make(ENEMY_ROCKETEER, 20.5f, 10.5f);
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
        SoundLog log;
        gib_remove_all();
        enemy_hit(enemy);
        EXPECT_EQ(enemy->active, 0);
        const Sprite* remains = find_remains(c.remains);
        ASSERT_NE(remains, nullptr);
        EXPECT_EQ(remains->x, 10.5f);
        EXPECT_EQ(log.total(), c.sound == 0 ? 0u : 1u);
        if (c.sound != 0) {
            EXPECT_EQ(log.played(c.sound), 1u);
        }
        EXPECT_GE(active_gibs(), 6);
        enemy_despawn_all();
        sprite_init();
        prng_clear_queue();
    }
}

TEST_F(Enemies, KillWithoutRoomForRemainsStillSounds) {
    Enemy* monk = make(ENEMY_MONK, 10.5f, 10.5f, 0.0f, ACTION_APPROACH);
    monk->health = 1;
    fill_sprite_table(1);
    SoundLog log;
    enemy_hit(monk);
    EXPECT_EQ(monk->active, 0);
    EXPECT_EQ(find_remains(178), nullptr);
    EXPECT_EQ(active_gibs(), 0);
    EXPECT_EQ(log.played(SFX_MONK_DEATH), 1u);
}

TEST_F(Enemies, AlertWakesIdleEnemiesStrictlyInside) {
    Enemy* inside = make(ENEMY_DOG, 17.9f, 10.0f);
    Enemy* onEdge = make(ENEMY_DOG, 18.0f, 10.0f);
    Enemy* farLeft = make(ENEMY_DOG, 2.0f, 10.0f);
    Enemy* idol = make(ENEMY_STATIC, 10.0f, 10.0f);
    Enemy* shot = make(ENEMY_UNGUIDED_PROJECTILE, 10.0f, 11.0f);
    Enemy* busy = make(ENEMY_MONK, 11.0f, 10.0f, 0.0f, ACTION_STRAFE);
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
    EXPECT_EQ(active_sprites(), 0);
    EXPECT_EQ(active_gibs(), 0);
    EXPECT_EQ(log.total(), 0u);
}

}  // namespace
