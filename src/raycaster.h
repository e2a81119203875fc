// The software ray caster that draws the 3D view, and the line-of-sight
// query over the same grid.
#pragma once

#include "tolve.h"

extern float raycaster_centre_column_distance;

void raycaster_render(float x, float y, float rotation);
Vector2 raycaster_get_ray_hitpoint_extended(float x, float y, float dx, float dy,
                                            int32_t& tileX, int32_t& tileY);
