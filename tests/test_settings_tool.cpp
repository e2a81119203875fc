// The settings tool writes a file the game then reads, refuses unknown
// names and values out of range, and shows a file with key names.
#include <gtest/gtest.h>

#ifdef TOLVE_SETTINGS_TOOL

#include <cstdio>
#include <limits>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio.h"
#include "controls.h"
#include "test_support.h"
#include "vantorline.h"

namespace {

// Runs the settings tool as a child process in a scratch folder, then checks its exit status and
// output, the bytes it leaves, and what the game makes of them. The fixture moves into that folder
// with no settings file in place, so tool and game resolve the same relative config.cc. Tests call
// vantor_load_config to read the file into this process's own control and volume variables, and
// those that do so put the defaults back at the end, because the variables outlive the fixture.
// Exit status 0 means done, 1 a failed write and 2 a refused command line.
class SettingsTool : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(home, sizeof(home)), nullptr);
        folder = test_scratch_path("settings-tool");
        // The result is ignored because the folder may remain from an earlier test; the chdir
        // below catches a folder that is really absent.
        mkdir(folder.c_str(), 0700);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        unlink("config.cc");
        // The game can also read a file outside this folder, so clearing config.cc alone could
        // leave one test's settings for the next.
        unlink(vantor_config_path());
    }
    void TearDown() override {
        unlink("config.cc");
        unlink(vantor_config_path());
        // Comes last because config.cc above is a relative name and must be removed while still in
        // the scratch folder.
        ASSERT_EQ(chdir(home), 0);
    }
    // Runs the tool with `args`; returns its exit status and fills `output`
    // with what it printed on both streams.
    int run(const std::string& args, std::string* output = nullptr, const std::string& whole = "") {
        // A non-empty `whole` replaces the tool and `args` entirely; the stream redirection is
        // added in both cases.
        std::string command =
            (whole.empty() ? std::string(TOLVE_SETTINGS_TOOL) + " " + args : whole) + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string text;
        char buffer[256];
        // Reads to end of file before pclose, so a child with much to say is neither blocked on a
        // full pipe nor cut off. Lines longer than the buffer arrive in pieces and are joined
        // again.
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
            text += buffer;
        int status = pclose(pipe);
        if (output != nullptr)
            *output = text;
        // A child ended by a signal has no exit status and gives -1, which matches none of the
        // statuses the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The same under a file size limit of 0 (writes fail as on a full disk).
    int run_limited(const std::string& args, std::string* output) {
        // Going over the limit normally raises XFSZ, which would kill the tool. Ignoring it makes
        // the write return an error instead, and an ignored signal stays ignored across exec. The
        // limit covers files, not pipes, so the tool's message still gets through. `args` sits
        // inside double quotes here, so it must hold no double quotes or dollar signs.
        return run("", output,
                   "bash -c \"trap '' XFSZ; ulimit -f 0; exec " + std::string(TOLVE_SETTINGS_TOOL) + " " +
                       args + "\"");
    }
    char home[4096];
    std::string folder;
};

// Writes the struct's bytes as they lie in memory, so tests can store values the tool itself would
// refuse. A failed ASSERT leaves only this helper, not the calling test.
void write_config(const ConfigFile& config) {
    FILE* f = fopen("config.cc", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(&config, sizeof(config), 1, f), 1u);
    ASSERT_EQ(fclose(f), 0);
}

TEST_F(SettingsTool, WritesAFileTheGameReads) {
    // The lower-case "down" is deliberate input: key names are accepted in either case, and show
    // later prints it as DOWN.
    ASSERT_EQ(run("set forward=UP back=down turn-left=Q turn-right=F12 act-button=RIGHT sensitivity=2.5"), 0);
    struct stat st;
    ASSERT_EQ(stat(vantor_config_path(), &st), 0);
    EXPECT_EQ(st.st_size, 64);
    vantor_load_config();
    EXPECT_EQ(controls_button_mapping[CONTROL_FORWARD], KEY_UP);
    EXPECT_EQ(controls_button_mapping[CONTROL_BACKWARD], KEY_DOWN);
    EXPECT_EQ(controls_button_mapping[CONTROL_STEP_LEFT], KEY_A);  // kept from the defaults
    EXPECT_EQ(controls_button_mapping[CONTROL_TURN_RIGHT], KEY_F12);
    EXPECT_EQ(controls_button_mapping[CONTROL_ACT_MOUSE], MOUSE_RIGHT_BUTTON);
    EXPECT_FLOAT_EQ(controls_mouse_sensitivity, 2.5f);
    // A second change keeps the first.
    ASSERT_EQ(run("set step-left=LEFT_SHIFT music=0.5 effects=0.25"), 0);
    vantor_load_config();
    EXPECT_EQ(controls_button_mapping[CONTROL_FORWARD], KEY_UP);
    EXPECT_EQ(controls_button_mapping[CONTROL_STEP_LEFT], KEY_LEFT_SHIFT);
    EXPECT_FLOAT_EQ(audio_music_volume, 0.5f);
    EXPECT_FLOAT_EQ(audio_sfx_volume, 0.25f);
    std::string shown;
    ASSERT_EQ(run("show", &shown), 0);
    // Searching for several lines as one string also pins their order and that nothing stands
    // between them.
    EXPECT_NE(shown.find("forward=UP\nback=DOWN\nstep-left=LEFT_SHIFT\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("sensitivity=2.5\nmusic=0.5\neffects=0.25\n"), std::string::npos) << shown;
    ASSERT_EQ(run("reset"), 0);
    vantor_load_config();
    EXPECT_EQ(controls_button_mapping[CONTROL_FORWARD], KEY_W);
    controls_set_defaults();
    audio_set_defaults();
}

TEST_F(SettingsTool, RefusesUnknownNamesAndValuesOutOfRange) {
    // `says` needs to be only a part of the output. The nan row matters because nan compares false
    // with both bounds, so a plain below-or-above test would let it through.
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"set jump=SPACE", "unknown setting \"jump\""},
        {"set forward=HYPER", "unknown key \"HYPER\" for forward"},
        {"set act-button=WHEEL", "unknown mouse button \"WHEEL\""},
        {"set sensitivity=5", "sensitivity must be a number from 0.1 to 3"},
        {"set sensitivity=nan", "sensitivity must be a number"},
        {"set music=-0.1", "music must be a number from 0 to 1"},
        {"set forward", "expected NAME=VALUE"},
        {"frobnicate", "expected show, set NAME=VALUE... or reset"},
    };
    for (const Case& c : cases) {
        std::string said;
        EXPECT_EQ(run(c.args, &said), 2) << c.args;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.args << ": " << said;
    }
    struct stat st;
    EXPECT_NE(stat("config.cc", &st), 0) << "a refused change writes nothing";
    EXPECT_NE(stat(vantor_config_path(), &st), 0) << "a refused change writes nothing";
}

TEST_F(SettingsTool, ShowsTheDefaultsWhenTheGameWouldIgnoreTheFile) {
    FILE* f = fopen("config.cc", "wb");
    // Five bytes instead of 64. The tool still exits with 0 and explains itself in the output.
    fputs("short", f);
    fclose(f);
    std::string shown;
    ASSERT_EQ(run("show", &shown), 0);
    EXPECT_NE(shown.find("not 64 bytes, so the game uses these defaults"), std::string::npos) << shown;
    EXPECT_NE(
        shown.find("forward=W\nback=S\nstep-left=A\nstep-right=D\nturn-left=Q\nturn-right=E\nact=SPACE\n"),
        std::string::npos)
        << shown;
    EXPECT_NE(shown.find("slot10=none"), std::string::npos);
    EXPECT_NE(shown.find("act-button=LEFT"), std::string::npos);
}

TEST_F(SettingsTool, WritesIntoTheUserFolderWhenTheWorkingDirectoryHasNoFile) {
    // The test process points XDG_CONFIG_HOME into the build tree; the
    // tool makes the folder when it first writes there.
    std::string file = std::string(getenv("XDG_CONFIG_HOME")) + "/tolve/config.cc";
    unlink(file.c_str());
    // rmdir removes only an empty folder, so the file has to go first. With the folder gone, the
    // set below must create it.
    rmdir((std::string(getenv("XDG_CONFIG_HOME")) + "/tolve").c_str());
    std::string said;
    ASSERT_EQ(run("set forward=UP", &said), 0) << said;
    EXPECT_NE(said.find("# wrote " + file + "\n"), std::string::npos) << said;
    struct stat st;
    EXPECT_NE(stat("config.cc", &st), 0) << "nothing written in the working directory";
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 64);
    vantor_load_config();
    EXPECT_EQ(controls_button_mapping[CONTROL_FORWARD], KEY_UP);
    ASSERT_EQ(run("show", &said), 0);
    // Position 0 means the path line opens the output, with the settings straight after it.
    EXPECT_EQ(said.find("# " + file + "\nforward=UP\n"), 0u) << said;
    // A file here is used before it.
    ASSERT_EQ(run("reset", &said), 0);
    // The reset has just taken UP out of the user's file, so the DOWN loaded below can come only
    // from config.cc. That shows the game prefers the working directory when both files exist.
    ASSERT_EQ(run("--file config.cc set forward=DOWN", &said), 0);
    EXPECT_NE(said.find("# wrote config.cc\n"), std::string::npos) << said;
    vantor_load_config();
    EXPECT_EQ(controls_button_mapping[CONTROL_FORWARD], KEY_DOWN);
    unlink(file.c_str());
    controls_set_defaults();
    audio_set_defaults();
}

// The tool shows the values the game's own loading makes of the file, and
// says which the file holds otherwise.
TEST_F(SettingsTool, ShowsWhatTheGameWillUseAndSaysWhatTheFileHolds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A nan falls back to the default, as sensitivity does to 1, while finite values beyond a
    // bound move to it: music 5 becomes 1, music -1 becomes 0 and sensitivity 0 becomes 0.1. The
    // last row is all in range and expects no notes.
    struct Case {
        float sensitivity, music, effects;
        int slot8;
        const char* notes;  // the comment lines, in order
    } cases[] = {
        {nan, 5.0f, -inf, 49,
         "# the file holds sensitivity=nan; the game uses 1\n# the file holds music=5; the game uses 1\n"
         "# the file holds effects=-inf; the game uses 0.8\n"},
        {inf, 0.5f, 0.25f, 65,
         "# the file holds slot8=A; the game uses 1\n# the file holds sensitivity=inf; the game uses 3\n"},
        {0.0f, -1.0f, nan, 49,
         "# the file holds sensitivity=0; the game uses 0.1\n# the file holds music=-1; the game uses 0\n"
         "# the file holds effects=nan; the game uses 0.8\n"},
        {1.5f, 0.5f, 0.25f, 49, ""},
    };
    for (const Case& c : cases) {
        // Bindings not set here stay zero, and the expected notes show that these zeros are not
        // reported.
        ConfigFile config = {};
        config.bindings[CONTROL_FORWARD] = KEY_W;
        config.bindings[8] = c.slot8;
        config.bindings[9] = KEY_TWO;
        config.mouseSensitivity = c.sensitivity;
        config.musicVolume = c.music;
        config.sfxVolume = c.effects;
        write_config(config);
        std::string shown;
        ASSERT_EQ(run("show", &shown), 0);
        vantor_load_config();
        char used[128];
        // Built from what the game has just loaded, not from constants, so tool and game are held
        // to the same result. The first row gives 1, 1 and 0.8.
        snprintf(used, sizeof(used), "sensitivity=%g\nmusic=%g\neffects=%g\n", controls_mouse_sensitivity,
                 audio_music_volume, audio_sfx_volume);
        // The tail from "forward=" is copied from the output itself, so this compares only what
        // comes before it: a missing, extra or reordered note fails.
        EXPECT_EQ(shown, std::string("# config.cc\n") + c.notes + shown.substr(shown.find("forward=")))
            << shown;
        EXPECT_NE(shown.find(used), std::string::npos) << shown;
        EXPECT_NE(shown.find("slot8=1\n"), std::string::npos) << shown;
    }
    controls_set_defaults();
    audio_set_defaults();
}

// A write that fails leaves the old file whole and no stray file beside it,
// and says so in one line with status 1.
TEST_F(SettingsTool, AFailedWriteLeavesTheOldFile) {
    ASSERT_EQ(run("--file config.cc set forward=UP sensitivity=2"), 0);
    const std::string before = test_read_file("config.cc");
    ASSERT_EQ(before.size(), 64u);
    // Both commands that write are tried, as each must keep the old file.
    for (const char* args : {"--file config.cc set sensitivity=0.5", "--file config.cc reset"}) {
        std::string said;
        EXPECT_EQ(run_limited(args, &said), 1) << args;
        EXPECT_NE(said.find("cannot write config.cc"), std::string::npos) << said;
        // Both streams are captured together, so one newline means one line in total.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(test_read_file("config.cc"), before) << args;
    }
    // The -A option lists hidden names too, so a leftover temporary file would show up even with a
    // leading dot.
    std::string listing;
    run("", &listing, "ls -A");
    EXPECT_EQ(listing, "config.cc\n");
    // Without the limit the same change goes through.
    EXPECT_EQ(run("--file config.cc set sensitivity=0.5"), 0);
    // Proves that this change does alter the bytes, so the equality under the limit came from the
    // failed write.
    EXPECT_NE(test_read_file("config.cc"), before);
}

}  // namespace

#endif
