// Demos on the game's side: the settings block of a demo header and the
// state hash that replays compare (the file format is in platform/demo.h).
//
// State hash: 64-bit FNV-1a (offset basis 0xcbf29ce484222325, prime
// 0x100000001b3) over the bytes below, every value little-endian, floats
// as their 32-bit patterns, in this order:
//   i32 vantor_current_level_index
//   player: f32 position x, y, rotation; i32 health, scene; f32 damage
//     flash, light emission; i32 hands, current hand count, hand count at
//     start of map, next gun to fire, the 8 hand animation frames, frame;
//     f32 hands activation, swing energy, ring velocity, ring rotation
//   for each of the 64 enemies in order: u8 active, and when active:
//     i32 sprite index (-1 for none), kind, ticks, frame, base frame, anim
//     phase; f32 speed, velocity x, velocity y; i32 action, flash ticks,
//     health, timer
//   for each of the 512 sprites in order: u8 active, and when active:
//     u8 solid, directional; f32 angle; i32 frame; f32 x, y, z; i32 light;
//     u8 flash; i32 priority
//   for each of the 255 triggers: u8 activation count
//   the 16,384 bytes of the walls layer (traps open walls)
//   f32 mouse sensitivity (the number keys change it)
//   u32 count of sound effects played since start-up, then their running
//     u64 hash (audio.h), so a sound played on another tick, or another
//     sound, changes the hash
#pragma once

#include <cstdint>

#include "platform/demo.h"

uint64_t demo_state_hash(void);

// The settings the game runs with, laid out like "config.cc".
void demo_settings_pack(unsigned char out[DEMO_SETTINGS_SIZE]);
// Takes the key bindings and mouse sensitivity of a demo's settings.
void demo_settings_apply(const unsigned char in[DEMO_SETTINGS_SIZE]);

// 64-bit FNV-1a of a map file's bytes (of nothing when it cannot be read or
// is not of a map's size, so it is never read whole): the map a demo was
// made on.
uint64_t demo_file_hash(const char* path);
// Writes the header of the recording opened with platform_demo_record: the
// settings in play, the starting level and its map.
void demo_record_header(void);
// A demo made on another map than the one its starting level now plays is
// refused in one line on standard error naming both ("PROGRAM: demo PATH
// refused: ..."); a demo from before demos named their map passes.
bool demo_check_map(const DemoHeader& header, const char* path, const char* program);
// Opens the demo at `path` for replay, before the window opens (which takes
// the demo's seed), and starts the game on its level: the starting level
// must exist and, when the demo names its map, that level must play the
// same map (a --map given for the replay counts as that level's). On
// failure, one line on standard error ("PROGRAM: demo PATH refused: ...",
// or the platform's own for an unreadable file), playback stopped and false.
bool demo_open_replay(const char* path, const char* program, DemoHeader* header);
