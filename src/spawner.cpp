#include "spawner.h"

#include "content.h"
#include "enemy.h"

// Map spawn types are numbered apart from the enemy kinds; the catalogue
// pairs them.
bool spawner_activate(int32_t type, float x, float y) {
    EnemyKind kind = ENEMY_STATIC;
    if (content_kind_for_spawn(type, &kind)) {
        return enemy_create(x, y, kind) != nullptr;
    }
    // Unknown types are used up without creating anything.
    return true;
}
