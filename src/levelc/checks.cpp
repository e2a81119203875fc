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

// The exit must be reachable from the start by the game's own movement: the
// grid rule the player moves by (walls, solid edges, trap walls that open
// once their "TRAP" tile is reached) and the reach of solid sprites, which
// close a way only where the grid leaves no room to walk round them.
void Compiler::check_reachability() {
    const std::string start = quoted(CONTENT_PLAYER_SPAWN), exit = quoted(CONTENT_EVENT_NEXTMAP);
    std::vector<int> spawn = mapc_event_tiles(out, CONTENT_PLAYER_SPAWN);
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
    std::vector<int> exits = mapc_event_tiles(out, CONTENT_EVENT_NEXTMAP);
    if (exits.empty()) {
        error(1, 1, "no " + exit + " tile");
        return;
    }
    auto walk = std::make_unique<MapcWalk>();
    if (mapc_walk(*walk, out, spawn[0]))
        return;
    std::string unreachable = exit + " tile " + tile_name(exits[0]) + " cannot be reached from the " + start +
                              " tile " + tile_name(spawn[0]);
    // Props are to blame when the walk without them gets there.
    bool metProps = std::find(walk->met.begin(), walk->met.end(), 1) != walk->met.end();
    auto free = std::make_unique<MapcWalk>();
    free->props = false;
    int s = metProps && mapc_walk(*free, out, spawn[0]) ? mapc_walk_closing_sprite(*walk, *free) : -1;
    if (s < 0 || static_cast<size_t>(s) >= sprites.size()) {
        error(tile_pos(exits[0]), unreachable);
        return;
    }
    const Sprite& prop = out.sprites[s];
    error(sprites[s].pos, unreachable + ": the solid sprite " + std::to_string(prop.frame) + " at " +
                              tile_name(tile_index(static_cast<int>(prop.x), static_cast<int>(prop.y))) +
                              " closes the way");
}

}  // namespace mapc
