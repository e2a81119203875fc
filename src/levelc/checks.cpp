// Checks on the finished World record that the game itself never makes:
// placement, and whether the exit can be reached from the start.
#include "compiler.h"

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

// Flood fill by the game's own grid movement rules (the catalogue's tile
// and edge tests): four neighbours, walls block, solid edges block; trap
// walls open once their "TRAP" tile is reached.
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
    std::vector<uint8_t> open(MAP_TILES), seen(MAP_TILES);
    for (int i = 0; i < MAP_TILES; i++)
        open[i] = !content_tile_blocks(out, i / MAP_SIZE, i % MAP_SIZE);
    std::vector<int> stack = {spawn[0]};
    seen[spawn[0]] = 1;
    bool grew = true;
    while (grew) {
        while (!stack.empty()) {
            int i = stack.back();
            stack.pop_back();
            int x = i / MAP_SIZE, y = i % MAP_SIZE;
            const int nx[4] = {x + 1, x - 1, x, x};
            const int ny[4] = {y, y, y + 1, y - 1};
            const bool blocked[4] = {content_edge_blocks(out.eastEdgeSolid, x, y),
                                     content_edge_blocks(out.eastEdgeSolid, x - 1, y),
                                     content_edge_blocks(out.southEdgeSolid, x, y),
                                     content_edge_blocks(out.southEdgeSolid, x, y - 1)};
            for (int k = 0; k < 4; k++) {
                if (blocked[k] || !tile_inside(nx[k], ny[k]))
                    continue;
                int j = tile_index(nx[k], ny[k]);
                if (open[j] && !seen[j]) {
                    seen[j] = 1;
                    stack.push_back(j);
                }
            }
        }
        grew = open_reached_traps(open, seen, stack);
    }
    bool any = false;
    for (int e : exits)
        any = any || (seen[e] && out.triggers[out.triggerIds[e]].activable != TRIGGER_NEVER);
    if (!any) {
        error(tile_pos(exits[0]), exit + " tile " + tile_name(exits[0]) + " cannot be reached from the " +
                                      start + " tile " + tile_name(spawn[0]));
    }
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

// Opens the trap walls around every reached "TRAP" tile; the opened
// tiles next to reached ones go on the stack. True when anything opened.
bool Compiler::open_reached_traps(std::vector<uint8_t>& open, std::vector<uint8_t>& seen,
                                  std::vector<int>& stack) {
    bool opened = false;
    std::vector<int> traps = event_tiles(CONTENT_EVENT_TRAP);
    for (int t : traps) {
        if (!seen[t] || out.triggers[out.triggerIds[t]].activable == TRIGGER_NEVER)
            continue;
        for (int w = 0; w < MAP_TILES; w++) {
            if (content_wall_is_trap(out.walls[w]) && !open[w] && trap_sure_to_open(t, w, traps)) {
                open[w] = 1;
                opened = true;
            }
        }
    }
    if (!opened)
        return false;
    // Restart from every reached tile so newly opened ones are found.
    for (int i = 0; i < MAP_TILES; i++) {
        if (seen[i])
            stack.push_back(i);
    }
    return true;
}

}  // namespace mapc
