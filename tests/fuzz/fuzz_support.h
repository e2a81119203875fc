// Shared set-up of the fuzz targets: one headless game per process, run in
// a scratch folder whose Assets/ points at the repository's files (the sky
// is a private copy, so a target may overwrite it), and helpers that load a
// map image, play it for a few ticks and render it from chosen cameras.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tolve.h"

// Starts the game once (dummy video and audio drivers, no frame pacing) with
// the scratch folder as working directory. Later calls do nothing.
void fuzz_start_game(void);

// A path inside the scratch folder (the working directory after start).
std::string fuzz_scratch_path(const char* name);

// Writes bytes to a file, replacing it; false when it cannot be written.
bool fuzz_write_file(const std::string& path, const void* data, size_t size);

// Puts back what a new process starts with of the state that outlives a
// level load (the overlay's clocks, casings and ring, the sprite slots'
// facings and projections, the last frame's centre wall, the sound log, the
// input and the pointer), seeds the random generator and asks the next tick
// to load shipped level `level` (0..2) with the default settings. Two runs
// from here with the same input play the same game.
void fuzz_fresh_start(int level, uint32_t seed);

// The shipped map of level 0..2 as read at start.
const World& fuzz_shipped_map(int level);

// The tile (as tile_index numbers it) where `map` starts the player, found
// as the game finds it: the lowest trigger number whose text is the spawn
// marker, its first tile. Tile (8, 8) when there is none.
int fuzz_spawn_tile(const World& map);

// Loads a map file through the game's level load, as `--map FILE` plays it
// in place of the first level (player reset, sheet and sky, map, spawn).
void fuzz_load_map_file(const char* path);

// Loads the map image `map` through a scratch file.
void fuzz_load_map(const World& map);

// Held input for the played ticks.
struct FuzzInput {
    bool forward, back, left, right, turnLeft, turnRight, fire, ring;
    int mouseDx;  // pointer motion per tick while captured
};

// Plays `ticks` ticks with `input` held, the last one presented, the
// pointer captured first. A "NEXTMAP" never leaves the fuzzed map.
void fuzz_play(int ticks, const FuzzInput& input);

// One tick of the game as vantorline_tick plays it, with the overlays drawn
// (their clocks drive the guns) but the window not shown, then the poll the
// presentation makes. The picture in the window is the one thing left out.
void fuzz_tick_unshown(void);

// Renders the view from a camera given as raw floats (any value).
void fuzz_render(float x, float y, float rotation);

// Reads a little-endian value from `data` at `offset` when it fits; returns
// false (leaving `out` alone) otherwise.
bool fuzz_read_u32(const uint8_t* data, size_t size, size_t offset, uint32_t* out);
float fuzz_float_from_bits(uint32_t bits);
