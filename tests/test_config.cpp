// The settings file "config.cc": size checks, blank files, clamped and
// non-finite values, the fixed slots 8 and 9, and bindings that take effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "audio.h"
#include "controls.h"
#include "platform/platform_test.h"
#include "test_support.h"
#include "test_voices.h"
#include "vantorline.h"

namespace {

// Writes a "config.cc" into a scratch folder, calls vantor_load_config and checks the global
// bindings, mouse sensitivity and volumes it sets. The fixture first puts those globals to values
// that are neither the defaults nor the sample's, so a loader that leaves one untouched is
// noticed. Most tests start from sample_config, spoil one aspect of it and compare the outcome
// with these defaults or with the file's own values. The last two follow loaded settings onward,
// into the audio start-up and the controls.
const int32_t DEFAULT_BINDINGS[CONTROL_SLOTS] = {0, 87, 83, 65, 68, 81, 69, 32, 49, 50, -1, -1, 0};

// A settings file with every field away from its default.
ConfigFile sample_config() {
    // After the thirteen bindings come sensitivity, music volume and effects volume, in that
    // order. With four bytes each that makes 16 * 4 = 64, the one size the loader accepts. Slots 8
    // and 9 hold 65 and 66 here, which the loader must not take over.
    return ConfigFile{{0, 265, 264, 263, 262, 90, 88, 13, 65, 66, 70, 71, 1}, 2.0f, 0.2f, 0.3f};
}

// Runs each case in its own folder so no "config.cc" is left in the
// repository, and puts the settings to odd values the loader must replace.
class ConfigFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The starting folder is kept so that TearDown can return to it; the working directory
        // belongs to the whole process and would otherwise carry over into later tests.
        ASSERT_NE(getcwd(home, sizeof(home)), nullptr);
        folder = test_scratch_path("config");
        // The result is not checked because a folder that already exists will do; the chdir below
        // decides whether it is usable.
        mkdir(folder.c_str(), 0700);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // A file left by an earlier run would spoil the test that expects none.
        unlink("config.cc");
        for (int32_t& binding : controls_button_mapping) {
            binding = 12345;
        }
        controls_mouse_sensitivity = 9.0f;
        audio_sfx_volume = 0.5f;
        audio_music_volume = 0.5f;
    }
    void TearDown() override {
        // The name is relative, so the file has to go before the chdir back home.
        unlink("config.cc");
        ASSERT_EQ(chdir(home), 0);
    }
    // Takes raw bytes and a size so that a test can write a file too short or too long to be a
    // ConfigFile; the overload below writes a whole one.
    void write(const void* bytes, size_t size) {
        FILE* file = fopen("config.cc", "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes, 1, size, file);
        fclose(file);
    }
    void write(const ConfigFile& config) { write(&config, sizeof(config)); }
    // Checks every slot and all three numbers, so a refused file must leave no part of its
    // contents behind.
    void expect_defaults() {
        for (int slot = 0; slot < CONTROL_SLOTS; slot++) {
            EXPECT_EQ(controls_button_mapping[slot], DEFAULT_BINDINGS[slot]) << "slot " << slot;
        }
        EXPECT_EQ(controls_mouse_sensitivity, 1.0f);
        EXPECT_EQ(audio_sfx_volume, 0.8f);
        EXPECT_EQ(audio_music_volume, 0.8f);
    }

    char home[4096];
    std::string folder;
};

TEST_F(ConfigFileTest, MissingFileGivesDefaults) {
    vantor_load_config();
    expect_defaults();
}

TEST_F(ConfigFileTest, AnySizeButSixtyFourGivesDefaults) {
    // A valid 64-byte image with one zero byte after it. Each size below writes the start of this,
    // so only the length is wrong and not the contents: 63 cuts off the last byte of the effects
    // volume, 65 adds the zero.
    std::vector<unsigned char> bytes(65);
    ConfigFile config = sample_config();
    memcpy(bytes.data(), &config, sizeof(config));
    for (size_t size : {size_t{0}, size_t{63}, size_t{65}}) {
        SCOPED_TRACE(size);
        // The pass before left the default 1.0 here; without a fresh odd value, a loader that did
        // nothing would pass from the second size on.
        controls_mouse_sensitivity = 9.0f;
        write(bytes.data(), size);
        // Made anew in each pass, so the single newline counted below belongs to this size alone.
        PlatformConsoleCapture console;
        vantor_load_config();
        expect_defaults();
        // Said in one line that names the file and its size.
        std::string err = console.err();
        EXPECT_NE(err.find("config.cc"), std::string::npos) << err;
        EXPECT_NE(err.find(std::to_string(size) + " bytes"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // A valid file is read without a word.
    write(config);
    PlatformConsoleCapture console;
    vantor_load_config();
    EXPECT_STREQ(console.err(), "");
}

TEST_F(ConfigFileTest, ValidFileSetsBindingsSensitivityAndVolumes) {
    ConfigFile config = sample_config();
    write(config);
    vantor_load_config();
    // The file's values, but for slots 8 and 9: the sample's 65 and 66 give way to the fixed 49
    // and 50.
    const int32_t expected[CONTROL_SLOTS] = {0, 265, 264, 263, 262, 90, 88, 13, 49, 50, 70, 71, 1};
    for (int slot = 0; slot < CONTROL_SLOTS; slot++) {
        EXPECT_EQ(controls_button_mapping[slot], expected[slot]) << "slot " << slot;
    }
    EXPECT_EQ(controls_mouse_sensitivity, 2.0f);
    EXPECT_EQ(audio_music_volume, 0.2f);
    EXPECT_EQ(audio_sfx_volume, 0.3f);
}

TEST_F(ConfigFileTest, BlankWalkForwardGivesDefaultsWhateverElseIsThere) {
    ConfigFile config = sample_config();
    // Slot 1 is the walk-forward binding, and zero there marks the whole file as blank. Even the
    // sample's valid sensitivity of 2.0 must then be dropped for 1.0.
    config.bindings[1] = 0;
    write(config);
    vantor_load_config();
    expect_defaults();
}

TEST_F(ConfigFileTest, OutOfRangeValuesAreClamped) {
    // Sensitivity is held to 0.1 up to 3.0 and volume to 0 up to 1. In the last row only the
    // sensitivity is out of range, so 0.05 becomes 0.1 while the volume stays 0.5.
    struct Case {
        float sensitivity, volume, wantSensitivity, wantVolume;
    };
    const Case cases[] = {
        {0.0f, -1.0f, 0.1f, 0.0f},
        {10.0f, 7.0f, 3.0f, 1.0f},
        {0.05f, 0.5f, 0.1f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        ConfigFile config = sample_config();
        config.mouseSensitivity = c.sensitivity;
        config.musicVolume = c.volume;
        config.sfxVolume = c.volume;
        write(config);
        vantor_load_config();
        EXPECT_EQ(controls_mouse_sensitivity, c.wantSensitivity);
        EXPECT_EQ(audio_music_volume, c.wantVolume);
        EXPECT_EQ(audio_sfx_volume, c.wantVolume);
    }
}

// A NaN would otherwise turn the view by NaN every frame and poison the mix:
// it counts as missing. An infinite sensitivity is only out of range and is
// clamped; an infinite volume counts as missing too.
TEST_F(ConfigFileTest, NaNFallsBackToTheDefaultAndInfiniteSensitivityIsClamped) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value, wantSensitivity;
    };
    const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), 1.0f}, {inf, 3.0f}, {-inf, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ConfigFile config = sample_config();
        config.mouseSensitivity = c.value;
        config.musicVolume = c.value;
        config.sfxVolume = c.value;
        write(config);
        vantor_load_config();
        EXPECT_EQ(controls_mouse_sensitivity, c.wantSensitivity);
        // The default and not a limit: clamping an infinite volume would give 1.0 or 0.0 instead
        // of 0.8.
        EXPECT_EQ(audio_music_volume, 0.8f);
        EXPECT_EQ(audio_sfx_volume, 0.8f);
        EXPECT_EQ(controls_button_mapping[1], 265) << "the rest of the file still counts";
    }
}

TEST_F(ConfigFileTest, VolumesFromTheFileGiveWayToTheAudioStartUp) {
    ConfigFile config = sample_config();
    config.musicVolume = 0.2f;
    config.sfxVolume = 0.2f;
    write(config);
    vantor_load_config();
    // Proves the file was taken before audio_init runs; otherwise the 0.8 below could simply be
    // the loader's default.
    ASSERT_EQ(audio_sfx_volume, 0.2f);
    SavedEffects keep;  // audio_init here finds no sound files
    audio_init();
    EXPECT_EQ(audio_sfx_volume, 0.8f);
    EXPECT_EQ(audio_music_volume, 0.8f);
}

TEST_F(ConfigFileTest, ArrowKeyBindingsWalk) {
    test_init_game_once();
    ConfigFile config = sample_config();
    config.bindings[1] = KEY_UP;
    config.bindings[2] = KEY_DOWN;
    write(config);
    vantor_load_config();

    platform_test_reset_input();
    platform_test_key(KEY_UP, true);
    // W, the default key for walking forward, is held along with the up arrow. Once only the arrow
    // is let go, a loader that had kept the old binding would still report walking.
    platform_test_key(KEY_W, true);
    PlatformPollInput();
    controls_tick();
    EXPECT_TRUE(controls_down[CONTROL_FORWARD]);
    EXPECT_FALSE(controls_down[CONTROL_BACKWARD]);

    platform_test_key(KEY_UP, false);
    platform_test_key(KEY_DOWN, true);
    PlatformPollInput();
    controls_tick();
    EXPECT_FALSE(controls_down[CONTROL_FORWARD]) << "W no longer walks";
    EXPECT_TRUE(controls_down[CONTROL_BACKWARD]);
    // W and the down arrow are still held at this point and would leak into the next test that
    // reads input.
    platform_test_reset_input();
}

}  // namespace
