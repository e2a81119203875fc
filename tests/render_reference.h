// A plain, per-pixel form of the 3D view: every pass in its natural order,
// far to near, each pixel stored on its own and each light through
// world_get_light. The tests hold the fast renderer to it pixel for pixel.
#pragma once

#include "pixelbuffer.h"

void reference_render(float x, float y, float rotation, const PixelFrame& frame);
