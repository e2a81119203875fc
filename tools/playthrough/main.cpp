// playthrough: plays the levels headless through the game's own controls, as
// a thorough first-time player would: it walks to every pickup, message,
// alarm and spawner it can reach (nearest first), turns on every enemy it
// can see and shoots it, restarts with Space when it dies, and takes the
// exit last. Each level ends with a report: game time, deaths, the enemy
// kinds met and killed, when each gun was found against when the fights
// began, the lowest health, and anything it could not reach.
//
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
//     build/tools/playthrough/playthrough [--levels N] [--seed S] [--first L] [--trace]
//
// Run it from the repository root. The run is fixed by the seed: the tick is
// deterministic given the random seed and the input.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls.h"
#include "enemy.h"
#include "platform/platform_test.h"
#include "player.h"
#include "raycaster.h"
#include "vantorline.h"
#include "world.h"

namespace {

constexpr int FPS = 60;
constexpr int LEVEL_TICK_LIMIT = 20 * 60 * FPS;  // give up on a level after 20 minutes
constexpr int STUCK_TICKS = 8 * FPS;             // no progress toward a goal for this long
constexpr int DEATH_LIMIT = 8;
constexpr float SIGHT_RANGE = 14.0f;
constexpr float TURN_PER_PIXEL = 0.25f * 0.0484f;  // pointer scale x turn rate, sensitivity 1
constexpr float PI = 3.14159265f;

const char* const KIND_NAMES[7] = {"idol", "monk", "dog", "rocketeer", "shot", "rocket", "floater"};

struct Goal {
    int x, y;
    const char* what;
    bool done;
};

struct LevelReport {
    int level = 0;
    int ticks = 0;
    int deaths = 0;
    int minHealth = 100;
    int kindsPresent = 0;  // bit per EnemyKind
    int kindsMet = 0;
    int kills[7] = {};
    int projectiles = 0;  // enemy shots fired
    std::vector<int> gunTicks;
    int firstFightTick = -1;  // two or more enemies in sight at once
    int hardestFight = 0;     // most enemies in sight at once
    int hardestFightTick = -1;
    int gunsAtHardestFight = 0;
    std::vector<const char*> unreached;
    bool finished = false;
};

// --- the grid as the bot sees it -------------------------------------------

int distanceField[MAP_TILES];
bool blockedByProp[MAP_TILES];
int exitX = -1, exitY = -1;

// A tile with a solid prop counts as blocked, unless the player stands in it.
bool passable(int x, int y) {
    if (!tile_inside(x, y) || world.walls[tile_index(x, y)] != 0) {
        return false;
    }
    return !blockedByProp[tile_index(x, y)] ||
           (x == static_cast<int>(playerPosition.x) && y == static_cast<int>(playerPosition.y));
}

// The thin wall between a tile and its neighbour, if any, can be crossed.
bool edge_open(int x, int y, int dx, int dy) {
    int nx = x + dx, ny = y + dy;
    if (!tile_inside(nx, ny)) {
        return false;
    }
    if (dx == 1)
        return !world.eastEdgeSolid[tile_index(x, y)];
    if (dx == -1)
        return !world.eastEdgeSolid[tile_index(nx, ny)];
    if (dy == 1)
        return !world.southEdgeSolid[tile_index(x, y)];
    return !world.southEdgeSolid[tile_index(nx, ny)];
}

// Steps from every tile to (gx, gy); the exit tile is walked on only when
// it is the goal, so exploring never ends the level by accident.
void build_distance_field(int gx, int gy) {
    static int queue[MAP_TILES];
    for (int& d : distanceField)
        d = -1;
    int head = 0, tail = 0;
    distanceField[tile_index(gx, gy)] = 0;
    queue[tail++] = tile_index(gx, gy);
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (head < tail) {
        int at = queue[head++];
        int x = at / MAP_SIZE, y = at % MAP_SIZE;
        for (const auto& s : steps) {
            int nx = x + s[0], ny = y + s[1];
            if (!tile_inside(nx, ny) || distanceField[tile_index(nx, ny)] >= 0)
                continue;
            if (!passable(nx, ny) || !edge_open(x, y, s[0], s[1]))
                continue;
            if (nx == exitX && ny == exitY && !(gx == exitX && gy == exitY))
                continue;
            distanceField[tile_index(nx, ny)] = distanceField[at] + 1;
            queue[tail++] = tile_index(nx, ny);
        }
    }
}

int distance_at(int x, int y) {
    return tile_inside(x, y) ? distanceField[tile_index(x, y)] : -1;
}

// --- what the level holds ----------------------------------------------------

std::vector<Goal> goals;

void survey_level(LevelReport& report) {
    goals.clear();
    memset(blockedByProp, 0, sizeof(blockedByProp));
    exitX = exitY = -1;
    for (const Sprite& sprite : world.sprites) {
        if (!sprite.active)
            continue;
        int x = static_cast<int>(sprite.x), y = static_cast<int>(sprite.y);
        if (!tile_inside(x, y))
            continue;
        if (sprite.frame == FRAME_GUN_PICKUP || sprite.frame == FRAME_HEALTH_PICKUP) {
            goals.push_back({x, y, sprite.frame == FRAME_GUN_PICKUP ? "gun" : "health", false});
        } else if (sprite.solid) {
            blockedByProp[tile_index(x, y)] = true;
        }
    }
    bool seen[MAX_TRIGGERS] = {};
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            int n = world.triggerIds[tile_index(x, y)];
            int spawn = world.spawnerTypes[tile_index(x, y)];
            if (spawn > 0) {
                const int kindOf[6] = {-1,           ENEMY_MONK,      ENEMY_DOG,
                                       ENEMY_STATIC, ENEMY_ROCKETEER, ENEMY_FLOATER};
                if (spawn <= 5)
                    report.kindsPresent |= 1 << kindOf[spawn];
                goals.push_back({x, y, "spawner", false});
            }
            if (world.walls[tile_index(x, y)] == 50 || world.walls[tile_index(x, y)] == 51) {
                report.kindsPresent |= 1 << ENEMY_ROCKETEER;
            }
            if (n == 0 || n >= MAX_TRIGGERS || seen[n])
                continue;
            seen[n] = true;
            const Trigger& t = world.triggers[n];
            if (TextIsEqual(t.data, "NEXTMAP")) {
                exitX = x;
                exitY = y;
            } else if (!TextIsEqual(t.data, "PLAYERSPAWN") && t.activable != TRIGGER_NEVER) {
                goals.push_back({x, y, t.type == TRIGGER_ALARM ? "alarm" : "trigger", false});
            }
        }
    }
}

// --- input ------------------------------------------------------------------

bool keyHeld[PLATFORM_KEY_COUNT];
bool buttonHeld;

void key(int code, bool down) {
    if (keyHeld[code] != down) {
        platform_test_key(code, down);
        keyHeld[code] = down;
    }
}

void button(bool down) {
    if (buttonHeld != down) {
        platform_test_mouse_button(MOUSE_LEFT_BUTTON, down);
        buttonHeld = down;
    }
}

float wrap_angle(float a) {
    while (a > PI)
        a -= 2 * PI;
    while (a < -PI)
        a += 2 * PI;
    return a;
}

float bearing_to(float x, float y) {
    return std::atan2(x - playerPosition.x, -(y - playerPosition.y));
}

// Turns toward a bearing with the captured pointer; returns what is left.
float turn_toward(float bearing) {
    float diff = wrap_angle(bearing - playerRotation);
    int pixels = static_cast<int>(std::lround(diff / TURN_PER_PIXEL));
    if (pixels > 12)
        pixels = 12;  // a quick flick of the mouse: about 8.7 rad/s
    if (pixels < -12)
        pixels = -12;
    if (pixels != 0)
        platform_test_mouse_move(pixels, 0);
    return diff - pixels * TURN_PER_PIXEL;
}

// --- fighting ----------------------------------------------------------------

int ignoredUntil[MAX_ENEMIES];

int enemies_in_sight(Enemy** nearest, int tick) {
    int count = 0;
    float best = 1e9f;
    *nearest = nullptr;
    for (Enemy& enemy : enemies) {
        if (!enemy.active || enemy.sprite == nullptr || enemy.kind == ENEMY_UNGUIDED_PROJECTILE ||
            enemy.kind == ENEMY_GUIDED_PROJECTILE) {
            continue;
        }
        float dx = enemy.sprite->x - playerPosition.x, dy = enemy.sprite->y - playerPosition.y;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d > SIGHT_RANGE || !enemy_can_see_player(&enemy))
            continue;
        count++;
        if (ignoredUntil[&enemy - enemies] > tick)
            continue;
        if (d < best) {
            best = d;
            *nearest = &enemy;
        }
    }
    return count;
}

// Aims at the enemy and shoots as a player's hand would: a moment to react
// to a new enemy, then clicks about six times a second in pistol mode (a
// fresh click steps the recoil), or holds the trigger for the ring.
constexpr int REACTION_TICKS = 18;
constexpr int CLICK_PERIOD = 10;

void fight(Enemy* target, int tick, int since) {
    key(KEY_W, false);
    float left = std::fabs(turn_toward(bearing_to(target->sprite->x, target->sprite->y)));
    bool aimed = (left < 0.05f || player_weapon_hitscan() == target) && tick - since >= REACTION_TICKS;
    if (playerHands == 2) {
        button(aimed || playerRingVelocity > 6.0f);
    } else {
        button(aimed && (tick - since) % CLICK_PERIOD < 3);
    }
}

// --- walking -----------------------------------------------------------------

// Walks one step down the distance field: toward the centre of the
// neighbouring tile nearer the goal.
void walk(int tick) {
    (void)tick;
    int px = static_cast<int>(playerPosition.x), py = static_cast<int>(playerPosition.y);
    int here = distance_at(px, py);
    if (here < 0)
        here = 1 << 30;
    float tx = px + 0.5f, ty = py + 0.5f;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int best = here;
    for (const auto& s : steps) {
        int d = distance_at(px + s[0], py + s[1]);
        if (d >= 0 && d < best && edge_open(px, py, s[0], s[1])) {
            best = d;
            tx = px + s[0] + 0.5f;
            ty = py + s[1] + 0.5f;
        }
    }
    // Off-centre across the way ahead: line up with the tile centre first.
    float cx = px + 0.5f - playerPosition.x, cy = py + 0.5f - playerPosition.y;
    if (tx != px + 0.5f && std::fabs(cy) > 0.2f)
        tx = px + 0.5f;
    if (ty != py + 0.5f && std::fabs(cx) > 0.2f)
        ty = py + 0.5f;
    float left = std::fabs(turn_toward(bearing_to(tx, ty)));
    key(KEY_W, left < 0.6f);
    button(false);
}

// --- the run -----------------------------------------------------------------

int goal_distance(const Goal& g) {
    int d = distance_at(g.x, g.y);
    return d;
}

void print_report(const LevelReport& r) {
    printf("\n== %s ==\n", vantor_levels[r.level].title);
    printf("  %s in %d:%02d game time (%d ticks), %d death%s, lowest health %d\n",
           r.finished ? "finished" : "NOT finished", r.ticks / FPS / 60, r.ticks / FPS % 60, r.ticks,
           r.deaths, r.deaths == 1 ? "" : "s", r.minHealth);
    printf("  enemy kinds:");
    for (int k = 0; k < 7; k++) {
        if (!(r.kindsPresent & (1 << k)))
            continue;
        printf(" %s (%s, %d killed)", KIND_NAMES[k], (r.kindsMet & (1 << k)) ? "met" : "NOT met", r.kills[k]);
    }
    printf("\n  enemy shots fired: %d", r.projectiles);
    printf("\n  guns found at:");
    for (int t : r.gunTicks)
        printf(" %d:%02d", t / FPS / 60, t / FPS % 60);
    if (r.gunTicks.empty())
        printf(" none");
    printf("\n  first fight with two or more in sight: ");
    if (r.firstFightTick < 0) {
        printf("none\n");
    } else {
        printf("%d:%02d\n", r.firstFightTick / FPS / 60, r.firstFightTick / FPS % 60);
    }
    if (r.hardestFightTick >= 0) {
        printf("  hardest fight: %d in sight at %d:%02d, holding %d gun%s\n", r.hardestFight,
               r.hardestFightTick / FPS / 60, r.hardestFightTick / FPS % 60, r.gunsAtHardestFight,
               r.gunsAtHardestFight == 1 ? "" : "s");
    }
    for (const char* what : r.unreached)
        printf("  could not reach: %s\n", what);
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int levels = 3;
    unsigned seed = 1;
    int first = 0;
    bool trace = false;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--levels") && i + 1 < argc)
            levels = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = static_cast<unsigned>(atoi(argv[++i]));
        else if (!strcmp(argv[i], "--first") && i + 1 < argc)
            first = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--trace"))
            trace = true;
        else {
            fprintf(stderr, "usage: playthrough [--levels N] [--seed S] [--first L] [--trace]\n");
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);  // reports show as they come, also into a pipe
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    vantorline_init();
    SetTargetFPS(0);
    prng_seed(seed);
    vantor_current_level_index = first % VANTOR_LEVEL_COUNT;

    int allFinished = 1;
    for (int played = 0; played < levels; played++) {
        LevelReport report;
        report.level = vantor_current_level_index;
        int level = vantor_current_level_index;
        bool loaded = false;
        Goal* goal = nullptr;
        Goal* lastTraced = nullptr;
        int goalBest = 1 << 30, goalSince = 0, lastPlayerScene = 0, fieldAge = 0;
        int guns = player_current_hand_count;
        int tick = 0;
        for (; tick < LEVEL_TICK_LIMIT; tick++) {
            PlatformPollInput();
            vantorline_tick();
            if (loaded && vantor_current_level_index != level) {
                if (trace)
                    printf("  [%d:%02d] left the level\n", tick / FPS / 60, tick / FPS % 60);
                report.finished = true;
                break;
            }
            if (!loaded || (lastPlayerScene == 1 && playerScene == 0)) {
                survey_level(report);
                goal = nullptr;
                loaded = true;
                guns = player_current_hand_count;
                if (played == 0) {
                    button(true);  // capture the pointer as a player would, with a click
                    continue;
                }
            }
            lastPlayerScene = playerScene;
            if (playerHealth < report.minHealth)
                report.minHealth = playerHealth;
            if (player_current_hand_count > guns) {
                for (int g = guns; g < player_current_hand_count && g < 7; g++)
                    report.gunTicks.push_back(tick);
                guns = player_current_hand_count;
            }
            if (playerScene == 1) {
                report.deaths++;
                if (trace)
                    printf("  [%d:%02d] died at (%.1f, %.1f)\n", tick / FPS / 60, tick / FPS % 60,
                           playerPosition.x, playerPosition.y);
                if (report.deaths > DEATH_LIMIT)
                    break;
                key(KEY_W, false);
                button(false);
                // Wait for the death fade, then Space.
                for (int wait = 0; wait < 90; wait++, tick++) {
                    PlatformPollInput();
                    vantorline_tick();
                }
                key(KEY_SPACE, true);
                PlatformPollInput();
                vantorline_tick();
                key(KEY_SPACE, false);
                tick++;
                lastPlayerScene = 1;
                continue;
            }

            // Kills: enemies that were in use and are gone.
            static uint8_t wasActive[MAX_ENEMIES];
            static EnemyKind wasKind[MAX_ENEMIES];
            for (int i = 0; i < MAX_ENEMIES; i++) {
                if (!wasActive[i] && enemies[i].active &&
                    (enemies[i].kind == ENEMY_UNGUIDED_PROJECTILE ||
                     enemies[i].kind == ENEMY_GUIDED_PROJECTILE)) {
                    report.projectiles++;
                }
                if (wasActive[i] && !enemies[i].active && wasKind[i] != ENEMY_UNGUIDED_PROJECTILE &&
                    wasKind[i] != ENEMY_GUIDED_PROJECTILE) {
                    report.kills[wasKind[i]]++;
                }
                wasActive[i] = enemies[i].active;
                wasKind[i] = enemies[i].kind;
            }

            Enemy* target = nullptr;
            int inSight = enemies_in_sight(&target, tick);
            static Enemy* fightingWith = nullptr;
            static int fightingSince = 0;
            if (target != fightingWith) {
                fightingWith = target;
                fightingSince = tick;
            } else if (target != nullptr && tick - fightingSince > 20 * FPS) {
                // Out of reach of the guns (behind bars, around a corner): walk on.
                ignoredUntil[target - enemies] = tick + 30 * FPS;
                target = nullptr;
            }
            if (target != nullptr) {
                report.kindsMet |= 1 << target->kind;
                if (inSight >= 2 && report.firstFightTick < 0)
                    report.firstFightTick = tick;
                if (inSight > report.hardestFight) {
                    report.hardestFight = inSight;
                    report.hardestFightTick = tick;
                    report.gunsAtHardestFight = player_current_hand_count;
                }
                fight(target, tick, fightingSince);
                goalSince = tick;  // fighting is progress
                continue;
            }

            // Pick the nearest goal not yet reached; the exit comes last.
            if (goal == nullptr || goal->done || ++fieldAge > 2 * FPS) {
                goal = nullptr;
                int best = 1 << 30;
                build_distance_field(static_cast<int>(playerPosition.x), static_cast<int>(playerPosition.y));
                for (Goal& g : goals) {
                    if (g.done)
                        continue;
                    int d = goal_distance(g);
                    // A gun the level has pointed out is worth a detour.
                    if (d >= 0 && !strcmp(g.what, "gun"))
                        d /= 3;
                    if (d >= 0 && d < best) {
                        best = d;
                        goal = &g;
                    }
                }
                static Goal exitGoal;
                if (goal == nullptr && exitX >= 0) {
                    exitGoal = {exitX, exitY, "exit", false};
                    goal = &exitGoal;
                }
                if (goal == nullptr)
                    break;
                if (trace && goal != lastTraced) {
                    printf("  [%d:%02d] heading for %s at (%d, %d) from (%.1f, %.1f)\n", tick / FPS / 60,
                           tick / FPS % 60, goal->what, goal->x, goal->y, playerPosition.x, playerPosition.y);
                    lastTraced = goal;
                }
                build_distance_field(goal->x, goal->y);
                goalBest = 1 << 30;
                goalSince = tick;
                fieldAge = 0;
            }
            int px = static_cast<int>(playerPosition.x), py = static_cast<int>(playerPosition.y);
            int d = distance_at(px, py);
            if (std::abs(px - goal->x) + std::abs(py - goal->y) <= (strcmp(goal->what, "exit") ? 0 : -1)) {
                goal->done = true;
                continue;
            }
            if (d >= 0 && d < goalBest) {
                goalBest = d;
                goalSince = tick;
            }
            if (d < 0 || tick - goalSince > STUCK_TICKS) {
                if (trace)
                    printf("  [%d:%02d] gave up on %s at (%d, %d), standing at (%.2f, %.2f)\n",
                           tick / FPS / 60, tick / FPS % 60, goal->what, goal->x, goal->y, playerPosition.x,
                           playerPosition.y);
                report.unreached.push_back(goal->what);
                goal->done = true;
                if (!strcmp(goal->what, "exit"))
                    break;
                continue;
            }
            walk(tick);
        }
        report.ticks = tick;
        for (Goal& g : goals) {
            if (!g.done)
                report.unreached.push_back(g.what);
        }
        print_report(report);
        allFinished &= report.finished ? 1 : 0;
        if (!report.finished)
            break;
    }
    return allFinished ? 0 : 1;
}
