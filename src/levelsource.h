// The level given with --map, as a level maker works on it: a level source
// (*.lvl) is compiled in the game with the level compiler, and the file,
// source or map, is watched while the game runs: saving it reloads the
// level in place, and a save that does not compile leaves the last good
// level playing and says why, with file and line.
#pragma once

#include <cstdio>

#include "cli.h"

// The largest level source read: a whole source of every layer is a few
// hundred kilobytes, so anything larger is not one.
inline constexpr long long LEVELSOURCE_MAX_BYTES = 4 * 1024 * 1024;
// Ticks between two looks at the watched file: once a second.
inline constexpr int LEVELSOURCE_POLL_TICKS = 60;

// Whether `path` names a level source: its name ends in ".lvl" (any case).
// Anything else given with --map is a map file, judged by its size.
bool levelsource_is_source(const char* path);

// Compiles the level source `path` and holds the result as the level the
// shell plays for that path, with the look (sheet and music) it names. False
// when it cannot be read or does not compile, after the compiler's lines
// ("file:line:column: message", one per error) on `err`; `errorCount` gets
// their number when given. The compiler's warnings ("file:line:column:
// warning: ...") go to `err` either way, as they do at every reload.
bool levelsource_open(const char* path, FILE* err, int* errorCount = nullptr);

// The FILE given with --map, judged at start the same way by the game and
// by every tool that plays a level (playbot, demo-hash, render-view). A
// level source is compiled and held as the level played for that path
// (levelsource_open); one that cannot be read or does not compile is
// refused with the compiler's lines and then one line. Anything else must be
// a readable file of a map's exact size, checked without reading it, rather
// than played as an empty level. False once the refusal is printed, with
// status 1 in the parser.
bool levelsource_take_map_option(CliParser* parser, const char* value);

// Starts watching the file `path` that --map plays (a source or a map) from
// its present state; `recording` only changes what the reload line says.
// Without this call nothing is watched (demo replays and timed runs).
void levelsource_watch(const char* path, bool recording);
// Call once per tick, outside the tick itself: every LEVELSOURCE_POLL_TICKS
// calls it looks at the file's time and size and reloads when they changed.
void levelsource_poll(void);
// Reads the watched file again now. When it compiles (or is a map of the
// right size) it becomes the level played for it, and if that level is
// being played it is loaded again in place: the player keeps position and
// facing when that tile is still open, else starts at the spawn; true and
// one line. Otherwise the last good level plays on, the error shows in the
// message popup and on standard error, and false.
bool levelsource_reload(void);

// The text the message popup shows for the last failed reload (empty when
// none failed): the file's name, the line and the compiler's message.
const char* levelsource_error_text(void);
