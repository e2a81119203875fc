// Checks on the finished World record that the game itself never makes:
// placement, and whether the exit can be reached from the start by the
// game's own movement rules.
#include "compiler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mapc {

Pos Compiler::tile_pos(int i) {
    if (markPos[i].line)
        return markPos[i];
    if (tilePos[i].line)
        return tilePos[i];
    return Pos{gridLines.count("marks") ? gridLines["marks"] : 1, 1};
}

std::string Compiler::tile_name(int i) {
    return "(" + std::to_string(i / MAP_SIZE) + ", " + std::to_string(i % MAP_SIZE) + ")";
}

// Tiles whose trigger is an event with `text` that can fire.
std::vector<int> Compiler::event_tiles(const char* text) {
    std::vector<int> tiles;
    for (int i = 0; i < MAP_TILES; i++) {
        int n = out.triggerIds[i];
        if (n != 0 && strcmp(out.triggers[n].data, text) == 0)
            tiles.push_back(i);
    }
    return tiles;
}

void Compiler::check_placement() {
    for (int i = 0; i < MAP_TILES; i++) {
        if (out.walls[i] == 0)
            continue;
        if (out.spawnerTypes[i] != 0)
            error(tile_pos(i), "spawner inside a wall at " + tile_name(i));
        if (out.triggerIds[i] != 0 && !content_wall_is_trap(out.walls[i])) {
            error(tile_pos(i), "trigger inside a wall at " + tile_name(i) + " can never be entered");
        }
    }
    // A sprite in a wall is a mark that slipped when the map was edited.
    for (const SpriteSpec& sp : sprites) {
        int tx = static_cast<int>(sp.x), ty = static_cast<int>(sp.y);
        if (tile_inside(tx, ty) && out.walls[tile_index(tx, ty)] != 0) {
            error(sp.pos, "sprite inside a wall at " + tile_name(tile_index(tx, ty)));
        }
    }
}

static std::string quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

namespace {

float walk_coordinate(int n) {
    return static_cast<float>(n) / WALK_STEPS;
}

int walk_tile(int point) {
    return tile_index(point / WALK_SIZE / WALK_STEPS, point % WALK_SIZE / WALK_STEPS);
}

// A point a step away; -1 off the map.
int walk_neighbour(int point, int dx, int dy) {
    int x = point / WALK_SIZE + dx, y = point % WALK_SIZE + dy;
    return x < 0 || y < 0 || x >= WALK_SIZE || y >= WALK_SIZE ? -1 : x * WALK_SIZE + y;
}

// Whether every point a step (dx, dy) from `point` can end on is reached
// already: the step itself, or one axis of it when the grid stops the other.
bool walk_known(const Walk& walk, int point, int dx, int dy) {
    if (!walk.reached[walk_neighbour(point, dx, dy)])
        return false;
    if (dx == 0 || dy == 0)
        return true;
    return walk.reached[walk_neighbour(point, dx, 0)] && walk.reached[walk_neighbour(point, 0, dy)];
}

}  // namespace

// Marks the points within each solid sprite's reach: there the player's push
// never lets them stand. A pickup is taken from a tile away, long before its
// reach is met, so it stops nobody.
void Compiler::walk_blockers(Walk& walk) {
    constexpr float r = CONTENT_SOLID_RADIUS;
    for (int i = 0; i < MAX_SPRITES; i++) {
        const Sprite& s = out.sprites[i];
        if (!content_sprite_blocks(s) || content_frame_is_pickup(s.frame))
            continue;
        if (!(s.x > -1.0f && s.x < MAP_SIZE + 1.0f && s.y > -1.0f && s.y < MAP_SIZE + 1.0f))
            continue;
        int x0 = std::max(0, static_cast<int>(floorf((s.x - r) * WALK_STEPS)));
        int x1 = std::min(WALK_SIZE - 1, static_cast<int>(ceilf((s.x + r) * WALK_STEPS)));
        int y0 = std::max(0, static_cast<int>(floorf((s.y - r) * WALK_STEPS)));
        int y1 = std::min(WALK_SIZE - 1, static_cast<int>(ceilf((s.y + r) * WALK_STEPS)));
        for (int x = x0; x <= x1; x++) {
            for (int y = y0; y <= y1; y++) {
                if (content_sprite_distance(s, walk_coordinate(x), walk_coordinate(y)) <= r)
                    walk.blocker[x * WALK_SIZE + y] = static_cast<int16_t>(i);
            }
        }
    }
}

// Takes every step from the points on the stack until none is left, or
// until a goal is reached.
void Compiler::walk_steps(Walk& walk) {
    while (!walk.stack.empty()) {
        int p = walk.stack.back();
        walk.stack.pop_back();
        Vector2 from = {walk_coordinate(p / WALK_SIZE), walk_coordinate(p % WALK_SIZE)};
        for (int dx = -1; dx <= 1; dx++) {
            for (int dy = -1; dy <= 1; dy++) {
                int q = walk_neighbour(p, dx, dy);
                if (q < 0 || q == p || walk_known(walk, p, dx, dy))
                    continue;
                Vector2 to = {walk_coordinate(q / WALK_SIZE), walk_coordinate(q % WALK_SIZE)};
                Vector2 at = content_move_from_to(*walk.grid, from, to);
                // The grid may let one axis through and stop the other.
                q = walk_neighbour(p, at.x == to.x ? dx : 0, at.y == to.y ? dy : 0);
                if (q == p || walk.reached[q])
                    continue;
                // Only a player standing within a sprite's reach (placed
                // there at the start) is pushed out, whichever way it steps.
                if (walk.props && walk.blocker[q] >= 0 && walk.blocker[p] < 0) {
                    walk.met[walk.blocker[q]] = 1;
                    continue;
                }
                walk.reached[q] = 1;
                walk.seen[walk_tile(q)] = 1;
                walk.stack.push_back(q);
                if (walk.goal[walk_tile(q)]) {
                    walk.arrived = true;
                    return;
                }
            }
        }
    }
}

// Walks from the centre of the start tile, where the player stands, opening
// trap walls as their "TRAP" tiles are reached; true when an exit that can
// fire is reached.
bool Compiler::walk_to_exit(Walk& walk, int spawn, const std::vector<int>& exits) {
    walk.grid = std::make_unique<World>(out);
    if (walk.props)
        walk_blockers(walk);
    int start = (spawn / MAP_SIZE * WALK_STEPS + WALK_STEPS / 2) * WALK_SIZE + spawn % MAP_SIZE * WALK_STEPS +
                WALK_STEPS / 2;
    for (int e : exits)
        walk.goal[e] = out.triggers[out.triggerIds[e]].activable != TRIGGER_NEVER;
    walk.reached[start] = 1;
    walk.seen[spawn] = 1;
    walk.arrived = walk.goal[spawn] != 0;
    walk.stack.push_back(start);
    while (!walk.arrived) {
        walk_steps(walk);
        if (walk.arrived || !open_reached_traps(walk))
            break;
    }
    return walk.arrived;
}

// The solid sprite that keeps the walk from points the walk without sprites
// reaches: one that stopped a step and whose reach borders such a point.
int Compiler::closing_sprite(const Walk& walk, const Walk& free) {
    for (int p = 0; p < WALK_POINTS; p++) {
        int s = walk.blocker[p];
        if (s < 0 || !walk.met[s])
            continue;
        for (int dx = -1; dx <= 1; dx++) {
            for (int dy = -1; dy <= 1; dy++) {
                int q = walk_neighbour(p, dx, dy);
                if (q >= 0 && free.reached[q] && !walk.reached[q] && walk.blocker[q] < 0)
                    return s;
            }
        }
    }
    for (int s = 0; s < MAX_SPRITES; s++) {
        if (walk.met[s])
            return s;
    }
    return -1;
}

// The exit must be reachable from the start by the game's own movement: the
// grid rule the player moves by (walls, solid edges, trap walls that open
// once their "TRAP" tile is reached) and the reach of solid sprites, which
// close a way only where the grid leaves no room to walk round them.
void Compiler::check_reachability() {
    const std::string start = quoted(CONTENT_PLAYER_SPAWN), exit = quoted(CONTENT_EVENT_NEXTMAP);
    std::vector<int> spawn = event_tiles(CONTENT_PLAYER_SPAWN);
    if (spawn.empty()) {
        error(1, 1, "no " + start + " tile");
        return;
    }
    if (spawn.size() > 1) {
        error(tile_pos(spawn[1]), "second " + start + " tile at " + tile_name(spawn[1]));
        return;
    }
    if (out.walls[spawn[0]] != 0)
        error(tile_pos(spawn[0]), start + " tile inside a wall");
    std::vector<int> exits = event_tiles(CONTENT_EVENT_NEXTMAP);
    if (exits.empty()) {
        error(1, 1, "no " + exit + " tile");
        return;
    }
    auto walk = std::make_unique<Walk>();
    if (walk_to_exit(*walk, spawn[0], exits))
        return;
    std::string unreachable = exit + " tile " + tile_name(exits[0]) + " cannot be reached from the " + start +
                              " tile " + tile_name(spawn[0]);
    // Props are to blame when the walk without them gets there.
    bool metProps = std::find(walk->met.begin(), walk->met.end(), 1) != walk->met.end();
    auto free = std::make_unique<Walk>();
    free->props = false;
    int s = metProps && walk_to_exit(*free, spawn[0], exits) ? closing_sprite(*walk, *free) : -1;
    if (s < 0 || static_cast<size_t>(s) >= sprites.size()) {
        error(tile_pos(exits[0]), unreachable);
        return;
    }
    const Sprite& prop = out.sprites[s];
    error(sprites[s].pos, unreachable + ": the solid sprite " + std::to_string(prop.frame) + " at " +
                              tile_name(tile_index(static_cast<int>(prop.x), static_cast<int>(prop.y))) +
                              " closes the way");
}

// Does a "TRAP" fired on tile t break the wall on tile w? The same square
// the game breaks.
bool Compiler::trap_reaches(int t, int w) {
    return content_square_holds(content_trap_square(t / MAP_SIZE, t % MAP_SIZE), w / MAP_SIZE, w % MAP_SIZE);
}

// A trap that fires once breaks only the walls around the first of its
// tiles the player enters; the walls sure to open are those within reach
// of every tile that carries its number.
bool Compiler::trap_sure_to_open(int t, int w, const std::vector<int>& traps) {
    int n = out.triggerIds[t];
    if (out.triggers[n].activable != TRIGGER_ONCE)
        return trap_reaches(t, w);
    for (int other : traps) {
        if (out.triggerIds[other] == n && !trap_reaches(other, w))
            return false;
    }
    return true;
}

// Opens the trap walls around every reached "TRAP" tile, as the game
// clears them; the walk then steps again from every point reached. True
// when anything opened.
bool Compiler::open_reached_traps(Walk& walk) {
    bool opened = false;
    std::vector<int> traps = event_tiles(CONTENT_EVENT_TRAP);
    for (int t : traps) {
        if (!walk.seen[t] || out.triggers[out.triggerIds[t]].activable == TRIGGER_NEVER)
            continue;
        for (int w = 0; w < MAP_TILES; w++) {
            if (content_wall_is_trap(walk.grid->walls[w]) && trap_sure_to_open(t, w, traps)) {
                walk.grid->walls[w] = 0;
                opened = true;
            }
        }
    }
    if (!opened)
        return false;
    for (int p = 0; p < WALK_POINTS; p++) {
        if (walk.reached[p])
            walk.stack.push_back(p);
    }
    return true;
}

}  // namespace mapc
