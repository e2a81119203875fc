// The level compiler's reader: splits the source into directives and grids
// and fills the legends, cells, triggers and sprite table from them.
#include "compiler.h"

#include <cstdlib>
#include <sstream>

namespace mapc {

// The names of a catalogue table in its order, as messages list them:
// "a, b or c" or "a|b|c".
template <size_t N>
static std::string name_list(const ContentName (&table)[N], const char* separator, const char* last) {
    std::string list;
    for (size_t i = 0; i < N; i++) {
        // The first test wins over the last-name test, so a table of one name gets no separator.
        list += (i == 0 ? "" : i + 1 == N ? last : separator);
        list += table[i].name;
    }
    return list;
}

// Splits a directive line into words and quoted texts, from `start`
// (0-based) on; a '#' outside quotes ends the line.
bool Compiler::tokenize(const std::string& s, size_t start, int line, std::vector<Token>& toks) {
    // Token columns are counted from 1 in the whole of `s`. Callers therefore pass the full line
    // with a start index instead of a cut string, or the columns in messages would be off.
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
                // \n becomes a newline and any other escaped character stands for itself, which is
                // how a text holds a quote or a backslash. A backslash that ends the line has
                // nothing to escape and is kept as text, and the text is then unterminated.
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
            // An empty pair of quotes still yields a token, marked as quoted.
            toks.push_back(t);
        } else {
            Token t{"", static_cast<int>(i) + 1, false};
            // A quote or '#' also ends a word, so abc"def" gives two tokens.
            while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '#' &&
                   s[i] != '"') {
                t.text += s[i++];
            }
            toks.push_back(t);
        }
    }
    return true;
}

bool Compiler::parse_int_text(const std::string& s, int* v) {
    if (s.empty())
        return false;
    char* end = nullptr;
    long n = strtol(s.c_str(), &end, 10);
    // The whole text must be a number, so 12a fails. The range also refuses values strtol had to
    // clamp, and makes the cast to int lossless. `*v` is left alone on failure.
    if (*end != '\0' || n < -1000000 || n > 1000000)
        return false;
    *v = static_cast<int>(n);
    return true;
}

// Unlike parse_int_text, this writes `*v` even when it fails, so callers must not use the value
// after false.
bool Compiler::parse_float_text(const std::string& s, float* v) {
    if (s.empty())
        return false;
    char* end = nullptr;
    *v = strtof(s.c_str(), &end);
    return *end == '\0';
}

// A cell: a number or a name given by `cell`. Range 0..255.
bool Compiler::parse_cell(const std::string& s, int line, int col, int* v) {
    // Names go first, so a cell named 12 would hide the number 12. The lookup happens as the line
    // is read, so a name must be defined above its use.
    auto named = cells.find(s);
    if (named != cells.end()) {
        *v = named->second;
        return true;
    }
    if (badCells.count(s)) {
        // Fails without a message because the bad definition already gave one; the flag tells
        // parse() that the line failed all the same.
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

void Compiler::directive_cell(const std::vector<Token>& t, int line) {
    // The count includes the keyword, which is token 0.
    if (t.size() != 3) {
        error(line, t[0].col, "expected: cell NAME NUMBER");
        return;
    }
    int v = 0;
    if (!parse_int_text(t[2].text, &v) || v < 0 || v >= ATLAS_CELLS) {
        error(line, t[2].col, "cell " + t[2].text + " is outside the atlas (0..255)");
        return;
    }
    // Names are resolved when used, so defining a name again changes the lines below and not those
    // above.
    cells[t[1].text] = v;
}

// The legend character of `tile`, `edge` and `mark` is the character
// after the keyword and one space, whatever it is ('#' and ' ' included).
bool Compiler::legend_char(const std::string& s, size_t keywordEnd, int line, char* c, size_t* rest) {
    size_t i = keywordEnd + 1;  // exactly one space after the keyword, so ' ' can be a legend character
    // The character after it must be blank or the line must end, so 'tile ab' is refused. In 'tile
    // # wall=3' the keyword ends at index 4, the legend character is at 5 and `rest` is 6. Since
    // columns count from 1, `rest` is also the column of the legend character, and callers report
    // it as such.
    if (i >= s.size() || (i + 1 < s.size() && s[i + 1] != ' ' && s[i + 1] != '\t')) {
        error(line, static_cast<int>(i) + 1, "expected one legend character");
        return false;
    }
    *c = s[i];
    *rest = i + 1;
    return true;
}

bool Compiler::check_new_legend(bool exists, char c, int line, int col) {
    if (exists)
        error(line, col, std::string("legend character '") + c + "' defined twice");
    return !exists;
}

void Compiler::directive_tile(const std::string& s, size_t kwEnd, int line) {
    char c = 0;
    std::vector<Token> t;
    if (!legend_line(tileLegend, s, kwEnd, line, &c, t))
        return;
    TileKind k;
    for (const Token& tok : t) {
        size_t eq = tok.text.find('=');
        std::string key = tok.text.substr(0, eq);
        // Picks the field by key, so parse_cell can write straight into it.
        int* field = key == "wall"       ? &k.wall
                     : key == "floor"    ? &k.floor
                     : key == "ceiling"  ? &k.ceiling
                     : key == "high"     ? &k.high
                     : key == "highwall" ? &k.highwall
                                         : nullptr;
        // A word without '=' is taken whole as the key, so a bare 'wall' finds a field and has to
        // be refused by the first test.
        if (eq == std::string::npos || field == nullptr) {
            error(line, tok.col, "expected wall=, floor=, ceiling=, high= or highwall=");
            return;
        }
        // Points at the value: for wall=3 starting in column 8 the message names column 13.
        if (!parse_cell(tok.text.substr(eq + 1), line, tok.col + static_cast<int>(eq) + 1, field))
            return;
        // Tested after parsing, so a cell name that stands for 0 is caught too.
        if (field == &k.wall && *field == 0) {
            warning(line, tok.col, "wall=0 means no wall; leave it out, or give a wall cell from 1");
        }
    }
    // Stored only when the whole line was good. After a failure the character stays undefined, and
    // parse() notes it as bad so that its uses in the grid are not reported.
    tileLegend[c] = k;
}

void Compiler::directive_edge(const std::string& s, size_t kwEnd, int line) {
    char c = 0;
    std::vector<Token> t;
    if (!legend_line(edgeLegend, s, kwEnd, line, &c, t))
        return;
    EdgeKind k;
    for (const Token& tok : t) {
        size_t eq = tok.text.find('=');
        std::string key = tok.text.substr(0, eq);
        if (eq == std::string::npos || (key != "east" && key != "south")) {
            error(line, tok.col, "expected east=CELL[:solid] or south=CELL[:solid]");
            return;
        }
        // For east=4:solid the value is split at the colon into cell 4 and the flag. Without a
        // flag the edge is open, the same as :open.
        std::string value = tok.text.substr(eq + 1);
        bool solid = false;
        size_t colon = value.find(':');
        if (colon != std::string::npos) {
            std::string flag = value.substr(colon + 1);
            if (flag != "solid" && flag != "open") {
                // With that token in column 8, '=' is at offset 4 and the colon at 1 within the
                // value, which gives column 15, the start of the flag.
                error(line, tok.col + static_cast<int>(eq + colon) + 2, "expected :solid or :open");
                return;
            }
            solid = flag == "solid";
            value = value.substr(0, colon);
        }
        int cell = 0;
        if (!parse_cell(value, line, tok.col + static_cast<int>(eq) + 1, &cell))
            return;
        // Cell 0 means no edge texture, and a solid edge must have one.
        if (solid && cell == 0) {
            error(line, tok.col, "solid edge without an edge texture");
            return;
        }
        (key == "east" ? k.east : k.south) = cell;
        (key == "east" ? k.eastSolid : k.southSolid) = solid;
    }
    edgeLegend[c] = k;
}

void Compiler::directive_trigger(const std::vector<Token>& t, int line) {
    // The text must be in quotes; a single bare word is refused although the token count would
    // fit.
    if (t.size() != 5 || !t[4].quoted) {
        error(line, t[0].col,
              "expected: trigger N " + name_list(content_trigger_activables, "|", "|") + " " +
                  name_list(content_trigger_types, "|", "|") + " \"TEXT\"");
        return;
    }
    int n = 0;
    // 0 is not allowed because apply_marks reads it as a tile without a trigger.
    if (!parse_int_text(t[1].text, &n) || n < 1 || n > 254) {
        error(line, t[1].col, "trigger number " + t[1].text + " is outside 1..254");
        return;
    }
    if (triggers.count(n)) {
        error(line, t[1].col, "trigger " + t[1].text + " defined twice");
        return;
    }
    const ContentName* activable = content_name_find(content_trigger_activables, t[2].text.c_str());
    const ContentName* type = content_name_find(content_trigger_types, t[3].text.c_str());
    TriggerDef d;
    if (activable == nullptr) {
        error(line, t[2].col, "expected " + name_list(content_trigger_activables, ", ", " or "));
        return;
    }
    if (type == nullptr) {
        error(line, t[3].col, "expected " + name_list(content_trigger_types, ", ", " or "));
        return;
    }
    d.activable = activable->value;
    d.type = type->value;
    d.text = t[4].text;
    d.pos = {line, t[1].col};
    d.textPos = {line, t[4].col};
    // The limit leaves a byte for the terminator that write_triggers copies. Escapes are already
    // decoded, so \n counts as one character.
    if (d.text.size() >= TRIGGER_DATA_SIZE) {
        error(d.textPos, "text of " + std::to_string(d.text.size()) + " characters; at most 127 fit");
        return;
    }
    // Compares the whole text, so a message that merely contains one of these names passes.
    bool eventName = d.text == CONTENT_EVENT_NEXTMAP || d.text == CONTENT_EVENT_TRAP;
    if (eventName && d.type != TRIGGER_EVENT) {
        error(line, t[3].col, "\"" + d.text + "\" does nothing unless the trigger is an event");
        return;
    }
    // Reached only with every check passed; after a failure the number stays undefined and parse()
    // can note it as bad.
    triggers[n] = d;
}

// Sprite options after the cell; `mark` says whether at= is allowed.
bool Compiler::parse_sprite_options(const std::vector<Token>& t, size_t first, int line, bool mark,
                                    SpriteSpec* sp) {
    // `first` skips what the caller has read: 4 tokens for a `sprite` line, 2 for a mark item.
    for (size_t i = first; i < t.size(); i++) {
        const std::string& w = t[i].text;
        size_t eq = w.find('=');
        std::string key = w.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
        int col = t[i].col;
        if (w == "solid") {
            sp->solid = true;
        } else if (w == "directional") {
            sp->directional = true;
        } else if (key == "light" && parse_int_text(value, &sp->light)) {
            // The value is already stored by the condition above, so what is left is to check it.
            // priority and z need no further check, which is why their branches are empty.
            if (sp->light != 0 && sp->light != 32 && sp->light != 64) {
                error(line, col, "light must be 0, 32 or 64");
                return false;
            }
        } else if (key == "priority" && parse_int_text(value, &sp->priority)) {
        } else if (key == "z" && parse_float_text(value, &sp->z)) {
        } else if (key == "at" && mark) {
            size_t colon = value.find(':');
            float fx = 0, fy = 0;
            // The missing colon is tested first, since the two substrings depend on it.
            // at=0.25:0.75 gives 0.25 and 0.75, while 1 is refused because it would lie on the
            // next tile.
            if (colon == std::string::npos || !parse_float_text(value.substr(0, colon), &fx) ||
                !parse_float_text(value.substr(colon + 1), &fy) || fx < 0 || fx >= 1 || fy < 0 || fy >= 1) {
                error(line, col, "expected at=FX:FY inside the tile (0 <= F < 1)");
                return false;
            }
            sp->x = fx;
            sp->y = fy;
        } else {
            // Also the end for light, priority or z with an unreadable number and for at= on a
            // `sprite` line: their conditions fail and fall through to here.
            error(line, col, "unknown sprite option '" + w + "'");
            return false;
        }
    }
    return true;
}

// Resolves names as parse_cell does but leaves the range to write_sprites, because the highest
// frame allowed depends on `directional`, which is read later.
bool Compiler::parse_sprite_frame(const Token& t, int line, SpriteSpec* sp) {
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
    // Final for `sprite` lines; for marks apply_marks replaces it with the position in the grid.
    sp->pos = {line, t.col};
    return true;
}

void Compiler::directive_sprite(const std::vector<Token>& t, int line) {
    SpriteSpec sp;
    if (t.size() < 4 || !parse_float_text(t[1].text, &sp.x) || !parse_float_text(t[2].text, &sp.y)) {
        error(line, t[0].col, "expected: sprite X Y CELL [options]");
        return;
    }
    // Written as a negated range so that NaN, which strtof accepts as text, is refused too: its
    // comparisons are all false.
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

bool Compiler::parse_mark_item(const std::string& s, size_t from, size_t to, int line, MarkItem* item) {
    std::vector<Token> t;
    // Cuts the line after the item but keeps what stands before it, so token columns still count
    // from the start of the line.
    if (!tokenize(s.substr(0, to), from, line, t))
        return false;
    // Reached by two commas in a row, a comma at the end, or a mark with no items at all.
    if (t.empty()) {
        error(line, static_cast<int>(from) + 1, "empty mark item");
        return false;
    }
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
        // A known name wins; otherwise a positive number is taken as the spawn type itself. 0 is
        // refused because it marks a tile without a spawner.
        SpawnType named = content_spawn_by_name(t[1].text.c_str());
        if (named != SPAWN_NONE) {
            item->value = named;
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

void Compiler::directive_mark(const std::string& s, size_t kwEnd, int line) {
    char c = 0;
    size_t rest = 0;
    if (!legend_char(s, kwEnd, line, &c, &rest))
        return;
    // apply_marks skips both before it looks in the legend, so an entry for either would never be
    // used.
    if (c == ' ' || c == '.') {
        error(line, static_cast<int>(rest), "' ' and '.' mean an empty tile in the marks grid");
        return;
    }
    if (!check_new_legend(markLegend.count(c) != 0, c, line, static_cast<int>(rest)))
        return;
    // The search starts after the legend character, so a '#' used as that character is not taken
    // for a comment.
    size_t end = s.find('#', rest);
    if (end == std::string::npos)
        end = s.size();
    std::vector<MarkItem> items;
    size_t from = rest;
    // `<=` matters for a comma at the end: it leaves `from` equal to `end`, and one more round
    // reports the empty item. After a proper last item `from` is `end` + 1 and the loop stops.
    while (from <= end) {
        size_t comma = s.find(',', from);
        if (comma == std::string::npos || comma > end)
            comma = end;
        MarkItem item;
        if (!parse_mark_item(s, from, comma, line, &item))
            return;
        item.sprite.pos.line = line;
        items.push_back(item);
        from = comma + 1;
    }
    // One bad item drops the whole mark, since the items are stored together at the end.
    markLegend[c] = items;
}

// theme prison|dock|ship: the sheet and music the game plays the source with.
void Compiler::directive_theme(const std::vector<Token>& t, int line) {
    std::string names;
    for (int i = 0; i < CONTENT_THEME_COUNT; i++)
        names += std::string(i == 0 ? "" : "|") + CONTENT_THEME_NAMES[i];
    if (t.size() != 2) {
        error(line, t[0].col, "expected: theme " + names);
        return;
    }
    // themeLine is set only by a theme that was accepted, so a misspelt one does not make a later
    // correct line count as the second.
    if (themeLine != 0) {
        error(line, t[0].col, "theme given twice (first on line " + std::to_string(themeLine) + ")");
        return;
    }
    for (int i = 0; i < CONTENT_THEME_COUNT; i++) {
        if (t[1].text == CONTENT_THEME_NAMES[i]) {
            theme = i;
            themeLine = line;
            return;
        }
    }
    error(line, t[1].col, "unknown theme '" + t[1].text + "' (expected " + names + ")");
}

// Reads line by line in one of two states: inside a grid, where lines are stored raw, or outside,
// where each is a directive. A bad line is reported and reading goes on with the next.
void Compiler::parse(const std::string& text) {
    std::istringstream in(text);
    std::string s;
    int line = 0;
    // The grid being read; empty means outside a grid.
    std::string openGrid;
    while (std::getline(in, s)) {
        line++;
        // Left in place, the '\r' would count as one more character of a grid row.
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        // Comes before the blank and comment tests, because in a grid an empty line is a row and
        // '#' is a legend character like others.
        if (!openGrid.empty()) {
            size_t a = s.find_first_not_of(' ');
            if (a != std::string::npos && s.compare(a, std::string::npos, "end") == 0 &&
                s.find_last_not_of(' ') == a + 2) {
                openGrid.clear();
            } else {
                // The line number is kept with the row, so the layout passes can report positions
                // in the source.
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
        // A directive returns nothing, so failure is read from a longer error list or, where the
        // cause was already reported, from quietFailure.
        size_t errorsBefore = errors.size();
        quietFailure = false;
        // These three get the raw line: their legend character may be '#', a quote or a space,
        // which tokenize would drop or misread.
        if (kw == "tile" || kw == "edge" || kw == "mark") {
            int layer = kw == "tile" ? 0 : kw == "edge" ? 1 : 2;
            // Taken before the directive runs. If the character already had a good entry, a failed
            // second definition must not mark it as bad.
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
        // Token 0 is the keyword, so arguments start at 1.
        std::vector<Token> t;
        if (!tokenize(s, a, line, t))
            continue;
        if (kw == "cell") {
            directive_cell(t, line);
            // The name is marked as bad unless an earlier definition still gives it a value.
            if (errors.size() != errorsBefore && t.size() >= 2 && !cells.count(t[1].text)) {
                badCells.insert(t[1].text);
            }
        } else if (kw == "trigger") {
            directive_trigger(t, line);
            int n = 0;
            bool failed = errors.size() != errorsBefore || quietFailure;
            // Needs a readable number, and one without an earlier good definition, before its uses
            // in marks go unreported.
            if (failed && t.size() >= 2 && parse_int_text(t[1].text, &n) && !triggers.count(n)) {
                badTriggers.insert(n);
            }
        } else if (kw == "sprite") {
            directive_sprite(t, line);
        } else if (kw == "theme") {
            directive_theme(t, line);
        } else if (kw == "title") {
            // For the reader only: the game takes a level's title from the level cycle.
        } else if (kw == "grid") {
            if (t.size() != 2 || (t[1].text != "tiles" && t[1].text != "edges" && t[1].text != "marks")) {
                error(line, t[0].col, "expected: grid tiles|edges|marks");
                // The rows are still collected, under a name the layout passes never ask for.
                // Otherwise each row of the refused grid would be read as a directive and
                // reported.
                openGrid = "ignored";
            } else if (gridLines.count(t[1].text)) {
                error(line, t[1].col, "grid " + t[1].text + " given twice");
                openGrid = "ignored";
            } else {
                openGrid = t[1].text;
                // Remembered to refuse a second grid of the same name; tile_pos also falls back on
                // the line of `marks`.
                gridLines[openGrid] = line;
            }
        } else {
            error(line, static_cast<int>(a) + 1, "unknown directive '" + kw + "'");
        }
    }
    // The file ended inside a grid. The rows read so far are kept, and `line` is the last line
    // read.
    if (!openGrid.empty())
        error(line, 1, "grid not closed by 'end'");
}

// Uses the same layer numbers as badLegend and reportedLegend: 0 tiles, 1 edges, 2 marks.
bool Compiler::legend_defined(int layer, char c) {
    return layer == 0   ? tileLegend.count(c) != 0
           : layer == 1 ? edgeLegend.count(c) != 0
                        : markLegend.count(c) != 0;
}

}  // namespace mapc
