// Helpers shared by the tests: one headless game start per process, scratch
// files, and a small map builder.
#pragma once

#include <cstdio>
#include <string>

#include "tolve.h"

// Starts the game once for this test process (headless window, render
// target, font, audio, player, enemies, sprites) with frame pacing off.
// Later calls do nothing.
void test_init_game_once(void);

// Opens the platform alone once for this test process: the headless window
// and the sound device, frame pacing off, none of the game's data or
// modules. For tests of the platform layer; a later test_init_game_once
// starts the game in the same window.
void test_open_platform_once(void);

// A fresh start for a test that drives the game: the game started once, no
// key or button held or queued (and one poll to make that the state), the
// default controls and no queued random draws.
void test_fresh_game(void);
// An empty map with nothing on it: no enemy, gib or sprite in use and no
// spawner waiting. Needs no window, no game started.
void test_clear_world(void);
// The end of such a test: every injected key and button let go and polled,
// so the next test in the process starts with nothing held.
void test_release_input(void);

// A path in a per-process scratch folder under /tmp; the folder is created
// on first use.
std::string test_scratch_path(const std::string& name);

// Writes `size` bytes of `world` (or all of it when size is larger than the
// record, padding with zeros) to a scratch file and returns its path.
std::string test_write_map(const World& map, const std::string& name, size_t size = WORLD_FILE_SIZE);

// A render target's pixel at drawing position (x, y): its rows are stored
// bottom-up.
Color test_target_pixel(RenderTexture2D target, int x, int y);

// Writes arbitrary bytes to a scratch file and returns its path.
std::string test_write_file(const std::string& name, const void* data, size_t size);

// Everything written to a temporary stream (tmpfile()), from its start; the
// stream is closed.
std::string test_read_stream(FILE* stream);
// A whole file as bytes; empty when it cannot be read.
std::string test_read_file(const std::string& path);

// Console capture through the platform's print hook: lines the game prints
// between the two calls are kept from the terminal; the second call returns
// them and ends the capture.
void test_console_begin(void);
std::string test_console_end(void);
