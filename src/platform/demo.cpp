// Demo recording and playback in the input poll; format in demo.h.
#include "platform/demo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/internal.h"

namespace {

constexpr int DEMO_BUTTONS = 3;
// Sits directly above the three button bits 0..2, so one byte carries both.
constexpr uint8_t DEMO_PAD_BIT = 1u << 3;
constexpr uint16_t DEMO_KEY_DOWN = 0x8000;
// Ten bits reach 1023, so a masked code still needs a check against PLATFORM_KEY_COUNT before it
// indexes a key array.
constexpr uint16_t DEMO_KEY_MASK = 0x03FF;
// With two key changes a record is 11 + 2 * 2 = 15 bytes long.
constexpr size_t DEMO_RECORD_FIXED = 2 + 1 + 4 + 4;  // count, buttons, pointer, stick

// --- recording
FILE* rec_file = nullptr;
uint32_t rec_seed = 0;
bool rec_seed_chosen = false;
bool rec_header_written = false;
bool rec_keys[PLATFORM_KEY_COUNT];
// -1 means no press so far. Each new press overwrites the offset, so only the last one decides
// where the file is cut.
long rec_escape_offset = -1;  // file offset of the record where Escape last went down
// One slot per key is enough, because a poll lists a key at most once.
uint16_t rec_changes[PLATFORM_KEY_COUNT];

// --- playback: the whole file, checked, in memory
unsigned char* play_data = nullptr;
size_t play_size = 0;
size_t play_at = 0;  // offset of the next record
bool play_active = false;
bool play_handover = false;  // the poll after the last record: no key edges
// Zero also tells play_record that there is no earlier record to build on.
int play_ticks = 0;
int play_total = 0;
uint32_t play_seed = 0;
bool play_pad = false;
float play_stick = 0.0f;

// Puts the value together byte by byte, so the host's byte order does not matter: 0x34 0x12 gives
// 0x1234.
uint16_t read_u16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t read_u32(const unsigned char* p) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or more
    // would not fit after << 24.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void write_u16(uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    fwrite(b, 1, 2, rec_file);
}

void write_u32(uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    fwrite(b, 1, 4, rec_file);
}

// `text` is a printf format that gets two long long values, so its placeholders must be %lld;
// values it does not use are ignored.
void set_error(char* error, size_t size, const char* text, long long a = 0, long long b = 0) {
    if (error != nullptr && size > 0) {
        snprintf(error, size, text, a, b);
    }
}

// Checks one record at `at`; returns its size, or 0 when it is damaged (with
// the reason in `error`) and sets *end for the end marker.
size_t check_record(const unsigned char* data, size_t size, size_t at, bool* end, char* error,
                    size_t errorSize) {
    // `at` never passes `size`, since each accepted length was checked to fit, so this unsigned
    // subtraction cannot wrap.
    if (size - at < 2) {
        set_error(error, errorSize, "truncated at byte %lld (no end marker)", static_cast<long long>(at));
        return 0;
    }
    uint16_t count = read_u16(data + at);
    // Tested before the count is used, as the marker would otherwise read as 65535 key changes.
    if (count == DEMO_END_MARKER) {
        *end = true;
        return 2;
    }
    size_t length = DEMO_RECORD_FIXED + 2u * count;
    if (count > PLATFORM_KEY_COUNT || size - at < length) {
        set_error(error, errorSize, "truncated or damaged record at byte %lld", static_cast<long long>(at));
        return 0;
    }
    for (uint16_t i = 0; i < count; i++) {
        uint16_t change = read_u16(data + at + 2 + 2u * i);
        uint16_t key = change & DEMO_KEY_MASK;
        // Refuses stray bits and codes outside 1..PLATFORM_KEY_COUNT - 1; play_record relies on
        // this and indexes its key array unchecked. For example, 0x8000 fails because its key is
        // 0, and 0x0400 because bit 10 is set.
        if ((change & ~(DEMO_KEY_MASK | DEMO_KEY_DOWN)) != 0 || key == 0 || key >= PLATFORM_KEY_COUNT) {
            set_error(error, errorSize, "bad key change %lld at byte %lld", change,
                      static_cast<long long>(at));
            return 0;
        }
    }
    // The fixed tail starts after the key changes: buttons at 0, pointer at 1, stick at 5.
    const unsigned char* tail = data + at + 2 + 2u * count;
    uint32_t stickBits = read_u32(tail + 5);
    float stick;
    memcpy(&stick, &stickBits, sizeof(stick));
    // The range test is written negated so that NaN, which fails every comparison, is refused too.
    if ((tail[0] & 0xF0) != 0 || !(stick >= -1.0f && stick <= 1.0f)) {
        set_error(error, errorSize, "bad buttons or stick at byte %lld", static_cast<long long>(at));
        return 0;
    }
    return length;
}

// Applies the record at play_at to the polled state and moves on.
void play_record(bool* keysNow, bool* keysBefore, bool* buttonsNow, int* mouseX) {
    // Changes apply to the record before; the first to "nothing held".
    if (play_ticks == 0) {
        memset(keysNow, 0, sizeof(bool) * PLATFORM_KEY_COUNT);
    } else {
        // Starts from the previous poll's keys because keysNow arrives holding the real keyboard,
        // which must not leak into the replay.
        memcpy(keysNow, keysBefore, sizeof(bool) * PLATFORM_KEY_COUNT);
    }
    const unsigned char* p = play_data + play_at;
    uint16_t count = read_u16(p);
    for (uint16_t i = 0; i < count; i++) {
        uint16_t change = read_u16(p + 2 + 2u * i);
        keysNow[change & DEMO_KEY_MASK] = (change & DEMO_KEY_DOWN) != 0;
    }
    const unsigned char* tail = p + 2 + 2u * count;
    for (int b = 0; b < DEMO_BUTTONS; b++) {
        buttonsNow[b] = (tail[0] & (1u << b)) != 0;
    }
    play_pad = (tail[0] & DEMO_PAD_BIT) != 0;
    *mouseX = static_cast<int32_t>(read_u32(tail + 1));
    uint32_t stickBits = read_u32(tail + 5);
    memcpy(&play_stick, &stickBits, sizeof(play_stick));
    // Steps by the same length check_record accepted, so play_at always lands on a record or on
    // the end marker.
    play_at += DEMO_RECORD_FIXED + 2u * count;
    play_ticks++;
}

// Writes the difference between this poll and rec_keys, which starts with every key up; a key
// already held at the first recorded poll is therefore stored as going down. Code 0 is skipped, as
// check_record refuses it.
void record_poll(const bool* keysNow, const bool* buttonsNow, int mouseX) {
    uint16_t count = 0;
    bool escapeDown = false;
    for (int k = 1; k < PLATFORM_KEY_COUNT; k++) {
        if (keysNow[k] != rec_keys[k]) {
            rec_changes[count++] = static_cast<uint16_t>(k | (keysNow[k] ? DEMO_KEY_DOWN : 0));
            rec_keys[k] = keysNow[k];
            escapeDown = escapeDown || (k == KEY_ESCAPE && keysNow[k]);
        }
    }
    if (escapeDown) {
        // Taken before anything of this record is written, so the cut removes the whole record,
        // including other keys that changed with Escape.
        rec_escape_offset = ftell(rec_file);
    }
    write_u16(count);
    for (uint16_t i = 0; i < count; i++) {
        write_u16(rec_changes[i]);
    }
    uint8_t buttons = 0;
    for (int b = 0; b < DEMO_BUTTONS; b++) {
        buttons |= buttonsNow[b] ? static_cast<uint8_t>(1u << b) : 0;
    }
    float stick = 0.0f;
    if (IsGamepadAvailable(0)) {
        buttons |= DEMO_PAD_BIT;
        stick = GetGamepadAxisMovement(0, 0);
        // check_record accepts only -1..1, so a reading of 1.2 is stored as 1 and a NaN or
        // infinity as 0; otherwise the finished demo would be refused.
        stick = std::isfinite(stick) ? std::fmax(-1.0f, std::fmin(1.0f, stick)) : 0.0f;
    }
    // Buttons, pointer, stick: this order must match the offsets 0, 1 and 5 used for reading.
    fwrite(&buttons, 1, 1, rec_file);
    write_u32(static_cast<uint32_t>(mouseX));
    uint32_t stickBits;
    memcpy(&stickBits, &stick, sizeof(stickBits));
    write_u32(stickBits);
}

// Leaves play_ticks and play_total alone, so both counts can still be read after playback has
// ended. Calling it with nothing loaded is harmless.
void play_release(void) {
    free(play_data);
    play_data = nullptr;
    play_size = play_at = 0;
    play_active = false;
    play_pad = false;
    play_stick = 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------

bool platform_demo_record(const char* path, uint32_t seed) {
    // Mode "wb" empties a file that already exists at this path.
    rec_file = fopen(path, "wb");
    if (rec_file == nullptr) {
        fprintf(stderr, "TOLVE: cannot write the demo %s\n", path);
        return false;
    }
    rec_seed = seed;
    rec_seed_chosen = true;
    memset(rec_keys, 0, sizeof(rec_keys));
    rec_escape_offset = -1;
    return true;
}

void platform_demo_record_header(int32_t startLevel, const unsigned char settings[DEMO_SETTINGS_SIZE]) {
    // A repeated call does nothing, so the header cannot land among the records.
    if (rec_file == nullptr || rec_header_written) {
        return;
    }
    // 8 bytes of magic, three 4-byte values and 64 bytes of settings make up the 84 of
    // DEMO_HEADER_SIZE.
    fwrite(DEMO_MAGIC, 1, sizeof(DEMO_MAGIC), rec_file);
    write_u32(DEMO_VERSION);
    write_u32(rec_seed);
    write_u32(static_cast<uint32_t>(startLevel));
    fwrite(settings, 1, DEMO_SETTINGS_SIZE, rec_file);
    rec_header_written = true;
}

void platform_demo_record_finish(void) {
    if (rec_file == nullptr) {
        return;
    }
    if (rec_escape_offset >= 0) {
        // ftruncate works on the descriptor beneath the stream, so buffered records must reach the
        // file before the cut. If Escape went down in the third record after two of 11 bytes, the
        // file is cut at 84 + 22 = 106 and the marker brings it to 108.
        fflush(rec_file);
        if (fseek(rec_file, rec_escape_offset, SEEK_SET) != 0 ||
            ftruncate(fileno(rec_file), rec_escape_offset) != 0) {
            fprintf(stderr, "TOLVE: cannot trim the demo\n");
        }
    }
    write_u16(DEMO_END_MARKER);
    // Closing writes out what is still buffered, so a write error may show up only here.
    if (fclose(rec_file) != 0) {
        fprintf(stderr, "TOLVE: the demo could not be written completely\n");
    }
    rec_file = nullptr;
    rec_header_written = false;
}

// ---------------------------------------------------------------------------
// Playback
// ---------------------------------------------------------------------------

bool platform_demo_parse(const unsigned char* data, size_t size, DemoHeader* header, char* error,
                         size_t errorSize) {
    // The size test comes before memcmp and the fixed-offset reads below, which all stay within
    // these 84 bytes.
    if (data == nullptr || size < DEMO_HEADER_SIZE || memcmp(data, DEMO_MAGIC, sizeof(DEMO_MAGIC)) != 0) {
        set_error(error, errorSize, "not a TOLVE demo (bad header)");
        return false;
    }
    DemoHeader h;
    h.version = read_u32(data + 8);
    h.seed = read_u32(data + 12);
    h.startLevel = static_cast<int32_t>(read_u32(data + 16));
    memcpy(h.settings, data + 20, DEMO_SETTINGS_SIZE);
    if (h.version != DEMO_VERSION) {
        set_error(error, errorSize, "format version %lld, this build plays version %lld", h.version,
                  DEMO_VERSION);
        return false;
    }
    size_t at = DEMO_HEADER_SIZE;
    int ticks = 0;
    // The loop also counts the end marker as a tick, which is taken off again below: a header
    // followed directly by the marker gives 1 - 1 = 0 records.
    for (bool end = false; !end; ticks++) {
        size_t length = check_record(data, size, at, &end, error, errorSize);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    if (at != size) {
        set_error(error, errorSize, "%lld stray bytes after the end marker",
                  static_cast<long long>(size - at));
        return false;
    }
    play_total = ticks - 1;
    if (header != nullptr) {
        *header = h;
    }
    return true;
}

bool platform_demo_play_bytes(const unsigned char* data, size_t size, DemoHeader* header, char* error,
                              size_t errorSize) {
    DemoHeader h;
    // Checked before the old playback is released, so refused data leaves a running demo
    // untouched. The local header lets the caller pass null and still supplies the seed.
    if (!platform_demo_parse(data, size, &h, error, errorSize)) {
        return false;
    }
    play_release();
    // Playback owns this copy until play_release, so the caller may free its own bytes right away,
    // as platform_demo_play does.
    play_data = static_cast<unsigned char*>(malloc(size));
    if (play_data == nullptr) {
        set_error(error, errorSize, "out of memory");
        return false;
    }
    memcpy(play_data, data, size);
    play_size = size;
    play_at = DEMO_HEADER_SIZE;
    play_active = true;
    play_handover = false;
    play_ticks = 0;
    play_seed = h.seed;
    if (header != nullptr) {
        *header = h;
    }
    return true;
}

bool platform_demo_play(const char* path, DemoHeader* header) {
    unsigned int size = 0;
    unsigned char* data = FileExists(path) ? LoadFileData(path, &size) : nullptr;
    if (data == nullptr) {
        fprintf(stderr, "TOLVE: cannot read the demo %s\n", path);
        return false;
    }
    char error[160];
    bool ok = platform_demo_play_bytes(data, size, header, error, sizeof(error));
    UnloadFileData(data);
    if (!ok) {
        fprintf(stderr, "TOLVE: demo %s refused: %s\n", path, error);
    }
    return ok;
}

// Still true after the last record has been applied; it turns false at the next poll, which meets
// the end marker.
bool platform_demo_playing(void) {
    return play_active;
}

int platform_demo_played_ticks(void) {
    return play_ticks;
}

int platform_demo_total_ticks(void) {
    return play_total;
}

void platform_demo_stop(void) {
    // Only a running playback triggers the handover; otherwise a stray call would swallow real key
    // presses at the next poll.
    if (play_active) {
        play_release();
        play_handover = true;
    }
}

uint32_t platform_demo_seed(uint32_t fallback) {
    // A played demo's seed wins over that of a recording.
    if (play_active) {
        return play_seed;
    }
    return rec_seed_chosen ? rec_seed : fallback;
}

// ---------------------------------------------------------------------------
// The poll
// ---------------------------------------------------------------------------

void platform_demo_poll(bool* keysNow, bool* keysBefore, bool* buttonsNow, bool* buttonsBefore, int* mouseX) {
    // The parse made sure that a marker follows the last record, so reading a count at play_at
    // stays inside the data.
    if (play_active) {
        // Escape held on the real keyboard hands control back at once.
        bool end = read_u16(play_data + play_at) == DEMO_END_MARKER || keysNow[KEY_ESCAPE];
        if (!end) {
            // Returns before the recording step, so played input is never recorded; a recording
            // opened alongside picks up with live input.
            play_record(keysNow, keysBefore, buttonsNow, mouseX);
            return;
        }
        play_release();
        play_handover = true;
    }
    // Reached in the same poll that ends playback, or in the first one after platform_demo_stop.
    // Without the copy, a key held now but up in the last record would count as newly pressed.
    if (play_handover) {
        // Live input takes over as it is now, without presses or releases.
        memcpy(keysBefore, keysNow, sizeof(bool) * PLATFORM_KEY_COUNT);
        memcpy(buttonsBefore, buttonsNow, sizeof(bool) * DEMO_BUTTONS);
        play_handover = false;
    }
    // Polls made before the header is written are not recorded, which keeps the header at the
    // start of the file.
    if (rec_file != nullptr && rec_header_written) {
        record_poll(keysNow, buttonsNow, *mouseX);
    }
}

bool platform_demo_gamepad(bool* present, float* stickX) {
    // Both outputs are left untouched here, so the caller must look at the result before using
    // them.
    if (!play_active) {
        return false;
    }
    *present = play_pad;
    *stickX = play_stick;
    return true;
}
