// The software ray caster that draws the 3D view, and the line-of-sight
// query over the same grid.
#pragma once

#include "pixelbuffer.h"
#include "tolve.h"

extern float raycaster_centre_column_distance;

// Draws the view from (x, y) facing `rotation` into the game's pixel buffer.
void raycaster_render(float x, float y, float rotation);
// The same into any frame of at least SCREEN_WIDTH x SCREEN_HEIGHT pixels
// (the view fills its top-left corner); a smaller frame is left alone. Also
// writes the sprites' screen fields and raycaster_centre_column_distance.
void raycaster_draw_view(Vector2 position, float rotation, const PixelFrame& frame);
Vector2 raycaster_get_ray_hitpoint_extended(float x, float y, float dx, float dy, int32_t& tileX,
                                            int32_t& tileY);
