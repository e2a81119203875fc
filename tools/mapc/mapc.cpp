// The level compiler: parses a level source, fills a World record and checks
// what the game itself never checks (see mapc.h for the source format).
#include "mapc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>

namespace {

struct Pos {
    int line = 0;
    int col = 0;
};

// The text holds the word with its quotes removed and its escapes resolved. The column is that of
// the first character, or of the opening quote. `quoted` lets a directive insist on a quoted text,
// since "once" and once give the same text.
struct Token {
    std::string text;
    int col = 0;
    bool quoted = false;
};

// Cell numbers for one tile, 0 where the source gives none. parse_cell() limits them to 0..255,
// which is why set_tile() can narrow them to bytes.
struct TileKind {
    int wall = 0, floor = 0, ceiling = 0, high = 0, highwall = 0;
};

// A tile stores its own east and south edges only. Its west edge is the east edge of the tile at x
// - 1, and its north edge is the south edge of the tile at y - 1.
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
    // Counted up by apply_marks() for each tile that gets this trigger; write_triggers() reports a
    // definition whose count is still 0.
    int tiles = 0;
};

struct SpriteSpec {
    float x = 0.5f, y = 0.5f;  // absolute for `sprite`, inside the tile for marks
    int frame = 0;
    bool solid = false, directional = false;
    int light = 0;
    int priority = 10;
    float z = 0.0f;
    // Where errors about this sprite point: first the cell token of its definition, then, for a
    // sprite from a mark, the character in the grid that placed it.
    Pos pos;
};

struct MarkItem {
    enum Kind {
        TRIGGER,
        SPAWN,
        SPRITE
    } kind = TRIGGER;
    // The trigger number or the spawn kind, depending on `kind`; a sprite item uses the `sprite`
    // member instead.
    int value = 0;
    SpriteSpec sprite;
};

// The row is kept as written, leading spaces included, because a character's index in the text is
// its tile's x.
struct GridRow {
    std::string text;
    int line = 0;
};

// Holds the state of one compilation. parse() fills the tables, the apply_ and write_ methods turn
// them into the record, and the check_ methods read that record back. The tables are not cleared
// between runs, so use a new object for each source. The error list and the record belong to the
// caller and must outlive this object.
struct Compiler {
    std::string name;
    std::vector<std::string>& errors;
    World& out;

    // Names are looked up while the lines are read, so a `cell` line has to stand above its uses.
    // Defining a name again changes its value for the lines below and leaves earlier uses as they
    // were.
    std::map<std::string, int> cells;
    std::map<char, TileKind> tileLegend;
    std::map<char, EdgeKind> edgeLegend;
    std::map<char, std::vector<MarkItem>> markLegend;
    std::map<int, TriggerDef> triggers;
    std::vector<SpriteSpec> sprites;  // in table order
    // Rows by grid name. A refused grid collects its rows under the name "ignored", which nothing
    // reads.
    std::map<std::string, std::vector<GridRow>> grids;
    // Line of each `grid` directive. An entry here also marks the grid as given, so a second one
    // of the same name is refused.
    std::map<std::string, int> gridLines;

    Pos tilePos[MAP_TILES];  // where each tile was written in `tiles`
    Pos markPos[MAP_TILES];  // and in `marks`

    // Null when the caller does not want warnings; they are then dropped.
    std::vector<std::string>* warnings = nullptr;

    // Definitions that failed: their uses are not reported again, and an
    // undefined character is reported at its first use only.
    std::set<std::string> badCells;
    std::set<int> badTriggers;
    // Indexed by layer: 0 for tiles, 1 for edges, 2 for marks, as in legend_defined().
    std::set<char> badLegend[3], reportedLegend[3];
    // Set when a directive fails because of a bad cell name that already has its own error. The
    // directive adds no message, so the error count alone would not show parse() that it failed.
    // Reset before each directive.
    bool quietFailure = false;  // a failure already reported elsewhere

    Compiler(const std::string& n, std::vector<std::string>& e, World& w) : name(n), errors(e), out(w) {}

    // Has the same form as an error but goes to a separate list, so it does not change the result
    // of the compilation.
    void warning(int line, int col, const std::string& message) {
        if (warnings != nullptr) {
            warnings->push_back(name + ":" + std::to_string(line) + ":" + std::to_string(col) +
                                ": warning: " + message);
        }
    }

    void error(Pos p, const std::string& message) {
        errors.push_back(name + ":" + std::to_string(p.line) + ":" + std::to_string(p.col) + ": " + message);
    }
    void error(int line, int col, const std::string& message) { error(Pos{line, col}, message); }

    // --- tokens ----------------------------------------------------------

    // Splits a directive line into words and quoted texts, from `start`
    // (0-based) on; a '#' outside quotes ends the line.
    bool tokenize(const std::string& s, size_t start, int line, std::vector<Token>& toks) {
        // Columns are the 0-based index plus 1. A quote also ends a plain word, so abc"def" gives
        // two tokens, abc and def.
        size_t i = start;
        while (i < s.size()) {
            char c = s[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                i++;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                Token t{"", static_cast<int>(i) + 1, true};
                i++;
                bool closed = false;
                while (i < s.size()) {
                    if (s[i] == '\\' && i + 1 < s.size()) {
                        char e = s[i + 1];
                        t.text += e == 'n' ? '\n' : e;
                        i += 2;
                    } else if (s[i] == '"') {
                        closed = true;
                        i++;
                        break;
                    } else {
                        t.text += s[i++];
                    }
                }
                if (!closed) {
                    error(line, t.col, "unterminated text");
                    return false;
                }
                toks.push_back(t);
            } else {
                Token t{"", static_cast<int>(i) + 1, false};
                while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '#' &&
                       s[i] != '"') {
                    t.text += s[i++];
                }
                toks.push_back(t);
            }
        }
        return true;
    }

    // Accepts a decimal number only if it uses up the whole text, so "12x" fails. A number too
    // large for long comes back from strtol as the nearest limit, which lies outside the range
    // tested here and is refused too. On failure *v keeps its old value.
    static bool parse_int_text(const std::string& s, int* v) {
        if (s.empty())
            return false;
        char* end = nullptr;
        long n = strtol(s.c_str(), &end, 10);
        if (*end != '\0' || n < -1000000 || n > 1000000)
            return false;
        *v = static_cast<int>(n);
        return true;
    }

    // Unlike parse_int_text(), this stores before it checks: "1x" leaves 1 in *v and returns
    // false. Callers must drop the target when it fails.
    static bool parse_float_text(const std::string& s, float* v) {
        if (s.empty())
            return false;
        char* end = nullptr;
        *v = strtof(s.c_str(), &end);
        return *end == '\0';
    }

    // A cell: a number or a name given by `cell`. Range 0..255.
    bool parse_cell(const std::string& s, int line, int col, int* v) {
        // Names are tried before numbers, so a name made of digits wins over the number: after
        // `cell 5 9`, a 5 means cell 9.
        auto named = cells.find(s);
        if (named != cells.end()) {
            *v = named->second;
            return true;
        }
        // The failed definition has been reported already, so its uses fail without a message.
        if (badCells.count(s)) {
            quietFailure = true;
            return false;
        }
        if (!parse_int_text(s, v)) {
            error(line, col, "unknown cell name '" + s + "'");
            return false;
        }
        if (*v < 0 || *v >= ATLAS_CELLS) {
            error(line, col, "cell " + s + " is outside the atlas (0..255)");
            return false;
        }
        return true;
    }

    // --- directives --------------------------------------------------------

    void directive_cell(const std::vector<Token>& t, int line) {
        // The keyword is token 0 in every directive that gets a token list, so three tokens mean
        // the keyword, the name and the number.
        if (t.size() != 3) {
            error(line, t[0].col, "expected: cell NAME NUMBER");
            return;
        }
        int v = 0;
        if (!parse_int_text(t[2].text, &v) || v < 0 || v >= ATLAS_CELLS) {
            error(line, t[2].col, "cell " + t[2].text + " is outside the atlas (0..255)");
            return;
        }
        cells[t[1].text] = v;
    }

    // The legend character of `tile`, `edge` and `mark` is the character
    // after the keyword and one space, whatever it is ('#' and ' ' included).
    bool legend_char(const std::string& s, size_t keywordEnd, int line, char* c, size_t* rest) {
        size_t i = keywordEnd + 1;  // exactly one space after the keyword, so ' ' can be a legend character
        if (i >= s.size() || (i + 1 < s.size() && s[i + 1] != ' ' && s[i + 1] != '\t')) {
            error(line, static_cast<int>(i) + 1, "expected one legend character");
            return false;
        }
        *c = s[i];
        *rest = i + 1;
        return true;
    }

    // Returns true when the character is still free. After a duplicate the first definition stays
    // in force.
    bool check_new_legend(bool exists, char c, int line, int col) {
        if (exists)
            error(line, col, std::string("legend character '") + c + "' defined twice");
        return !exists;
    }

    // For `tile # wall=3` the keyword ends at index 4, the legend character is at index 5 and the
    // options start at index 6. A line with no options is valid and gives a tile whose fields are
    // all 0.
    void directive_tile(const std::string& s, size_t kwEnd, int line) {
        char c = 0;
        size_t rest = 0;
        if (!legend_char(s, kwEnd, line, &c, &rest))
            return;
        // The index just after the character equals the character's own 1-based column, so `rest`
        // can serve as the error column.
        if (!check_new_legend(tileLegend.count(c) != 0, c, line, static_cast<int>(rest)))
            return;
        std::vector<Token> t;
        if (!tokenize(s, rest, line, t))
            return;
        // Filled in a local and stored at the end, so a line with one bad option leaves no
        // half-made legend entry behind.
        TileKind k;
        for (const Token& tok : t) {
            // Without '=' the key is the whole word; the npos test below then refuses it, even if
            // the word is a valid key such as "wall".
            size_t eq = tok.text.find('=');
            std::string key = tok.text.substr(0, eq);
            int* field = key == "wall"       ? &k.wall
                         : key == "floor"    ? &k.floor
                         : key == "ceiling"  ? &k.ceiling
                         : key == "high"     ? &k.high
                         : key == "highwall" ? &k.highwall
                                             : nullptr;
            if (eq == std::string::npos || field == nullptr) {
                error(line, tok.col, "expected wall=, floor=, ceiling=, high= or highwall=");
                return;
            }
            // Points at the value: with `wall=3` starting in column 8, '=' is at offset 4 and the
            // 3 stands in column 13.
            if (!parse_cell(tok.text.substr(eq + 1), line, tok.col + static_cast<int>(eq) + 1, field))
                return;
            if (field == &k.wall && *field == 0) {
                warning(line, tok.col, "wall=0 means no wall; leave it out, or give a wall cell from 1");
            }
        }
        tileLegend[c] = k;
    }

    // Reads options of the form SIDE=CELL[:solid|:open]. `east=12:solid` gives the key "east", the
    // value "12" and the flag "solid"; with no flag the edge is open.
    void directive_edge(const std::string& s, size_t kwEnd, int line) {
        char c = 0;
        size_t rest = 0;
        if (!legend_char(s, kwEnd, line, &c, &rest))
            return;
        if (!check_new_legend(edgeLegend.count(c) != 0, c, line, static_cast<int>(rest)))
            return;
        std::vector<Token> t;
        if (!tokenize(s, rest, line, t))
            return;
        EdgeKind k;
        for (const Token& tok : t) {
            size_t eq = tok.text.find('=');
            std::string key = tok.text.substr(0, eq);
            if (eq == std::string::npos || (key != "east" && key != "south")) {
                error(line, tok.col, "expected east=CELL[:solid] or south=CELL[:solid]");
                return;
            }
            std::string value = tok.text.substr(eq + 1);
            bool solid = false;
            size_t colon = value.find(':');
            if (colon != std::string::npos) {
                std::string flag = value.substr(colon + 1);
                if (flag != "solid" && flag != "open") {
                    // The column of the flag's first letter. With `east=12:solid` in column 8, '='
                    // is at offset 4 and ':' at offset 2 of the value, so 8 + 4 + 2 + 2 = 16.
                    error(line, tok.col + static_cast<int>(eq + colon) + 2, "expected :solid or :open");
                    return;
                }
                solid = flag == "solid";
                value = value.substr(0, colon);
            }
            int cell = 0;
            if (!parse_cell(value, line, tok.col + static_cast<int>(eq) + 1, &cell))
                return;
            // check_reachability() lets an edge block only when it has both a cell and the solid
            // flag, so a solid edge with cell 0 would stop nobody there.
            if (solid && cell == 0) {
                error(line, tok.col, "solid edge without an edge texture");
                return;
            }
            (key == "east" ? k.east : k.south) = cell;
            (key == "east" ? k.eastSolid : k.southSolid) = solid;
        }
        edgeLegend[c] = k;
    }

    void directive_trigger(const std::vector<Token>& t, int line) {
        if (t.size() != 5 || !t[4].quoted) {
            error(line, t[0].col, "expected: trigger N once|repeat|never alarm|message|event|none \"TEXT\"");
            return;
        }
        // Number 0 is not available because a 0 in triggerIds means that the tile has no trigger.
        // The upper limit keeps the number within the byte stored for each tile.
        int n = 0;
        if (!parse_int_text(t[1].text, &n) || n < 1 || n > 254) {
            error(line, t[1].col, "trigger number " + t[1].text + " is outside 1..254");
            return;
        }
        if (triggers.count(n)) {
            error(line, t[1].col, "trigger " + t[1].text + " defined twice");
            return;
        }
        // These numbers go into the record unchanged and are compared later with TRIGGER_NEVER,
        // TRIGGER_ONCE and TRIGGER_EVENT, so both tables have to agree with those constants.
        static const std::map<std::string, int> activables = {{"never", 0}, {"once", 1}, {"repeat", 2}};
        static const std::map<std::string, int> types = {
            {"none", 0}, {"alarm", 1}, {"message", 2}, {"event", 3}};
        TriggerDef d;
        if (!activables.count(t[2].text)) {
            error(line, t[2].col, "expected once, repeat or never");
            return;
        }
        if (!types.count(t[3].text)) {
            error(line, t[3].col, "expected alarm, message, event or none");
            return;
        }
        d.activable = activables.at(t[2].text);
        d.type = types.at(t[3].text);
        d.text = t[4].text;
        d.pos = {line, t[1].col};
        d.textPos = {line, t[4].col};
        // Uses >= because write_triggers() also copies the closing zero byte: 127 characters and
        // the zero fill the field exactly.
        if (d.text.size() >= TRIGGER_DATA_SIZE) {
            error(d.textPos, "text of " + std::to_string(d.text.size()) + " characters; at most 127 fit");
            return;
        }
        // "PLAYERSPAWN" is not in this test, so a trigger of another type may carry that text.
        bool eventName = d.text == "NEXTMAP" || d.text == "TRAP";
        if (eventName && d.type != TRIGGER_EVENT) {
            error(line, t[3].col, "\"" + d.text + "\" does nothing unless the trigger is an event");
            return;
        }
        triggers[n] = d;
    }

    // Sprite options after the cell; `mark` says whether at= is allowed.
    bool parse_sprite_options(const std::vector<Token>& t, size_t first, int line, bool mark,
                              SpriteSpec* sp) {
        for (size_t i = first; i < t.size(); i++) {
            const std::string& w = t[i].text;
            size_t eq = w.find('=');
            std::string key = w.substr(0, eq);
            // An option with no '=' gets an empty value, which the number parsers refuse. A bare
            // `light` or `z` therefore ends in the "unknown sprite option" error.
            std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
            int col = t[i].col;
            // Several conditions below do the parsing as well as the test, which is why the
            // branches for priority and z have empty bodies. A number that does not parse makes
            // the condition false, and the word falls through to the last branch.
            if (w == "solid") {
                sp->solid = true;
            } else if (w == "directional") {
                sp->directional = true;
            } else if (key == "light" && parse_int_text(value, &sp->light)) {
                if (sp->light != 0 && sp->light != 32 && sp->light != 64) {
                    error(line, col, "light must be 0, 32 or 64");
                    return false;
                }
            } else if (key == "priority" && parse_int_text(value, &sp->priority)) {
            } else if (key == "z" && parse_float_text(value, &sp->z)) {
            } else if (key == "at" && mark) {
                // The part before the colon is the x offset and the part after it the y offset.
                // apply_marks() adds the tile's position, so at=0.25:0.75 on tile (10, 4) becomes
                // 10.25, 4.75. An offset of 1 would already lie on the next tile.
                size_t colon = value.find(':');
                float fx = 0, fy = 0;
                if (colon == std::string::npos || !parse_float_text(value.substr(0, colon), &fx) ||
                    !parse_float_text(value.substr(colon + 1), &fy) || fx < 0 || fx >= 1 || fy < 0 ||
                    fy >= 1) {
                    error(line, col, "expected at=FX:FY inside the tile (0 <= F < 1)");
                    return false;
                }
                sp->x = fx;
                sp->y = fy;
            } else {
                error(line, col, "unknown sprite option '" + w + "'");
                return false;
            }
        }
        return true;
    }

    // Leaves the range unchecked, unlike parse_cell(): whether a frame fits depends on
    // `directional`, which is read after it. write_sprites() makes that check.
    bool parse_sprite_frame(const Token& t, int line, SpriteSpec* sp) {
        int v = 0;
        auto named = cells.find(t.text);
        if (named != cells.end()) {
            v = named->second;
        } else if (badCells.count(t.text)) {
            quietFailure = true;
            return false;
        } else if (!parse_int_text(t.text, &v)) {
            error(line, t.col, "unknown cell name '" + t.text + "'");
            return false;
        }
        sp->frame = v;
        sp->pos = {line, t.col};
        return true;
    }

    void directive_sprite(const std::vector<Token>& t, int line) {
        SpriteSpec sp;
        if (t.size() < 4 || !parse_float_text(t[1].text, &sp.x) || !parse_float_text(t[2].text, &sp.y)) {
            error(line, t[0].col, "expected: sprite X Y CELL [options]");
            return;
        }
        // Written as a negated range so that "nan", which strtof accepts, is refused too: every
        // comparison with it is false. MAP_SIZE itself is excluded because it would be the tile
        // after the last one.
        if (!(sp.x >= 0 && sp.x < MAP_SIZE && sp.y >= 0 && sp.y < MAP_SIZE)) {
            error(line, t[1].col, "sprite position outside the map");
            return;
        }
        float x = sp.x, y = sp.y;
        if (!parse_sprite_frame(t[3], line, &sp) || !parse_sprite_options(t, 4, line, false, &sp))
            return;
        sp.x = x;
        sp.y = y;
        sprites.push_back(sp);
    }

    // Parses one item of a mark's list, the characters from `from` up to but not including `to`.
    bool parse_mark_item(const std::string& s, size_t from, size_t to, int line, MarkItem* item) {
        std::vector<Token> t;
        // The line is cut at its end only, and the scan starts at `from`, so the token columns
        // still count from the start of the whole line.
        if (!tokenize(s.substr(0, to), from, line, t))
            return false;
        // Reached for two commas in a row, for a comma at the end and for a mark with no items at
        // all.
        if (t.empty()) {
            error(line, static_cast<int>(from) + 1, "empty mark item");
            return false;
        }
        static const std::map<std::string, int> kinds = {{"monk", SPAWN_MONK},
                                                         {"dog", SPAWN_DOG},
                                                         {"static", SPAWN_STATIC},
                                                         {"rocketeer", SPAWN_ROCKETEER},
                                                         {"floater", SPAWN_FLOATER}};
        if (t[0].text == "trigger" && t.size() == 2) {
            item->kind = MarkItem::TRIGGER;
            if (!parse_int_text(t[1].text, &item->value) || item->value < 1 || item->value > 254) {
                error(line, t[1].col, "trigger number " + t[1].text + " is outside 1..254");
                return false;
            }
            return true;
        }
        if (t[0].text == "spawn" && t.size() == 2) {
            item->kind = MarkItem::SPAWN;
            // The named kinds come first; any other positive number is accepted as it stands.
            if (kinds.count(t[1].text)) {
                item->value = kinds.at(t[1].text);
            } else if (!parse_int_text(t[1].text, &item->value) || item->value <= 0) {
                error(line, t[1].col, "unknown spawn kind '" + t[1].text + "'");
                return false;
            }
            return true;
        }
        if (t[0].text == "sprite" && t.size() >= 2) {
            item->kind = MarkItem::SPRITE;
            return parse_sprite_frame(t[1], line, &item->sprite) &&
                   parse_sprite_options(t, 2, line, true, &item->sprite);
        }
        error(line, t[0].col, "expected trigger N, spawn KIND or sprite CELL [options]");
        return false;
    }

    void directive_mark(const std::string& s, size_t kwEnd, int line) {
        char c = 0;
        size_t rest = 0;
        if (!legend_char(s, kwEnd, line, &c, &rest))
            return;
        // apply_marks() skips these two characters before it looks at the legend, so a definition
        // for them could not take effect.
        if (c == ' ' || c == '.') {
            error(line, static_cast<int>(rest), "' ' and '.' mean an empty tile in the marks grid");
            return;
        }
        if (!check_new_legend(markLegend.count(c) != 0, c, line, static_cast<int>(rest)))
            return;
        // The search starts after the legend character, so in `mark # trigger 1` the '#' is the
        // character being defined and does not begin a comment.
        size_t end = s.find('#', rest);
        if (end == std::string::npos)
            end = s.size();
        std::vector<MarkItem> items;
        size_t from = rest;
        // With <= the loop also runs once for an empty list, which gives the error about an empty
        // item. For `mark a trigger 3, spawn dog` the items are indices 6 to 15 and 17 to 26; the
        // last one sets `from` to 28, past the end at 27.
        while (from <= end) {
            size_t comma = s.find(',', from);
            // With no further comma before the comment, the item runs to the end of the list.
            if (comma == std::string::npos || comma > end)
                comma = end;
            MarkItem item;
            if (!parse_mark_item(s, from, comma, line, &item))
                return;
            item.sprite.pos.line = line;
            items.push_back(item);
            from = comma + 1;
        }
        markLegend[c] = items;
    }

    // --- the source --------------------------------------------------------

    void parse(const std::string& text) {
        // A single pass from top to bottom. Grid rows are only stored here, and the legends and
        // triggers they use are looked up after the last line, so those definitions may also stand
        // below the grids.
        std::istringstream in(text);
        std::string s;
        int line = 0;
        std::string openGrid;
        while (std::getline(in, s)) {
            line++;
            // Removes the carriage return of a CR LF line end, which would otherwise count as one
            // more column in each grid row.
            if (!s.empty() && s.back() == '\r')
                s.pop_back();
            // Inside a grid nothing is treated as a comment or skipped. A blank line or one
            // starting with '#' is a row as well, and takes up one y.
            if (!openGrid.empty()) {
                size_t a = s.find_first_not_of(' ');
                if (a != std::string::npos && s.compare(a, std::string::npos, "end") == 0 &&
                    s.find_last_not_of(' ') == a + 2) {
                    openGrid.clear();
                } else {
                    grids[openGrid].push_back({s, line});
                }
                continue;
            }
            size_t a = s.find_first_not_of(" \t");
            if (a == std::string::npos || s[a] == '#')
                continue;
            size_t kwEnd = s.find_first_of(" \t", a);
            if (kwEnd == std::string::npos)
                kwEnd = s.size();
            std::string kw = s.substr(a, kwEnd - a);
            // The directives return nothing. A failure shows as a longer error list or as
            // quietFailure, so both are noted before the directive runs.
            size_t errorsBefore = errors.size();
            quietFailure = false;
            if (kw == "tile" || kw == "edge" || kw == "mark") {
                int layer = kw == "tile" ? 0 : kw == "edge" ? 1 : 2;
                // Checked beforehand because a second definition of a character fails while the
                // first stays valid. Such a character must not be put among the bad ones, or later
                // errors about it would be lost.
                bool had = kwEnd + 1 < s.size() && legend_defined(layer, s[kwEnd + 1]);
                if (layer == 0)
                    directive_tile(s, kwEnd, line);
                if (layer == 1)
                    directive_edge(s, kwEnd, line);
                if (layer == 2)
                    directive_mark(s, kwEnd, line);
                bool failed = errors.size() != errorsBefore || quietFailure;
                if (failed && !had && kwEnd + 1 < s.size())
                    badLegend[layer].insert(s[kwEnd + 1]);
                continue;
            }
            std::vector<Token> t;
            if (!tokenize(s, a, line, t))
                continue;
            if (kw == "cell") {
                directive_cell(t, line);
                // A name with an earlier valid definition keeps that value, so its uses are not
                // silenced.
                if (errors.size() != errorsBefore && t.size() >= 2 && !cells.count(t[1].text)) {
                    badCells.insert(t[1].text);
                }
            } else if (kw == "trigger") {
                directive_trigger(t, line);
                int n = 0;
                bool failed = errors.size() != errorsBefore || quietFailure;
                // The same rule for triggers: after "defined twice" the first definition still
                // counts. The number has to be readable, or there is nothing to remember.
                if (failed && t.size() >= 2 && parse_int_text(t[1].text, &n) && !triggers.count(n)) {
                    badTriggers.insert(n);
                }
            } else if (kw == "sprite") {
                directive_sprite(t, line);
            } else if (kw == "title") {
                // For the reader only: the game takes a level's title from the level cycle.
            } else if (kw == "grid") {
                if (t.size() != 2 || (t[1].text != "tiles" && t[1].text != "edges" && t[1].text != "marks")) {
                    error(line, t[0].col, "expected: grid tiles|edges|marks");
                    // Any name that is not empty keeps the parser in grid mode, so the rows of the
                    // refused grid are swallowed up to `end` instead of being reported one by one
                    // as unknown directives.
                    openGrid = "ignored";
                } else if (gridLines.count(t[1].text)) {
                    error(line, t[1].col, "grid " + t[1].text + " given twice");
                    openGrid = "ignored";
                } else {
                    openGrid = t[1].text;
                    gridLines[openGrid] = line;
                }
            } else {
                error(line, static_cast<int>(a) + 1, "unknown directive '" + kw + "'");
            }
        }
        // The source ended inside a grid. The rows read so far are still applied, and the error
        // stands on the last line.
        if (!openGrid.empty())
            error(line, 1, "grid not closed by 'end'");
    }

    bool legend_defined(int layer, char c) {
        return layer == 0   ? tileLegend.count(c) != 0
               : layer == 1 ? edgeLegend.count(c) != 0
                            : markLegend.count(c) != 0;
    }

    // A grid character without a legend entry: reported at its first use,
    // silent where its definition already failed or was reported.
    void unknown_character(int layer, const char* kind, char c, Pos p) {
        // insert() says whether the character was new, so this one test both remembers the first
        // use and silences the later ones, separately for each layer.
        if (badLegend[layer].count(c) || !reportedLegend[layer].insert(c).second)
            return;
        error(p, std::string("unknown ") + kind + " character '" + c + "' (its other uses are not reported)");
    }

    // Calls f(x, y, c, pos) for every character of a grid, checking its size.
    template <typename F>
    void each_cell(const std::string& grid, F f) {
        // A grid that the source does not give becomes an empty list here, so f is not called and
        // the record keeps what it had.
        const std::vector<GridRow>& rows = grids[grid];
        if (rows.size() > MAP_SIZE)
            error(rows[MAP_SIZE].line, 1, "grid " + grid + " has more than 128 rows");
        // Rows and columns past the limit are reported but not visited. This keeps x and y below
        // MAP_SIZE, and the callers index the record's arrays with them unchecked.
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

    void set_tile(int i, const TileKind& k) {
        out.walls[i] = static_cast<uint8_t>(k.wall);
        out.floors[i] = static_cast<uint8_t>(k.floor);
        out.ceilings[i] = static_cast<uint8_t>(k.ceiling);
        out.highCeilings[i] = static_cast<uint8_t>(k.high);
        out.highWalls[i] = static_cast<uint8_t>(k.highwall);
    }

    void apply_tiles() {
        // A legend entry for ' ' also fills everything outside the grid.
        auto blank = tileLegend.find(' ');
        // Runs before the grid so that written tiles overwrite the fill. The fill also covers what
        // lies right of short rows. These tiles get no tilePos, since no character stands for
        // them.
        if (blank != tileLegend.end()) {
            for (int i = 0; i < MAP_TILES; i++)
                set_tile(i, blank->second);
        }
        // Unlike in the other two grids, ' ' and '.' have no built-in meaning here: each needs a
        // legend entry, or its first use is reported.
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

    void apply_edges() {
        // A skipped character leaves the zeros that compile() put there, which means no edge on
        // either side.
        each_cell("edges", [&](int x, int y, char c, Pos p) {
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

    // Sprites go to a separate list so that compile() can append them after those of the `sprite`
    // lines. Within that list they follow the grid row by row, from left to right.
    void apply_marks(std::vector<SpriteSpec>& markSprites) {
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
                    auto d = triggers.find(item.value);
                    if (d == triggers.end()) {
                        // A trigger whose definition failed has its error already; only a number
                        // that was not defined at all is reported here.
                        if (!badTriggers.count(item.value)) {
                            error(p, "trigger " + std::to_string(item.value) + " is not defined");
                        }
                    } else if (out.triggerIds[i] != 0) {
                        // The record has room for one trigger number per tile, so the first one
                        // stays and another is refused, even with the same number.
                        error(p, "two triggers on one tile");
                    } else {
                        out.triggerIds[i] = static_cast<uint8_t>(item.value);
                        d->second.tiles++;
                    }
                } else if (item.kind == MarkItem::SPAWN) {
                    out.spawnerTypes[i] = item.value;
                } else {
                    // Has to be a copy: the legend item is shared by all tiles with this
                    // character, and the position is added to it. The default offset 0.5 on x = 10
                    // gives 10.5, the middle of the tile.
                    SpriteSpec sp = item.sprite;
                    sp.x += static_cast<float>(x);
                    sp.y += static_cast<float>(y);
                    sp.pos = p;
                    markSprites.push_back(sp);
                }
            }
        });
    }

    void write_triggers() {
        // The trigger's number is its index in the record's table. The map is sorted, so errors
        // come in order of number.
        for (auto& [n, d] : triggers) {
            Trigger& t = out.triggers[n];
            t.activable = d.activable;
            t.type = d.type;
            // One byte more than the text, for the closing zero; directive_trigger() has made sure
            // that it fits.
            memcpy(t.data, d.text.c_str(), d.text.size() + 1);
            if (d.tiles == 0)
                error(d.pos, "trigger " + std::to_string(n) + " is placed on no tile");
        }
    }

    void write_sprites() {
        int pickups = 0;
        for (size_t i = 0; i < sprites.size(); i++) {
            const SpriteSpec& sp = sprites[i];
            // The table is full, so the loop has to end here: the next write would go past it. One
            // error stands for all the sprites left over.
            if (i == MAX_SPRITES) {
                error(sp.pos, "more than 512 sprites");
                return;
            }
            // A directional sprite uses eight cells in a row, so its last one has to fit as well:
            // frame 250 alone is valid, but 250 + 7 = 257 is outside 0..255.
            int last = sp.frame + (sp.directional ? 7 : 0);
            if (sp.frame < 0 || last >= ATLAS_CELLS) {
                error(sp.pos, "sprite frame " + std::to_string(sp.frame) +
                                  (sp.directional ? " (+7 when directional)" : "") + " is outside the atlas");
            }
            if (sp.frame == FRAME_GUN_PICKUP || sp.frame == FRAME_HEALTH_PICKUP) {
                // Equality is met just once, at the first pickup over the limit, so a level with
                // many too many still gets one error.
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

    // --- checks on the finished record --------------------------------------

    Pos tile_pos(int i) {
        if (markPos[i].line)
            return markPos[i];
        if (tilePos[i].line)
            return tilePos[i];
        return Pos{gridLines.count("marks") ? gridLines["marks"] : 1, 1};
    }

    static std::string tile_name(int i) {
        // Tiles are numbered column by column, x * MAP_SIZE + y: tile 1284 is 10 * 128 + 4, so
        // (10, 4). One step east adds MAP_SIZE and one step south adds 1.
        return "(" + std::to_string(i / MAP_SIZE) + ", " + std::to_string(i % MAP_SIZE) + ")";
    }

    // Tiles whose trigger is an event with `text` that can fire.
    std::vector<int> event_tiles(const char* text) {
        std::vector<int> tiles;
        for (int i = 0; i < MAP_TILES; i++) {
            int n = out.triggerIds[i];
            // Matches the text alone. Callers that need a trigger able to fire test `activable`
            // themselves.
            if (n != 0 && strcmp(out.triggers[n].data, text) == 0)
                tiles.push_back(i);
        }
        return tiles;
    }

    void check_placement() {
        for (int i = 0; i < MAP_TILES; i++) {
            if (out.walls[i] == 0)
                continue;
            if (out.spawnerTypes[i] != 0)
                error(tile_pos(i), "spawner inside a wall at " + tile_name(i));
            // Cells 50 and 51 are the walls a trap opens, so a trigger inside one can still be
            // entered later.
            if (out.triggerIds[i] != 0 && out.walls[i] != 50 && out.walls[i] != 51) {
                error(tile_pos(i), "trigger inside a wall at " + tile_name(i) + " can never be entered");
            }
        }
        // A sprite in a wall is a mark that slipped when the map was edited.
        for (const SpriteSpec& sp : sprites) {
            // Cutting off the fraction gives the tile, as positions are not negative. The list
            // already contains the sprites placed by marks, because compile() joins the two before
            // this check.
            int tx = static_cast<int>(sp.x), ty = static_cast<int>(sp.y);
            if (tile_inside(tx, ty) && out.walls[tile_index(tx, ty)] != 0) {
                error(sp.pos, "sprite inside a wall at " + tile_name(tile_index(tx, ty)));
            }
        }
    }

    // Flood fill by the grid movement rules: four neighbours, walls block,
    // solid edges block; trap walls open once their "TRAP" tile is reached.
    void check_reachability() {
        // Exactly one start is needed: with none or several there is no single tile to fill from,
        // so the check ends with that error.
        std::vector<int> spawn = event_tiles("PLAYERSPAWN");
        if (spawn.empty()) {
            error(1, 1, "no \"PLAYERSPAWN\" tile");
            return;
        }
        if (spawn.size() > 1) {
            error(tile_pos(spawn[1]), "second \"PLAYERSPAWN\" tile at " + tile_name(spawn[1]));
            return;
        }
        if (out.walls[spawn[0]] != 0)
            error(tile_pos(spawn[0]), "\"PLAYERSPAWN\" tile inside a wall");
        std::vector<int> exits = event_tiles("NEXTMAP");
        if (exits.empty()) {
            error(1, 1, "no \"NEXTMAP\" tile");
            return;
        }
        // `open` is a working copy, so trap walls can open during the search while the record
        // keeps them as walls.
        std::vector<uint8_t> open(MAP_TILES), seen(MAP_TILES);
        for (int i = 0; i < MAP_TILES; i++)
            open[i] = out.walls[i] == 0;
        std::vector<int> stack = {spawn[0]};
        seen[spawn[0]] = 1;
        bool grew = true;
        // Alternates between filling to the end and opening trap walls, because a newly reached
        // trap may clear the way to another one. It stops after a round that opens nothing; every
        // other round opens at least one wall, so it must end.
        while (grew) {
            while (!stack.empty()) {
                int i = stack.back();
                stack.pop_back();
                int x = i / MAP_SIZE, y = i % MAP_SIZE;
                const int nx[4] = {x + 1, x - 1, x, x};
                const int ny[4] = {y, y, y + 1, y - 1};
                // In the same order as nx and ny: east, west, south, north. West and north read
                // the neighbour's edge. The tests on x and y keep that index in the right column:
                // for y = 0, i - 1 would be the bottom tile of the column before.
                const bool blocked[4] = {
                    out.eastEdges[i] && out.eastEdgeSolid[i],
                    x > 0 && out.eastEdges[i - MAP_SIZE] && out.eastEdgeSolid[i - MAP_SIZE],
                    out.southEdges[i] && out.southEdgeSolid[i],
                    y > 0 && out.southEdges[i - 1] && out.southEdgeSolid[i - 1]};
                for (int k = 0; k < 4; k++) {
                    if (blocked[k] || !tile_inside(nx[k], ny[k]))
                        continue;
                    int j = tile_index(nx[k], ny[k]);
                    if (open[j] && !seen[j]) {
                        // Marked when pushed, not when taken off, so a tile with several reached
                        // neighbours goes on the stack once.
                        seen[j] = 1;
                        stack.push_back(j);
                    }
                }
            }
            grew = open_reached_traps(open, seen, stack);
        }
        // One exit that is reached and able to fire is enough; others may be closed off.
        bool any = false;
        for (int e : exits)
            any = any || (seen[e] && out.triggers[out.triggerIds[e]].activable != TRIGGER_NEVER);
        if (!any) {
            error(tile_pos(exits[0]), "\"NEXTMAP\" tile " + tile_name(exits[0]) +
                                          " cannot be reached from the \"PLAYERSPAWN\" tile " +
                                          tile_name(spawn[0]));
        }
    }

    // Does a "TRAP" fired on tile t break the wall on tile w? Its square
    // reaches ten tiles each way, clamped to the map.
    static bool trap_reaches(int t, int w) {
        // Both axes must pass, so the area is a square. A trap at x = 4 covers columns 0 to 14,
        // and one at x = 125 covers 115 to 127.
        auto within = [](int centre, int c) {
            return c >= std::clamp(centre - 10, 0, MAP_SIZE - 1) &&
                   c <= std::clamp(centre + 10, 0, MAP_SIZE - 1);
        };
        return within(t / MAP_SIZE, w / MAP_SIZE) && within(t % MAP_SIZE, w % MAP_SIZE);
    }

    // A trap that fires once breaks only the walls around the first of its
    // tiles the player enters; the walls sure to open are those within reach
    // of every tile that carries its number.
    bool trap_sure_to_open(int t, int w, const std::vector<int>& traps) {
        int n = out.triggerIds[t];
        if (out.triggers[n].activable != TRIGGER_ONCE)
            return trap_reaches(t, w);
        // The list includes t itself, so its own reach is tested here too. With tiles of one such
        // trap at x = 10 and x = 30 in the same row, a wall at x = 20 is within ten of both and
        // counts as open; one at x = 22 is twelve from the first and does not.
        for (int other : traps) {
            if (out.triggerIds[other] == n && !trap_reaches(other, w))
                return false;
        }
        return true;
    }

    // Opens the trap walls around every reached "TRAP" tile; the opened
    // tiles next to reached ones go on the stack. True when anything opened.
    bool open_reached_traps(std::vector<uint8_t>& open, std::vector<uint8_t>& seen, std::vector<int>& stack) {
        bool opened = false;
        std::vector<int> traps = event_tiles("TRAP");
        for (int t : traps) {
            // A trap the player cannot reach yet is skipped for now and looked at again after the
            // next fill.
            if (!seen[t] || out.triggers[out.triggerIds[t]].activable == TRIGGER_NEVER)
                continue;
            for (int w = 0; w < MAP_TILES; w++) {
                // Walls that are open already are passed over. Otherwise a reached trap would
                // report a change each time and the loop in check_reachability() would not end.
                if ((out.walls[w] == 50 || out.walls[w] == 51) && !open[w] &&
                    trap_sure_to_open(t, w, traps)) {
                    open[w] = 1;
                    opened = true;
                }
            }
        }
        if (!opened)
            return false;
        // Restart from every reached tile so newly opened ones are found.
        for (int i = 0; i < MAP_TILES; i++) {
            // Reached tiles are not marked again, but their neighbours are looked at once more,
            // and that is how the fill enters the opened walls.
            if (seen[i])
                stack.push_back(i);
        }
        return true;
    }

    // The order matters. The record is cleared first because untouched tiles must read as 0. Marks
    // need the parsed triggers, and write_triggers() needs the tile counts from the marks. The
    // checks come last since they read walls, edges and trigger texts from the finished record. A
    // step runs even after errors, so one run can report mistakes of several kinds.
    bool compile(const std::string& text) {
        memset(&out, 0, sizeof(World));
        parse(text);
        apply_tiles();
        apply_edges();
        std::vector<SpriteSpec> markSprites;
        apply_marks(markSprites);
        sprites.insert(sprites.end(), markSprites.begin(), markSprites.end());
        write_triggers();
        write_sprites();
        check_placement();
        check_reachability();
        return errors.empty();
    }
};

}  // namespace

bool mapc_compile(const std::string& name, const std::string& text, World& out,
                  std::vector<std::string>& errors, std::vector<std::string>* warnings) {
    // The caller's list may already hold entries. Only those added from here on are counted,
    // shortened and used for the result, which is why the return value of compile() is not used.
    size_t before = errors.size();
    // On the heap because the object contains two arrays with a position for every tile of the
    // map, a lot for a stack frame.
    auto compiler = std::make_unique<Compiler>(name, errors, out);
    compiler->warnings = warnings;
    compiler->compile(text);
    // One mistake in a grid can repeat on every row; the first lines tell it.
    const size_t shown = 40;
    if (errors.size() - before > shown) {
        // Worked out before the list is cut. With 45 new errors the first 40 stay and the added
        // line says "and 5 more errors"; the list is still longer than before, so the result is
        // still false.
        size_t hidden = errors.size() - before - shown;
        errors.resize(before + shown);
        errors.push_back(name + ":1:1: ... and " + std::to_string(hidden) + " more errors");
    }
    return errors.size() == before;
}

bool mapc_compile_file(const std::string& path, World& out, std::vector<std::string>& errors,
                       std::vector<std::string>* warnings) {
    // Binary mode hands over the bytes as they are on every platform; parse() deals with the
    // carriage returns. If the file cannot be opened, the record is left untouched.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ":1:1: cannot read the file");
        return false;
    }
    // Reads the whole file at once. An empty file gives an empty text, which then fails for lack
    // of a "PLAYERSPAWN" tile.
    std::stringstream text;
    text << in.rdbuf();
    return mapc_compile(path, text.str(), out, errors, warnings);
}
