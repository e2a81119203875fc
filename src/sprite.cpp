#include "sprite.h"

#include "world.h"

void sprite_init(void) {
    for (Sprite& sprite : world.sprites) {
        sprite.active = 0;
    }
}

Sprite* sprite_get_free(int priority) {
    (void)priority;
    return nullptr;
}

Vector2 sprite_collision(float x, float y) {
    return Vector2{x, y};
}
