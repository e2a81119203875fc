#include "gib.h"

Gib gibs[MAX_GIBS];

void gib_spawn(float x, float y) {
    (void)x;
    (void)y;
}

void gib_spawn_debris(float x, float y) {
    (void)x;
    (void)y;
}

void gib_tick_all(void) {
}

// Retires every chunk at once and hands its sprite back.
void gib_remove_all(void) {
    for (Gib& gib : gibs) {
        if (gib.active && gib.sprite != nullptr) {
            gib.sprite->active = 0;
            gib.sprite = nullptr;
        }
        gib.active = 0;
    }
}
