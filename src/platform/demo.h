// Demos: the input the game read, tick by tick, recorded to a file and
// played back in its place. Recording and playback sit in the input poll, so
// the game code neither knows nor cares; with the same seed, settings and
// starting level, the same input gives the same game.
//
// File format, version 1, all values little-endian:
//
//   header, 84 bytes
//     0   8  magic "TOLVDEMO"
//     8   4  u32 format version (1)
//     12  4  u32 random seed the game ran with
//     16  4  i32 starting level (0..2)
//     20  64 settings, laid out like "config.cc": 13 x i32 key bindings,
//            f32 mouse sensitivity, f32 music volume, f32 effects volume
//   then one record per input poll (the poll at the end of tick n is the
//   input tick n + 1 reads; tick 1 reads "nothing held"):
//     u16 count of key changes since the previous record, or 0xFFFF for the
//         end marker, which must be the last two bytes of the file
//     count x u16: key code (1..511) in bits 0..9, bit 15 set when the key
//         went down, clear when it went up; bits 10..14 are 0
//     u8  mouse buttons held: bit 0 left, 1 right, 2 middle; bit 3 set while
//         a gamepad is present; bits 4..7 are 0
//     i32 pointer x as the game reads it (GetMouseX)
//     f32 gamepad left stick x, -1..1 (0 without a gamepad)
//
// A recording leaves out its tail from the last press of Escape on (the way
// out of the game), so a replay ends where the player chose to leave and
// hands over to live input without a spurious key edge.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char DEMO_MAGIC[8] = {'T', 'O', 'L', 'V', 'D', 'E', 'M', 'O'};
inline constexpr uint32_t DEMO_VERSION = 1;
inline constexpr size_t DEMO_HEADER_SIZE = 84;
inline constexpr size_t DEMO_SETTINGS_SIZE = 64;
inline constexpr uint16_t DEMO_END_MARKER = 0xFFFF;

struct DemoHeader {
    uint32_t version;
    uint32_t seed;
    int32_t startLevel;
    unsigned char settings[DEMO_SETTINGS_SIZE];
};

// Opens `path` for recording; the window will seed the game's random
// generator with `seed` (the header holds it). On failure prints one line to
// standard error and returns false.
bool platform_demo_record(const char* path, uint32_t seed);
// Writes the header; call once the settings are loaded, before the first tick.
void platform_demo_record_header(int32_t startLevel, const unsigned char settings[DEMO_SETTINGS_SIZE]);
// Finishes the file (drops the Escape tail, writes the end marker).
void platform_demo_record_finish(void);

// Reads and checks a whole demo held in memory. On failure writes one line
// (without newline) into `error` and returns false.
bool platform_demo_parse(const unsigned char* data, size_t size, DemoHeader* header, char* error,
                         size_t errorSize);
// Loads `path` for playback: every later input poll takes its state from
// the next record until the records run out (or Escape is held on the real
// keyboard), then live input returns. The
// window's seed becomes the demo's. On a missing, damaged or truncated file,
// or another format version, prints one line to standard error and returns
// false.
bool platform_demo_play(const char* path, DemoHeader* header);
// Playback from bytes already in memory (copied); same checks, no printing.
bool platform_demo_play_bytes(const unsigned char* data, size_t size, DemoHeader* header, char* error,
                              size_t errorSize);
bool platform_demo_playing(void);
// Records played so far and in all.
int platform_demo_played_ticks(void);
int platform_demo_total_ticks(void);
// Stops playback at once; live input takes over.
void platform_demo_stop(void);

// Seed for the window's random generator: the demo's while one is played or
// recorded, else `fallback`.
uint32_t platform_demo_seed(uint32_t fallback);

// Called by the input poll (internal): records the state just polled, or
// replaces it with the next played record.
// `keysNow` and `buttonsNow` hold the state just polled from the devices and
// `keysBefore`/`buttonsBefore` the previous poll's; playback rewrites them.
void platform_demo_poll(bool* keysNow, bool* keysBefore, bool* buttonsNow, bool* buttonsBefore, int* mouseX);
// While a demo is played, the gamepad it recorded (true), else false.
bool platform_demo_gamepad(bool* present, float* stickX);
