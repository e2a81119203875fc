// The sprite table (inside the World record) and its pool operations.
#pragma once

#include "tolve.h"

void sprite_init(void);
Sprite* sprite_get_free(int priority);
Vector2 sprite_collision(float x, float y);
