#include "trigger.h"

#include "audio.h"
#include "content.h"
#include "enemy.h"
#include "gib.h"
#include "messagePopup.h"
#include "vantorline.h"
#include "world.h"

static constexpr float TRIGGER_ALERT_SIZE = 20.0f;

void trigger_tile_entered(int32_t x, int32_t y) {
    if (!tile_inside(x, y)) {
        return;
    }
    int number = world.triggerIds[tile_index(x, y)];
    // 0 is "no trigger"; 255 would name a record past the table's last (254).
    if (number == 0 || number >= MAX_TRIGGERS) {
        return;
    }
    trigger_activate(&world.triggers[number], x, y);
}

void trigger_activate(Trigger* trigger, int32_t x, int32_t y) {
    if (trigger->activable == TRIGGER_NEVER) {
        return;
    }
    if (trigger->activable == TRIGGER_ONCE && trigger->activationCount != 0) {
        return;
    }
    switch (trigger->type) {
    case TRIGGER_MESSAGE: trigger_activate_message(trigger); break;
    case TRIGGER_EVENT: trigger_activate_event(trigger, x, y); break;
    case TRIGGER_ALARM: trigger_activate_alert_enemies(x, y); break;
    default: break;
    }
    if (trigger->activationCount < 255) {
        trigger->activationCount++;
    }
}

// The text lives in the level record, which outlasts the message.
void trigger_activate_message(Trigger* trigger) {
    messagepopup_show_message(trigger->data);
}

// Centred on the tile's corner, not its middle.
void trigger_activate_alert_enemies(int32_t x, int32_t y) {
    enemy_alert_to_player_in_area(static_cast<float>(x), static_cast<float>(y), TRIGGER_ALERT_SIZE,
                                  TRIGGER_ALERT_SIZE);
}

// Opens every trap wall within reach (the catalogue's trap square, 21 x 21
// clamped to the map) and stands the trap guard, a rocketeer, in each
// opening, column by column. Returns how many walls broke.
static int trigger_break_trap_walls(int32_t x, int32_t y) {
    int broken = 0;
    ContentSquare square = content_trap_square(x, y);
    for (int cx = square.x0; cx <= square.x1; cx++) {
        for (int cy = square.y0; cy <= square.y1; cy++) {
            uint8_t& wall = world.walls[tile_index(cx, cy)];
            if (!content_wall_is_trap(wall)) {
                continue;
            }
            wall = 0;
            broken++;
            gib_spawn_debris(cx + 0.5f, cy + 0.5f);
            enemy_create(cx + 0.5f, cy + 0.5f, CONTENT_TRAP_GUARD);
        }
    }
    return broken;
}

void trigger_activate_event(Trigger* trigger, int32_t x, int32_t y) {
    if (TextIsEqual(trigger->data, CONTENT_EVENT_NEXTMAP)) {
        is_needing_next_map = true;
        return;
    }
    if (!TextIsEqual(trigger->data, CONTENT_EVENT_TRAP)) {
        return;  // any other event, "WINGAME" among them, does nothing
    }
    if (trigger_break_trap_walls(x, y) > 0) {
        audio_play_sfx(SFX_WOOD);
    }
    trigger_activate_alert_enemies(x, y);
}
