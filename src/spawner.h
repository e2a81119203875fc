// Spawners: map tiles that create an enemy when the player comes near.
#pragma once

#include "tolve.h"

// True when the spawner is used up, false when it must be tried again.
bool spawner_activate(int32_t type, float x, float y);
