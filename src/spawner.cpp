#include "spawner.h"

#include "enemy.h"

struct SpawnerKind {
    SpawnType type;
    EnemyKind kind;
};

// Map spawn types are numbered apart from the enemy kinds.
static const SpawnerKind spawner_kinds[] = {
    {SPAWN_MONK, ENEMY_MONK},           {SPAWN_DOG, ENEMY_DOG},         {SPAWN_STATIC, ENEMY_STATIC},
    {SPAWN_ROCKETEER, ENEMY_ROCKETEER}, {SPAWN_FLOATER, ENEMY_FLOATER},
};

bool spawner_activate(int32_t type, float x, float y) {
    for (const SpawnerKind& entry : spawner_kinds) {
        if (entry.type == type) {
            return enemy_create(x, y, entry.kind) != nullptr;
        }
    }
    // Unknown types are used up without creating anything.
    return true;
}
