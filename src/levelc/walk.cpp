// The walk from a level's start (see walk.h).
//
// Why from real places: the game pushes the point the player steps to out
// of a solid sprite's reach, and then the grid judges the move from where
// the player stands to the pushed point, each axis on its own. Where a wall
// refuses the push's sideways part, the player keeps its place on that
// axis and goes on along the other, so it slides past a prop in a corridor
// unless the prop stands square on its way. Only walking the game's own
// steps from real places tells the two apart.
#include "walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content.h"

namespace {

constexpr int HALF = WALK_STEPS / 2;
constexpr float STEP = 1.0f / (2 * WALK_STEPS);  // the player's step along an axis

bool point_inside(int x, int y) {
    return x >= 0 && y >= 0 && x < WALK_SIZE && y < WALK_SIZE;
}

int clamp_tile(float coordinate) {
    return coordinate < 0.0f ? 0 : (coordinate >= MAP_SIZE - 1 ? MAP_SIZE - 1 : static_cast<int>(coordinate));
}

// The point a place lies in; places just off the map's west or north edge
// (a mover stops half a tile out there) count with the first points, which
// the grid treats alike.
int point_of(Vector2 at) {
    auto n = [](float c) {
        float scaled = c * WALK_STEPS;
        return scaled < 0.0f ? 0 : (scaled >= WALK_SIZE - 1 ? WALK_SIZE - 1 : static_cast<int>(scaled));
    };
    return mapc_walk_point(n(at.x), n(at.y));
}

// A solid sprite near enough to the map to meet the player. A pickup is
// taken from a tile away, long before its reach is met, so it pushes nobody.
bool prop_stands_in_the_way(const Sprite& s) {
    if (!content_sprite_blocks(s) || content_frame_is_pickup(s.frame))
        return false;
    return s.x > -1.0f && s.x < MAP_SIZE + 1.0f && s.y > -1.0f && s.y < MAP_SIZE + 1.0f;
}

// Calls visit(tile, sprite) for every tile a solid sprite's reach meets,
// sprite by sprite in the pool's order.
template <typename Visit>
void each_prop_tile(const MapcWalk& walk, Visit visit) {
    constexpr float r = CONTENT_SOLID_RADIUS;
    for (int i = 0; i < MAX_SPRITES; i++) {
        const Sprite& s = walk.grid->sprites[i];
        if (!prop_stands_in_the_way(s))
            continue;
        for (int x = clamp_tile(s.x - r); x <= clamp_tile(s.x + r); x++) {
            for (int y = clamp_tile(s.y - r); y <= clamp_tile(s.y + r); y++)
                visit(tile_index(x, y), i);
        }
    }
}

// Lists, for each tile, the solid sprites whose reach meets it: counted
// first, then laid out tile after tile in one list.
void list_props(MapcWalk& walk) {
    std::fill(walk.propCount.begin(), walk.propCount.end(), 0);
    each_prop_tile(walk, [&](int t, int) { walk.propCount[t]++; });
    int32_t next = 0;
    for (int t = 0; t < MAP_TILES; t++) {
        walk.propFirst[t] = next;
        next += walk.propCount[t];
    }
    walk.propList.assign(static_cast<size_t>(next), 0);
    std::vector<int32_t> filled(MAP_TILES, 0);
    each_prop_tile(walk, [&](int t, int i) {
        walk.propList[walk.propFirst[t] + filled[t]++] = static_cast<int16_t>(i);
    });
    // A step goes at most three sixteenths (on a slant), from anywhere in
    // the point's eighth of a tile.
    constexpr float NEAR = CONTENT_SOLID_RADIUS + 3.0f * STEP + 0.17677670f + 0.01f;
    for (int i = 0; i < MAX_SPRITES; i++) {
        const Sprite& s = walk.grid->sprites[i];
        if (!prop_stands_in_the_way(s))
            continue;
        int x0 = point_of({s.x - NEAR, 0.0f}) / WALK_SIZE, x1 = point_of({s.x + NEAR, 0.0f}) / WALK_SIZE;
        int y0 = point_of({0.0f, s.y - NEAR}), y1 = point_of({0.0f, s.y + NEAR});
        for (int x = x0; x <= x1; x++) {
            for (int y = y0; y <= y1; y++) {
                int p = mapc_walk_point(x, y);
                Vector2 at = mapc_walk_position(p);
                if (content_sprite_distance(s, at.x, at.y) <= NEAR) {
                    walk.nearPoints[p >> 6] |= uint64_t{1} << (p & 63);
                    walk.nearProp[mapc_walk_tile(p)] = 1;
                }
            }
        }
    }
    for (int t = 0; t < MAP_TILES; t++) {
        if (walk.nearProp[t]) {
            walk.atBlock[t] = static_cast<int32_t>(walk.atPoints.size() / WALK_TILE_POINTS);
            walk.atPoints.resize(walk.atPoints.size() + WALK_TILE_POINTS);
        }
    }
}

int local_point(int point) {
    return point / WALK_SIZE % WALK_STEPS * WALK_STEPS + point % WALK_SIZE % WALK_STEPS;
}

bool near_prop(const MapcWalk& walk, int point) {
    return (walk.nearPoints[point >> 6] >> (point & 63) & 1) != 0;
}

// The point the player steps to, pushed as the game pushes it (only the
// sprites that can reach it are asked, in table order); `pusher` gets the
// sprite whose push stands, or keeps its value.
Vector2 pushed(const MapcWalk& walk, Vector2 to, int* pusher) {
    int t = tile_index(clamp_tile(to.x), clamp_tile(to.y));
    Vector2 result = to;
    for (int k = 0; k < walk.propCount[t]; k++) {
        int i = walk.propList[walk.propFirst[t] + k];
        if (content_sprite_push(walk.grid->sprites[i], to.x, to.y, &result))
            *pusher = i;
    }
    return result;
}

void set_reached(MapcWalk& walk, int point) {
    walk.reached[point >> 6] |= uint64_t{1} << (point & 63);
}

// Whether every point a step (dx, dy) from `point` can end on is reached
// already: the step itself, or one axis of it when the grid stops the other.
bool known(const MapcWalk& walk, int point, int dx, int dy) {
    if (!mapc_walk_reached(walk, point + dx * WALK_SIZE + dy))
        return false;
    if (dx == 0 || dy == 0)
        return true;
    return mapc_walk_reached(walk, point + dx * WALK_SIZE) && mapc_walk_reached(walk, point + dy);
}

// A step as mapc_walk_step takes it; `pusher` gets the sprite that pushed
// on it last, -1 when none did.
int step(const MapcWalk& walk, int point, int dx, int dy, int* pusher, Vector2* end) {
    *pusher = -1;
    int px = point / WALK_SIZE, py = point % WALK_SIZE;
    if (!near_prop(walk, point)) {
        // No prop within a step: one move between points decides as the
        // player's steps would (the grid treats an eighth of a tile alike).
        Vector2 from = mapc_walk_position(point);
        Vector2 to = mapc_walk_position(mapc_walk_point(px + dx, py + dy));
        Vector2 at = content_move_from_to(*walk.grid, from, to);
        int q = mapc_walk_point(px + (at.x == to.x ? dx : 0), py + (at.y == to.y ? dy : 0));
        *end = mapc_walk_position(q);
        return q;
    }
    // The player's step is as long on a slant as along an axis; three of
    // them on a slant go a little past the next point on both axes.
    bool slant = dx != 0 && dy != 0;
    float along = slant ? STEP * 0.70710677f : STEP;
    Vector2 at = mapc_walk_at(walk, point);
    for (int k = 0; k < (slant ? 3 : 2); k++) {
        Vector2 to = {at.x + static_cast<float>(dx) * along, at.y + static_cast<float>(dy) * along};
        if (walk.props)
            to = pushed(walk, to, pusher);
        at = content_move_from_to(*walk.grid, at, to);
    }
    *end = at;
    return point_of(at);
}

// A tile open all round, with no solid sprite's reach in it: from any of its
// points every step to another of its points is free, so reaching one is
// reaching them all.
bool open_all_round(const MapcWalk& walk, int tile) {
    int x = tile / MAP_SIZE, y = tile % MAP_SIZE;
    const World& w = *walk.grid;
    if (content_tile_blocks(w, x, y) || content_tile_blocks(w, x - 1, y) ||
        content_tile_blocks(w, x + 1, y) || content_tile_blocks(w, x, y - 1) ||
        content_tile_blocks(w, x, y + 1))
        return false;
    if (w.eastEdgeSolid[tile] || w.eastEdgeSolid[tile_index(x - 1, y)] || w.southEdgeSolid[tile] ||
        w.southEdgeSolid[tile_index(x, y - 1)])
        return false;
    return !walk.props || walk.propCount[tile] == 0;
}

void reach_one(MapcWalk& walk, int point, int from, Vector2 at) {
    set_reached(walk, point);
    int block = walk.atBlock[mapc_walk_tile(point)];
    if (block >= 0)
        walk.atPoints[static_cast<size_t>(block) * WALK_TILE_POINTS + local_point(point)] = at;
    int t = mapc_walk_tile(point);
    walk.seen[t] = 1;
    if (walk.trace)
        walk.from[point] = from;
    walk.queue.push_back(point);
    if (walk.goal[t] && walk.arrival < 0)
        walk.arrival = point;
}

// The point of tile t at (i, j) within it.
int tile_point(int t, int i, int j) {
    return mapc_walk_point(t / MAP_SIZE * WALK_STEPS + i, t % MAP_SIZE * WALK_STEPS + j);
}

// The place along a side of a tile: the first, middle or last point toward
// direction d (-1, 0, 1).
int side(int d) {
    return d < 0 ? 0 : (d > 0 ? WALK_STEPS - 1 : HALF);
}

// Reaches every point of an open tile, from `entry`; none of them waits
// for its steps (the border points that face a tile that is not open are
// queued by `flood`).
void fill(MapcWalk& walk, int tile, int entry) {
    walk.filled[tile] = 1;
    walk.seen[tile] = 1;
    if (walk.goal[tile] && walk.arrival < 0)
        walk.arrival = entry;
    for (int i = 0; i < WALK_STEPS; i++) {
        int column = tile_point(tile, i, 0);
        walk.reached[column >> 6] |= uint64_t{0xFF} << (column & 63);
        if (walk.trace) {
            for (int j = 0; j < WALK_STEPS; j++) {
                if (column + j != entry && column + j != walk.start && walk.from[column + j] == -1)
                    walk.from[column + j] = entry;
            }
        }
    }
}

// From an open tile the walk spreads tile by tile through its open
// neighbours (any step between two open tiles is free, diagonal ones
// included, since an open tile's four sides are open); only the border
// points facing another tile wait for their steps.
void flood(MapcWalk& walk, int first, int entry) {
    std::vector<int> tiles = {first};
    fill(walk, first, entry);
    for (size_t next = 0; next < tiles.size(); next++) {
        int t = tiles[next];
        int x = t / MAP_SIZE, y = t % MAP_SIZE;
        uint64_t queued = 0;
        for (int dx = -1; dx <= 1; dx++) {
            for (int dy = -1; dy <= 1; dy++) {
                int n = tile_index(x + dx, y + dy);
                if ((dx == 0 && dy == 0) || !tile_inside(x + dx, y + dy) || walk.filled[n])
                    continue;
                if (open_all_round(walk, n)) {
                    int from = tile_point(t, side(dx), side(dy));
                    int in = tile_point(n, side(-dx), side(-dy));
                    if (walk.trace)
                        walk.from[in] = from;
                    fill(walk, n, in);
                    tiles.push_back(n);
                    continue;
                }
                for (int k = 0; k < WALK_STEPS; k++) {
                    int i = dx != 0 ? side(dx) : k, j = dy != 0 ? side(dy) : k;
                    if (dx != 0 && dy != 0 && k > 0)
                        break;
                    int bit = i * WALK_STEPS + j;
                    if (!(queued >> bit & 1)) {
                        queued |= uint64_t{1} << bit;
                        walk.queue.push_back(tile_point(t, i, j));
                    }
                }
            }
        }
    }
}

// Reaches a point at a place, and with it the whole of a tile open all
// round.
void reach(MapcWalk& walk, int point, int from, Vector2 at) {
    int t = mapc_walk_tile(point);
    if (walk.filled[t] || !open_all_round(walk, t)) {
        reach_one(walk, point, from, at);
        return;
    }
    if (walk.trace)
        walk.from[point] = from;
    flood(walk, t, point);
}

// Takes every step from the points waiting until none is left, or until an
// exit is reached when the walk stops there. A traced walk takes them in
// the order they were reached, so its routes are the shortest; the others
// take the newest first, which tends to get to the exit sooner.
void take_steps(MapcWalk& walk) {
    while (walk.head < walk.queue.size()) {
        int p;
        if (walk.trace) {
            p = walk.queue[walk.head++];
        } else {
            p = walk.queue.back();
            walk.queue.pop_back();
        }
        int px = p / WALK_SIZE, py = p % WALK_SIZE;
        for (int dx = -1; dx <= 1; dx++) {
            for (int dy = -1; dy <= 1; dy++) {
                if ((dx == 0 && dy == 0) || !point_inside(px + dx, py + dy))
                    continue;
                // Away from props a step ends on a neighbouring point.
                if (!near_prop(walk, p) && known(walk, p, dx, dy))
                    continue;
                int pusher = -1;
                Vector2 end;
                int q = step(walk, p, dx, dy, &pusher, &end);
                if (pusher >= 0)
                    walk.met[pusher] = 1;
                if (q == p || mapc_walk_reached(walk, q))
                    continue;
                reach(walk, q, p, end);
                if (walk.arrival >= 0 && !walk.everywhere)
                    return;
            }
        }
    }
}

// Does a "TRAP" fired on tile t break the wall on tile w? The same square
// the game breaks.
bool trap_reaches(int t, int w) {
    return content_square_holds(content_trap_square(t / MAP_SIZE, t % MAP_SIZE), w / MAP_SIZE, w % MAP_SIZE);
}

// A trap that fires once breaks only the walls around the first of its
// tiles the player enters; the walls sure to open are those within reach
// of every tile that carries its number.
bool trap_sure_to_open(const World& level, int t, int w, const std::vector<int>& traps) {
    int n = level.triggerIds[t];
    if (level.triggers[n].activable != TRIGGER_ONCE)
        return trap_reaches(t, w);
    for (int other : traps) {
        if (level.triggerIds[other] == n && !trap_reaches(other, w))
            return false;
    }
    return true;
}

// Opens the trap walls around every reached "TRAP" tile, as the game
// clears them; the points reached beside an opened wall then step again.
// True when anything opened.
bool open_reached_traps(MapcWalk& walk, const World& level) {
    std::vector<int> traps = mapc_event_tiles(level, CONTENT_EVENT_TRAP);
    std::vector<uint8_t> near(MAP_TILES, 0);
    bool opened = false;
    for (int t : traps) {
        if (!walk.seen[t] || level.triggers[level.triggerIds[t]].activable == TRIGGER_NEVER)
            continue;
        ContentSquare square = content_trap_square(t / MAP_SIZE, t % MAP_SIZE);
        for (int x = square.x0; x <= square.x1; x++) {
            for (int y = square.y0; y <= square.y1; y++) {
                int w = tile_index(x, y);
                if (!content_wall_is_trap(walk.grid->walls[w]) || !trap_sure_to_open(level, t, w, traps))
                    continue;
                walk.grid->walls[w] = 0;
                opened = true;
                for (int i = std::max(0, x - 1); i <= std::min(MAP_SIZE - 1, x + 1); i++) {
                    for (int j = std::max(0, y - 1); j <= std::min(MAP_SIZE - 1, y + 1); j++)
                        near[tile_index(i, j)] = 1;
                }
            }
        }
    }
    if (!opened)
        return false;
    walk.queue.clear();
    walk.head = 0;
    for (int t = 0; t < MAP_TILES; t++) {
        if (!near[t] || !walk.seen[t])
            continue;
        int x0 = t / MAP_SIZE * WALK_STEPS, y0 = t % MAP_SIZE * WALK_STEPS;
        for (int i = 0; i < WALK_STEPS; i++) {
            for (int j = 0; j < WALK_STEPS; j++) {
                int p = mapc_walk_point(x0 + i, y0 + j);
                if (mapc_walk_reached(walk, p))
                    walk.queue.push_back(p);
            }
        }
    }
    return true;
}

}  // namespace

std::vector<int> mapc_event_tiles(const World& level, const char* text) {
    std::vector<int> tiles;
    for (int i = 0; i < MAP_TILES; i++) {
        int n = level.triggerIds[i];
        if (n != 0 && strncmp(level.triggers[n].data, text, TRIGGER_DATA_SIZE) == 0)
            tiles.push_back(i);
    }
    return tiles;
}

Vector2 mapc_walk_at(const MapcWalk& walk, int point) {
    int block = walk.atBlock[mapc_walk_tile(point)];
    if (walk.filled[mapc_walk_tile(point)] || block < 0)
        return mapc_walk_position(point);
    return walk.atPoints[static_cast<size_t>(block) * WALK_TILE_POINTS + local_point(point)];
}

int mapc_walk_step(const MapcWalk& walk, int point, int dx, int dy) {
    if (!point_inside(point / WALK_SIZE + dx, point % WALK_SIZE + dy))
        return point;  // the walk takes no step off its points
    int pusher = -1;
    Vector2 end;
    return step(walk, point, dx, dy, &pusher, &end);
}

bool mapc_walk(MapcWalk& walk, const World& level, int spawn) {
    walk.grid = std::make_unique<World>(level);
    if (walk.trace)
        walk.from.assign(WALK_POINTS, -1);
    if (walk.props)
        list_props(walk);
    for (int e : mapc_event_tiles(level, CONTENT_EVENT_NEXTMAP))
        walk.goal[e] = level.triggers[level.triggerIds[e]].activable != TRIGGER_NEVER;
    walk.queue.reserve(1 << 16);
    walk.start = mapc_walk_point(spawn / MAP_SIZE * WALK_STEPS + HALF, spawn % MAP_SIZE * WALK_STEPS + HALF);
    reach(walk, walk.start, -1, mapc_walk_position(walk.start));
    do {
        take_steps(walk);
        if (walk.arrival >= 0 && !walk.everywhere)
            break;
    } while (open_reached_traps(walk, level));
    return walk.arrival >= 0;
}

std::vector<int> mapc_walk_route(const MapcWalk& walk, int point) {
    std::vector<int> route;
    for (int p = point; p >= 0 && walk.trace; p = walk.from[p])
        route.push_back(p);
    std::reverse(route.begin(), route.end());
    return route;
}

int mapc_walk_closing_sprite(const MapcWalk& walk, const MapcWalk& free) {
    constexpr float r = CONTENT_SOLID_RADIUS + 1.0f / WALK_STEPS;
    for (int s = 0; s < MAX_SPRITES; s++) {
        if (!walk.met[s])
            continue;
        const Sprite& prop = walk.grid->sprites[s];
        for (int px = point_of({prop.x - r, 0.0f}) / WALK_SIZE;
             px <= point_of({prop.x + r, 0.0f}) / WALK_SIZE; px++) {
            for (int py = point_of({0.0f, prop.y - r}); py <= point_of({0.0f, prop.y + r}); py++) {
                int q = mapc_walk_point(px, py);
                if (mapc_walk_reached(free, q) && !mapc_walk_reached(walk, q))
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
