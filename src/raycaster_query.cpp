// The line-of-sight query: the view's grid traversal with its own notion of
// what blocks (every wall, and edges with their solid flag).
#include "raycaster.h"

#include "raycaster_internal.h"

using namespace raycaster_internal;

namespace {

// The boundary line crossed by the last step, and the point on it.
Vector2 ray_point_on_crossing(float x, float y, float dx, float dy, int side, int tileX, int tileY) {
    if (side == HIT_X_SIDE) {
        float line = static_cast<float>(dx >= 0.0f ? tileX : tileX + 1);
        float t = (line - x) / dx;
        return Vector2{x + t * dx, y + t * dy};
    }
    float line = static_cast<float>(dy >= 0.0f ? tileY : tileY + 1);
    float t = (line - y) / dy;
    return Vector2{x + t * dx, y + t * dy};
}

}  // namespace

Vector2 raycaster_get_ray_hitpoint_extended(float x, float y, float dx, float dy, int32_t& tileX,
                                            int32_t& tileY) {
    tileX = trunc_clamped(x, WALL_HEIGHT_LIMIT);
    tileY = trunc_clamped(y, WALL_HEIGHT_LIMIT);
    // No direction (or no usable numbers): the start point itself.
    bool usable = std::isfinite(x) && std::isfinite(y) && std::isfinite(dx) && std::isfinite(dy);
    if (!usable || (dx == 0.0f && dy == 0.0f)) {
        return Vector2{x, y};
    }
    Traversal t;
    traversal_setup(t, x, y, tileX, tileY, dx, dy);
    int side;
    for (;;) {
        side = traversal_step(t);
        if (!tile_inside(t.mapX, t.mapY)) {
            break;
        }
        if (side == HIT_X_SIDE) {
            int owner = dx >= 0.0f ? t.mapX - 1 : t.mapX;
            if (owner >= 0 && owner < MAP_SIZE && world.eastEdgeSolid[tile_index(owner, t.mapY)]) {
                tileX = owner;
                tileY = t.mapY;
                return ray_point_on_crossing(x, y, dx, dy, side, t.mapX, t.mapY);
            }
        } else {
            int owner = dy >= 0.0f ? t.mapY - 1 : t.mapY;
            if (owner >= 0 && owner < MAP_SIZE && world.southEdgeSolid[tile_index(t.mapX, owner)]) {
                tileX = t.mapX;
                tileY = owner;
                return ray_point_on_crossing(x, y, dx, dy, side, t.mapX, t.mapY);
            }
        }
        if (world.walls[tile_index(t.mapX, t.mapY)] != 0) {
            break;
        }
    }
    tileX = t.mapX;
    tileY = t.mapY;
    return ray_point_on_crossing(x, y, dx, dy, side, t.mapX, t.mapY);
}
