// A level maker's loop: a level source given with --map is compiled and
// played directly, saving it reloads the level in place, and a save that
// does not compile leaves the level playing and names the file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "demo.h"
#include "levelsource.h"
#include "mapc.h"
#include "messagePopup.h"
#include "options.h"
#include "platform/platform_test.h"
#include "player.h"
#include "test_support.h"
#include "vantorline.h"
#include "world.h"

namespace {

const std::string EXAMPLE = TOLVE_SOURCE_DIR "/docs/example.lvl";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string write_text(const std::string& name, const std::string& text) {
    return test_write_file(name, text.data(), text.size());
}

// --map FILE through the game's own option parser, then the level loaded as
// the first tick loads it.
OptionsResult start_on(const std::string& path, std::string* err = nullptr, int level = 0) {
    test_init_game_once();
    std::string levelText = std::to_string(level);
    const char* argv[] = {"tolve", "--level", levelText.c_str(), "--map", path.c_str()};
    Options options;
    FILE* out = tmpfile();
    FILE* errors = tmpfile();
    OptionsResult result = options_parse(5, argv, &options, out, errors);
    std::string printed = test_read_stream(errors);
    if (err != nullptr)
        *err = printed;
    fclose(out);
    if (result == OPTIONS_PLAY) {
        options_apply(&options);
        vantorline_load_level(vantor_current_level_index);
    }
    return result;
}

class LevelSource : public ::testing::Test {
protected:
    void TearDown() override {
        levelsource_watch(nullptr, false);
        world_set_map_image(nullptr, nullptr);
        vantor_map_override = nullptr;
        vantor_map_override_theme = -1;
        vantor_current_level_index = 0;
    }
};

TEST_F(LevelSource, SourceIsPlayedDirectlyWithItsTheme) {
    auto compiled = std::make_unique<World>();
    std::vector<std::string> errors;
    ASSERT_TRUE(mapc_compile_file(EXAMPLE, *compiled, errors));

    ASSERT_EQ(start_on(EXAMPLE), OPTIONS_PLAY);
    EXPECT_EQ(memcmp(world.walls, compiled->walls, sizeof(world.walls)), 0);
    EXPECT_EQ(memcmp(world.floors, compiled->floors, sizeof(world.floors)), 0);
    EXPECT_EQ(memcmp(world.triggerIds, compiled->triggerIds, sizeof(world.triggerIds)), 0);
    EXPECT_FLOAT_EQ(playerPosition.x, 1.5f) << "on the S tile";
    EXPECT_FLOAT_EQ(playerPosition.y, 1.5f);
    EXPECT_STREQ(vantor_spritesheet_filepath, "Assets/prison.png");
    // A demo recorded on it names the record it compiled to, so it replays
    // on that level and is refused on another.
    uint64_t example = demo_file_hash(EXAMPLE.c_str());
    EXPECT_NE(example, demo_file_hash("/nonexistent.MAP"));
    EXPECT_EQ(example, demo_file_hash(test_write_map(*compiled, "example.MAP").c_str()));

    // A theme takes another level's sheet; the level's place stays.
    std::string docked =
        write_text("docked.lvl", replaced(test_read_file(EXAMPLE), "theme prison", "theme dock"));
    ASSERT_EQ(start_on(docked, nullptr, 2), OPTIONS_PLAY);
    EXPECT_STREQ(vantor_spritesheet_filepath, "Assets/dock.png");
    EXPECT_EQ(vantor_current_level_index, 2);
    EXPECT_EQ(demo_file_hash(docked.c_str()), example) << "the theme is not in the record";
    EXPECT_EQ(world.floors[tile_index(2, 2)], compiled->floors[tile_index(2, 2)]);
    // No theme: the --level level's own look.
    std::string plain = write_text("plain.lvl", replaced(test_read_file(EXAMPLE), "theme prison\n", ""));
    ASSERT_EQ(start_on(plain, nullptr, 2), OPTIONS_PLAY);
    EXPECT_STREQ(vantor_spritesheet_filepath, "Assets/ship.png");
    std::string moved = write_text("moved.lvl", replaced(test_read_file(EXAMPLE), ".S..L.", "..S.L."));
    ASSERT_EQ(start_on(moved), OPTIONS_PLAY);
    EXPECT_NE(demo_file_hash(moved.c_str()), example);
}

// Refused at start with status 1: the compiler's lines, then one line.
TEST_F(LevelSource, SourceThatDoesNotCompileIsRefusedAtStart) {
    struct Case {
        const char* what;
        std::string from, to;
        const char* line;
    } cases[] = {
        {"a cell out of the atlas", "cell vault 24", "cell vault 924", "bad-0.lvl:8:12: cell 924 is outside"},
        {"an unknown theme", "theme prison", "theme castle", "bad-1.lvl:5:7: unknown theme 'castle'"},
        {"a theme given twice", "theme prison", "theme prison\ntheme ship",
         "bad-2.lvl:6:1: theme given twice (first on line 5)"},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string path = write_text("bad-" + std::to_string(i++) + ".lvl",
                                      replaced(test_read_file(EXAMPLE), c.from, c.to));
        std::string err;
        EXPECT_EQ(start_on(path, &err), OPTIONS_BAD_FILE) << c.what;
        EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ":\n" << err;
        EXPECT_NE(err.find("tolve: --map: the level source \"" + path + "\" does not compile (1 error)\n"),
                  std::string::npos)
            << c.what << ":\n"
            << err;
    }
    // A source larger than any level is not read.
    std::string big = write_text("big.lvl", std::string(5 * 1024 * 1024, '#'));
    std::string bigErr;
    EXPECT_EQ(start_on(big, &bigErr), OPTIONS_BAD_FILE);
    EXPECT_EQ(bigErr.rfind(big + ":1:1: 5242880 bytes: too large for a level source", 0), 0u) << bigErr;
    // Nothing to read: one line, as for a map file.
    std::string folder = test_scratch_path("folder.lvl");
    mkdir(folder.c_str(), 0700);
    for (const std::string& path : {std::string("/nonexistent/level.lvl"), folder}) {
        std::string err;
        EXPECT_EQ(start_on(path, &err), OPTIONS_BAD_FILE) << path;
        EXPECT_EQ(err, "tolve: --map: cannot read the level source \"" + path + "\"\n");
    }
}

// The compiler's warnings (here a wall of cell 0, and a message line wider
// than the view, measured with the game's font) are printed at the start
// and at each reload, and do not stop the level.
TEST_F(LevelSource, WarningsArePrintedAndTheLevelPlays) {
    std::string source = replaced(test_read_file(EXAMPLE), "tile . floor=flags", "tile . wall=0 floor=flags");
    source = replaced(source, "mark S trigger 1",
                      "trigger 3 once message \"This message is far too long for one line of the view\"\n"
                      "mark M trigger 3\nmark S trigger 1");
    source = replaced(source, "..G...", "..GM..");
    std::string path = write_text("warned.lvl", source);
    std::string err;
    ASSERT_EQ(start_on(path, &err), OPTIONS_PLAY) << err;
    EXPECT_NE(err.find(path + ":10:8: warning: wall=0 means no wall"), std::string::npos) << err;
    EXPECT_NE(err.find(path + ":13:24: warning: line 1 of message 3 is "), std::string::npos) << err;
    levelsource_watch(vantor_map_override, false);
    PlatformConsoleCapture console;
    EXPECT_TRUE(levelsource_reload());
    EXPECT_NE(std::string(console.err()).find(path + ":10:8: warning: wall=0"), std::string::npos)
        << console.err();
}

// Saving the file: within 60 polls the level is loaded again; the player
// keeps position and facing where the tile is still open, else starts over
// at the spawn; everything else starts again as at a level load.
TEST_F(LevelSource, SaveReloadsWithinASecondKeepingTheCamera) {
    struct Case {
        const char* what;
        std::string from, to;
        bool kept;
    } cases[] = {
        {"a new floor", "cell flags 0", "cell flags 2", true},
        {"a wall where the player stands", "#....#\n#....#\n######", "#....#\n#..#.#\n######", false},
    };
    for (const Case& c : cases) {
        std::string source = test_read_file(EXAMPLE);
        std::string path = write_text("live.lvl", source);
        ASSERT_EQ(start_on(path), OPTIONS_PLAY);
        levelsource_watch(vantor_map_override, false);
        ASSERT_EQ(world.floors[tile_index(3, 3)], 0);
        playerPosition = Vector2{3.25f, 3.75f};
        playerRotation = 1.25f;
        playerHealth = 7;

        write_text("live.lvl", replaced(source, c.from, c.to));
        PlatformConsoleCapture console;
        for (int tick = 1; tick < LEVELSOURCE_POLL_TICKS; tick++) {
            levelsource_poll();
        }
        EXPECT_EQ(playerHealth, 7) << c.what << ": not before a second has passed";
        levelsource_poll();
        EXPECT_NE(std::string(console.out()).find("TOLVE: reloaded " + path + "\n"), std::string::npos)
            << c.what << ": " << console.out();
        EXPECT_GT(playerHealth, 7) << c.what << ": the player starts again";
        if (c.kept) {
            EXPECT_EQ(world.floors[tile_index(3, 3)], 2) << c.what;
            EXPECT_FLOAT_EQ(playerPosition.x, 3.25f) << c.what;
            EXPECT_FLOAT_EQ(playerPosition.y, 3.75f) << c.what;
            EXPECT_FLOAT_EQ(playerRotation, 1.25f) << c.what;
        } else {
            EXPECT_NE(world.walls[tile_index(3, 3)], 0) << c.what;
            EXPECT_FLOAT_EQ(playerPosition.x, 1.5f) << c.what << ": back at the start";
            EXPECT_FLOAT_EQ(playerPosition.y, 1.5f) << c.what;
            EXPECT_FLOAT_EQ(playerRotation, 0.0f) << c.what;
        }
        // Unchanged since: no second reload.
        playerHealth = 7;
        for (int tick = 0; tick < 2 * LEVELSOURCE_POLL_TICKS; tick++) {
            levelsource_poll();
        }
        EXPECT_EQ(playerHealth, 7) << c.what;
    }
}

// A broken save: the last good level plays on, the popup names the file and
// line and standard error has the compiler's line; the next good save plays.
TEST_F(LevelSource, BrokenSaveKeepsTheLevelAndNamesFileAndLine) {
    std::string source = test_read_file(EXAMPLE);
    std::string path = write_text("broken.lvl", source);
    ASSERT_EQ(start_on(path), OPTIONS_PLAY);
    levelsource_watch(vantor_map_override, false);
    playerPosition = Vector2{3.5f, 2.5f};
    playerHealth = 7;

    // A wall down the room: the exit can no longer be reached (a long
    // message, broken into lines in the popup).
    write_text("broken.lvl", replaced(source, "#....#\n#....#\n#....#", "#..#.#\n#..#.#\n#..#.#"));
    {
        PlatformConsoleCapture console;
        EXPECT_FALSE(levelsource_reload());
        std::string err = console.err();
        EXPECT_NE(err.find(path + ":28:5: \"NEXTMAP\" tile (4, 3) cannot be reached"), std::string::npos)
            << err;
        EXPECT_NE(err.find("TOLVE: " + path + " does not compile; the last good level plays on\n"),
                  std::string::npos)
            << err;
    }
    EXPECT_EQ(playerHealth, 7) << "the game plays on untouched";
    EXPECT_FLOAT_EQ(playerPosition.x, 3.5f);
    EXPECT_EQ(world.floors[tile_index(3, 3)], 0);
    ASSERT_EQ(currentMessage, levelsource_error_text());
    std::string popup = currentMessage;
    EXPECT_EQ(popup.rfind("broken.lvl, line 28:\n\"NEXTMAP\" tile (4, 3)", 0), 0u) << popup;
    EXPECT_GE(std::count(popup.begin(), popup.end(), '\n'), 2) << popup;
    EXPECT_GT(messageTimeRemaining, 3.0f) << "shown";
    size_t start = 0;
    for (size_t end = popup.find('\n'); start != std::string::npos;
         start = end == std::string::npos ? end : end + 1, end = popup.find('\n', start)) {
        std::string line = popup.substr(start, end == std::string::npos ? end : end - start);
        EXPECT_LE(MeasureTextEx(vantor_font_ui, line.c_str(), MESSAGE_FONT_SIZE, MESSAGE_SPACING).x,
                  MESSAGE_WIDEST_LINE)
            << "\"" << line << "\" fits the view";
    }

    // A death restart plays the last good level, not the broken file.
    vantorline_load_level(vantor_current_level_index);
    EXPECT_EQ(world.floors[tile_index(3, 3)], 0);
    EXPECT_FLOAT_EQ(playerPosition.x, 1.5f);

    write_text("broken.lvl", replaced(source, "cell flags 0", "cell flags 3"));
    EXPECT_TRUE(levelsource_reload());
    EXPECT_EQ(world.floors[tile_index(3, 3)], 3);
    EXPECT_STREQ(levelsource_error_text(), "");
}

// A watched map file reloads the same way; one of the wrong size is not
// played and is named.
TEST_F(LevelSource, WatchedMapFileReloads) {
    auto compiled = std::make_unique<World>();
    std::vector<std::string> errors;
    ASSERT_TRUE(mapc_compile_file(EXAMPLE, *compiled, errors));
    std::string path = test_write_map(*compiled, "live.MAP");
    ASSERT_EQ(start_on(path), OPTIONS_PLAY);
    levelsource_watch(vantor_map_override, false);
    playerPosition = Vector2{2.5f, 3.5f};

    std::string half = test_write_map(*compiled, "live.MAP", WORLD_FILE_SIZE / 2);
    {
        PlatformConsoleCapture console;
        EXPECT_FALSE(levelsource_reload());
        EXPECT_NE(std::string(console.err()).find(path + ": not a map file: 179642 bytes"), std::string::npos)
            << console.err();
    }
    EXPECT_EQ(std::string(levelsource_error_text()).rfind("live.MAP:\n", 0), 0u) << levelsource_error_text();

    compiled->floors[tile_index(2, 3)] = 5;
    test_write_map(*compiled, "live.MAP");
    EXPECT_TRUE(levelsource_reload());
    EXPECT_EQ(world.floors[tile_index(2, 3)], 5);
    EXPECT_FLOAT_EQ(playerPosition.x, 2.5f);
    EXPECT_FLOAT_EQ(playerPosition.y, 3.5f);
}

}  // namespace
