/*
 * Flies short-lived chunks out of a fixed pool. A spawn call pairs a free pool slot with a sprite
 * record and launches it with a random life, speed and frame; the per-frame tick then ages, moves
 * and finally retires it. The slot holds life and velocity while the position lives in the sprite
 * record, so both must be switched on and released together. A spawn that gets no slot or no
 * record is dropped without notice.
 */
#include "gib.h"

#include "content.h"
#include "sprite.h"
#include "world.h"

Gib gibs[MAX_GIBS];

static constexpr int GIB_SPRITE_PRIORITY = 0;
static constexpr int GIB_LIFE_BASE = 180;
static constexpr int GIB_LIFE_SPREAD = 64;
static constexpr int GIB_FIRST_FRAME = CELL_GIB_FIRST;
static constexpr int GIB_FRAMES = CELL_GIB_COUNT;
static constexpr int DEBRIS_FIRST_FRAME = CELL_DEBRIS_FIRST;
static constexpr int DEBRIS_FRAMES = CELL_DEBRIS_COUNT;
static constexpr float GIB_GRAVITY = 5.0f;
static constexpr float GIB_FLOOR = -96.0f;
static constexpr float GIB_BOUNCE = -0.7f;
static constexpr float GIB_BOUNCE_FRICTION = 0.5f;

static Gib* gib_first_free(void) {
    for (Gib& gib : gibs) {
        if (!gib.active) {
            return &gib;
        }
    }
    return nullptr;
}

// One horizontal speed, -0.1 to 0.098 tiles per frame.
static float gib_draw_speed(void) {
    return static_cast<float>(prng_rand() % 100) / 500.0f - 0.1f;
}

// Gives the chunk its life and speeds (drawn in this order), then places it.
static void gib_launch(Gib* gib, Sprite* sprite, float x, float y, int firstFrame, int frames) {
    gib->sprite = sprite;
    gib->active = 1;
    // Life is 180 to 243 ticks. The tick retires below zero, so a life of 180 gives 180 frames of
    // flight and ends on the next tick.
    gib->life = GIB_LIFE_BASE + prng_rand() % GIB_LIFE_SPREAD;
    gib->vx = gib_draw_speed();
    gib->vy = gib_draw_speed();
    // Upward speed is 10 to 49, but gravity comes off before the first move, so the first rise is
    // 5 to 44.
    gib->vz = static_cast<float>(prng_rand() % 40 + 10);
    sprite->x = x;
    sprite->y = y;
    sprite->z = 0.0f;
    sprite->active = 1;
    sprite->frame = firstFrame + prng_rand() % frames;
}

void gib_spawn(float x, float y) {
    Gib* gib = gib_first_free();
    if (gib == nullptr) {
        return;
    }
    Sprite* sprite = sprite_get_free(GIB_SPRITE_PRIORITY);
    // A record still in use belongs to someone else: a gib never takes it.
    if (sprite == nullptr || sprite->active) {
        return;
    }
    gib_launch(gib, sprite, x, y, GIB_FIRST_FRAME, GIB_FRAMES);
}

void gib_spawn_debris(float x, float y) {
    Gib* gib = gib_first_free();
    if (gib == nullptr) {
        return;
    }
    Sprite* sprite = sprite_get_free(GIB_SPRITE_PRIORITY);
    if (sprite == nullptr) {
        return;
    }
    gib_launch(gib, sprite, x, y, DEBRIS_FIRST_FRAME, DEBRIS_FRAMES);
}

// Needs an active gib, because it reaches through the sprite pointer before clearing it.
static void gib_retire(Gib* gib) {
    gib->active = 0;
    gib->sprite->active = 0;
    gib->sprite = nullptr;
}

// One frame of flight: gravity, a slide against the grid, a bounce below
// the floor level.
static void gib_fly(Gib* gib) {
    Sprite* sprite = gib->sprite;
    gib->vz -= GIB_GRAVITY;
    // vx and vy stay as they are when the grid stops the move, so a blocked chunk keeps pressing
    // in the same direction.
    Vector2 reached =
        world_move_from_to(Vector2{sprite->x, sprite->y}, Vector2{sprite->x + gib->vx, sprite->y + gib->vy});
    sprite->x = reached.x;
    sprite->y = reached.y;
    float height = sprite->z + gib->vz;
    if (height < GIB_FLOOR) {
        // From z -90 with vz -25 the chunk would reach -115, so it is set on -96 and leaves with
        // vz 17.5 and half its sideways speed.
        sprite->z = GIB_FLOOR;
        gib->vz *= GIB_BOUNCE;
        gib->vx *= GIB_BOUNCE_FRICTION;
        gib->vy *= GIB_BOUNCE_FRICTION;
    } else {
        sprite->z = height;
    }
}

void gib_tick_all(void) {
    for (Gib& gib : gibs) {
        if (!gib.active) {
            continue;
        }
        gib.life -= 1;
        if (gib.life < 0) {
            gib_retire(&gib);
            continue;
        }
        gib_fly(&gib);
    }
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
