#include "enemy.h"

Enemy enemies[MAX_ENEMIES];

void enemy_init(void) {
    for (Enemy& enemy : enemies) {
        enemy.active = 0;
    }
}

Enemy* enemy_create(float x, float y, EnemyKind kind) {
    (void)x;
    (void)y;
    (void)kind;
    return nullptr;
}

void enemy_set_action(Enemy* enemy, EnemyAction action) {
    (void)enemy;
    (void)action;
}

bool enemy_can_see_player(Enemy* enemy) {
    (void)enemy;
    return false;
}

void enemy_tick_all(void) {
}

void enemy_tick_idle(Enemy* enemy) {
    (void)enemy;
}

void enemy_tick_approach(Enemy* enemy) {
    (void)enemy;
}

void enemy_tick_strafe(Enemy* enemy) {
    (void)enemy;
}

void enemy_tick_backoff(Enemy* enemy) {
    (void)enemy;
}

void enemy_tick_flee(Enemy* enemy) {
    (void)enemy;
}

void enemy_tick_attack(Enemy* enemy) {
    (void)enemy;
}

void enemy_tick_unguided_projectile(Enemy* enemy) {
    (void)enemy;
}

void enemy_tick_guided_projectile(Enemy* enemy) {
    (void)enemy;
}

void enemy_hit(Enemy* enemy) {
    (void)enemy;
}

void enemy_alert_to_player_in_area(float cx, float cy, float w, float h) {
    (void)cx;
    (void)cy;
    (void)w;
    (void)h;
}

void enemy_alert_to_player(Enemy* enemy) {
    (void)enemy;
}

// Frees every enemy record and the sprite it drives.
void enemy_despawn_all(void) {
    for (Enemy& enemy : enemies) {
        if (enemy.active != 1) {
            continue;
        }
        if (enemy.sprite != nullptr) {
            enemy.sprite->active = 0;
        }
        enemy.active = 0;
    }
}
