// mapc: compiles a readable level source (levels/*.lvl) into the map file
// the game loads, the 359,284-byte image of the World record.
//
// Source format, one directive per line; '#' starts a comment outside
// quoted text and outside grids:
//
//   cell NAME N                 name an atlas cell; names work wherever a
//                               cell number is expected
//   tile C wall=.. floor=.. ceiling=.. high=.. highwall=..
//                               (C is the character after one space, so
//                               it may be '#' or ' '; likewise for edge, mark)
//                               legend of the `tiles` grid: one character
//                               sets the five surface layers of a tile
//                               (high = ceiling at height 2); missing keys
//                               are 0
//   edge C east=CELL[:solid] south=CELL[:solid]
//                               legend of the `edges` grid: thin walls on the
//                               tile's east and south boundaries
//   trigger N once|repeat|never alarm|message|event|none "TEXT"
//                               trigger record N (1..254); \n, \" and \\
//                               work inside the text
//   mark C ITEM, ITEM...        legend of the `marks` grid; ITEM is
//                               `trigger N`, `spawn KIND` (monk, dog, static,
//                               rocketeer, floater or a number) or
//                               `sprite CELL [OPTIONS]`
//   sprite X Y CELL [OPTIONS]   a sprite at a free position in tiles
//                               OPTIONS: solid, directional, light=0|32|64,
//                               priority=N (default 10, so enemies never
//                               take a placed sprite's slot), z=F,
//                               at=FX:FY (position inside the tile for mark
//                               sprites, default 0.5:0.5)
//   title "TEXT"                for the reader only
//   grid tiles|edges|marks      followed by up to 128 rows of up to 128
//                               characters, closed by a line `end`; row r,
//                               column c is tile (c, r). In `edges` and
//                               `marks` a space or '.' means nothing; in
//                               `tiles` every character needs a legend entry;
//                               tiles outside the grid take the entry of ' '
//                               when there is one, else they stay empty.
//
// The sprite table holds the `sprite` records in source order, then the mark
// sprites in reading order of the marks grid. Lighting is left zero.
//
// Checks, each reported as "file:line:column: message": unknown directives,
// cell names and grid characters; cells outside 0..255; trigger numbers
// outside 1..254, defined twice, undefined or placed on no tile; texts of
// 128 characters or more; "NEXTMAP"/"TRAP" on a trigger that is not an
// event; solid edges without an edge texture; light other than 0, 32, 64;
// sprite frames outside the atlas (frame + 7 for directional sprites); more
// than 512 sprites or 48 gun/health pickups; spawners, triggers and sprites
// inside walls; none or two "PLAYERSPAWN" tiles; and a "NEXTMAP" tile that
// the player cannot walk to from the spawn (four-way steps between open
// tiles not crossing a solid edge; trap walls 50/51 open once a "TRAP"
// tile within their reach has been reached).
#pragma once

#include <string>
#include <vector>

#include "tolve.h"

// Compiles source text; `name` is the file name used in error lines. Fills
// `out` (zeroed first) and returns true when there were no errors. Every
// error is appended as one line "name:line:column: message".
bool mapc_compile(const std::string& name, const std::string& text, World& out,
                  std::vector<std::string>& errors);

// Reads and compiles a file; a file that cannot be read is one error.
bool mapc_compile_file(const std::string& path, World& out, std::vector<std::string>& errors);
