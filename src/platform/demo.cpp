// Demo recording and playback in the input poll; format in demo.h.
#include "platform/demo.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/internal.h"

namespace {

// Buttons per poll; button b sits in bit b of the record's button byte, which leaves bit 3 free
// for DEMO_PAD_BIT.
constexpr int DEMO_BUTTONS = 3;
constexpr uint8_t DEMO_PAD_BIT = 1u << 3;
constexpr uint16_t DEMO_KEY_DOWN = 0x8000;
constexpr uint16_t DEMO_KEY_MASK = 0x03FF;
constexpr size_t DEMO_RECORD_FIXED = 2 + 1 + 4 + 4;  // count, buttons, pointer, stick

// --- recording: whole records gather in a buffer that goes to the file
// every DEMO_FLUSH_POLLS polls (or when it fills), so the file always ends
// between two records
constexpr size_t REC_BUFFER_SIZE = 16384;
// The largest record, with every key changing at once; record_poll keeps at least this much room
// before it starts one, so a record is never split by a full buffer.
constexpr size_t REC_RECORD_MAX = DEMO_RECORD_FIXED + 2u * PLATFORM_KEY_COUNT;
constexpr size_t REC_PATH_MAX = 4096;
// -1 means no recording is open; rec_write_out, the header, the finish and the poll all test this,
// so rec_fail can stop recording just by resetting it.
int rec_fd = -1;
char rec_path[REC_PATH_MAX];
uint32_t rec_seed = 0;
bool rec_seed_chosen = false;
bool rec_header_written = false;
bool rec_failed = false;
bool rec_exit_hook = false;
// Key state as of the last record, against which record_poll finds the changes.
bool rec_keys[PLATFORM_KEY_COUNT];
long long rec_escape_offset = -1;  // file offset of the record where Escape last went down
long long rec_on_disk = 0;         // bytes in the file, all of them whole records
int rec_polls = 0;                 // records written, and since the last write
int rec_polls_unwritten = 0;
unsigned char rec_buffer[REC_BUFFER_SIZE];
size_t rec_length = 0;
uint16_t rec_changes[PLATFORM_KEY_COUNT];
// --- playback: the whole file, checked, in memory
unsigned char* play_data = nullptr;
size_t play_size = 0;
size_t play_at = 0;  // offset of the next record
bool play_active = false;
// Set when playback ends, by the poll or by platform_demo_stop, and cleared by the poll that evens
// out the before and now states.
bool play_handover = false;  // the poll after the last record: no key edges
int play_ticks = 0;
int play_total = 0;
uint32_t play_seed = 0;
bool play_pad = false;
float play_stick = 0.0f;

// Built byte by byte, so neither alignment nor the host's byte order matters: bytes 41 80 give
// 0x8041, key 65 going down.
uint16_t read_u16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t read_u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Makes no room itself, so callers must: record_poll flushes first, while the header and the end
// marker go into an empty buffer.
void put_bytes(const void* data, size_t size) {
    memcpy(rec_buffer + rec_length, data, size);
    rec_length += size;
}

void put_u16(uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    put_bytes(b, 2);
}

void put_u32(uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    put_bytes(b, 4);
}

// Stops recording after a failed write: the file is cut back to its last
// whole record (it replays up to there) and closed, and the failure is said
// at once, in one line. Play goes on; the exit status reports it.
void rec_fail(const char* what, int error) {
    // A write may have got part of a record onto the disk before failing. rec_on_disk only moves
    // after a complete write, so cutting there removes the partial bytes.
    if (ftruncate(rec_fd, rec_on_disk) != 0) {
        // Nothing more can be done: the replay refuses a cut record.
    }
    close(rec_fd);
    rec_fd = -1;
    rec_failed = true;
    rec_length = 0;
    // Polls not yet written are lost, so they are taken off: a write failing at poll 180 with 60
    // gathered since the last one reports 120 ticks.
    fprintf(stderr, "TOLVE: %s the demo %s failed (%s); it keeps its first %d ticks, play goes on\n", what,
            rec_path, strerror(error), rec_polls - rec_polls_unwritten);
    fflush(stderr);
}

// Writes the gathered records at the end of what is on disk.
bool rec_write_out(void) {
    if (rec_fd < 0) {
        return false;
    }
    size_t done = 0;
    // pwrite may take only part of the data, so the loop carries on from what is done; the
    // explicit offset keeps the position tied to rec_on_disk, also after the file has been
    // trimmed.
    while (done < rec_length) {
        ssize_t n =
            pwrite(rec_fd, rec_buffer + done, rec_length - done, rec_on_disk + static_cast<long long>(done));
        // A signal interrupted the call before anything was written; try the same bytes again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes sets no errno and would loop forever if retried, so it is reported as
        // a full disk.
        if (n <= 0) {
            rec_fail("writing", n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The counters move only once the whole buffer is out, which keeps rec_on_disk on a record
    // boundary.
    rec_on_disk += static_cast<long long>(rec_length);
    rec_length = 0;
    rec_polls_unwritten = 0;
    return true;
}

void rec_at_exit(void) {
    platform_demo_record_finish();
}

// `text` is a printf format that may use up to two %lld; the numbers arrive as long long whatever
// type the caller holds. A null buffer or zero size drops the message.
void set_error(char* error, size_t size, const char* text, long long a = 0, long long b = 0) {
    if (error != nullptr && size > 0) {
        snprintf(error, size, text, a, b);
    }
}

// Checks one record at `at`; returns its size, or 0 when it is damaged (with
// the reason in `error`) and sets *end for the end marker.
size_t check_record(const unsigned char* data, size_t size, size_t at, bool* end, char* error,
                    size_t errorSize) {
    // Needs at <= size, or the unsigned subtraction would wrap; platform_demo_parse keeps to this
    // by advancing only by lengths checked here.
    if (size - at < 2) {
        set_error(error, errorSize, "truncated at byte %lld (inside a record)", static_cast<long long>(at));
        return 0;
    }
    uint16_t count = read_u16(data + at);
    // Tested before the range check on count, which 0xFFFF would otherwise have to pass. The size
    // 2 returned is not 0, so the caller does not take the marker for damage.
    if (count == DEMO_END_MARKER) {
        *end = true;
        return 2;
    }
    // Three key changes, for example, make 11 + 2 * 3 = 17 bytes.
    size_t length = DEMO_RECORD_FIXED + 2u * count;
    if (count > PLATFORM_KEY_COUNT || size - at < length) {
        set_error(error, errorSize, "truncated or damaged record at byte %lld", static_cast<long long>(at));
        return 0;
    }
    // play_record uses these codes as array indexes without checking them again, so each must lie
    // in 1..PLATFORM_KEY_COUNT - 1 and the unused bits must be clear.
    for (uint16_t i = 0; i < count; i++) {
        uint16_t change = read_u16(data + at + 2 + 2u * i);
        uint16_t key = change & DEMO_KEY_MASK;
        if ((change & ~(DEMO_KEY_MASK | DEMO_KEY_DOWN)) != 0 || key == 0 || key >= PLATFORM_KEY_COUNT) {
            set_error(error, errorSize, "bad key change %lld at byte %lld", change,
                      static_cast<long long>(at));
            return 0;
        }
    }
    // After the key changes come the button byte at 0, the pointer at 1 and the stick at 5.
    const unsigned char* tail = data + at + 2 + 2u * count;
    uint32_t stickBits = read_u32(tail + 5);
    float stick;
    memcpy(&stick, &stickBits, sizeof(stick));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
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
        // Starting from an empty keyboard keeps keys held on the real one out of the replay.
        memset(keysNow, 0, sizeof(bool) * PLATFORM_KEY_COUNT);
    } else {
        // keysNow holds the live keyboard at this point; it is overwritten with the state of the
        // previous poll, to which this record's changes then apply.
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
    // Kept for platform_demo_gamepad, which hands it out until the next record is played.
    memcpy(&play_stick, &stickBits, sizeof(play_stick));
    play_at += DEMO_RECORD_FIXED + 2u * count;
    play_ticks++;
}

void record_poll(const bool* keysNow, const bool* buttonsNow, int mouseX) {
    // A failed write has closed the file by now, so this poll is dropped.
    if (rec_length + REC_RECORD_MAX > REC_BUFFER_SIZE && !rec_write_out()) {
        return;
    }
    uint16_t count = 0;
    bool escapeDown = false;
    // Starts at 1 because check_record refuses key code 0.
    for (int k = 1; k < PLATFORM_KEY_COUNT; k++) {
        if (keysNow[k] != rec_keys[k]) {
            rec_changes[count++] = static_cast<uint16_t>(k | (keysNow[k] ? DEMO_KEY_DOWN : 0));
            // The next poll compares with this state, so a key that stays held is listed once,
            // when it goes down, and again only when it goes up.
            rec_keys[k] = keysNow[k];
            escapeDown = escapeDown || (k == KEY_ESCAPE && keysNow[k]);
        }
    }
    if (escapeDown) {
        // Where this record will start in the file: what is written plus what is waiting. A later
        // flush moves bytes from one to the other and leaves the sum valid. Each new press
        // overwrites the offset, so the last one counts.
        rec_escape_offset = rec_on_disk + static_cast<long long>(rec_length);
    }
    put_u16(count);
    for (uint16_t i = 0; i < count; i++) {
        put_u16(rec_changes[i]);
    }
    uint8_t buttons = 0;
    for (int b = 0; b < DEMO_BUTTONS; b++) {
        buttons |= buttonsNow[b] ? static_cast<uint8_t>(1u << b) : 0;
    }
    float stick = 0.0f;
    if (IsGamepadAvailable(0)) {
        buttons |= DEMO_PAD_BIT;
        stick = GetGamepadAxisMovement(0, 0);
        // The stick is forced into the range check_record accepts; a single NaN or 1.01 would make
        // the whole demo unplayable.
        stick = std::isfinite(stick) ? std::fmax(-1.0f, std::fmin(1.0f, stick)) : 0.0f;
    }
    put_bytes(&buttons, 1);
    // A negative pointer survives the trip through unsigned: -5 is stored as 0xFFFFFFFB and
    // play_record casts it back.
    put_u32(static_cast<uint32_t>(mouseX));
    uint32_t stickBits;
    memcpy(&stickBits, &stick, sizeof(stickBits));
    put_u32(stickBits);
    rec_polls++;
    if (++rec_polls_unwritten >= DEMO_FLUSH_POLLS) {
        // The result needs no check: on failure rec_fail has reset rec_fd, and the next poll no
        // longer records.
        rec_write_out();
    }
}

// Leaves play_ticks and play_total alone, so both counts can still be read after playback has
// ended.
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
    // Opened without emptying it: a file another game records to is
    // refused before anything in it is touched.
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    // The checks below run in order and the first failure wins; the file is emptied only as the
    // last step, with the lock held.
    struct stat st;
    const char* why = nullptr;
    if (fd < 0) {
        why = strerror(errno);
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        why = errno == EWOULDBLOCK ? "another game is recording to it" : strerror(errno);
    } else if (ftruncate(fd, 0) != 0) {
        why = strerror(errno);
    }
    if (why != nullptr) {
        fprintf(stderr, "TOLVE: cannot record the demo %s (%s)\n", path, why);
        // Closing also gives up the lock if it was taken.
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    rec_fd = fd;
    snprintf(rec_path, sizeof(rec_path), "%s", path);
    rec_seed = seed;
    rec_seed_chosen = true;
    rec_header_written = false;
    rec_failed = false;
    // With nothing held as the starting point, the first record lists every key already down,
    // matching how play_record begins.
    memset(rec_keys, 0, sizeof(rec_keys));
    rec_escape_offset = -1;
    rec_on_disk = 0;
    rec_length = 0;
    rec_polls = rec_polls_unwritten = 0;
    // Registered once per process, however many recordings are made; the hook does nothing when no
    // recording is open.
    if (!rec_exit_hook) {
        atexit(rec_at_exit);
        rec_exit_hook = true;
    }
    return true;
}

void platform_demo_record_header(int32_t startLevel, const unsigned char settings[DEMO_SETTINGS_SIZE],
                                 uint64_t mapHash, const char* mapName) {
    // Nothing is recorded until this has run, since platform_demo_poll waits for
    // rec_header_written; a second call for the same recording is ignored.
    if (rec_fd < 0 || rec_header_written) {
        return;
    }
    put_bytes(DEMO_MAGIC, sizeof(DEMO_MAGIC));
    put_u32(DEMO_VERSION);
    put_u32(rec_seed);
    put_u32(static_cast<uint32_t>(startLevel));
    put_bytes(settings, DEMO_SETTINGS_SIZE);
    // Low half first, which makes the two words one little-endian u64.
    put_u32(static_cast<uint32_t>(mapHash));
    put_u32(static_cast<uint32_t>(mapHash >> 32));
    char name[DEMO_MAP_NAME_SIZE] = {};
    const char* given = mapName != nullptr ? mapName : "";
    size_t length = strlen(given);
    // A path of 100 characters is copied from its character 37 on: the last 63, leaving one byte
    // for the NUL.
    const char* tail = length < DEMO_MAP_NAME_SIZE ? given : given + length - (DEMO_MAP_NAME_SIZE - 1);
    memcpy(name, tail, strlen(tail));
    put_bytes(name, sizeof(name));
    rec_header_written = true;
    rec_write_out();
}

void platform_demo_record_finish(void) {
    // A finished (or failed) recording no longer chooses the seed of a
    // window opened after it.
    rec_seed_chosen = false;
    if (rec_fd < 0) {
        return;
    }
    // Gathered records go out first, as the Escape offset may point into them and the file can
    // only be cut at bytes it already holds. On failure rec_fail has closed the file.
    if (!rec_write_out()) {
        return;
    }
    if (rec_escape_offset >= 0) {
        if (ftruncate(rec_fd, rec_escape_offset) != 0) {
            rec_fail("trimming", errno);
            return;
        }
        // The end marker is written at rec_on_disk, so it must move back with the cut or the
        // marker would land beyond a gap.
        rec_on_disk = rec_escape_offset;
    }
    put_u16(DEMO_END_MARKER);
    if (!rec_write_out()) {
        return;
    }
    if (close(rec_fd) != 0) {
        rec_fd = -1;
        rec_failed = true;
        fprintf(stderr, "TOLVE: closing the demo %s failed (%s)\n", rec_path, strerror(errno));
    }
    rec_fd = -1;
    rec_header_written = false;
}

bool platform_demo_record_failed(void) {
    return rec_failed;
}

// ---------------------------------------------------------------------------
// Playback
// ---------------------------------------------------------------------------

bool platform_demo_parse(const unsigned char* data, size_t size, DemoHeader* header, char* error,
                         size_t errorSize) {
    // The size is tested before memcmp and the fixed offsets below read anything.
    if (data == nullptr || size < DEMO_HEADER_SIZE_WITHOUT_MAP ||
        memcmp(data, DEMO_MAGIC, sizeof(DEMO_MAGIC)) != 0) {
        set_error(error, errorSize, "not a TOLVE demo (bad header)");
        return false;
    }
    DemoHeader h = {};
    h.version = read_u32(data + 8);
    h.seed = read_u32(data + 12);
    h.startLevel = static_cast<int32_t>(read_u32(data + 16));
    memcpy(h.settings, data + 20, DEMO_SETTINGS_SIZE);
    if (h.version != DEMO_VERSION && h.version != DEMO_VERSION_WITHOUT_MAP) {
        set_error(error, errorSize, "format version %lld, this build plays versions 1 and %lld", h.version,
                  DEMO_VERSION);
        return false;
    }
    size_t at = DEMO_HEADER_SIZE_WITHOUT_MAP;
    if (h.version == DEMO_VERSION) {
        if (size < DEMO_HEADER_SIZE) {
            set_error(error, errorSize, "not a TOLVE demo (header cut short)");
            return false;
        }
        h.hasMap = true;
        h.mapHash =
            static_cast<uint64_t>(read_u32(data + 84)) | (static_cast<uint64_t>(read_u32(data + 88)) << 32);
        memcpy(h.mapName, data + 92, DEMO_MAP_NAME_SIZE);
        // The name comes from the file and may fill all 64 bytes, so the last one is forced to
        // NUL.
        h.mapName[DEMO_MAP_NAME_SIZE - 1] = '\0';
        at = DEMO_HEADER_SIZE;
    }
    // A file that stops between two records, without the end marker, holds
    // a recording that ended early; it plays as far as it goes.
    int ticks = 0;
    // Walks every record before anything is played, so playback can trust lengths and key codes.
    // The end marker moves `at` but is not counted as a tick.
    for (bool end = false; !end;) {
        if (at == size) {
            h.endedEarly = true;
            break;
        }
        size_t length = check_record(data, size, at, &end, error, errorSize);
        if (length == 0) {
            return false;
        }
        at += length;
        ticks += end ? 0 : 1;
    }
    if (at != size) {
        set_error(error, errorSize, "%lld stray bytes after the end marker",
                  static_cast<long long>(size - at));
        return false;
    }
    // platform_demo_play_bytes relies on this count and does not set it itself.
    play_total = ticks;
    if (header != nullptr) {
        *header = h;
    }
    return true;
}

bool platform_demo_play_bytes(const unsigned char* data, size_t size, DemoHeader* header, char* error,
                              size_t errorSize) {
    DemoHeader h;
    // Checked before the old playback is released, so a refused demo leaves one that is running in
    // place.
    if (!platform_demo_parse(data, size, &h, error, errorSize)) {
        return false;
    }
    play_release();
    play_data = static_cast<unsigned char*>(malloc(size));
    if (play_data == nullptr) {
        set_error(error, errorSize, "out of memory");
        return false;
    }
    memcpy(play_data, data, size);
    play_size = size;
    // The first record follows the header, at byte 156 with a map and 84 without.
    play_at = h.hasMap ? DEMO_HEADER_SIZE : DEMO_HEADER_SIZE_WITHOUT_MAP;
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
    DemoHeader h;
    bool ok = platform_demo_play_bytes(data, size, &h, error, sizeof(error));
    // Freed whether or not the demo was accepted, as playback holds its own copy.
    UnloadFileData(data);
    if (ok && header != nullptr) {
        *header = h;
    }
    // `h` is filled only on success, so it is looked at only in the other branch; `error` is set
    // on every refusal.
    if (!ok) {
        fprintf(stderr, "TOLVE: demo %s refused: %s\n", path, error);
    } else if (h.endedEarly) {
        fprintf(stderr, "TOLVE: demo %s ended early (no end marker): playing its %d ticks\n", path,
                play_total);
    }
    return ok;
}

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
    if (play_active) {
        play_release();
        // The next poll then starts live input without key edges, the same way as when the records
        // run out.
        play_handover = true;
    }
}

uint32_t platform_demo_seed(uint32_t fallback) {
    // A playing demo comes first, then an open recording, then the caller's seed.
    if (play_active) {
        return play_seed;
    }
    return rec_seed_chosen ? rec_seed : fallback;
}

// ---------------------------------------------------------------------------
// The poll
// ---------------------------------------------------------------------------

void platform_demo_poll(bool* keysNow, bool* keysBefore, bool* buttonsNow, bool* buttonsBefore, int* mouseX) {
    if (play_active) {
        // Escape held on the real keyboard hands control back at once.
        bool end = play_at + 2 > play_size || read_u16(play_data + play_at) == DEMO_END_MARKER ||
                   keysNow[KEY_ESCAPE];
        // The end test covers a file without an end marker, by checking that two bytes remain
        // before reading them. It also reads Escape while keysNow still holds the real keyboard,
        // which play_record is about to overwrite.
        if (!end) {
            play_record(keysNow, keysBefore, buttonsNow, mouseX);
            // Returning here keeps played input out of a recording that is open at the same time.
            return;
        }
        play_release();
        play_handover = true;
    }
    if (play_handover) {
        // Live input takes over as it is now, without presses or releases.
        memcpy(keysBefore, keysNow, sizeof(bool) * PLATFORM_KEY_COUNT);
        // With before equal to now, a key or button held at this moment counts as already held,
        // not as newly pressed.
        memcpy(buttonsBefore, buttonsNow, sizeof(bool) * DEMO_BUTTONS);
        play_handover = false;
    }
    // Reached in the handover poll as well, so recording starts with that poll's live input.
    if (rec_fd >= 0 && rec_header_written) {
        record_poll(keysNow, buttonsNow, *mouseX);
    }
}

bool platform_demo_gamepad(bool* present, float* stickX) {
    // Leaves both outputs untouched when no demo is playing.
    if (!play_active) {
        return false;
    }
    *present = play_pad;
    *stickX = play_stick;
    return true;
}
