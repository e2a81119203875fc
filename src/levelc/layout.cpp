// Places the grids into the World record through their legends, then writes
// the trigger and sprite tables.
#include "compiler.h"

#include <cstring>

namespace mapc {

// A grid character without a legend entry: reported at its first use,
// silent where its definition already failed or was reported.
void Compiler::unknown_character(int layer, const char* kind, char c, Pos p) {
    // insert() reports whether the character was new, so one call both tests for and records the
    // first use. The layer is 0 for tiles, 1 for edges and 2 for marks, the same numbering the
    // parser uses to fill badLegend.
    if (badLegend[layer].count(c) || !reportedLegend[layer].insert(c).second)
        return;
    error(p, std::string("unknown ") + kind + " character '" + c + "' (its other uses are not reported)");
}

// Writes all five layers, so a key left out of the legend line becomes 0 here and also replaces
// what the blank fill put there.
void Compiler::set_tile(int i, const TileKind& k) {
    out.walls[i] = static_cast<uint8_t>(k.wall);
    out.floors[i] = static_cast<uint8_t>(k.floor);
    out.ceilings[i] = static_cast<uint8_t>(k.ceiling);
    out.highCeilings[i] = static_cast<uint8_t>(k.high);
    out.highWalls[i] = static_cast<uint8_t>(k.highwall);
}

void Compiler::apply_tiles() {
    // A legend entry for ' ' also fills everything outside the grid.
    auto blank = tileLegend.find(' ');
    // Must run before the grid is read, so that written characters replace the fill. It also
    // covers the ends of short rows; without a ' ' entry those tiles keep the zeros from
    // compile().
    if (blank != tileLegend.end()) {
        for (int i = 0; i < MAP_TILES; i++)
            set_tile(i, blank->second);
    }
    each_cell("tiles", [&](int x, int y, char c, Pos p) {
        auto k = tileLegend.find(c);
        if (k == tileLegend.end()) {
            unknown_character(0, "tile", c, p);
            return;
        }
        int i = tile_index(x, y);
        set_tile(i, k->second);
        tilePos[i] = p;
    });
}

void Compiler::apply_edges() {
    each_cell("edges", [&](int x, int y, char c, Pos p) {
        // These two leave the tile's edges at zero and are never looked up in the legend.
        if (c == ' ' || c == '.')
            return;
        auto k = edgeLegend.find(c);
        if (k == edgeLegend.end()) {
            unknown_character(1, "edge", c, p);
            return;
        }
        int i = tile_index(x, y);
        out.eastEdges[i] = static_cast<uint8_t>(k->second.east);
        out.eastEdgeSolid[i] = k->second.eastSolid ? 1 : 0;
        out.southEdges[i] = static_cast<uint8_t>(k->second.south);
        out.southEdgeSolid[i] = k->second.southSolid ? 1 : 0;
    });
}

void Compiler::apply_marks(std::vector<SpriteSpec>& markSprites) {
    each_cell("marks", [&](int x, int y, char c, Pos p) {
        if (c == ' ' || c == '.')
            return;
        auto k = markLegend.find(c);
        if (k == markLegend.end()) {
            unknown_character(2, "mark", c, p);
            return;
        }
        int i = tile_index(x, y);
        markPos[i] = p;
        for (const MarkItem& item : k->second) {
            if (item.kind == MarkItem::TRIGGER) {
                // Looked up when the mark is placed, not when it is defined, so a trigger may be
                // defined after the mark that names it.
                auto d = triggers.find(item.value);
                if (d == triggers.end()) {
                    if (!badTriggers.count(item.value)) {
                        error(p, "trigger " + std::to_string(item.value) + " is not defined");
                    }
                } else if (out.triggerIds[i] != 0) {
                    error(p, "two triggers on one tile");
                } else {
                    out.triggerIds[i] = static_cast<uint8_t>(item.value);
                    d->second.tiles++;
                }
            } else if (item.kind == MarkItem::SPAWN) {
                out.spawnerTypes[i] = item.value;
            } else {
                // Works on a copy, since the legend entry serves many tiles. With at=0.25:0.5 on
                // tile (3, 7) the sprite stands at 3.25, 7.5. The position for messages becomes
                // the grid character's, not the legend line's.
                SpriteSpec sp = item.sprite;
                sp.x += static_cast<float>(x);
                sp.y += static_cast<float>(y);
                sp.pos = p;
                markSprites.push_back(sp);
            }
        }
    });
}

// Needs the tile counts from apply_marks, so it must run after it.
void Compiler::write_triggers() {
    for (auto& [n, d] : triggers) {
        Trigger& t = out.triggers[n];
        t.activable = d.activable;
        t.type = d.type;
        // The extra byte is the terminator; directive_trigger has already refused texts of
        // TRIGGER_DATA_SIZE or more.
        memcpy(t.data, d.text.c_str(), d.text.size() + 1);
        if (d.tiles == 0)
            error(d.pos, "trigger " + std::to_string(n) + " is placed on no tile");
    }
}

// Entry i of `sprites` goes to record i. check_reachability relies on this to find the source
// position of a sprite that closes the way.
void Compiler::write_sprites() {
    int pickups = 0;
    for (size_t i = 0; i < sprites.size(); i++) {
        const SpriteSpec& sp = sprites[i];
        // Stops before writing past the table: indexes 0 to 511 fit, and the 513th sprite is
        // reported once.
        if (i == MAX_SPRITES) {
            error(sp.pos, "more than 512 sprites");
            return;
        }
        // A directional sprite uses eight cells in a row, so with cells 0..255 frame 248 still
        // fits and 249 does not.
        int last = sp.frame + (sp.directional ? 7 : 0);
        if (sp.frame < 0 || last >= ATLAS_CELLS) {
            error(sp.pos, "sprite frame " + std::to_string(sp.frame) +
                              (sp.directional ? " (+7 when directional)" : "") + " is outside the atlas");
        }
        if (content_frame_is_pickup(sp.frame)) {
            // Testing for equality reports the first pickup over the limit and stays silent for
            // those after it.
            if (++pickups == MAX_PICKUPS + 1)
                error(sp.pos, "more than 48 gun and health pickups");
        }
        Sprite& s = out.sprites[i];
        s.active = 1;
        s.solid = sp.solid ? 1 : 0;
        s.directional = sp.directional ? 1 : 0;
        s.frame = sp.frame;
        s.x = sp.x;
        s.y = sp.y;
        s.z = sp.z;
        s.light = sp.light;
        s.priority = sp.priority;
    }
}

}  // namespace mapc
