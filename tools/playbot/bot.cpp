#include "bot.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "content.h"
#include "controls.h"
#include "enemy.h"
#include "player.h"
#include "sprite.h"
#include "world.h"

namespace {

constexpr float BOT_PI = 3.14159265f;
constexpr float BOT_RAD_PER_PIXEL = 0.25f * 0.0484f;  // turn per pointer pixel at sensitivity 1
constexpr float BOT_MAX_TURN = 0.2f;                  // radians per tick, a quick hand
constexpr float BOT_WALK_AIM = 0.35f;                 // walk only when this close to the heading
constexpr float BOT_WAYPOINT_REACH = 0.2f;            // a tile's centre counts as reached
constexpr float BOT_SIGHT_RANGE = 14.0f;
constexpr float BOT_CLOSE_IN = 6.0f;  // walk toward targets farther than this
constexpr int BOT_REACTION_TICKS = 12;
constexpr int BOT_CLICK_PERIOD = 4;  // pistols: a click every 4 ticks, 15 a second
constexpr int BOT_CLICK_HELD = 2;
constexpr float BOT_DODGE_RANGE = 7.0f;  // projectiles this near, flying at the player, are dodged
constexpr int BOT_DODGE_TICKS = 20;
constexpr int BOT_ENGAGE_LIMIT = 1200;  // ticks on one enemy before walking on
constexpr int BOT_UNHURT_LIMIT = 120;   // ticks of aimed fire without a hit
constexpr int BOT_IGNORE_TICKS = 600;
constexpr int BOT_REPLAN_TICKS = 30;
constexpr int BOT_STUCK_TICKS = 24;
constexpr int BOT_UNSTICK_TICKS = 12;
constexpr int BOT_GIVE_UP_TICKS = 480;  // no step nearer a goal for this long
constexpr int BOT_RESTART_WAIT = 60;    // ticks dead before pressing Space
constexpr int BOT_LOW_HEALTH = 50;
constexpr int BOT_HEALTH_DETOUR = 40;  // tiles
constexpr int BOT_GUN_DETOUR = 40;     // tiles
constexpr int BOT_MAX_GOALS = 256;
constexpr float BOT_PROP_REACH = 1.6f;  // tiles this near a solid prop have their steps simulated

// The first-time player's hand: a turn of about 240 degrees a second at
// most, a quarter to half a second to react to what it sees, clicks about
// eight times a second, and an aim that starts off by up to 0.25 radians
// and settles in about a second while it wanders a little.
constexpr float HUMAN_MAX_TURN = 0.07f;
constexpr float HUMAN_VIEW_HALF_ANGLE = 0.58f;  // the view's half width, atan(0.66)
constexpr int HUMAN_REACTION_MIN = 15;
constexpr int HUMAN_REACTION_SPREAD = 15;
constexpr int HUMAN_CLICK_PERIOD = 7;
constexpr int HUMAN_CLICK_HELD = 3;
constexpr float HUMAN_AIM_OFFSET = 0.25f;
constexpr float HUMAN_AIM_SETTLE = 0.94f;  // per tick
constexpr float HUMAN_AIM_WANDER = 0.012f;
constexpr float HUMAN_FIRE_WIDTH = 0.35f;  // fires when the crosshair seems this near, in tiles
constexpr int HUMAN_MEMORY_TICKS = 90;     // an enemy seen stays in mind this long out of view
constexpr int HUMAN_LOOK_TICKS = 60;       // hurt by something unseen: look around this long

constexpr int STEP_X[4] = {1, -1, 0, 0};
constexpr int STEP_Y[4] = {0, 0, 1, -1};

enum BotGoalKind {
    GOAL_GUN,
    GOAL_HEALTH,
    GOAL_SPAWNER,
    GOAL_MESSAGE,
    GOAL_ALARM,
    GOAL_TRAP
};
const char* const GOAL_NAMES[] = {"gun", "health", "spawner", "message", "alarm", "trap"};

struct BotGoal {
    int tile;
    BotGoalKind kind;
    const Sprite* pickup;  // guns and health: gone once collected
    bool done;
    bool unreached;
};

BotStyle bot_style = BOT_STYLE_EXIT;
bool bot_human = false;
uint32_t bot_random_state = 1;

// The bot's own generator (the game's draws stay the game's).
uint32_t bot_random(void) {
    bot_random_state = bot_random_state * 1664525u + 1013904223u;
    return bot_random_state >> 8;
}

// -1 to 1.
float bot_random_signed(void) {
    return static_cast<float>(bot_random() % 20001) / 10000.0f - 1.0f;
}

// --- the grid as the bot sees it -------------------------------------------

uint8_t bot_prop_moves[MAP_TILES];  // near a prop: bit d set when a step that way works
bool bot_near_prop[MAP_TILES];
int bot_exit_tile = -1;
int bot_traps_sprung = 0;  // prop steps are simulated again when a trap opens walls

BotGoal bot_goals[BOT_MAX_GOALS];
int bot_goal_count = 0;

int bot_path[MAP_TILES];  // tile indices, from the next step to the goal
int bot_path_length = 0;
int bot_path_at = 0;
int bot_parent[MAP_TILES];
int bot_queue[MAP_TILES];
int bot_goal_best = 0;
int bot_goal_since = 0;

// --- fighting and walking state ----------------------------------------------

int bot_tick = 0;
int bot_next_plan = 0;
int bot_target = -1;  // enemy slot being shot at
int bot_target_since = 0;
int bot_target_health = 0;  // the target's health when it was last hurt
int bot_target_unhurt = 0;  // ticks of aimed fire since then
int bot_ignore_until[MAX_ENEMIES];
int bot_reaction_ticks = BOT_REACTION_TICKS;
float bot_aim_offset = 0.0f;        // the human's aim error, radians
int bot_last_in_view[MAX_ENEMIES];  // tick each enemy or projectile was last in front of the human
int bot_first_in_view[MAX_ENEMIES];
int bot_last_health = 0;
int bot_look_until = 0;
int bot_look_side = 1;
Vector2 bot_last_position = {0.0f, 0.0f};
int bot_still_ticks = 0;
int bot_unstick = 0;
int bot_unstick_side = 0;
int bot_dead_ticks = 0;
int bot_dodge_until = 0;
int bot_dodge_side = 0;  // 1 right, -1 left
// Input decided now is polled at the end of the next tick and read by the
// tick after it, so the turn sent last time is still to come.
float bot_pending_turn = 0.0f;

float bot_wrap(float angle) {
    while (angle > BOT_PI)
        angle -= 2.0f * BOT_PI;
    while (angle < -BOT_PI)
        angle += 2.0f * BOT_PI;
    return angle;
}

// Facing that looks from the player to (x, y): facing a points along (sin a, -cos a).
float bot_heading_to(float x, float y) {
    return atan2f(x - playerPosition.x, -(y - playerPosition.y));
}

float bot_aim_error(float x, float y) {
    return bot_wrap(bot_heading_to(x, y) - (playerRotation + bot_pending_turn));
}

int bot_tile_of(float v) {
    return v < 0.0f ? -1 : static_cast<int>(v);
}

int bot_player_tile(void) {
    int x = bot_tile_of(playerPosition.x), y = bot_tile_of(playerPosition.y);
    return tile_inside(x, y) ? tile_index(x, y) : -1;
}

bool bot_is_enemy_sprite(const Sprite* s) {
    for (const Enemy& e : enemies) {
        if (e.active && e.sprite == s)
            return true;
    }
    return false;
}

// Walks from the centre of tile (x, y) toward the next tile's centre with
// the player's step, pushed by solid sprites and stopped by the grid, as
// the player's movement does; true once near that centre.
bool bot_simulate_step(int x, int y, int d) {
    Vector2 at = {x + 0.5f, y + 0.5f};
    at = world_move_from_to(at, sprite_collision(at.x, at.y));
    Vector2 goal = {x + STEP_X[d] + 0.5f, y + STEP_Y[d] + 0.5f};
    for (int step = 0; step < 32; step++) {
        if (bot_tile_of(at.x) == x + STEP_X[d] && bot_tile_of(at.y) == y + STEP_Y[d] &&
            hypotf(at.x - goal.x, at.y - goal.y) < BOT_WAYPOINT_REACH) {
            return true;
        }
        float dx = goal.x - at.x, dy = goal.y - at.y;
        float length = hypotf(dx, dy);
        at = world_move_from_to(at,
                                sprite_collision(at.x + dx / length * 0.0625f, at.y + dy / length * 0.0625f));
    }
    return false;
}

void bot_simulate_prop_steps(void) {
    for (int i = 0; i < MAP_TILES; i++) {
        if (!bot_near_prop[i])
            continue;
        bot_prop_moves[i] = 0;
        for (int d = 0; d < 4; d++) {
            int nx = i / MAP_SIZE + STEP_X[d], ny = i % MAP_SIZE + STEP_Y[d];
            if (tile_inside(nx, ny) && bot_simulate_step(i / MAP_SIZE, i % MAP_SIZE, d))
                bot_prop_moves[i] |= 1 << d;
        }
    }
}

// Placed solid sprites (pillars, barrels, tables) may block steps near them.
void bot_mark_props(void) {
    memset(bot_near_prop, 0, sizeof(bot_near_prop));
    for (const Sprite& s : world.sprites) {
        if (!s.active || !s.solid || bot_is_enemy_sprite(&s))
            continue;
        for (int x = bot_tile_of(s.x) - 2; x <= bot_tile_of(s.x) + 2; x++) {
            for (int y = bot_tile_of(s.y) - 2; y <= bot_tile_of(s.y) + 2; y++) {
                if (tile_inside(x, y) && hypotf(x + 0.5f - s.x, y + 0.5f - s.y) < BOT_PROP_REACH)
                    bot_near_prop[tile_index(x, y)] = true;
            }
        }
    }
    bot_simulate_prop_steps();
}

bool bot_wall(int x, int y) {
    return content_tile_blocks(world, x, y);
}

// Can the player step from (x, y) to its neighbour in direction d?
bool bot_can_step(int x, int y, int d) {
    int nx = x + STEP_X[d], ny = y + STEP_Y[d];
    if (bot_wall(nx, ny))
        return false;
    if (bot_near_prop[tile_index(x, y)])
        return (bot_prop_moves[tile_index(x, y)] & (1 << d)) != 0;
    if (nx != x) {
        return !content_edge_blocks(world.eastEdgeSolid, nx > x ? x : nx, y);
    }
    return !content_edge_blocks(world.southEdgeSolid, x, ny > y ? y : ny);
}

const Trigger* bot_trigger_at(int tile) {
    int n = world.triggerIds[tile];
    return n == 0 || n >= MAX_TRIGGERS ? nullptr : &world.triggers[n];
}

bool bot_trigger_is(int tile, int type, const char* text) {
    const Trigger* t = bot_trigger_at(tile);
    return t != nullptr && t->type == type && strcmp(t->data, text) == 0 && t->activable != TRIGGER_NEVER;
}

int bot_count_traps_sprung(void) {
    int sprung = 0;
    for (const Trigger& t : world.triggers) {
        if (content_trigger_is_event(t, CONTENT_EVENT_TRAP) && t.activationCount > 0)
            sprung++;
    }
    return sprung;
}

void bot_add_goal(int tile, BotGoalKind kind, const Sprite* pickup) {
    if (bot_goal_count < BOT_MAX_GOALS)
        bot_goals[bot_goal_count++] = {tile, kind, pickup, false, false};
}

// The pickups, triggers and spawners of the level, and its exit.
void bot_survey(void) {
    bot_goal_count = 0;
    bot_exit_tile = -1;
    for (const Sprite* s : world_pickup_sprites) {
        int x = s != nullptr ? bot_tile_of(s->x) : -1, y = s != nullptr ? bot_tile_of(s->y) : -1;
        if (s != nullptr && s->active && tile_inside(x, y))
            bot_add_goal(tile_index(x, y), s->frame == FRAME_GUN_PICKUP ? GOAL_GUN : GOAL_HEALTH, s);
    }
    bool seen[MAX_TRIGGERS] = {};
    for (int i = 0; i < MAP_TILES; i++) {
        if (world.spawnerTypes[i] > 0)
            bot_add_goal(i, GOAL_SPAWNER, nullptr);
        const Trigger* t = bot_trigger_at(i);
        if (t == nullptr || t->activable == TRIGGER_NEVER)
            continue;
        if (content_trigger_is_event(*t, CONTENT_EVENT_NEXTMAP)) {
            bot_exit_tile = bot_exit_tile < 0 ? i : bot_exit_tile;
        } else if (!seen[world.triggerIds[i]] && strcmp(t->data, CONTENT_PLAYER_SPAWN) != 0) {
            seen[world.triggerIds[i]] = true;
            BotGoalKind kind = t->type == TRIGGER_ALARM ? GOAL_ALARM : GOAL_MESSAGE;
            bot_add_goal(i, content_trigger_is_event(*t, CONTENT_EVENT_TRAP) ? GOAL_TRAP : kind, nullptr);
        }
    }
}

// --- planning ------------------------------------------------------------------

// Breadth-first search from the player's tile to the nearest tile for which
// `goal` holds; fills the path. The exit is stepped on only when it is the
// goal, so walking elsewhere never ends the level by accident.
template <typename Goal>
bool bot_plan(Goal goal, bool toExit) {
    int start = bot_player_tile();
    if (start < 0)
        return false;
    for (int& p : bot_parent)
        p = -2;
    int head = 0, tail = 0;
    bot_queue[tail++] = start;
    bot_parent[start] = -1;
    while (head < tail) {
        int at = bot_queue[head++];
        if (at != start && goal(at)) {
            bot_path_length = 0;
            for (int t = at; t != start; t = bot_parent[t])
                bot_path_length++;
            int i = bot_path_length;
            for (int t = at; t != start; t = bot_parent[t])
                bot_path[--i] = t;
            bot_path_at = 0;
            return true;
        }
        int x = at / MAP_SIZE, y = at % MAP_SIZE;
        for (int d = 0; d < 4; d++) {
            int nx = x + STEP_X[d], ny = y + STEP_Y[d];
            if (!tile_inside(nx, ny) || bot_parent[tile_index(nx, ny)] != -2 || !bot_can_step(x, y, d))
                continue;
            if (tile_index(nx, ny) == bot_exit_tile && !toExit)
                continue;
            bot_parent[tile_index(nx, ny)] = at;
            bot_queue[tail++] = tile_index(nx, ny);
        }
    }
    return false;
}

bool bot_goal_open(const BotGoal& g) {
    if (g.done)
        return false;
    if (g.pickup != nullptr)
        return g.pickup->active && content_frame_is_pickup(g.pickup->frame);
    const Trigger* t = bot_trigger_at(g.tile);
    return g.kind == GOAL_SPAWNER || t == nullptr || t->activable != TRIGGER_ONCE || t->activationCount == 0;
}

bool bot_plan_to_kind(BotGoalKind kind, int limit) {
    bool any = false;
    static bool wanted[MAP_TILES];
    memset(wanted, 0, sizeof(wanted));
    for (int i = 0; i < bot_goal_count; i++) {
        if (bot_goals[i].kind == kind && bot_goal_open(bot_goals[i])) {
            wanted[bot_goals[i].tile] = true;
            any = true;
        }
    }
    return any && bot_plan([](int t) { return wanted[t]; }, false) && bot_path_length <= limit;
}

// The nearest goal still open, any kind; marks those out of reach.
bool bot_plan_any_goal(void) {
    static bool wanted[MAP_TILES];
    memset(wanted, 0, sizeof(wanted));
    bool any = false;
    for (int i = 0; i < bot_goal_count; i++) {
        if (bot_goal_open(bot_goals[i])) {
            wanted[bot_goals[i].tile] = true;
            any = true;
        }
    }
    if (!any)
        return false;
    if (bot_plan([](int t) { return wanted[t]; }, false))
        return true;
    for (int i = 0; i < bot_goal_count; i++) {
        if (bot_goal_open(bot_goals[i]) && !bot_goals[i].unreached) {
            bot_goals[i].unreached = true;
            bot_goals[i].done = true;
        }
    }
    return false;
}

bool bot_plan_exit(void) {
    if (bot_exit_tile >= 0 && bot_plan([](int t) { return t == bot_exit_tile; }, true))
        return true;
    // The exit is shut off: a trap that has not fired may open the way.
    return bot_plan(
        [](int t) {
            return bot_trigger_is(t, TRIGGER_EVENT, CONTENT_EVENT_TRAP) &&
                   bot_trigger_at(t)->activationCount == 0;
        },
        false);
}

// Hurt, a near health pack first; a gun near the way; then, by style,
// everything else or straight to the exit.
void bot_replan(void) {
    if (bot_count_traps_sprung() != bot_traps_sprung) {
        bot_traps_sprung = bot_count_traps_sprung();
        bot_simulate_prop_steps();
    }
    bot_path_length = 0;
    if (playerHealth < BOT_LOW_HEALTH && bot_plan_to_kind(GOAL_HEALTH, BOT_HEALTH_DETOUR))
        return;
    if (bot_plan_to_kind(GOAL_GUN, BOT_GUN_DETOUR))
        return;
    if (bot_style == BOT_STYLE_THOROUGH && bot_plan_any_goal())
        return;
    if (bot_plan_exit())
        return;
    bot_path_length = 0;
}

// --- fighting --------------------------------------------------------------------

int bot_pixels_for_turn(float turn) {
    float most = bot_human ? HUMAN_MAX_TURN : BOT_MAX_TURN;
    if (turn > most)
        turn = most;
    if (turn < -most)
        turn = -most;
    return static_cast<int>(lroundf(turn / (BOT_RAD_PER_PIXEL * controls_mouse_sensitivity)));
}

bool bot_shootable(const Enemy& e) {
    return e.active && e.sprite != nullptr && e.health > 0 && content_kind(e.kind).hostile;
}

// The nearest enemy in sight and range that is not being ignored, or -1.
int bot_pick_target(void) {
    int best = -1;
    float bestD = BOT_SIGHT_RANGE;
    for (int i = 0; i < MAX_ENEMIES; i++) {
        Enemy& e = enemies[i];
        if (!bot_shootable(e) || bot_ignore_until[i] > bot_tick)
            continue;
        float d = hypotf(e.sprite->x - playerPosition.x, e.sprite->y - playerPosition.y);
        if (bot_human && bot_tick - bot_last_in_view[i] > HUMAN_MEMORY_TICKS)
            continue;  // never seen, or out of view and forgotten
        if (d < bestD && enemy_can_see_player(&e)) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

// What the human has in front of it now: enemies and projectiles inside the
// view's width with nothing between.
void bot_look(void) {
    if (!bot_human)
        return;
    for (int i = 0; i < MAX_ENEMIES; i++) {
        Enemy& e = enemies[i];
        bool inView =
            e.active && e.sprite != nullptr &&
            fabsf(bot_wrap(bot_heading_to(e.sprite->x, e.sprite->y) - playerRotation)) <
                HUMAN_VIEW_HALF_ANGLE &&
            hypotf(e.sprite->x - playerPosition.x, e.sprite->y - playerPosition.y) < BOT_SIGHT_RANGE &&
            enemy_can_see_player(&e);
        if (inView && bot_tick - bot_last_in_view[i] > 1)
            bot_first_in_view[i] = bot_tick;
        if (inView)
            bot_last_in_view[i] = bot_tick;
    }
}

void bot_switch_target(int pick) {
    if (pick == bot_target)
        return;
    bot_target = pick;
    bot_target_since = bot_tick;
    if (bot_human) {
        bot_reaction_ticks =
            HUMAN_REACTION_MIN + static_cast<int>(bot_random() % (HUMAN_REACTION_SPREAD + 1));
        bot_aim_offset = HUMAN_AIM_OFFSET * bot_random_signed();
    }
    bot_target_unhurt = 0;
    bot_target_health = pick >= 0 ? enemies[pick].health : 0;
}

// Gives up on a target that takes too long, or that shots never hurt
// (something see-through stands between): walk on for a while.
bool bot_give_up_target(void) {
    const Enemy& e = enemies[bot_target];
    if (e.health < bot_target_health) {
        bot_target_health = e.health;
        bot_target_unhurt = 0;
    }
    if (bot_tick - bot_target_since <= BOT_ENGAGE_LIMIT && bot_target_unhurt <= BOT_UNHURT_LIMIT)
        return false;
    bot_ignore_until[bot_target] = bot_tick + BOT_IGNORE_TICKS;
    bot_target = -1;
    return true;
}

// Aims at the target and shoots as a player's hand would: a moment to react
// to a new enemy, then clicks (a fresh click steps the pistols' recoil) or,
// with the ring, holds the trigger.
bool bot_fight(BotControls& c) {
    bot_switch_target(bot_pick_target());
    if (bot_target < 0 || bot_give_up_target())
        return false;
    const Sprite& s = *enemies[bot_target].sprite;
    float error = bot_aim_error(s.x, s.y);
    float d = hypotf(s.x - playerPosition.x, s.y - playerPosition.y);
    bool onTarget =
        fabsf(error) < fmaxf(0.03f, atanf(0.2f / fmaxf(d, 0.1f))) || player_weapon_hitscan() != nullptr;
    int period = BOT_CLICK_PERIOD, held = BOT_CLICK_HELD;
    if (bot_human) {
        // The hand aims where it believes the enemy is, and believes the
        // crosshair is on it a little too readily.
        bot_aim_offset = bot_aim_offset * HUMAN_AIM_SETTLE + HUMAN_AIM_WANDER * bot_random_signed();
        onTarget = fabsf(error + bot_aim_offset) < fmaxf(0.05f, atanf(HUMAN_FIRE_WIDTH / fmaxf(d, 0.1f)));
        error += bot_aim_offset;
        period = HUMAN_CLICK_PERIOD;
        held = HUMAN_CLICK_HELD;
    }
    c.mouseDx = bot_pixels_for_turn(error);
    bool aimed = onTarget && bot_tick - bot_target_since >= bot_reaction_ticks;
    if (playerHands == 2) {
        // Keep the ring spinning; it fires as guns pass the bottom. The
        // human holds it once it has reacted.
        c.fire = !bot_human || bot_tick - bot_target_since >= bot_reaction_ticks;
    } else {
        c.fire = aimed && (bot_tick - bot_target_since) % period < held;
    }
    bot_target_unhurt += aimed ? 1 : 0;
    c.forward = d > BOT_CLOSE_IN && fabsf(error) < BOT_WALK_AIM;
    return true;
}

// True when an enemy projectile flies toward the player and will pass
// within reach; `side` is the step (1 right, -1 left) that leaves its line.
bool bot_incoming(int* side) {
    for (int i = 0; i < MAX_ENEMIES; i++) {
        const Enemy& e = enemies[i];
        if (!e.active || e.sprite == nullptr || !content_kind(e.kind).projectile)
            continue;
        if (bot_human &&
            (bot_last_in_view[i] != bot_tick || bot_tick - bot_first_in_view[i] < HUMAN_REACTION_MIN))
            continue;  // not seen, or seen too late to react
        float dx = playerPosition.x - e.sprite->x, dy = playerPosition.y - e.sprite->y;
        float speed = hypotf(e.velocityX, e.velocityY);
        float along = (dx * e.velocityX + dy * e.velocityY) / fmaxf(speed, 1e-6f);
        if (along <= 0.0f || along > BOT_DODGE_RANGE)
            continue;
        float across = (dx * e.velocityY - dy * e.velocityX) / fmaxf(speed, 1e-6f);
        if (fabsf(across) > 1.0f)
            continue;
        // The player's right is (cos r, sin r); step the way the line is already leaving.
        float r = playerRotation;
        float rightDot = cosf(r) * (-e.velocityY) + sinf(r) * e.velocityX;
        int away = across >= 0.0f ? 1 : -1;
        *side = rightDot * static_cast<float>(away) >= 0.0f ? 1 : -1;
        return true;
    }
    return false;
}

// Is there room for a step to the player's side (1 right, -1 left)?
bool bot_room_to_side(int side) {
    float r = playerRotation;
    int x = bot_tile_of(playerPosition.x + cosf(r) * 0.6f * static_cast<float>(side));
    int y = bot_tile_of(playerPosition.y + sinf(r) * 0.6f * static_cast<float>(side));
    // Not onto the exit: a step aside must not end the level by accident.
    return !bot_wall(x, y) && tile_index(x, y) != bot_exit_tile;
}

// Steps aside from projectiles in flight, as a player strafes.
void bot_dodge(BotControls& c) {
    int side = 0;
    if (bot_incoming(&side)) {
        if (!bot_room_to_side(side))
            side = -side;
        if (bot_room_to_side(side)) {
            bot_dodge_side = side;
            bot_dodge_until = bot_tick + BOT_DODGE_TICKS;
        }
    }
    if (bot_tick < bot_dodge_until && bot_room_to_side(bot_dodge_side)) {
        c.stepRight = bot_dodge_side > 0;
        c.stepLeft = bot_dodge_side < 0;
    }
}

// --- walking ---------------------------------------------------------------------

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

// A goal that the bot gets no nearer to for long is given up.
void bot_track_progress(void) {
    int left = bot_path_length - bot_path_at;
    if (bot_path_length == 0 || left < bot_goal_best) {
        bot_goal_best = left;
        bot_goal_since = bot_tick;
    }
    if (bot_tick - bot_goal_since < BOT_GIVE_UP_TICKS || bot_path_length == 0)
        return;
    int goalTile = bot_path[bot_path_length - 1];
    for (int i = 0; i < bot_goal_count; i++) {
        if (bot_goals[i].tile == goalTile && !bot_goals[i].done) {
            bot_goals[i].done = true;
            bot_goals[i].unreached = true;
        }
    }
    bot_goal_since = bot_tick;
    bot_next_plan = bot_tick;
}

void bot_mark_visited(void) {
    int here = bot_player_tile();
    for (int i = 0; i < bot_goal_count; i++) {
        if (bot_goals[i].tile == here)
            bot_goals[i].done = true;
    }
}

void bot_walk(BotControls& c) {
    if (bot_tick >= bot_next_plan || bot_path_at >= bot_path_length) {
        int before = bot_path_length > 0 ? bot_path[bot_path_length - 1] : -1;
        bot_replan();
        bot_next_plan = bot_tick + BOT_REPLAN_TICKS;
        if (bot_path_length == 0 || bot_path[bot_path_length - 1] != before)
            bot_goal_best = 1 << 30;
    }
    while (bot_path_at < bot_path_length) {
        int t = bot_path[bot_path_at];
        if (hypotf(t / MAP_SIZE + 0.5f - playerPosition.x, t % MAP_SIZE + 0.5f - playerPosition.y) >
            BOT_WAYPOINT_REACH)
            break;
        bot_path_at++;
    }
    bot_track_progress();
    if (bot_path_at >= bot_path_length)
        return;
    int t = bot_path[bot_path_at];
    float error = bot_aim_error(t / MAP_SIZE + 0.5f, t % MAP_SIZE + 0.5f);
    c.mouseDx = bot_pixels_for_turn(error);
    c.forward = fabsf(error) < BOT_WALK_AIM;
}

}  // namespace

void bot_set_style(BotStyle style) {
    bot_style = style;
}

void bot_set_human(bool human, uint32_t seed) {
    bot_human = human;
    bot_random_state = seed * 2654435761u + 1u;
}

void bot_reset(void) {
    bot_survey();
    bot_mark_props();
    bot_traps_sprung = bot_count_traps_sprung();
    bot_path_length = bot_path_at = 0;
    bot_next_plan = bot_tick;
    bot_goal_best = 1 << 30;
    bot_goal_since = bot_tick;
    bot_target = -1;
    bot_still_ticks = bot_unstick = 0;
    bot_dead_ticks = 0;
    for (int& t : bot_ignore_until)
        t = 0;
    for (int i = 0; i < MAX_ENEMIES; i++)
        bot_last_in_view[i] = bot_first_in_view[i] = -(1 << 20);
    bot_look_until = 0;
    bot_last_health = playerHealth;
    bot_last_position = playerPosition;
}

BotControls bot_decide(void) {
    bot_tick++;
    BotControls c = {};
    if (playerScene == 1) {
        // Wait for the death fade, then press and release Space.
        bot_dead_ticks++;
        c.restart = bot_dead_ticks >= BOT_RESTART_WAIT && bot_dead_ticks % 4 < 2;
        bot_pending_turn = 0.0f;
        return c;
    }
    bot_mark_visited();
    bot_look();
    bool hurt = playerHealth < bot_last_health;
    bot_last_health = playerHealth;
    if (bot_fight(c)) {
        bot_dodge(c);
        bot_goal_since = bot_tick;  // fighting is no lack of progress
    } else if (bot_human && (hurt || bot_tick < bot_look_until)) {
        // Hurt by something out of sight: stop and turn to find it.
        if (bot_tick >= bot_look_until) {
            bot_look_until = bot_tick + HUMAN_LOOK_TICKS;
            bot_look_side = bot_random() % 2 == 0 ? 1 : -1;
        }
        c.mouseDx = bot_pixels_for_turn(HUMAN_MAX_TURN * static_cast<float>(bot_look_side));
        bot_goal_since = bot_tick;
    } else
        bot_walk(c);
    bot_track_stuck(c);
    bot_pending_turn = static_cast<float>(c.mouseDx) * BOT_RAD_PER_PIXEL * controls_mouse_sensitivity;
    return c;
}

int bot_unreached_count(void) {
    int n = 0;
    for (int i = 0; i < bot_goal_count; i++)
        n += bot_goals[i].unreached ? 1 : 0;
    return n;
}

const char* bot_unreached_name(int i) {
    static char name[48];
    for (int g = 0; g < bot_goal_count; g++) {
        if (bot_goals[g].unreached && i-- == 0) {
            snprintf(name, sizeof(name), "%s at (%d, %d)", GOAL_NAMES[bot_goals[g].kind],
                     bot_goals[g].tile / MAP_SIZE, bot_goals[g].tile % MAP_SIZE);
            return name;
        }
    }
    return "";
}
