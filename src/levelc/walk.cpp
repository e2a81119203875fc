// The walk from a level's start (see walk.h).
//
// Gaps narrower than a step. The grid only ever stops a mover at a half
// tile: a wall or a solid edge lets it come up to, but not onto, the half
// tile before it. Just short of such a boundary lies room a point an eighth
// of a tile before it misses: a prop whose reach ends 0.45 past a tile's
// start still leaves a player room at 0.47. The grid treats every position
// of a half tile alike, so the last point before each half-tile boundary
// stands for the last position before it too, and is held by a solid
// sprite only when both are.
#include "walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content.h"

namespace {

constexpr float REACH = CONTENT_SOLID_RADIUS;
constexpr int HALF = WALK_STEPS / 2;

bool point_inside(int x, int y) {
    return x >= 0 && y >= 0 && x < WALK_SIZE && y < WALK_SIZE;
}

// The positions a point's coordinate stands for against a sprite's reach:
// itself, and for the last point before a half-tile boundary the last
// position before the boundary as well.
int stand_ins(int n, float out[2]) {
    out[0] = static_cast<float>(n) / WALK_STEPS;
    if (n % HALF != HALF - 1)
        return 1;
    out[1] = nextafterf(static_cast<float>(n + 1) / WALK_STEPS, 0.0f);
    return 2;
}

int tile_block(MapcWalk& walk, int tile) {
    if (walk.blockers[tile] < 0) {
        walk.blockers[tile] = static_cast<int32_t>(walk.blockerPoints.size() / WALK_TILE_POINTS);
        walk.blockerPoints.resize(walk.blockerPoints.size() + WALK_TILE_POINTS, -1);
    }
    return walk.blockers[tile];
}

int local_point(int point) {
    return point / WALK_SIZE % WALK_STEPS * WALK_STEPS + point % WALK_SIZE % WALK_STEPS;
}

// Marks the points within each solid sprite's reach: there the player's push
// never lets them stand. A pickup is taken from a tile away, long before its
// reach is met, so it stops nobody. A point is held when every position it
// stands for is within some sprite's reach; it names the last such sprite.
void find_blockers(MapcWalk& walk) {
    std::vector<uint8_t> covered;  // per blocked point: a bit per stand-in reached
    for (int i = 0; i < MAX_SPRITES; i++) {
        const Sprite& s = walk.grid->sprites[i];
        if (!content_sprite_blocks(s) || content_frame_is_pickup(s.frame))
            continue;
        if (!(s.x > -1.0f && s.x < MAP_SIZE + 1.0f && s.y > -1.0f && s.y < MAP_SIZE + 1.0f))
            continue;
        int x0 = std::max(0, static_cast<int>(floorf((s.x - REACH) * WALK_STEPS)) - 1);
        int x1 = std::min(WALK_SIZE - 1, static_cast<int>(ceilf((s.x + REACH) * WALK_STEPS)));
        int y0 = std::max(0, static_cast<int>(floorf((s.y - REACH) * WALK_STEPS)) - 1);
        int y1 = std::min(WALK_SIZE - 1, static_cast<int>(ceilf((s.y + REACH) * WALK_STEPS)));
        for (int x = x0; x <= x1; x++) {
            float xs[2];
            int nx = stand_ins(x, xs);
            for (int y = y0; y <= y1; y++) {
                float ys[2];
                int ny = stand_ins(y, ys);
                unsigned bits = 0;
                for (int a = 0; a < nx; a++) {
                    for (int b = 0; b < ny; b++) {
                        if (content_sprite_distance(s, xs[a], ys[b]) <= REACH)
                            bits |= 1u << (a * 2 + b);
                    }
                }
                if (bits == 0)
                    continue;
                int p = mapc_walk_point(x, y);
                size_t k = static_cast<size_t>(tile_block(walk, mapc_walk_tile(p))) * WALK_TILE_POINTS +
                           local_point(p);
                covered.resize(walk.blockerPoints.size(), 0);
                covered[k] |= static_cast<uint8_t>(bits);
                walk.blockerPoints[k] = static_cast<int16_t>(i);
            }
        }
    }
    // Keep only the points whose every stand-in is held.
    for (int t = 0; t < MAP_TILES; t++) {
        if (walk.blockers[t] < 0)
            continue;
        for (int l = 0; l < WALK_TILE_POINTS; l++) {
            size_t k = static_cast<size_t>(walk.blockers[t]) * WALK_TILE_POINTS + l;
            int x = t / MAP_SIZE * WALK_STEPS + l / WALK_STEPS,
                y = t % MAP_SIZE * WALK_STEPS + l % WALK_STEPS;
            float unused[2];
            unsigned all = 0;
            for (int a = 0; a < stand_ins(x, unused); a++) {
                for (int b = 0; b < stand_ins(y, unused); b++)
                    all |= 1u << (a * 2 + b);
            }
            if (covered[k] != all)
                walk.blockerPoints[k] = -1;
        }
    }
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

// A step as mapc_walk_step takes it; `stopper` gets the sprite that stopped
// it, -1 when none did.
int step(const MapcWalk& walk, int point, int dx, int dy, int* stopper) {
    *stopper = -1;
    int px = point / WALK_SIZE, py = point % WALK_SIZE;
    if (!point_inside(px + dx, py + dy))
        return -1;
    Vector2 from = mapc_walk_position(point);
    Vector2 to = mapc_walk_position(mapc_walk_point(px + dx, py + dy));
    Vector2 at = content_move_from_to(*walk.grid, from, to);
    // The grid may let one axis through and stop the other.
    int q = mapc_walk_point(px + (at.x == to.x ? dx : 0), py + (at.y == to.y ? dy : 0));
    if (q == point || !walk.props)
        return q;
    // Only a player standing within a sprite's reach (placed there at the
    // start) is pushed out, whichever way it steps.
    int s = mapc_walk_blocker(walk, q);
    if (s >= 0 && mapc_walk_blocker(walk, point) < 0) {
        *stopper = s;
        return -1;
    }
    return q;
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
    return !walk.props || walk.blockers[tile] < 0;
}

void reach_one(MapcWalk& walk, int point, int from) {
    set_reached(walk, point);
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

// Reaches a point, and with it the whole of a tile open all round.
void reach(MapcWalk& walk, int point, int from) {
    int t = mapc_walk_tile(point);
    if (walk.filled[t] || !open_all_round(walk, t)) {
        reach_one(walk, point, from);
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
                if ((dx == 0 && dy == 0) || !point_inside(px + dx, py + dy) || known(walk, p, dx, dy))
                    continue;
                int stopper = -1;
                int q = step(walk, p, dx, dy, &stopper);
                if (stopper >= 0)
                    walk.met[stopper] = 1;
                if (q < 0 || q == p || mapc_walk_reached(walk, q))
                    continue;
                reach(walk, q, p);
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

int mapc_walk_blocker(const MapcWalk& walk, int point) {
    int block = walk.blockers[mapc_walk_tile(point)];
    if (block < 0)
        return -1;
    return walk.blockerPoints[static_cast<size_t>(block) * WALK_TILE_POINTS + local_point(point)];
}

int mapc_walk_step(const MapcWalk& walk, int point, int dx, int dy) {
    int stopper = -1;
    return step(walk, point, dx, dy, &stopper);
}

bool mapc_walk(MapcWalk& walk, const World& level, int spawn) {
    walk.grid = std::make_unique<World>(level);
    if (walk.trace)
        walk.from.assign(WALK_POINTS, -1);
    if (walk.props)
        find_blockers(walk);
    for (int e : mapc_event_tiles(level, CONTENT_EVENT_NEXTMAP))
        walk.goal[e] = level.triggers[level.triggerIds[e]].activable != TRIGGER_NEVER;
    walk.queue.reserve(1 << 16);
    walk.start = mapc_walk_point(spawn / MAP_SIZE * WALK_STEPS + HALF, spawn % MAP_SIZE * WALK_STEPS + HALF);
    reach(walk, walk.start, -1);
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
    for (int px = 0; px < WALK_SIZE; px++) {
        for (int ty = 0; ty < MAP_SIZE; ty++) {
            if (walk.blockers[tile_index(px / WALK_STEPS, ty)] < 0)
                continue;
            for (int py = ty * WALK_STEPS; py < (ty + 1) * WALK_STEPS; py++) {
                int s = mapc_walk_blocker(walk, mapc_walk_point(px, py));
                if (s < 0 || !walk.met[s])
                    continue;
                for (int dx = -1; dx <= 1; dx++) {
                    for (int dy = -1; dy <= 1; dy++) {
                        if (!point_inside(px + dx, py + dy))
                            continue;
                        int q = mapc_walk_point(px + dx, py + dy);
                        if (mapc_walk_reached(free, q) && !mapc_walk_reached(walk, q) &&
                            mapc_walk_blocker(walk, q) < 0)
                            return s;
                    }
                }
            }
        }
    }
    for (int s = 0; s < MAX_SPRITES; s++) {
        if (walk.met[s])
            return s;
    }
    return -1;
}
