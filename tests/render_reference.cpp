/*
 * Draws the world from one camera pixel by pixel, without a depth buffer: whatever is stored later
 * covers what was there, so the order of the passes decides what is seen. reference_render sets
 * the camera shared by all passes, projects the sprites, then paints sky, floors with high
 * ceilings, high walls, low ceilings, and last walls, edges and sprites. For each column, cast
 * lists the hits from near to far, sprites are slotted in by depth, and the list is painted from
 * its far end. The camera lives in file-wide variables, so two renders cannot overlap. Besides
 * pixels, a render rewrites the sprites' screen fields and raycaster_centre_column_distance.
 */
#include "render_reference.h"

#include <cmath>

#include "pixelbuffer.h"
#include "raycaster.h"
#include "tolve.h"
#include "world.h"

#ifdef __clang__
#pragma clang fp contract(off)
#endif

namespace {

// The plain form at the view's size: at 320 x 240 the horizon lies between
// rows 119 and 120 and a unit wall at distance d is 240 / d rows tall.
constexpr int W = SCREEN_WIDTH;
constexpr int H = SCREEN_HEIGHT;
constexpr int MID = H / 2;  // first row below the horizon
constexpr float FW = static_cast<float>(W);
constexpr float FH = static_cast<float>(H);

// The view direction is (sinT, -cosT) and the plane spans 0.66 to each side of it. At rotation 0
// the rays run from (-0.66, -1) at the left to (0.66, -1) at the right.
float camX, camY, camRot, sinT, cosT, planeX, planeY;
PixelFrame target;

// Rows may lie off the view: floor_pass asks for row H in its last step and draw_sprite does not
// clip, so the bounds rest with pixelframe_store.
void put(int column, int row, uint32_t colour) {
    pixelframe_store(target, column, row, colour);
}

// Light is a percentage held to 0..100, and each channel is cut down, not rounded: 255 at light 50
// gives 127. The top byte passes through unchanged.
uint32_t shade_pixel(uint32_t texel, int light) {
    float f = static_cast<float>(light) / 100.0f;
    if (f > 1.0f) {
        f = 1.0f;
    }
    if (f < 0.0f) {
        f = 0.0f;
    }
    uint32_t r = static_cast<uint32_t>(static_cast<int>(static_cast<float>(texel & 255) * f));
    uint32_t g = static_cast<uint32_t>(static_cast<int>(static_cast<float>((texel >> 8) & 255) * f));
    uint32_t b = static_cast<uint32_t>(static_cast<int>(static_cast<float>((texel >> 16) & 255) * f));
    return r | g << 8 | b << 16 | (texel & 0xFF000000u);
}

// Black stands for a hole in walls, ceilings and sprites; the top byte plays no part in the test.
bool black(uint32_t texel) {
    return (texel & 0xFFFFFFu) == 0;
}

// A texture is 32 rows of 32 texels: texture 2 at u 3, v 1 is entry 2048 + 32 + 3 = 2083.
uint32_t texel_at(int texture, int u, int v) {
    return worldTextureColours[texture * 1024 + v * 32 + u];
}

void sky_pass(void) {
    if (!world_has_sky || worldSkyColours == nullptr || worldSkyWidth <= 0 || worldSkyHeight <= 0) {
        return;
    }
    // The sky picture is made for 240 rows: a taller view enlarges it.
    int offset = static_cast<int>(camRot / 1.5707964f * FW);
    for (int row = 0; row < MID; row++) {
        int skyRow = row / VIEW_SCALE < worldSkyHeight ? row / VIEW_SCALE : worldSkyHeight - 1;
        for (int column = 0; column < W; column++) {
            int along = column + offset;
            // Rounds down for negative columns too. At a scale of 2, -1 and -2 both give -1; plain
            // division would give 0 for -1 and widen the texel at the seam.
            int texel = along >= 0 ? along / VIEW_SCALE : -((-along + VIEW_SCALE - 1) / VIEW_SCALE);
            int wrapped = (texel % worldSkyWidth + worldSkyWidth) % worldSkyWidth;
            put(column, row, worldSkyColours[skyRow * worldSkyWidth + wrapped]);
        }
    }
}

void project(void) {
    for (Sprite& s : world.sprites) {
        if (!s.active) {
            continue;
        }
        // Casting such values to int would be undefined. The zero depth also keeps insert_sprites
        // from listing the sprite.
        if (!(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z))) {
            s.screenX = s.screenY = s.screenWidth = s.screenHeight = s.depth = 0.0f;
            continue;
        }
        float dx = s.x - camX;
        float dy = s.y - camY;
        // Inverts the camera matrix, giving the sideways offset tX and the depth along the view.
        // At rotation 0, a sprite 2 units ahead (dx 0, dy -2) gets depth 2, and at 240 rows a size
        // of 120.
        float invDet = 1.0f / (planeX * -cosT - planeY * sinT);
        float tX = invDet * (-cosT * dx - sinT * dy);
        float depth = invDet * (planeX * dy - planeY * dx);
        int size;
        int half;
        // Caps the size of very near sprites at ten view heights, which is what depth 0.1 gives. A
        // sprite behind the camera keeps its negative depth, and insert_sprites rejects both
        // kinds.
        if (depth > 0.0f && depth < 0.1f) {
            depth = 0.1f;
            size = H * 10;
            half = H * 5;
        } else {
            size = static_cast<int>(std::fabs(FH / depth));
            half = size / 2;
        }
        s.screenX = static_cast<float>(static_cast<int>((tX / depth + 1.0f) * (FW / 2.0f)) - half);
        s.screenY = static_cast<float>(MID - static_cast<int>(s.z * (FH / 240.0f) / depth) - half);
        s.screenWidth = s.screenHeight = static_cast<float>(size);
        s.depth = depth;
    }
}

void plane_point(const uint8_t* layer, float x, float y, int column, int row, bool solid) {
    int tx = ((static_cast<int>(x) % 128) + 128) % 128;
    int ty = ((static_cast<int>(y) % 128) + 128) % 128;
    // The wrapped tile differs from the true one by whole multiples of 128, which the mask
    // removes: x = 130.25 gives tile 2, then 32 * 128.25 = 4104, and u = 8.
    int u = static_cast<int>(32.0f * (x - static_cast<float>(tx))) & 31;
    int v = static_cast<int>(32.0f * (y - static_cast<float>(ty))) & 31;
    int texture = layer[tx * 128 + ty];
    // Floors are drawn solid, so they show texture 0 and black texels; ceilings leave what is
    // behind them in both cases.
    if (!solid && texture == 0) {
        return;
    }
    uint32_t texel = texel_at(texture, u, v);
    if (!solid && black(texel)) {
        return;
    }
    put(column, row, shade_pixel(texel, world_get_light(tx, ty)));
}

void floor_pass(float lx, float ly, float ddx, float ddy) {
    for (int i = 0; i <= MID; i++) {
        // The horizon row would divide by zero, so it borrows the distance of the row next to it.
        int m = i > 1 ? i : 1;
        float fd = static_cast<float>(MID) / static_cast<float>(m);
        // The high ceiling lies three times as far from eye level as the floor, so the same row
        // meets it three times as far away.
        float hd = static_cast<float>(3 * MID) / static_cast<float>(m);
        float fx = camX + fd * lx, fy = camY + fd * ly;
        float hx = camX + hd * lx, hy = camY + hd * ly;
        float fsx = fd * ddx / FW, fsy = fd * ddy / FW;
        float hsx = hd * ddx / FW, hsy = hd * ddy / FW;
        for (int column = 0; column < W; column++) {
            plane_point(world.floors, fx, fy, column, MID + i, true);
            plane_point(world.highCeilings, hx, hy, column, MID - i, false);
            fx += fsx;
            fy += fsy;
            hx += hsx;
            hy += hsy;
        }
    }
}

void ceiling_pass(float lx, float ly, float ddx, float ddy) {
    // Starting two rows above MID keeps the divisor at 1 or more. With MID at 120, row 59 looks
    // 120 / 60 = 2 units away.
    for (int row = MID - 2; row >= 0; row--) {
        float cd = static_cast<float>(MID) / static_cast<float>(MID - 1 - row);
        float x = camX + cd * lx, y = camY + cd * ly;
        float sx = cd * ddx / FW, sy = cd * ddy / FW;
        for (int column = 0; column < W; column++) {
            plane_point(world.ceilings, x, y, column, row, false);
            x += sx;
            y += sy;
        }
    }
}

struct Entry {
    // 0 is a hit on a line of constant x, 1 on a line of constant y, and 2 a sprite, the one kind
    // whose sprite pointer is set.
    int kind;
    float distance;
    int texture;
    int unmirrored;
    int light;
    Sprite* sprite;
};

int height_of(float distance) {
    float h = FH / distance;
    // The cap keeps the cast to int defined as the distance nears zero.
    return h >= 16777216.0f ? 16777216 : static_cast<int>(h);
}

int texture_column(const Entry& e, float rx, float ry) {
    float q = e.kind == 0 ? camY + e.distance * ry : camX + e.distance * rx;
    float s = q - static_cast<float>(static_cast<int>(q));
    int u = static_cast<int>(32.0f * s);
    u = u < 0 ? 0 : (u > 31 ? 31 : u);
    // Walls turn their column with the side they are seen from, so the picture reads the same way
    // on opposite faces. For edges, `unmirrored` cancels that turn: one point of an edge gives the
    // same texel from both sides, so its back is a mirror image.
    int c = ((e.kind == 0 && rx > 0.0f) || (e.kind == 1 && ry < 0.0f)) ? 31 - u : u;
    return e.unmirrored ? c : 31 - c;
}

void draw_wall(int column, const Entry& e, float rx, float ry) {
    // Written as a negation so that NaN is turned away along with zero and negative distances.
    if (!(e.distance > 0.0f)) {
        return;
    }
    int h = height_of(e.distance);
    int half = h / 2;
    int top = MID - 1 - half > 0 ? MID - 1 - half : 0;
    int bottom = MID - 1 + half < H - 1 ? MID - 1 + half : H - 1;
    float step = 32.0f / static_cast<float>(h);
    int u = texture_column(e, rx, ry);
    for (int row = top; row <= bottom; row++) {
        int v = static_cast<int>(step * static_cast<float>(row - MID + half)) & 31;
        uint32_t texel = texel_at(e.texture, u, v);
        if (!black(texel)) {
            put(column, row, shade_pixel(texel, e.light));
        }
    }
}

void draw_band(int column, const Entry& e, float rx, float ry) {
    if (!(e.distance > 0.0f)) {
        return;
    }
    int h = height_of(e.distance);
    int half = h / 2;
    // The band stands one wall height above the wall at the same distance. With MID 120 and h 60
    // it covers rows 30 to 91.
    int top = MID - h - half > 0 ? MID - h - half : 0;
    int bottom = MID + 1 - h + half < H - 1 ? MID + 1 - h + half : H - 1;
    float step = 31.0f / static_cast<float>(h);
    // Finds where the texture starts when the top is cut off. With MID 120 and h 120, rows 0 to 61
    // remain, so it starts at 32 * (1 - 61 / 120), about 15.7.
    float t0 = 32.0f * (1.0f - static_cast<float>(bottom - top) / static_cast<float>(h));
    if (t0 < 0.0f) {
        t0 = 0.0f;
    }
    int u = texture_column(e, rx, ry);
    for (int row = top, k = 0; row <= bottom; row++, k++) {
        int v = static_cast<int>(t0 + step * static_cast<float>(k)) % 32;
        uint32_t texel = texel_at(e.texture, u, v);
        if (!black(texel)) {
            put(column, row, shade_pixel(texel, e.light));
        }
    }
}

void draw_sprite(int column, const Entry& e) {
    const Sprite& s = *e.sprite;
    int col = static_cast<int>(static_cast<float>(column) - s.screenX);
    // The width is positive here, since insert_sprites lists a sprite only for columns inside its
    // span.
    int u = static_cast<int>(static_cast<float>(col * 32) / s.screenWidth);
    u = u < 0 ? 0 : (u > 31 ? 31 : u);
    int top = static_cast<int>(s.screenY);
    int end = static_cast<int>(s.screenY + s.screenHeight);
    float step = 32.0f / s.screenHeight;
    float t = 0.0f;
    // The walk starts at the sprite's true top, even above the view, so that `t` has the right
    // value at the first visible row.
    for (int row = top; row < end; row++, t += step) {
        int v = static_cast<int>(t);
        v = v > 31 ? 31 : v;
        uint32_t texel = texel_at(e.texture, u, v);
        if (black(texel)) {
            continue;
        }
        uint32_t colour = s.flash ? 0xFFFFFFFFu : texel;
        if (static_cast<float>(e.light) / 100.0f > 1.0f) {
            put(column, row, colour);
        } else {
            put(column, row, shade_pixel(colour, e.light));
        }
    }
}

// The column's traversal; `bands` selects the high-wall layer and its stop rule.
int cast(Entry* list, float rx, float ry, bool bands) {
    int mx = static_cast<int>(camX), my = static_cast<int>(camY);
    // A ray parallel to an axis never meets that axis's lines; the infinite distance keeps them
    // from being chosen.
    float ddx = rx == 0.0f ? INFINITY : std::sqrt(1.0f + ry * ry / (rx * rx));
    float ddy = ry == 0.0f ? INFINITY : std::sqrt(1.0f + rx * rx / (ry * ry));
    int stepX = rx < 0.0f ? -1 : 1, adjX = rx < 0.0f ? 1 : 0;
    int stepY = ry < 0.0f ? -1 : 1, adjY = ry < 0.0f ? 1 : 0;
    float sideX =
        rx < 0.0f ? (camX - static_cast<float>(mx)) * ddx : (static_cast<float>(mx + 1) - camX) * ddx;
    float sideY =
        ry < 0.0f ? (camY - static_cast<float>(my)) * ddy : (static_cast<float>(my + 1) - camY) * ddy;
    if (rx == 0.0f) {
        sideX = INFINITY;
    }
    if (ry == 0.0f) {
        sideY = INFINITY;
    }
    int count = 0;
    for (;;) {
        int side;
        if (sideY <= sideX) {
            sideY += ddy;
            my += stepY;
            side = 1;
        } else {
            sideX += ddx;
            mx += stepX;
            side = 0;
        }
        if (mx < 0 || mx > 127 || my < 0 || my > 127) {
            break;
        }
        // One tile can add both a wall and an edge, so starting from 30 the list ends at 32, which
        // is all the caller's array holds.
        if (count >= 31) {
            continue;
        }
        // Measured along the view direction, not along the ray, so flat walls stay flat. From camX
        // 2.5, entering tile 3 with rx 1 and tile 1 with rx -1 both give 0.5.
        float d = side == 0 ? (static_cast<float>(mx) - camX + static_cast<float>(adjX)) / rx
                            : (static_cast<float>(my) - camY + static_cast<float>(adjY)) / ry;
        int light = world_get_light(mx, my);
        if (bands) {
            int band = world.highWalls[mx * 128 + my];
            if (band != 0) {
                list[count++] = Entry{side, d, band, 0, light, nullptr};
                int h = d > 0.0f ? height_of(d) : 16777216;
                // A band does not block the ray; the walk ends once one is 3 rows tall or less,
                // which at 240 rows means farther than 60 units.
                if (MID - h / 2 >= MID - 1) {
                    break;
                }
            }
            continue;
        }
        int w = world.walls[mx * 128 + my];
        if (w != 0) {
            list[count++] = Entry{side, d, w, 0, light, nullptr};
        }
        // An edge belongs to the tile on its lower side, so a ray going up the axis looks it up in
        // the tile it leaves, and one going down in the tile it enters.
        int e = side == 0 ? world.eastEdges[(rx > 0.0f ? mx - 1 : mx) * 128 + my]
                          : world.southEdges[mx * 128 + (ry > 0.0f ? my - 1 : my)];
        if (e != 0) {
            list[count++] = Entry{side, d, e, (side == 0 ? rx : ry) < 0.0f ? 1 : 0, light, nullptr};
        }
        // Textures from 64 up are listed but let the ray go on, so things behind their holes are
        // found too.
        if (w >= 1 && w <= 63) {
            break;
        }
    }
    return count;
}

// Directional sprites have four views two frames apart, each covering a quarter turn: frame 10 at
// a relative angle of 3.0 shows 14. The sum is 64-bit so that it cannot overflow, and a result
// outside 0..255 becomes -1, which leaves the sprite out.
int sprite_frame(const Sprite& s) {
    long long tex = s.frame;
    if (s.directional) {
        float a = s.angle - camRot;
        if (a < 0.0f) {
            a += 6.2831855f;
        }
        double wide = a;
        if (a < 0.7853982f) {
        } else if (wide < 2.35619455575943) {
            tex += 2;
        } else if (wide < 3.9269909262657166) {
            tex += 4;
        } else if (wide < 5.497787296772003) {
            tex += 6;
        }
    }
    return tex < 0 || tex > 255 ? -1 : static_cast<int>(tex);
}

int insert_sprites(Entry* list, int count, int column) {
    for (Sprite& s : world.sprites) {
        int tex = sprite_frame(s);
        if (!s.active || count > 30 || !(s.screenX <= static_cast<float>(column)) ||
            !(static_cast<float>(column) < s.screenX + s.screenWidth) || !(s.depth > 0.25f) || tex < 0) {
            continue;
        }
        // Off the grid only the light lookup needs the clamp it has.
        int light = s.light > 0 ? 250 : world_get_light(static_cast<int>(s.x), static_cast<int>(s.y));
        int slot = 0;
        // Stops at an equal distance, so the sprite goes in front of a wall or an earlier sprite
        // at the same depth and is painted after it.
        while (slot < count && list[slot].distance < s.depth) {
            slot++;
        }
        for (int k = count; k > slot; k--) {
            list[k] = list[k - 1];
        }
        list[slot] = Entry{2, s.depth, tex, 0, light, &s};
        count++;
    }
    return count;
}

}  // namespace

void reference_render(float x, float y, float rotation, const PixelFrame& frame) {
    target = frame;
    camX = x;
    camY = y;
    camRot = rotation;
    sky_pass();
    sinT = static_cast<float>(std::sin(static_cast<double>(rotation)));
    cosT = static_cast<float>(std::cos(static_cast<double>(rotation)));
    planeX = static_cast<float>(0.66 * std::cos(static_cast<double>(rotation)));
    planeY = static_cast<float>(0.66 * std::sin(static_cast<double>(rotation)));
    project();
    float lx = sinT - planeX, ly = -cosT - planeY;
    float rrx = sinT + planeX, rry = planeY - cosT;
    floor_pass(lx, ly, rrx - lx, rry - ly);
    Entry list[32];
    float c = -1.0f;
    // The ray offset is built up by adding, and the later wall pass restarts it at -1, so both
    // passes cast the same rays.
    for (int column = 0; column < W; column++, c += 2.0f / FW) {
        float rx = sinT + planeX * c, ry = planeY * c - cosT;
        int count = cast(list, rx, ry, true);
        for (int i = count - 1; i >= 0; i--) {
            draw_band(column, list[i], rx, ry);
        }
    }
    ceiling_pass(lx, ly, rrx - lx, rry - ly);
    c = -1.0f;
    for (int column = 0; column < W; column++, c += 2.0f / FW) {
        float rx = sinT + planeX * c, ry = planeY * c - cosT;
        int count = cast(list, rx, ry, false);
        if (column == W / 2) {
            // Taken before the sprites go in, so it holds the farthest wall or edge the centre ray
            // met, or 10000 when it met none.
            raycaster_centre_column_distance = count > 0 ? list[count - 1].distance : 10000.0f;
        }
        count = insert_sprites(list, count, column);
        for (int i = count - 1; i >= 0; i--) {
            if (list[i].kind == 2) {
                draw_sprite(column, list[i]);
            } else {
                draw_wall(column, list[i], rx, ry);
            }
        }
    }
}
