#include "spawner.h"

bool spawner_activate(int32_t type, float x, float y) {
    (void)type;
    (void)x;
    (void)y;
    return false;
}
