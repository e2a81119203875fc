#include "bot.h"

#include <cmath>
#include <cstring>

#include "controls.h"
#include "enemy.h"
#include "player.h"
#include "raycaster.h"
#include "world.h"

namespace {

constexpr float BOT_RAD_PER_PIXEL = 0.25f * 0.0484f;  // turn per pointer pixel at sensitivity 1
constexpr float BOT_MAX_TURN = 0.2f;                  // radians per tick, like a quick hand
constexpr float BOT_WALK_AIM = 0.35f;                 // walk only when this close to the heading
constexpr float BOT_WAYPOINT_REACH = 0.2f;
constexpr float BOT_SIGHT_RANGE = 9.0f;
constexpr int BOT_ENGAGE_LIMIT = 300;  // ticks on one enemy before moving on
constexpr int BOT_IGNORE_TICKS = 600;
constexpr int BOT_UNHURT_LIMIT = 90;  // ticks of aimed fire without a hit
constexpr int BOT_REPLAN_TICKS = 30;
constexpr int BOT_STUCK_TICKS = 24;
constexpr int BOT_UNSTICK_TICKS = 12;
constexpr int BOT_PATH_MAX = MAP_TILES;
constexpr int BOT_LOW_HEALTH = 50;
constexpr int BOT_HEALTH_DETOUR = 40;  // tiles

int bot_path[BOT_PATH_MAX];  // tile indices, from the next step to the goal
int bot_path_length = 0;
int bot_path_at = 0;
int bot_parent[MAP_TILES];
int bot_queue[MAP_TILES];
bool bot_blocked_by_sprite[MAP_TILES];
int bot_tick = 0;
int bot_next_plan = 0;
int bot_target = -1;  // enemy slot being shot at
int bot_target_ticks = 0;
int bot_target_health = 0;  // the target's health when it was last hurt
int bot_target_unhurt = 0;  // ticks of aimed fire since then
int bot_ignore_until[MAX_ENEMIES];
Vector2 bot_last_position = {0.0f, 0.0f};
int bot_still_ticks = 0;
int bot_unstick = 0;
int bot_unstick_side = 0;
// Input decided now is polled at the end of the next tick and read by the
// tick after it, so the turn sent last time is still to come.
float bot_pending_turn = 0.0f;

float bot_facing(void) {
    return playerRotation + bot_pending_turn;
}

float bot_wrap(float angle) {
    while (angle > 3.14159265f)
        angle -= 6.2831853f;
    while (angle < -3.14159265f)
        angle += 6.2831853f;
    return angle;
}

// Facing that looks from the player to (x, y): facing a points along (sin a, -cos a).
float bot_heading_to(float x, float y) {
    return atan2f(x - playerPosition.x, -(y - playerPosition.y));
}

int bot_tile(float v) {
    return v < 0.0f ? -1 : static_cast<int>(v);
}

bool bot_wall(int x, int y) {
    return !tile_inside(x, y) || world.walls[tile_index(x, y)] != 0;
}

// Can the player step from (x, y) to the 4-neighbour (nx, ny)?
bool bot_can_step(int x, int y, int nx, int ny) {
    if (bot_wall(nx, ny) || bot_blocked_by_sprite[tile_index(nx, ny)]) {
        return false;
    }
    if (nx != x) {
        int ex = nx > x ? x : nx;
        int i = tile_index(ex, y);
        return !(world.eastEdges[i] != 0 && world.eastEdgeSolid[i] != 0);
    }
    int ey = ny > y ? y : ny;
    int i = tile_index(x, ey);
    return !(world.southEdges[i] != 0 && world.southEdgeSolid[i] != 0);
}

bool bot_is_enemy_sprite(const Sprite* s) {
    for (const Enemy& e : enemies) {
        if (e.active && e.sprite == s) {
            return true;
        }
    }
    return false;
}

// Placed solid sprites (pillars, barrels) near a tile's centre block it.
void bot_mark_sprites(void) {
    memset(bot_blocked_by_sprite, 0, sizeof(bot_blocked_by_sprite));
    for (const Sprite& s : world.sprites) {
        if (!s.active || !s.solid || bot_is_enemy_sprite(&s)) {
            continue;
        }
        int x = bot_tile(s.x), y = bot_tile(s.y);
        if (tile_inside(x, y)) {
            bot_blocked_by_sprite[tile_index(x, y)] = true;
        }
    }
}

// Breadth-first search from the player's tile to the nearest tile for
// which `goal` holds; fills the path. False when none is reachable.
template <typename Goal>
bool bot_plan(Goal goal) {
    int sx = bot_tile(playerPosition.x), sy = bot_tile(playerPosition.y);
    if (!tile_inside(sx, sy)) {
        return false;
    }
    bot_mark_sprites();
    for (int& p : bot_parent)
        p = -2;
    int start = tile_index(sx, sy);
    bot_blocked_by_sprite[start] = false;
    int head = 0, tail = 0;
    bot_queue[tail++] = start;
    bot_parent[start] = -1;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (head < tail) {
        int at = bot_queue[head++];
        int x = at / MAP_SIZE, y = at % MAP_SIZE;
        if (at != start && goal(x, y)) {
            bot_path_length = 0;
            for (int t = at; t != start; t = bot_parent[t])
                bot_path_length++;
            int i = bot_path_length;
            for (int t = at; t != start; t = bot_parent[t])
                bot_path[--i] = t;
            bot_path_at = 0;
            return true;
        }
        for (const auto& s : steps) {
            int nx = x + s[0], ny = y + s[1];
            if (tile_inside(nx, ny) && bot_parent[tile_index(nx, ny)] == -2 && bot_can_step(x, y, nx, ny)) {
                bot_parent[tile_index(nx, ny)] = at;
                bot_queue[tail++] = tile_index(nx, ny);
            }
        }
    }
    return false;
}

bool bot_trigger_is(int x, int y, int type, const char* text, bool unfired) {
    int n = world.triggerIds[tile_index(x, y)];
    if (n == 0 || n >= MAX_TRIGGERS)
        return false;
    const Trigger& t = world.triggers[n];
    if (t.type != type || strcmp(t.data, text) != 0)
        return false;
    return !unfired || t.activationCount == 0;
}

bool bot_health_tile[MAP_TILES];

// Marks the tiles holding a health pack; false when there is none.
bool bot_mark_health(void) {
    memset(bot_health_tile, 0, sizeof(bot_health_tile));
    bool any = false;
    for (const Sprite* s : world_pickup_sprites) {
        if (s == nullptr || !s->active || s->frame != FRAME_HEALTH_PICKUP)
            continue;
        int x = bot_tile(s->x), y = bot_tile(s->y);
        if (tile_inside(x, y)) {
            bot_health_tile[tile_index(x, y)] = true;
            any = true;
        }
    }
    return any;
}

// Hurt, a near health pack first; then the exit if it can be reached; else
// the nearest trap that has not fired (it opens walls); else nothing.
void bot_replan(void) {
    bot_path_length = 0;
    if (playerHealth < BOT_LOW_HEALTH && bot_mark_health() &&
        bot_plan([](int x, int y) { return bot_health_tile[tile_index(x, y)]; }) &&
        bot_path_length <= BOT_HEALTH_DETOUR) {
        return;
    }
    if (bot_plan([](int x, int y) { return bot_trigger_is(x, y, TRIGGER_EVENT, "NEXTMAP", false); })) {
        return;
    }
    bot_plan([](int x, int y) { return bot_trigger_is(x, y, TRIGGER_EVENT, "TRAP", true); });
}

int bot_pixels_for_turn(float turn) {
    if (turn > BOT_MAX_TURN)
        turn = BOT_MAX_TURN;
    if (turn < -BOT_MAX_TURN)
        turn = -BOT_MAX_TURN;
    float perPixel = BOT_RAD_PER_PIXEL * controls_mouse_sensitivity;
    return static_cast<int>(lroundf(turn / perPixel));
}

bool bot_shootable(const Enemy& e) {
    return e.active && e.sprite != nullptr && e.kind != ENEMY_UNGUIDED_PROJECTILE &&
           e.kind != ENEMY_GUIDED_PROJECTILE && e.kind != ENEMY_STATIC && e.health > 0;
}

// The nearest enemy in sight and range that is not being ignored, or -1.
int bot_pick_target(void) {
    int best = -1;
    float bestD = BOT_SIGHT_RANGE * BOT_SIGHT_RANGE;
    for (int i = 0; i < MAX_ENEMIES; i++) {
        Enemy& e = enemies[i];
        if (!bot_shootable(e) || bot_ignore_until[i] > bot_tick)
            continue;
        float dx = e.sprite->x - playerPosition.x, dy = e.sprite->y - playerPosition.y;
        float d = dx * dx + dy * dy;
        if (d < bestD && enemy_can_see_player(&e)) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

void bot_track_stuck(BotControls& c) {
    float moved =
        fabsf(playerPosition.x - bot_last_position.x) + fabsf(playerPosition.y - bot_last_position.y);
    bot_last_position = playerPosition;
    bot_still_ticks = c.forward && moved < 0.005f ? bot_still_ticks + 1 : 0;
    if (bot_still_ticks > BOT_STUCK_TICKS) {
        bot_still_ticks = 0;
        bot_unstick = BOT_UNSTICK_TICKS;
        bot_unstick_side ^= 1;
        bot_next_plan = bot_tick;  // plan again once free
    }
    if (bot_unstick > 0) {
        bot_unstick--;
        c.forward = bot_unstick % 2 == 0;
        c.stepLeft = bot_unstick_side == 0;
        c.stepRight = bot_unstick_side == 1;
    }
}

// Aims at the target and fires when it is under the centre columns.
bool bot_fight(BotControls& c) {
    int pick = bot_pick_target();
    if (pick != bot_target) {
        bot_target = pick;
        bot_target_ticks = 0;
        bot_target_unhurt = 0;
        bot_target_health = pick >= 0 ? enemies[pick].health : 0;
    }
    if (bot_target < 0) {
        return false;
    }
    // Shots that never hurt it (something see-through stands between) mean
    // it cannot be hit from here: leave it for a while.
    if (enemies[bot_target].health < bot_target_health) {
        bot_target_health = enemies[bot_target].health;
        bot_target_unhurt = 0;
    }
    if (++bot_target_ticks > BOT_ENGAGE_LIMIT || bot_target_unhurt > BOT_UNHURT_LIMIT) {
        bot_ignore_until[bot_target] = bot_tick + BOT_IGNORE_TICKS;
        bot_target = -1;
        return false;
    }
    const Sprite& s = *enemies[bot_target].sprite;
    float error = bot_wrap(bot_heading_to(s.x, s.y) - bot_facing());
    float d = hypotf(s.x - playerPosition.x, s.y - playerPosition.y);
    c.mouseDx = bot_pixels_for_turn(error);
    c.fire = fabsf(error) < fmaxf(0.04f, atanf(0.2f / fmaxf(d, 0.1f)));
    bot_target_unhurt += c.fire ? 1 : 0;
    // Close in on far targets, keep a little distance from near ones.
    c.forward = d > 5.0f && fabsf(error) < BOT_WALK_AIM;
    return true;
}

void bot_walk(BotControls& c) {
    if (bot_tick >= bot_next_plan || bot_path_at >= bot_path_length) {
        bot_replan();
        bot_next_plan = bot_tick + BOT_REPLAN_TICKS;
    }
    while (bot_path_at < bot_path_length) {
        int t = bot_path[bot_path_at];
        float tx = t / MAP_SIZE + 0.5f, ty = t % MAP_SIZE + 0.5f;
        if (hypotf(tx - playerPosition.x, ty - playerPosition.y) > BOT_WAYPOINT_REACH)
            break;
        bot_path_at++;
    }
    if (bot_path_at >= bot_path_length) {
        return;
    }
    int t = bot_path[bot_path_at];
    float error = bot_wrap(bot_heading_to(t / MAP_SIZE + 0.5f, t % MAP_SIZE + 0.5f) - bot_facing());
    c.mouseDx = bot_pixels_for_turn(error);
    c.forward = fabsf(error) < BOT_WALK_AIM;
}

}  // namespace

void bot_reset(void) {
    bot_path_length = bot_path_at = 0;
    bot_next_plan = bot_tick;
    bot_target = -1;
    bot_still_ticks = bot_unstick = 0;
    for (int& t : bot_ignore_until)
        t = 0;
    bot_last_position = playerPosition;
}

BotControls bot_decide(void) {
    bot_tick++;
    BotControls c = {};
    if (playerScene == 1) {
        c.restart = bot_tick % 2 == 0;  // press and release Space
        bot_pending_turn = 0.0f;
        return c;
    }
    if (!bot_fight(c)) {
        bot_walk(c);
    }
    bot_track_stuck(c);
    bot_pending_turn = static_cast<float>(c.mouseDx) * BOT_RAD_PER_PIXEL * controls_mouse_sensitivity;
    return c;
}
