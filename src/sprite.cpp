#include "sprite.h"

#include <cmath>
#include <cstdio>

#include "content.h"
#include "world.h"

// The push of each solid sprite is the catalogue's (content_sprite_push),
// which the level compiler's walk from the start to the exit shares.

void sprite_init(void) {
    for (Sprite& sprite : world.sprites) {
        sprite.active = 0;
    }
}

// First free record, or else the first whose owner matters less than the
// caller. A record taken from an owner stays active and in that owner's hands.
static Sprite* sprite_find_slot(int priority) {
    for (Sprite& sprite : world.sprites) {
        if (!sprite.active) {
            return &sprite;
        }
    }
    platform_print("No free unused sprites, reallocating existing sprite\n");
    for (Sprite& sprite : world.sprites) {
        if (sprite.priority < priority) {
            return &sprite;
        }
    }
    return nullptr;
}

Sprite* sprite_get_free(int priority) {
    Sprite* sprite = sprite_find_slot(priority);
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->z = 0.0f;
    sprite->priority = priority;
    sprite->flash = 0;
    sprite->solid = 0;
    sprite->directional = 0;
    sprite->light = 0;
    sprite->angle = 0.0f;
    sprite->frame = 0;
    return sprite;
}

// Distances are measured from the given point, so the last solid sprite in
// table order that holds the point decides the result alone.
Vector2 sprite_collision(float x, float y) {
    Vector2 result = {x, y};
    for (const Sprite& sprite : world.sprites) {
        if (content_sprite_blocks(sprite)) {
            content_sprite_push(sprite, x, y, &result);
        }
    }
    return result;
}
