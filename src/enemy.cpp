#include "enemy.h"

#include <cmath>

#include "audio.h"
#include "content.h"
#include "gib.h"
#include "player.h"
#include "raycaster.h"
#include "sprite.h"
#include "world.h"

// A record is in use while its active flag is set. Slots are reused, so a pointer kept after its
// enemy is gone may later refer to a different one.
Enemy enemies[MAX_ENEMIES];

// ---------------------------------------------------------------------------
// Numbers every kind shares; what sets a kind apart is its catalogue row
// ---------------------------------------------------------------------------

static constexpr float ENEMY_PI = 3.1415927f;
static constexpr float ENEMY_TWO_PI = 6.2831855f;
static constexpr float ENEMY_HALF_PI = 1.5707964f;
static constexpr float ENEMY_QUARTER_PI = 0.7853982f;

static constexpr int ENEMY_SPRITE_PRIORITY = 10;
static constexpr int ENEMY_REMAINS_PRIORITY = 1;
static constexpr int ENEMY_FLASH_PER_HIT = 8;
static constexpr int ENEMY_ANIMATION_TICKS = 10;
static constexpr int ENEMY_ATTACK_TICKS = 90;
static constexpr int ENEMY_ATTACK_AGAIN_TICKS = 30;
static constexpr int ENEMY_BITE_EVERY = 40;
static constexpr int ENEMY_BITE_DAMAGE = 5;
static constexpr int ENEMY_BURST_START = 6;           // the burst fires at timer 6, 4, 2, 0
static constexpr int ENEMY_APPROACH_ATTACK_DRAW = 6;  // attacks from afar on 7 draws in 128
static constexpr float ENEMY_PROJECTILE_LEAD = 4.0f;  // launched this many steps ahead
static constexpr float ENEMY_STRIKE_RANGE_SQUARED = 0.5f;

// Every fact about a kind (cells, statistics, sounds, flags, the behaviours
// it adds to the shared actions) is its row of the content catalogue.
static const ContentKind& enemy_info(const Enemy* enemy) {
    return content_kind(enemy->kind);
}

static int enemy_draw(int n) {
    // n must not be zero. Each call uses up one value of the generator, so adding, dropping or
    // moving a draw can change the outcome of later ones and with it the state hash of a replay.
    return prng_rand() % n;
}

static void enemy_play(int sound) {
    if (sound != 0) {
        audio_play_sfx(sound);
    }
}

// ---------------------------------------------------------------------------
// Records and actions
// ---------------------------------------------------------------------------

void enemy_init(void) {
    for (Enemy& enemy : enemies) {
        enemy.active = 0;
    }
}

// Takes the lowest free slot. A shot placed before its attacker in the array therefore waits until
// the next tick for its first move.
static Enemy* enemy_first_free(void) {
    for (Enemy& enemy : enemies) {
        if (!enemy.active) {
            return &enemy;
        }
    }
    return nullptr;
}

Enemy* enemy_create(float x, float y, EnemyKind kind) {
    if (!content_kind_valid(kind)) {
        return nullptr;
    }
    Enemy* enemy = enemy_first_free();
    if (enemy == nullptr) {
        return nullptr;
    }
    // A reused record starts from nothing: what the last enemy in it left
    // (its animation phase, the health of a kind that has none) would make
    // a level's play depend on what was played before it.
    *enemy = Enemy{};
    const ContentKind& info = content_kinds[kind];
    enemy->kind = kind;
    enemy->speed = info.speed;
    if (info.hasHealth) {
        enemy->health = info.health;
    }
    enemy->baseFrame = info.baseCell;
    enemy->action = info.firstAction;
    enemy->sprite = nullptr;
    enemy->frame = info.baseCell;

    Sprite* sprite = sprite_get_free(ENEMY_SPRITE_PRIORITY);
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->directional = 1;
    sprite->light = 0;
    sprite->frame = enemy->frame;
    sprite->active = 1;
    sprite->solid = 1;
    sprite->z = 0.0f;
    sprite->x = x;
    sprite->y = y;
    sprite->angle = static_cast<float>(enemy_draw(62)) / 10.0f - ENEMY_PI;

    enemy->flashTicks = 0;
    enemy->timer = 0;
    enemy->velocityX = 0.0f;
    enemy->velocityY = 0.0f;
    enemy->ticks = 0;
    enemy->sprite = sprite;
    enemy->active = 1;
    if (!info.directional) {
        sprite->directional = 0;
    }
    return enemy;
}

// Clears what every change of action clears; shared by the fall-back of an
// attack without line of sight, which applies it even when it ends up
// keeping the current action.
static void enemy_reset_for_action(Enemy* enemy) {
    enemy->velocityX = 0.0f;
    enemy->velocityY = 0.0f;
    // Back to the kind's own speed; only a kind whose speed changes while it
    // approaches can have left it.
    enemy->speed = enemy_info(enemy).speed;
    enemy->timer = 0;
    enemy->frame = enemy->baseFrame + CELL_BLOCK_MOVING;
    enemy->sprite->directional = 1;
}

void enemy_set_action(Enemy* enemy, EnemyAction action) {
    if (action == enemy->action) {
        return;
    }
    enemy_reset_for_action(enemy);
    const ContentKind& info = enemy_info(enemy);
    switch (action) {
    case ACTION_FLEE:
        enemy->timer = enemy_draw(100) + 180;
        enemy_play(info.fleeSound);
        break;
    case ACTION_ATTACK:
        if (!enemy_can_see_player(enemy)) {
            enemy_set_action(enemy, ACTION_APPROACH);
            return;
        }
        enemy_play(info.attackSound);
        enemy->frame = enemy->baseFrame + CELL_BLOCK_ATTACK;
        enemy->sprite->directional = 0;
        enemy->timer = ENEMY_ATTACK_TICKS;
        break;
    case ACTION_IDLE: enemy->frame = enemy->baseFrame; break;
    default: break;
    }
    enemy->action = action;
    enemy->sprite->frame = enemy->frame;
}

// Casts a ray towards the player and compares squared lengths, which avoids a square root. With
// the player 3 away, a hit at 5 gives 25 > 9 and the player is seen; a hit at 2 gives 4 and the
// view is blocked. The tile outputs are not used.
bool enemy_can_see_player(Enemy* enemy) {
    float sx = enemy->sprite->x;
    float sy = enemy->sprite->y;
    float dx = playerPosition.x - sx;
    float dy = playerPosition.y - sy;
    int32_t tileX = 0;
    int32_t tileY = 0;
    Vector2 hit = raycaster_get_ray_hitpoint_extended(sx, sy, dx, dy, tileX, tileY);
    float hx = hit.x - sx;
    float hy = hit.y - sy;
    return hx * hx + hy * hy > dx * dx + dy * dy;
}

// ---------------------------------------------------------------------------
// Geometry shared by the behaviours
// ---------------------------------------------------------------------------

struct EnemyOffset {
    float dx;
    float dy;
    // Length of (dx, dy). It can be zero when both stand on the same point, so check it before
    // dividing.
    float d;
};

static EnemyOffset enemy_offset_to_player(const Enemy* enemy) {
    float dx = playerPosition.x - enemy->sprite->x;
    float dy = playerPosition.y - enemy->sprite->y;
    return EnemyOffset{dx, dy, sqrtf(dx * dx + dy * dy)};
}

// The facing that points from the enemy at the player.
static float enemy_heading_to_player(const Enemy* enemy) {
    // Zero points towards negative y and angles grow towards positive x, so the matching direction
    // is (sin, -cos). A player straight along +x gives pi/2, hence (1, 0). Strafing and firing
    // rely on the same convention.
    return atan2f(playerPosition.x - enemy->sprite->x, enemy->sprite->y - playerPosition.y);
}

static bool enemy_must_aim(const Enemy* enemy) {
    // One zero component is enough, so an enemy moving exactly along an axis picks its direction
    // anew each tick, as does one whose velocity was just cleared by a change of action.
    return enemy->velocityX == 0.0f || enemy->velocityY == 0.0f;
}

// Velocity of `speed` along the offset, away from the player for a negative
// speed. The callers only use offsets longer than 0.25, so the division is
// always by a real length.
static void enemy_aim_along(Enemy* enemy, const EnemyOffset& offset, float speed) {
    enemy->velocityX = offset.dx / offset.d * speed;
    enemy->velocityY = offset.dy / offset.d * speed;
}

// Moves the sprite by the velocity as far as the grid allows; true when the
// whole step was made.
static bool enemy_move(Enemy* enemy) {
    Sprite* sprite = enemy->sprite;
    Vector2 target = {sprite->x + enemy->velocityX, sprite->y + enemy->velocityY};
    Vector2 reached = world_move_from_to(Vector2{sprite->x, sprite->y}, target);
    sprite->x = reached.x;
    sprite->y = reached.y;
    // An exact comparison is meant: a step shortened or deflected on either axis counts as
    // hindered.
    return reached.x == target.x && reached.y == target.y;
}

// Corrects by one full turn at most, which is enough for a facing changed by a single radian.
static float enemy_wrap_angle(float angle) {
    if (angle > ENEMY_PI) {
        angle -= ENEMY_TWO_PI;
    }
    if (angle < -ENEMY_PI) {
        angle += ENEMY_TWO_PI;
    }
    return angle;
}

// ---------------------------------------------------------------------------
// The tick
// ---------------------------------------------------------------------------

static void enemy_run_action(Enemy* enemy) {
    switch (enemy->action) {
    case ACTION_IDLE: enemy_tick_idle(enemy); break;
    case ACTION_APPROACH: enemy_tick_approach(enemy); break;
    case ACTION_STRAFE: enemy_tick_strafe(enemy); break;
    case ACTION_BACKOFF: enemy_tick_backoff(enemy); break;
    case ACTION_FLEE: enemy_tick_flee(enemy); break;
    case ACTION_ATTACK: enemy_tick_attack(enemy); break;
    case ACTION_UNGUIDED_PROJECTILE: enemy_tick_unguided_projectile(enemy); break;
    case ACTION_GUIDED_PROJECTILE: enemy_tick_guided_projectile(enemy); break;
    default: break;
    }
}

static void enemy_animate(Enemy* enemy) {
    Sprite* sprite = enemy->sprite;
    if (enemy->flashTicks > 0) {
        enemy->flashTicks -= 1;
        // Shows the counter's lowest bit, so the flash alternates from tick to tick. One hit
        // counts 7, 6, ... 0 and therefore ends with the flash off.
        sprite->flash = static_cast<uint8_t>(enemy->flashTicks & 1);
    }
    if (enemy->ticks % ENEMY_ANIMATION_TICKS == 0) {
        enemy->animPhase = (enemy->animPhase + 1) % 2;
        // Alternates between two neighbouring cells, starting from the frame that the current
        // action chose.
        sprite->frame = enemy->frame + enemy->animPhase;
    }
}

void enemy_tick_all(void) {
    // By index, so a projectile fired into a later record moves this tick.
    for (Enemy& enemy : enemies) {
        if (!enemy.active) {
            continue;
        }
        // Must come before the behaviour runs, since that would go on moving a sprite this enemy
        // no longer holds.
        if (!enemy.sprite->active) {
            // Another owner took the sprite back when the table was full.
            enemy.active = 0;
            continue;
        }
        enemy.ticks += 1;
        enemy_run_action(&enemy);
        if (!enemy.active) {
            continue;  // a projectile that ended this tick
        }
        enemy_animate(&enemy);
    }
}

// Looks around on 13 ticks in 128 and, now and then, turns by a radian.
static void enemy_look_around(Enemy* enemy) {
    // Draws 116 to 127 go on. This draw comes on top of the one in enemy_tick_idle, so an idle
    // enemy turns rarely.
    if (enemy_draw(128) <= 115) {
        return;
    }
    int quarter = enemy_draw(31415) / 10000;                                   // 0..3
    // The cast cuts towards zero: 0 - 1.57 becomes -1, while -0.57 and 0.43 become 0, and 1.43
    // becomes 1. A quarter of 3 needs a draw of 30000 or more, so turns of +1 are much rarer than
    // turns of -1.
    int turn = static_cast<int>(static_cast<float>(quarter) - ENEMY_HALF_PI);  // -1, 0, 0, 1
    enemy->sprite->angle = enemy_wrap_angle(enemy->sprite->angle + static_cast<float>(turn));
}

void enemy_tick_idle(Enemy* enemy) {
    if (!enemy_info(enemy).looksAround) {
        return;
    }
    if (enemy_draw(128) <= 114) {
        return;
    }
    enemy_look_around(enemy);
    float rel = enemy->sprite->angle - enemy_heading_to_player(enemy);
    if (rel < -ENEMY_PI) {
        rel += ENEMY_TWO_PI;
    }
    if (rel > ENEMY_PI) {
        rel -= ENEMY_TWO_PI;
    }
    if (fabsf(rel) >= ENEMY_QUARTER_PI || !enemy_can_see_player(enemy)) {
        return;
    }
    enemy_play(enemy_info(enemy).sightSound);
    enemy_set_action(enemy, enemy_draw(128) <= 63 ? ACTION_APPROACH : ACTION_STRAFE);
}

void enemy_tick_approach(Enemy* enemy) {
    const ContentKind& info = enemy_info(enemy);
    if (info.speedStep > 0.0f && enemy->speed < info.topSpeed) {
        enemy->speed += info.speedStep;
    }
    int r = enemy_draw(128);
    if (r <= ENEMY_APPROACH_ATTACK_DRAW && info.attacksFromAfar) {
        enemy_set_action(enemy, ACTION_ATTACK);
        return;
    }
    if (r > 120 || enemy_must_aim(enemy)) {
        enemy->sprite->angle = enemy_heading_to_player(enemy);
        EnemyOffset offset = enemy_offset_to_player(enemy);
        if (offset.dx * offset.dx + offset.dy * offset.dy <= 1.0f) {
            enemy_set_action(enemy, ACTION_ATTACK);
            enemy->velocityX = 0.0f;
            enemy->velocityY = 0.0f;
            return;
        }
        enemy_aim_along(enemy, offset, enemy->speed);
    }
    bool unhindered = enemy_move(enemy);
    if (info.blockedSpeed > 0.0f && !unhindered) {
        enemy->speed = info.blockedSpeed;
    }
}

void enemy_tick_strafe(Enemy* enemy) {
    int r = enemy_draw(128);
    if (r <= 3) {
        enemy_set_action(enemy, ACTION_ATTACK);
        return;
    }
    if (r > 120 || enemy_must_aim(enemy)) {
        float heading = enemy_heading_to_player(enemy);
        // Picks a side at right angles to the player, which makes the enemy circle instead of
        // closing in.
        float side = enemy_draw(64) <= 32 ? heading + ENEMY_HALF_PI : heading - ENEMY_HALF_PI;
        enemy->sprite->angle = side;
        // Calculated in double and rounded once at the end. Float arithmetic could differ in the
        // last bits, and the state hash covers the velocity.
        enemy->velocityX = static_cast<float>(sin(static_cast<double>(side)) * enemy->speed);
        enemy->velocityY = static_cast<float>(-cos(static_cast<double>(side)) * enemy->speed);
    }
    enemy_move(enemy);
}

void enemy_tick_backoff(Enemy* enemy) {
    int r = enemy_draw(128);
    if (r <= 3) {
        enemy_set_action(enemy, ACTION_APPROACH);
        return;
    }
    if (r > 120 || enemy_must_aim(enemy)) {
        enemy->sprite->angle = enemy_heading_to_player(enemy);
        EnemyOffset offset = enemy_offset_to_player(enemy);
        // Nearer than this the old velocity stays, which avoids dividing by a tiny length.
        // Otherwise the enemy retreats at half speed while still facing the player.
        if (offset.d > 0.25f) {
            enemy_aim_along(enemy, offset, -enemy->speed * 0.5f);
        }
    }
    enemy_move(enemy);
}

void enemy_tick_flee(Enemy* enemy) {
    enemy->timer -= 1;
    int r = enemy_draw(128);
    // The random limit spreads out the end of flight: it cannot end while the timer is at 127 or
    // above, and it is certain once the timer drops below zero.
    if (enemy->timer < r) {
        // No return follows. The change has cleared the velocity, so the lines below still aim
        // away from the player and make one more fleeing step this tick.
        enemy_set_action(enemy, ACTION_STRAFE);
    }
    if (r > 123 || enemy_must_aim(enemy)) {
        enemy->sprite->angle = enemy_heading_to_player(enemy) - ENEMY_PI;
        EnemyOffset offset = enemy_offset_to_player(enemy);
        if (offset.d > 0.25f) {
            enemy_aim_along(enemy, offset, -enemy->speed);
        }
    }
    enemy_move(enemy);
}

// ---------------------------------------------------------------------------
// Attacks and projectiles
// ---------------------------------------------------------------------------

// Launches a projectile of `kind` from the attacker at the player, four
// steps ahead of it; false when the tables are full.
static bool enemy_fire(Enemy* attacker, EnemyKind kind) {
    Sprite* from = attacker->sprite;
    Enemy* shot = enemy_create(from->x, from->y, kind);
    if (shot == nullptr) {
        return false;
    }
    // Measured from the attacker, whose position is also where enemy_create has just put the shot.
    EnemyOffset offset = enemy_offset_to_player(attacker);
    float ux = offset.dx / offset.d;
    float uy = offset.dy / offset.d;
    if (!std::isfinite(ux) || !std::isfinite(uy)) {
        // Standing on the player (or too close for the length to be
        // represented): there is no direction to the player, so shoot
        // along the attacker's facing instead of sending out a NaN.
        ux = sinf(from->angle);
        uy = -cosf(from->angle);
    }
    shot->velocityX = ux * shot->speed;
    shot->velocityY = uy * shot->speed;
    // Starts the shot clear of its attacker: at speed 0.18 four steps put it 0.72 ahead.
    shot->sprite->x += ENEMY_PROJECTILE_LEAD * shot->velocityX;
    shot->sprite->y += ENEMY_PROJECTILE_LEAD * shot->velocityY;
    return true;
}

// After a shot: fire again soon, or move on.
static void enemy_decide_after_shot(Enemy* enemy) {
    int r = enemy_draw(128);
    if (r <= 63) {
        // Keeps the attack going with a shorter wait. A single shot follows after 30 ticks, while
        // a burst begins after 24, when the timer has come down to 6.
        enemy->timer = ENEMY_ATTACK_AGAIN_TICKS;
    } else if (r <= 79) {
        enemy_set_action(enemy, ACTION_APPROACH);
    } else if (r <= 109) {
        enemy_set_action(enemy, ACTION_STRAFE);
    } else {
        enemy_set_action(enemy, ACTION_BACKOFF);
    }
}

static void enemy_attack_bite(Enemy* enemy) {
    // Counting down from 90, this passes at 80, 40 and 0, and then at -40 and so on, since the
    // timer is not restarted. An enemy that stays in reach thus keeps biting.
    if (enemy->timer % ENEMY_BITE_EVERY != 0) {
        return;
    }
    EnemyOffset offset = enemy_offset_to_player(enemy);
    if (offset.dx * offset.dx + offset.dy * offset.dy < 1.0f) {
        player_receive_damage(ENEMY_BITE_DAMAGE);
        return;
    }
    // The player got out of reach, so the attack ends and the enemy moves again.
    enemy_set_action(enemy, enemy_draw(128) <= 64 ? ACTION_STRAFE : ACTION_APPROACH);
}

static void enemy_attack_burst(Enemy* enemy, const ContentKind& info) {
    if (enemy->timer > ENEMY_BURST_START) {
        return;
    }
    if (enemy->timer % 2 == 0 && enemy_fire(enemy, info.shot) && enemy->timer == ENEMY_BURST_START) {
        enemy_play(info.shootSound);
    }
    if (enemy->timer > 0) {
        return;
    }
    enemy_decide_after_shot(enemy);
}

static void enemy_attack_single(Enemy* enemy, const ContentKind& info) {
    if (enemy->timer != 0) {
        return;
    }
    if (enemy_fire(enemy, info.shot)) {
        enemy_play(info.shootSound);
    }
    enemy_decide_after_shot(enemy);
}

void enemy_tick_attack(Enemy* enemy) {
    enemy->timer -= 1;
    const ContentKind& info = enemy_info(enemy);
    switch (info.attack) {
    case ATTACK_BITE: enemy_attack_bite(enemy); break;
    case ATTACK_BURST: enemy_attack_burst(enemy, info); break;
    case ATTACK_SINGLE: enemy_attack_single(enemy, info); break;
    default: break;
    }
}

// Gives back the sprite and the record together. Other fields stay as they were, so they can still
// be read until the slot is reused.
static void enemy_remove(Enemy* enemy) {
    enemy->sprite->active = 0;
    enemy->active = 0;
}

// Both projectiles fly straight on until they strike the player or the grid
// stops or deflects them.
static void enemy_tick_projectile(Enemy* enemy) {
    bool unhindered = enemy_move(enemy);
    float px = enemy->sprite->x - playerPosition.x;
    float py = enemy->sprite->y - playerPosition.y;
    // Tested before the grid result, so a shot stopped by a wall right beside the player still
    // strikes.
    if (px * px + py * py < ENEMY_STRIKE_RANGE_SQUARED) {
        enemy_remove(enemy);
        // The kind is still readable after the removal, which is why the damage can be looked up
        // here.
        player_receive_damage(enemy_info(enemy).strikeDamage);
        return;
    }
    if (!unhindered) {
        enemy_remove(enemy);
    }
}

void enemy_tick_unguided_projectile(Enemy* enemy) {
    enemy_tick_projectile(enemy);
}

// Flies the same way as the unguided one; the difference lies in the table, with speed 0.2 and 15
// damage against 0.18 and 5.
void enemy_tick_guided_projectile(Enemy* enemy) {
    enemy_tick_projectile(enemy);
}

// ---------------------------------------------------------------------------
// Damage, alerts, removal
// ---------------------------------------------------------------------------

static void enemy_react_to_hit(Enemy* enemy) {
    if (enemy->action == ACTION_IDLE) {
        enemy_set_action(enemy, enemy_draw(100) <= 50 ? ACTION_STRAFE : ACTION_FLEE);
    }
    if (enemy_info(enemy).fleesWhenHit) {
        enemy_set_action(enemy, enemy_draw(128) > 32 ? ACTION_FLEE : ACTION_STRAFE);
    }
}

static void enemy_die(Enemy* enemy) {
    const ContentKind& info = enemy_info(enemy);
    Sprite* body = enemy->sprite;
    int gibCount = enemy_draw(7) + 6;
    for (int i = 0; i < gibCount; i++) {
        gib_spawn(body->x, body->y);
    }
    Sprite* remains = sprite_get_free(ENEMY_REMAINS_PRIORITY);
    if (remains != nullptr) {
        remains->x = body->x;
        remains->y = body->y;
        remains->solid = 0;
        remains->frame = info.remainsCell;
        remains->active = 1;
    }
    enemy_play(info.deathSound);
    enemy_remove(enemy);
}

// Health counts hits, so a monk with 3 dies on the third. Null and already freed records are
// ignored.
void enemy_hit(Enemy* enemy) {
    if (enemy == nullptr || !enemy->active) {
        return;
    }
    enemy->health -= 1;
    enemy->flashTicks += ENEMY_FLASH_PER_HIT;
    if (enemy->health > 0) {
        enemy_react_to_hit(enemy);
    } else {
        enemy_die(enemy);
    }
}

void enemy_alert_to_player_in_area(float cx, float cy, float w, float h) {
    // The area is given by its centre and full size, and its borders do not count: cx 10 with w 4
    // reaches enemies strictly between 8 and 12.
    float left = cx - w / 2.0f;
    float right = cx + w / 2.0f;
    float top = cy - h / 2.0f;
    float bottom = cy + h / 2.0f;
    for (Enemy& enemy : enemies) {
        if (!enemy.active) {
            continue;
        }
        float sx = enemy.sprite->x;
        float sy = enemy.sprite->y;
        if (left < sx && sx < right && top < sy && sy < bottom) {
            enemy_alert_to_player(&enemy);
        }
    }
}

void enemy_alert_to_player(Enemy* enemy) {
    // Enemies already busy keep their action. No line of sight is required, so an alert also works
    // through walls.
    if (enemy_info(enemy).wakesOnAlert && enemy->action == ACTION_IDLE) {
        enemy_set_action(enemy, ACTION_APPROACH);
    }
}

// Frees every enemy record and the sprite it drives.
void enemy_despawn_all(void) {
    for (Enemy& enemy : enemies) {
        if (enemy.active != 1) {
            continue;
        }
        if (enemy.sprite != nullptr) {
            // Unlike a death, this leaves no remains, pieces or sound. Clearing the sprite matters
            // because enemy_init resets the records alone.
            enemy.sprite->active = 0;
        }
        enemy.active = 0;
    }
}
