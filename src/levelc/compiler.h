// Inside the level compiler: the records the source is read into and the
// compiler that fills a World from them. parse.cpp reads the source,
// layout.cpp places tiles, edges, marks, triggers and sprites into the
// record, checks.cpp checks the finished record, mapc.cpp drives them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content.h"
#include "tolve.h"
#include "walk.h"

namespace mapc {

// Width of a message's widest line in pixels as the game sets it (-1 with no
// font loaded); `widestLine` gets its number, from 1.
float message_width(const std::string& text, int* widestLine);

struct Pos {
    int line = 0;
    int col = 0;
};

struct Token {
    std::string text;
    int col = 0;
    bool quoted = false;
};

struct TileKind {
    int wall = 0, floor = 0, ceiling = 0, high = 0, highwall = 0;
};

struct EdgeKind {
    int east = 0, south = 0;
    bool eastSolid = false, southSolid = false;
};

struct TriggerDef {
    int activable = 0;
    int type = 0;
    std::string text;
    Pos pos;
    Pos textPos;
    int tiles = 0;
};

struct SpriteSpec {
    float x = 0.5f, y = 0.5f;  // absolute for `sprite`, inside the tile for marks
    int frame = 0;
    bool solid = false, directional = false;
    int light = 0;
    int priority = 10;
    float z = 0.0f;
    Pos pos;
};

struct MarkItem {
    enum Kind {
        TRIGGER,
        SPAWN,
        SPRITE
    } kind = TRIGGER;
    int value = 0;
    SpriteSpec sprite;
};

struct GridRow {
    std::string text;
    int line = 0;
};

struct Compiler {
    std::string name;
    std::vector<std::string>& errors;
    World& out;

    std::map<std::string, int> cells;
    std::map<char, TileKind> tileLegend;
    std::map<char, EdgeKind> edgeLegend;
    std::map<char, std::vector<MarkItem>> markLegend;
    std::map<int, TriggerDef> triggers;
    std::vector<SpriteSpec> sprites;  // in table order
    std::map<std::string, std::vector<GridRow>> grids;
    std::map<std::string, int> gridLines;

    Pos tilePos[MAP_TILES];  // where each tile was written in `tiles`
    Pos markPos[MAP_TILES];  // and in `marks`

    std::vector<std::string>* warnings = nullptr;
    int theme = -1;  // `theme`: the look's index, -1 where the source names none
    int themeLine = 0;

    // Definitions that failed: their uses are not reported again, and an
    // undefined character is reported at its first use only.
    std::set<std::string> badCells;
    std::set<int> badTriggers;
    std::set<char> badLegend[3], reportedLegend[3];
    bool quietFailure = false;  // a failure already reported elsewhere

    Compiler(const std::string& n, std::vector<std::string>& e, World& w) : name(n), errors(e), out(w) {}
    void error(int line, int col, const std::string& message) { error(Pos{line, col}, message); }

    // Calls f(x, y, c, pos) for every character of a grid, checking its size.
    template <typename F>
    void each_cell(const std::string& grid, F f) {
        const std::vector<GridRow>& rows = grids[grid];
        if (rows.size() > MAP_SIZE)
            error(rows[MAP_SIZE].line, 1, "grid " + grid + " has more than 128 rows");
        for (size_t y = 0; y < rows.size() && y < MAP_SIZE; y++) {
            const GridRow& row = rows[y];
            if (row.text.size() > MAP_SIZE)
                error(row.line, MAP_SIZE + 1, "row longer than 128 columns");
            for (size_t x = 0; x < row.text.size() && x < MAP_SIZE; x++) {
                f(static_cast<int>(x), static_cast<int>(y), row.text[x],
                  Pos{row.line, static_cast<int>(x) + 1});
            }
        }
    }

    // mapc.cpp: messages and the order of the passes
    void warning(int line, int col, const std::string& message);
    void error(Pos p, const std::string& message);
    bool compile(const std::string& text);
    void check_message_widths();

    // parse.cpp: tokens, directives and the source
    bool tokenize(const std::string& s, size_t start, int line, std::vector<Token>& toks);
    static bool parse_int_text(const std::string& s, int* v);
    static bool parse_float_text(const std::string& s, float* v);
    bool parse_cell(const std::string& s, int line, int col, int* v);
    void directive_cell(const std::vector<Token>& t, int line);
    bool legend_char(const std::string& s, size_t keywordEnd, int line, char* c, size_t* rest);
    bool check_new_legend(bool exists, char c, int line, int col);
    // The start of a `tile` or `edge` line: a legend character not yet in
    // `legend` and the tokens after it; false once the error is given.
    template <typename Legend>
    bool legend_line(const Legend& legend, const std::string& s, size_t kwEnd, int line, char* c,
                     std::vector<Token>& t) {
        size_t rest = 0;
        return legend_char(s, kwEnd, line, c, &rest) &&
               check_new_legend(legend.count(*c) != 0, *c, line, static_cast<int>(rest)) &&
               tokenize(s, rest, line, t);
    }
    void directive_tile(const std::string& s, size_t kwEnd, int line);
    void directive_edge(const std::string& s, size_t kwEnd, int line);
    void directive_trigger(const std::vector<Token>& t, int line);
    bool parse_sprite_options(const std::vector<Token>& t, size_t first, int line, bool mark, SpriteSpec* sp);
    bool parse_sprite_frame(const Token& t, int line, SpriteSpec* sp);
    void directive_sprite(const std::vector<Token>& t, int line);
    bool parse_mark_item(const std::string& s, size_t from, size_t to, int line, MarkItem* item);
    void directive_mark(const std::string& s, size_t kwEnd, int line);
    void directive_theme(const std::vector<Token>& t, int line);
    void parse(const std::string& text);
    bool legend_defined(int layer, char c);

    // layout.cpp: filling the record
    void unknown_character(int layer, const char* kind, char c, Pos p);
    void set_tile(int i, const TileKind& k);
    void apply_tiles();
    void apply_edges();
    void apply_marks(std::vector<SpriteSpec>& markSprites);
    void write_triggers();
    void write_sprites();

    // checks.cpp: checks on the finished record
    Pos tile_pos(int i);
    static std::string tile_name(int i);
    void check_placement();
    void check_reachability();
};

}  // namespace mapc
