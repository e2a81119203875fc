#include "trigger.h"

void trigger_tile_entered(int32_t x, int32_t y) {
    (void)x;
    (void)y;
}

void trigger_activate(Trigger* trigger, int32_t x, int32_t y) {
    (void)trigger;
    (void)x;
    (void)y;
}

void trigger_activate_message(Trigger* trigger) {
    (void)trigger;
}

void trigger_activate_alert_enemies(int32_t x, int32_t y) {
    (void)x;
    (void)y;
}

void trigger_activate_event(Trigger* trigger, int32_t x, int32_t y) {
    (void)trigger;
    (void)x;
    (void)y;
}
