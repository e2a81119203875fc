// Gibs and debris: short-lived chunks that fly, fall and bounce.
#pragma once

#include "tolve.h"

extern Gib gibs[MAX_GIBS];

void gib_spawn(float x, float y);
void gib_spawn_debris(float x, float y);
void gib_tick_all(void);
void gib_remove_all(void);
