// Enemies and enemy projectiles: records, actions, behaviours, damage.
#pragma once

#include "tolve.h"

// A fixed array of MAX_ENEMIES records, visible to whoever includes this header.
extern Enemy enemies[MAX_ENEMIES];

void enemy_init(void);
Enemy* enemy_create(float x, float y, EnemyKind kind);
void enemy_set_action(Enemy* enemy, EnemyAction action);
bool enemy_can_see_player(Enemy* enemy);

// Takes no record, while each tick function below works on the one enemy passed to it.
void enemy_tick_all(void);
void enemy_tick_idle(Enemy* enemy);
void enemy_tick_approach(Enemy* enemy);
void enemy_tick_strafe(Enemy* enemy);
void enemy_tick_backoff(Enemy* enemy);
void enemy_tick_flee(Enemy* enemy);
void enemy_tick_attack(Enemy* enemy);
void enemy_tick_unguided_projectile(Enemy* enemy);
void enemy_tick_guided_projectile(Enemy* enemy);

void enemy_hit(Enemy* enemy);
// Takes four floats for an area, where the next function takes one enemy.
void enemy_alert_to_player_in_area(float cx, float cy, float w, float h);
void enemy_alert_to_player(Enemy* enemy);
void enemy_despawn_all(void);
