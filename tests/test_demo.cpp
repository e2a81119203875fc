// Demos: recording the polled input, replaying it in place of the devices,
// refusing damaged files, and the state hash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <unistd.h>
#include <sys/file.h>
#include <fcntl.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audio.h"
#include "controls.h"
#include "demo.h"
#include "platform/demo.h"
#include "platform/platform_test.h"
#include "test_support.h"
#include "vantorline.h"
#include "world.h"
#include "player.h"

namespace {

// What the game can read of the input after one poll.
struct Seen {
    // Held state and edges are separate fields, so a replay that restores which keys are down but
    // loses a press or a release still fails the comparison.
    bool w, wPressed, wReleased, s, escape, left, leftPressed, right, pad;
    int mouseX;
    float stick;
    // The defaulted comparison covers every field, the stick included, which must match exactly
    // and not just closely.
    bool operator==(const Seen&) const = default;
};

// Reads through the same calls whether input is live or replayed, so a snapshot taken while
// recording can be compared directly with one taken during playback.
Seen seen_now(void) {
    return Seen{IsKeyDown(KEY_W),
                IsKeyPressed(KEY_W),
                IsKeyReleased(KEY_W),
                IsKeyDown(KEY_S),
                IsKeyDown(KEY_ESCAPE),
                IsMouseButtonDown(MOUSE_LEFT_BUTTON),
                IsMouseButtonPressed(MOUSE_LEFT_BUTTON),
                IsMouseButtonDown(MOUSE_RIGHT_BUTTON),
                IsGamepadAvailable(0),
                GetMouseX(),
                GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X)};
}

// Input of poll t of the scripted session: keys, a click, pointer motion and
// a gamepad that comes and goes.
void script_input(int t) {
    // Injected state holds until a later poll changes it: W is down for polls 2 to 8 and released
    // at 9, S is down for poll 4 alone, the left button for 6 and 7, the right for 7 to 10. Poll 7
    // therefore has both buttons and W held together.
    if (t == 2)
        platform_test_key(KEY_W, true);
    if (t == 9)
        platform_test_key(KEY_W, false);
    if (t == 4)
        platform_test_key(KEY_S, true);
    if (t == 5)
        platform_test_key(KEY_S, false);
    if (t == 6)
        platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    if (t == 8)
        platform_test_mouse_button(MOUSE_LEFT_BUTTON, false);
    if (t == 7)
        platform_test_mouse_button(MOUSE_RIGHT_BUTTON, true);
    if (t == 11)
        platform_test_mouse_button(MOUSE_RIGHT_BUTTON, false);
    // The argument runs from -10 at poll 0 to 29 at poll 13, so both signs are recorded.
    platform_test_mouse_move(t * 3 - 10, 0);
    // Connected for polls 3 to 9. The stick steps through -0.25, -0.125, 0, 0.125 and 0.25, all
    // exact in binary, so no rounding can blur the comparison.
    platform_test_gamepad(t >= 3 && t < 10, 0.125f * (t % 5) - 0.25f);
}

// Other input, injected during playback to show it is not read.
void noise_input(int t) {
    // These values are chosen to clash with the script: S flips on every poll, and neither a move
    // of 1000 nor a stick at 1.0 occurs there. If playback let a device through, the snapshots
    // would differ.
    platform_test_key(KEY_S, t % 2 == 0);
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, t % 3 == 0);
    platform_test_mouse_move(1000, 0);
    platform_test_gamepad(true, 1.0f);
}

// The bytes are copied into a vector so the loaded buffer can be released here and callers can cut
// or patch their copy freely.
std::vector<unsigned char> read_bytes(const std::string& path) {
    unsigned int size = 0;
    unsigned char* data = LoadFileData(path.c_str(), &size);
    std::vector<unsigned char> bytes(data, data + size);
    UnloadFileData(data);
    return bytes;
}

// Records the scripted session to path and returns what the game saw, with element t belonging to
// poll t. The order matters: recording starts, the header is written, the polls follow, and
// finishing completes the file. Input is reset before and after so that no held key leaks into or
// out of the session.
std::vector<Seen> record_script(const std::string& path, int polls) {
    platform_test_reset_input();
    EXPECT_TRUE(platform_demo_record(path.c_str(), 7));
    unsigned char settings[DEMO_SETTINGS_SIZE];
    demo_settings_pack(settings);
    // The level, map hash and map name are fixed values that later tests look for in the parsed
    // header.
    platform_demo_record_header(1, settings, 0x0123456789abcdefull, "test.MAP");
    EXPECT_EQ(platform_demo_seed(5), 7u) << "a window opened while recording takes the demo's seed";
    std::vector<Seen> seen;
    for (int t = 0; t < polls; t++) {
        // The input has to be injected before the poll, since the poll is what makes it visible
        // and records it.
        script_input(t);
        PlatformPollInput();
        seen.push_back(seen_now());
    }
    platform_demo_record_finish();
    EXPECT_EQ(platform_demo_seed(5), 5u) << "and one opened after it does not";
    platform_test_reset_input();
    return seen;
}

TEST(Demo, PlaybackGivesTheRecordedInputAndIgnoresTheDevices) {
    test_init_game_once();
    std::string path = test_scratch_path("script.tdem");
    const int polls = 14;
    std::vector<Seen> recorded = record_script(path, polls);
    // Checks that the script really produced presses and a release. Without this, two runs of
    // empty snapshots would match and the test would prove nothing.
    ASSERT_TRUE(recorded[2].w && recorded[2].wPressed && recorded[6].left && recorded[9].wReleased);

    DemoHeader header;
    ASSERT_TRUE(platform_demo_play(path.c_str(), &header));
    EXPECT_EQ(header.version, DEMO_VERSION);
    EXPECT_EQ(header.startLevel, 1);
    EXPECT_EQ(platform_demo_total_ticks(), polls);
    for (int t = 0; t < polls; t++) {
        noise_input(t);
        PlatformPollInput();
        EXPECT_EQ(seen_now(), recorded[t]) << "poll " << t;
        // Still true after the last recorded poll: the end is noticed only by the next poll, which
        // finds no record left.
        EXPECT_TRUE(platform_demo_playing());
    }
    // The records are used up: live input returns without a key edge.
    PlatformPollInput();
    EXPECT_FALSE(platform_demo_playing());
    // Key code 0 stands for no key, so the scan starts at 1.
    for (int key = 1; key < PLATFORM_KEY_COUNT; key++) {
        ASSERT_FALSE(IsKeyPressed(key) || IsKeyReleased(key)) << key;
    }
    platform_test_reset_input();
}

TEST(Demo, RecordingEndsBeforeTheLastEscapePress) {
    test_init_game_once();
    std::string path = test_scratch_path("escape.tdem");
    platform_test_reset_input();
    ASSERT_TRUE(platform_demo_record(path.c_str(), 7));
    unsigned char settings[DEMO_SETTINGS_SIZE] = {};
    platform_demo_record_header(0, settings, 0, "test.MAP");
    // Escape goes down at polls 3 and 12. The first press must stay in the demo as ordinary input;
    // only the last one marks where the player left, so polls 12 to 19 are dropped.
    for (int t = 0; t < 20; t++) {
        if (t == 3 || t == 12)
            platform_test_key(KEY_ESCAPE, true);
        if (t == 4 || t == 14)
            platform_test_key(KEY_ESCAPE, false);
        PlatformPollInput();
    }
    // The cut can only be settled here, because until recording ends any Escape press might be
    // followed by a later one.
    platform_demo_record_finish();
    platform_test_reset_input();
    std::vector<unsigned char> bytes = read_bytes(path);
    DemoHeader header;
    char error[160] = "";
    // Parsing alone sets the tick total read below; the demo does not have to be played.
    ASSERT_TRUE(platform_demo_parse(bytes.data(), bytes.size(), &header, error, sizeof(error))) << error;
    EXPECT_EQ(platform_demo_total_ticks(), 12);  // polls 0..11; the press came with poll 12
}

TEST(Demo, DamagedTruncatedAndForeignFilesAreRefusedWithOneReason) {
    test_init_game_once();
    std::string path = test_scratch_path("good.tdem");
    record_script(path, 6);
    const std::vector<unsigned char> good = read_bytes(path);
    // Guarantees that the file holds more than a header and the two-byte end marker, so the
    // offsets patched below fall inside real records.
    ASSERT_GT(good.size(), DEMO_HEADER_SIZE + 2);
    char error[160];
    ASSERT_TRUE(platform_demo_parse(good.data(), good.size(), nullptr, error, sizeof(error))) << error;

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reason;
    };
    // Returns a copy with a single byte changed, leaving the good file intact for the next case.
    auto with = [&](size_t at, unsigned char value) {
        std::vector<unsigned char> b = good;
        b[at] = value;
        return b;
    };
    std::vector<unsigned char> shortHeader = good;
    shortHeader.resize(DEMO_HEADER_SIZE - 1);
    std::vector<unsigned char> cutMarker = good;
    // The end marker is two bytes long, so dropping one leaves half of it.
    cutMarker.resize(good.size() - 1);
    std::vector<unsigned char> midRecord = good;
    // Poll 0 has no key down, so its record is 2 count bytes plus 9 fixed bytes, 11 in all.
    // Keeping 5 of them cuts inside it.
    midRecord.resize(DEMO_HEADER_SIZE + 5);
    std::vector<unsigned char> trailing = good;
    trailing.push_back(0);
    // The key count is stored low byte first, so this patches the high byte and turns a count of 0
    // into 0x7F00, or 32512 keys.
    std::vector<unsigned char> hugeCount = with(DEMO_HEADER_SIZE + 1, 0x7F);
    // The reasons are fragments searched for in the message, not whole messages. The stick offset
    // skips the 2 count bytes, no keys, 1 byte and 4 bytes, then takes the last byte of the float,
    // which holds its sign and most of its exponent. With 0x7F there the value is at least 2 to
    // the power 127, or not finite. Byte 8 is the low byte of the version.
    const Case cases[] = {
        {"empty", {}, "bad header"},
        {"header cut short", shortHeader, "header cut short"},
        {"half an end marker", cutMarker, "inside a record"},
        {"cut inside a record", midRecord, "truncated"},
        {"bytes after the end", trailing, "stray bytes"},
        {"bad magic", with(0, 'X'), "bad header"},
        {"version 3", with(8, 3), "format version 3"},
        {"version 0", with(8, 0), "format version 0"},
        {"key count past the keyboard", hugeCount, "record"},
        {"stick out of range", with(DEMO_HEADER_SIZE + 2 + 1 + 4 + 3, 0x7F), "stick"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that a refusal which writes no reason cannot pass on the text
        // of the case before.
        error[0] = '\0';
        EXPECT_FALSE(platform_demo_parse(c.bytes.data(), c.bytes.size(), nullptr, error, sizeof(error)))
            << c.name;
        EXPECT_NE(strstr(error, c.reason), nullptr) << c.name << ": " << error;
        EXPECT_EQ(strchr(error, '\n'), nullptr) << c.name;
    }
    EXPECT_FALSE(platform_demo_play(test_scratch_path("missing.tdem").c_str(), nullptr));
    EXPECT_FALSE(platform_demo_playing());
}

// A demo carries the settings it was made with, laid out like "config.cc",
// through its header and back into the game.
TEST(Demo, SettingsGoThroughTheHeaderAndBack) {
    test_init_game_once();
    // Starts from the defaults, then moves several bindings, the last slot (12) and the
    // sensitivity away from them, so that a field lost on the way shows up as a default.
    controls_set_defaults();
    controls_button_mapping[CONTROL_FORWARD] = KEY_UP;
    controls_button_mapping[CONTROL_BACKWARD] = KEY_DOWN;
    controls_button_mapping[CONTROL_TURN_RIGHT] = KEY_L;
    controls_button_mapping[12] = 1;
    controls_mouse_sensitivity = 2.25f;
    // The volumes are globals shared with other tests. They are put back as soon as the settings
    // are packed, since the packed bytes are all the rest of the test needs.
    const float music = audio_music_volume, effects = audio_sfx_volume;
    audio_music_volume = 0.25f;
    audio_sfx_volume = 0.5f;
    int32_t bindings[13];
    memcpy(bindings, controls_button_mapping, sizeof(bindings));
    unsigned char packed[DEMO_SETTINGS_SIZE];
    demo_settings_pack(packed);
    EXPECT_EQ(memcmp(packed, bindings, sizeof(bindings)), 0) << "13 bindings first";
    float sensitivity;
    // 13 bindings of 4 bytes each end at byte 52. The copy through memcpy avoids reading a float
    // from a byte array that may not be aligned for it.
    memcpy(&sensitivity, packed + 52, sizeof(sensitivity));
    EXPECT_EQ(sensitivity, 2.25f) << "then the sensitivity at byte 52";
    float volumes[2];
    memcpy(volumes, packed + 56, sizeof(volumes));
    EXPECT_EQ(volumes[0], 0.25f) << "the music volume at byte 56";
    EXPECT_EQ(volumes[1], 0.5f) << "the effects volume at byte 60";
    audio_music_volume = music;
    audio_sfx_volume = effects;

    std::string path = test_scratch_path("settings.tdem");
    // No poll happens between the header and the finish, so this also shows that a demo without a
    // single record is a valid file.
    ASSERT_TRUE(platform_demo_record(path.c_str(), 3));
    platform_demo_record_header(2, packed, 0, "test.MAP");
    platform_demo_record_finish();
    std::vector<unsigned char> bytes = read_bytes(path);
    DemoHeader header;
    char error[160];
    ASSERT_TRUE(platform_demo_parse(bytes.data(), bytes.size(), &header, error, sizeof(error))) << error;
    EXPECT_EQ(header.startLevel, 2);
    EXPECT_EQ(memcmp(header.settings, packed, DEMO_SETTINGS_SIZE), 0);

    // Without going back to the defaults first, the checks below would pass even if applying the
    // settings did nothing.
    controls_set_defaults();
    demo_settings_apply(header.settings);
    EXPECT_EQ(memcmp(controls_button_mapping, bindings, sizeof(bindings)), 0);
    EXPECT_EQ(controls_mouse_sensitivity, 2.25f);

    // A sensitivity the game cannot use comes back limited as the settings
    // file's would.
    const float odd[][2] = {{10.0f, 3.0f}, {0.0f, 0.1f}, {NAN, 1.0f}};
    // Each pair is the value stored and the value expected: 10 comes down to 3, 0 goes up to 0.1.
    // NaN compares false with any bound, so limiting alone would not catch it; it must become 1.
    for (const auto& c : odd) {
        memcpy(packed + 52, &c[0], sizeof(float));
        demo_settings_apply(packed);
        EXPECT_EQ(controls_mouse_sensitivity, c[1]) << c[0];
    }
    controls_set_defaults();
}

TEST(Demo, StateHashSeesThePlayerSpritesTriggersSensitivityAndSounds) {
    test_init_game_once();
    controls_set_defaults();  // a speed that 0.5 added and taken away gives back
    // One tick outside a running game settles the state before the reference hash is taken.
    vantor_game_in_progress = false;
    testing::internal::CaptureStdout();
    vantorline_tick();
    testing::internal::GetCapturedStdout();
    // Clears whatever the tick played, so the reference hash starts from an empty sound log.
    audio_sfx_log_reset();
    uint64_t base = demo_state_hash();
    // Hashing twice with nothing in between must agree, which shows that taking the hash does not
    // itself alter the state it covers.
    EXPECT_EQ(demo_state_hash(), base);
    // Each entry applies a change when given true and takes it back exactly when given false. An
    // entry that did not undo itself fully would break its own second check and those after it.
    const std::vector<std::function<void(bool)>> changes = {
        [](bool on) { playerPosition.x += on ? 0.25f : -0.25f; },
        [](bool on) { playerHealth += on ? -1 : 1; },
        [](bool on) {
            // Flipping the same bit twice restores it, so this entry ignores its argument; the
            // cast only quiets the unused parameter.
            world.sprites[3].active ^= 1;
            (void)on;
        },
        [](bool on) { world.triggers[5].activationCount += on ? 1 : -1; },
        [](bool on) {
            world.walls[77] ^= 1;
            (void)on;
        },
        [](bool on) { vantor_current_level_index += on ? 1 : -1; },
        [](bool on) { controls_mouse_sensitivity += on ? 0.5f : -0.5f; },
    };
    for (size_t i = 0; i < changes.size(); i++) {
        changes[i](true);
        EXPECT_NE(demo_state_hash(), base) << i;
        changes[i](false);
        EXPECT_EQ(demo_state_hash(), base) << i;
    }

    // Every effect played counts, in its order; ids that play nothing do not.
    audio_play_sfx(0);
    // The id just past the valid range, after 0 at its lower end: neither may enter the log.
    audio_play_sfx(AUDIO_SFX_COUNT + 1);
    EXPECT_EQ(demo_state_hash(), base);
    audio_play_sfx(SFX_DOG_ALERT);
    audio_play_sfx(SFX_WOOD);
    uint64_t alertThenWood = demo_state_hash();
    EXPECT_NE(alertThenWood, base);
    // The log must be emptied before the second order is tried; otherwise the hash would differ
    // because four sounds were played, not because of their order.
    audio_sfx_log_reset();
    EXPECT_EQ(demo_state_hash(), base) << "a fresh start of the log";
    audio_play_sfx(SFX_WOOD);
    audio_play_sfx(SFX_DOG_ALERT);
    EXPECT_NE(demo_state_hash(), alertThenWood) << "the same sounds in another order";
    audio_sfx_log_reset();
}

// A recording cut off between two records (the game killed, the disk full)
// plays as far as it goes; a version 1 file, without the map, still plays.
TEST(Demo, AFileThatEndsEarlyOrComesFromVersionOnePlaysWhatItHolds) {
    test_init_game_once();
    std::string path = test_scratch_path("early.tdem");
    const int polls = 14;
    std::vector<Seen> recorded = record_script(path, polls);
    const std::vector<unsigned char> good = read_bytes(path);
    // The file's record boundaries, from its own records.
    std::vector<size_t> ends;
    // Walks the file as the parser must: a two-byte key count, two bytes per key, then 9 fixed
    // bytes. A record with one key takes 13 bytes. The condition stops the walk when only the
    // two-byte end marker is left.
    for (size_t at = DEMO_HEADER_SIZE; at + 2 < good.size();) {
        uint16_t count = static_cast<uint16_t>(good[at] | (good[at + 1] << 8));
        at += 2 + 2u * count + 9;
        ends.push_back(at);
    }
    // Confirms the walk agrees with the format, since the cuts below rely on these offsets.
    ASSERT_EQ(ends.size(), static_cast<size_t>(polls));
    // A version 1 file is the shorter header with 1 in its version byte, followed by the same
    // records. The map fields sit at the end of the newer header, so leaving them out is a plain
    // cut.
    std::vector<unsigned char> v1(good.begin(), good.begin() + DEMO_HEADER_SIZE_WITHOUT_MAP);
    v1[8] = 1;
    v1.insert(v1.end(), good.begin() + DEMO_HEADER_SIZE, good.end());
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int ticks;
        bool early, hasMap;
    };
    // ends[8] is the offset just past the ninth record, so that cut leaves exactly 9 polls. Only
    // the version 1 file keeps its end marker and so does not count as ended early.
    const Case cases[] = {
        {"no end marker", std::vector<unsigned char>(good.begin(), good.end() - 2), polls, true, true},
        {"cut after record 9", std::vector<unsigned char>(good.begin(), good.begin() + ends[8]), 9, true,
         true},
        {"header only", std::vector<unsigned char>(good.begin(), good.begin() + DEMO_HEADER_SIZE), 0, true,
         true},
        {"version 1", v1, polls, false, false},
    };
    for (const Case& c : cases) {
        std::string file = test_scratch_path("cut.tdem");
        test_write_file("cut.tdem", c.bytes.data(), c.bytes.size());
        DemoHeader header;
        // Only the opening is captured, because the notice about an early end is expected there
        // and not during the polls.
        testing::internal::CaptureStderr();
        bool played = platform_demo_play(file.c_str(), &header);
        std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(played) << c.name << ": " << said;
        EXPECT_EQ(header.endedEarly, c.early) << c.name;
        EXPECT_EQ(header.hasMap, c.hasMap) << c.name;
        EXPECT_EQ(platform_demo_total_ticks(), c.ticks) << c.name;
        // One line, naming the file, only for a file that ended early.
        EXPECT_EQ(said.empty(), !c.early) << c.name << ": " << said;
        if (c.early) {
            EXPECT_NE(said.find(file + " ended early"), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
        // For the file with only a header this loop does not run, and the single poll after it
        // already ends playback.
        for (int t = 0; t < c.ticks; t++) {
            noise_input(t);
            PlatformPollInput();
            EXPECT_EQ(seen_now(), recorded[t]) << c.name << " poll " << t;
        }
        PlatformPollInput();
        EXPECT_FALSE(platform_demo_playing()) << c.name;
        platform_test_reset_input();
    }
    DemoHeader header;
    char error[160];
    // The untouched file is parsed once more to check the map values that record_script put in its
    // header.
    ASSERT_TRUE(platform_demo_parse(good.data(), good.size(), &header, error, sizeof(error)));
    EXPECT_EQ(header.mapHash, 0x0123456789abcdefull);
    EXPECT_STREQ(header.mapName, "test.MAP");
}

// While recording, whole records reach the file every second of polls, so
// a game killed at any moment leaves a file that plays; a file another game
// is recording to is refused untouched.
TEST(Demo, RecordingReachesTheFileEverySecondAndIsLocked) {
    test_init_game_once();
    std::string path = test_scratch_path("live.tdem");
    platform_test_reset_input();
    ASSERT_TRUE(platform_demo_record(path.c_str(), 7));
    unsigned char settings[DEMO_SETTINGS_SIZE] = {};
    platform_demo_record_header(0, settings, 1, "test.MAP");
    EXPECT_EQ(read_bytes(path).size(), DEMO_HEADER_SIZE) << "the header is written at once";
    for (int t = 0; t < 2 * DEMO_FLUSH_POLLS + 5; t++) {
        // W is down on every seventh poll, so records vary in length and a flush cannot be right
        // merely by writing a fixed number of bytes.
        platform_test_key(KEY_W, t % 7 == 0);
        PlatformPollInput();
        std::vector<unsigned char> now = read_bytes(path);
        // Integer division rounds down to whole flushes. With F for DEMO_FLUSH_POLLS, t = F - 2
        // gives 0, t = F - 1 gives F, and the count stays at F until poll 2F - 1.
        int whole = (t + 1) / DEMO_FLUSH_POLLS * DEMO_FLUSH_POLLS;
        char error[160] = "";
        DemoHeader header;
        ASSERT_TRUE(platform_demo_parse(now.data(), now.size(), &header, error, sizeof(error))) << t << error;
        ASSERT_EQ(platform_demo_total_ticks(), whole) << t;
        // The end marker is written only when recording finishes, so a file read in between counts
        // as ended early yet still parses.
        ASSERT_TRUE(header.endedEarly);
    }
    // A second recording to the same file, as another game would start it.
    EXPECT_FALSE(platform_demo_record_failed());
    const std::vector<unsigned char> before = read_bytes(path);
    // A flock lock belongs to one opening of the file, so a second open conflicts with the first
    // even inside the same process. That lets the test stand in for another game.
    int other = open(path.c_str(), O_WRONLY);
    ASSERT_GE(other, 0);
    // LOCK_NB makes the attempt fail at once; without it the test would wait for a lock its own
    // process holds.
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the recording holds a lock";
    close(other);
    platform_demo_record_finish();
    // Now the roles are swapped: the test holds the lock and the recorder has to give way. This
    // works only because finishing has released the recorder's own lock.
    int locker = open(path.c_str(), O_WRONLY);
    ASSERT_EQ(flock(locker, LOCK_EX | LOCK_NB), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform_demo_record(path.c_str(), 8));
    std::string said = testing::internal::GetCapturedStderr();
    close(locker);
    EXPECT_NE(said.find("another game is recording to it"), std::string::npos) << said;
    std::vector<unsigned char> after = read_bytes(path);
    // The five polls after the second flush were still pending in the earlier copy. The larger
    // size also shows that the refused recording did not empty the file before finding the lock.
    EXPECT_GT(after.size(), before.size()) << "finished with its last records and end marker";
    DemoHeader header;
    char error[160] = "";
    ASSERT_TRUE(platform_demo_parse(after.data(), after.size(), &header, error, sizeof(error))) << error;
    EXPECT_FALSE(header.endedEarly);
    EXPECT_EQ(platform_demo_total_ticks(), 2 * DEMO_FLUSH_POLLS + 5);
    platform_test_reset_input();
}

// A demo names the map its first level was played on: another map there is
// refused in one line naming both, the same map passes, and so does a demo
// from before demos named their map.
TEST(Demo, AReplayOnAnotherMapIsRefusedNamingBoth) {
    test_init_game_once();
    DemoHeader header = {};
    header.hasMap = true;
    header.startLevel = 0;
    header.mapHash = demo_file_hash("Assets/PRISON.MAP");
    snprintf(header.mapName, sizeof(header.mapName), "Assets/PRISON.MAP");
    // If both maps had the same hash, the refusal below could not happen and the test would mean
    // nothing.
    EXPECT_NE(header.mapHash, demo_file_hash("Assets/DOCK.MAP"));
    testing::internal::CaptureStderr();
    // The accepted check runs under the same capture as the refused one, so the count of one line
    // also proves that acceptance prints nothing.
    EXPECT_TRUE(demo_check_map(header, "run.tdem", "test"));
    // The header still names PRISON.MAP, but level 1 is played on DOCK.MAP, so the hashes no
    // longer agree.
    header.startLevel = 1;
    EXPECT_FALSE(demo_check_map(header, "run.tdem", "test"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("test: demo run.tdem refused"), std::string::npos) << said;
    EXPECT_NE(said.find("Assets/PRISON.MAP"), std::string::npos) << said;
    EXPECT_NE(said.find("Assets/DOCK.MAP"), std::string::npos) << said;
    // The starting level played from another file with --map.
    vantor_map_override = "Assets/PRISON.MAP";
    vantor_map_override_level = 1;
    EXPECT_TRUE(demo_check_map(header, "run.tdem", "test"));
    vantor_map_override = nullptr;
    // The override is gone and the stored hash would mismatch again, so this passes only because
    // hasMap is false.
    header.hasMap = false;
    EXPECT_TRUE(demo_check_map(header, "run.tdem", "test"));
}

// The game and the tools open a replay the same way: on the demo's level
// and playing; a starting level that does not exist or a map that is not the
// level's is refused in one line, with nothing left playing.
TEST(Demo, AReplayOpensOnItsLevelOrIsRefusedInOneLine) {
    test_init_game_once();
    struct Case {
        int level;
        const char* map;   // the map the demo names
        const char* says;  // nullptr: opens
    } cases[] = {
        {1, "Assets/DOCK.MAP", nullptr},
        {5, "Assets/DOCK.MAP", "test: demo %s refused: starting level 5 does not exist"},
        {-1, "Assets/DOCK.MAP", "test: demo %s refused: starting level -1 does not exist"},
        {2, "Assets/DOCK.MAP", "test: demo %s refused: it was made on the map Assets/DOCK.MAP"},
    };
    // All the demos carry the current settings, so opening one does not change the controls for
    // later tests.
    unsigned char settings[DEMO_SETTINGS_SIZE];
    demo_settings_pack(settings);
    // Levels 5 and -1 lie outside the level list on either side. Level 2 exists, but DOCK.MAP
    // belongs to level 1, so that case gets past the level check and fails on the map.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::string path = test_scratch_path("open-replay.tdem");
        ASSERT_TRUE(platform_demo_record(path.c_str(), 5));
        platform_demo_record_header(c.level, settings, demo_file_hash(c.map), c.map);
        // One poll gives the demo one record, so an opened replay has something left to play when
        // it is checked.
        PlatformPollInput();
        platform_demo_record_finish();
        // Set to a level none of the cases use, so that a successful opening has to change it.
        vantor_current_level_index = 0;
        DemoHeader header;
        testing::internal::CaptureStderr();
        bool opened = demo_open_replay(path.c_str(), "test", &header);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(opened, c.says == nullptr) << said;
        EXPECT_EQ(platform_demo_playing(), opened);
        if (opened) {
            EXPECT_EQ(vantor_current_level_index, c.level);
            EXPECT_EQ(vantor_map_override_level, c.level);
            EXPECT_TRUE(said.empty()) << said;
        } else {
            char expected[256];
            // The expected text is itself the format, with its %s filled by the path of this demo.
            snprintf(expected, sizeof(expected), c.says, path.c_str());
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix; the refusal may say more after it, such as the other map's name.
            EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
        // An opened replay would otherwise keep feeding input into the next case and be picked up
        // while that one records.
        platform_demo_stop();
    }
    vantor_current_level_index = 0;
    platform_test_reset_input();
}

}  // namespace
