// Demos: the input the game read, tick by tick, recorded to a file and
// played back in its place. Recording and playback sit in the input poll, so
// the game code neither knows nor cares; with the same seed, settings and
// starting level, the same input gives the same game.
//
// File format, version 2, all values little-endian:
//
//   header, 156 bytes
//     0   8  magic "TOLVDEMO"
//     8   4  u32 format version (2)
//     12  4  u32 random seed the game ran with
//     16  4  i32 starting level (0..2)
//     20  64 settings, laid out like "config.cc": 13 x i32 key bindings,
//            f32 mouse sensitivity, f32 music volume, f32 effects volume
//     84  8  u64 hash of the starting level's map file: 64-bit FNV-1a
//            (offset basis 0xcbf29ce484222325, prime 0x100000001b3) over its
//            bytes as the recording game read them
//     92  64 that map file's path as the recording game opened it, NUL
//            padded (a longer path keeps its last 63 characters)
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
// Version 1 is the same without the map (an 84-byte header); it is still
// played, on whatever map the game has.
//
// A recording is written as it goes: whole records reach the file at least
// once per 60 polls (a second of play), each write checked. A file that
// stops between two records without the end marker (the game was killed,
// the disk filled up) is played as far as it goes, with one line saying it
// ended early. A game that ends normally writes the end marker; one that
// ends through exit() (the X server gone) does so on the way out. The file
// is locked while it is recorded, so a second game recording to it refuses.
//
// A recording leaves out its tail from the last press of Escape on (the way
// out of the game), so a replay ends where the player chose to leave and
// hands over to live input without a spurious key edge.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char DEMO_MAGIC[8] = {'T', 'O', 'L', 'V', 'D', 'E', 'M', 'O'};
inline constexpr uint32_t DEMO_VERSION = 2;
inline constexpr uint32_t DEMO_VERSION_WITHOUT_MAP = 1;
inline constexpr size_t DEMO_HEADER_SIZE = 156;
inline constexpr size_t DEMO_HEADER_SIZE_WITHOUT_MAP = 84;
inline constexpr size_t DEMO_SETTINGS_SIZE = 64;
inline constexpr size_t DEMO_MAP_NAME_SIZE = 64;
inline constexpr uint16_t DEMO_END_MARKER = 0xFFFF;
// Polls between two writes of a recording: one second of ticks.
inline constexpr int DEMO_FLUSH_POLLS = 60;

struct DemoHeader {
    uint32_t version;
    uint32_t seed;
    int32_t startLevel;
    unsigned char settings[DEMO_SETTINGS_SIZE];
    bool hasMap;  // false for version 1
    uint64_t mapHash;
    char mapName[DEMO_MAP_NAME_SIZE];  // always NUL-terminated
    bool endedEarly;                   // no end marker: the file stops between records
};

// Opens `path` for recording, locked, emptied; the window will seed the
// game's random generator with `seed` (the header holds it). Refuses a path
// that cannot be written, is not a regular file or is being recorded by
// another game, with one line on standard error, and returns false.
bool platform_demo_record(const char* path, uint32_t seed);
// Writes the header at once; call once the settings are loaded, before the
// first tick. `mapName` is the starting level's map file, `mapHash` the hash
// of its bytes (format above).
void platform_demo_record_header(int32_t startLevel, const unsigned char settings[DEMO_SETTINGS_SIZE],
                                 uint64_t mapHash, const char* mapName);
// Finishes the file (drops the Escape tail, writes the end marker) and
// closes it. Also run on exit() while a recording is open.
void platform_demo_record_finish(void);
// True once a write of the recording failed (it was said at once, in one
// line, and recording stopped there); the game exits with status 1.
bool platform_demo_record_failed(void);

// Reads and checks a whole demo held in memory. On failure writes one line
// (without newline) into `error` and returns false. A file that stops
// cleanly between records is accepted with `endedEarly` set.
bool platform_demo_parse(const unsigned char* data, size_t size, DemoHeader* header, char* error,
                         size_t errorSize);
// Loads `path` for playback: every later input poll takes its state from
// the next record until the records run out (or Escape is held on the real
// keyboard), then live input returns. The
// window's seed becomes the demo's. On a missing or damaged file, one cut
// inside a record, or another format version, prints one line to standard
// error and returns false; a file that ended early is played after one line
// saying so.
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
