#include "raycaster.h"

float raycaster_centre_column_distance = 0.0f;

void raycaster_render(float x, float y, float rotation) {
    (void)x;
    (void)y;
    (void)rotation;
}

Vector2 raycaster_get_ray_hitpoint_extended(float x, float y, float dx, float dy,
                                            int32_t& tileX, int32_t& tileY) {
    (void)dx;
    (void)dy;
    tileX = static_cast<int32_t>(x);
    tileY = static_cast<int32_t>(y);
    return Vector2{x, y};
}
