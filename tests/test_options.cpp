// Command-line options: what each one sets, the refusals and their exit
// statuses, and a level designer's map played in place of a level's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "options.h"
#include "platform/prng.h"
#include "test_support.h"
#include "vantorline.h"
#include "world.h"

namespace {

// One parse's outcome: the verdict, the filled options, and what was written to each of the two
// streams, kept apart so a test can tell normal output from complaints. The options can hold
// pointers into the arguments (mapPath does), so strings passed to parse() must outlive the use of
// this record.
struct Parsed {
    OptionsResult result;
    Options options;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<const char*> args) {
    // Stands in for the program name at argv[0], so the arguments under test start at index 1 as
    // on a real command line.
    args.insert(args.begin(), "tolve");
    // Real temporary streams take the output, so the tests compare text without touching the
    // process's own stdout and stderr.
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    Parsed p{};
    p.result = options_parse(static_cast<int>(args.size()), args.data(), &p.options, out, err);
    p.out = test_read_stream(out);
    p.err = test_read_stream(err);
    return p;
}

// Level and seed use -1 for "not given", since 0 is a valid value for both; the map path uses
// null.
TEST(Options, NoOptionsPlaysAsAlways) {
    Parsed p = parse({});
    EXPECT_EQ(p.result, OPTIONS_PLAY);
    EXPECT_EQ(p.options.level, -1);
    EXPECT_EQ(p.options.mapPath, nullptr);
    EXPECT_EQ(p.options.display, OPTIONS_DISPLAY_WINDOW);
    EXPECT_EQ(p.options.timedemoSeconds, 0.0);
    EXPECT_FALSE(p.options.firstFrame);
    EXPECT_EQ(p.options.seed, -1);
    EXPECT_TRUE(p.out.empty() && p.err.empty());
}

TEST(Options, EachOptionSetsItsField) {
    // The map file has to exist: an unreadable path is refused with OPTIONS_BAD_FILE during
    // parsing, before the other fields could be checked.
    static const World blank{};
    std::string map = test_write_map(blank, "options.MAP");
    Parsed p = parse({"--level", "2", "--map", map.c_str(), "--fullscreen", "--timedemo", "2.5"});
    ASSERT_EQ(p.result, OPTIONS_PLAY) << p.err;
    EXPECT_EQ(p.options.level, 2);
    EXPECT_STREQ(p.options.mapPath, map.c_str());
    EXPECT_EQ(p.options.display, OPTIONS_DISPLAY_FULLSCREEN);
    EXPECT_DOUBLE_EQ(p.options.timedemoSeconds, 2.5);
    // The last of --window and --fullscreen wins; "--name=value" works too.
    p = parse({"--fullscreen", "--window", "--level=1"});
    EXPECT_EQ(p.options.display, OPTIONS_DISPLAY_WINDOW);
    EXPECT_EQ(p.options.level, 1);
    EXPECT_TRUE(parse({"--first-frame"}).options.firstFrame);
    EXPECT_TRUE(parse({"--headless"}).options.headless);
    EXPECT_FALSE(parse({}).options.headless);
    struct {
        const char* name;
        int mode;
    } presents[] = {{"auto", PLATFORM_PRESENT_AUTO},
                    {"software", PLATFORM_PRESENT_SOFTWARE},
                    {"accelerated", PLATFORM_PRESENT_ACCELERATED}};
    for (auto present : presents) {
        p = parse({"--present", present.name});
        ASSERT_EQ(p.result, OPTIONS_PLAY) << p.err;
        EXPECT_EQ(p.options.present, present.mode) << present.name;
    }
}

TEST(Options, HelpAndVersionPrintAndStop) {
    // The level 9 after --help would be refused by itself, so OPTIONS_DONE here shows that help
    // ends the parse before later arguments are judged.
    Parsed help = parse({"--help", "--level", "9"});
    EXPECT_EQ(help.result, OPTIONS_DONE);
    EXPECT_EQ(options_exit_status(help.result), 0);
    for (const char* name : {"--help", "--version", "--level", "--map", "--window", "--fullscreen",
                             "--timedemo", "--first-frame"}) {
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
    }
    Parsed version = parse({"--version"});
    EXPECT_EQ(version.result, OPTIONS_DONE);
    EXPECT_EQ(version.out, std::string("tolve (TOLVE) ") + options_version + "\n");
}

// Each case pairs arguments with a verdict and a fragment of the message. A malformed value is bad
// usage, while a well-formed path that cannot be read is a bad file. --timedemo accepts either
// kind: "nan" and "1e300" are refused as numbers, the .tdem path as a file. The seed 2147483648 is
// one past the highest accepted.
TEST(Options, RefusalsSayWhyAndGiveTheirStatus) {
    struct Case {
        std::vector<const char*> args;
        OptionsResult result;
        const char* says;
    } cases[] = {
        {{"--jump"}, OPTIONS_BAD_USAGE, "unknown option \"--jump\""},
        {{"-x"}, OPTIONS_BAD_USAGE, "unknown option"},
        {{"PRISON.MAP"}, OPTIONS_BAD_USAGE, "unexpected argument \"PRISON.MAP\""},
        {{"--window=yes"}, OPTIONS_BAD_USAGE, "unknown option"},
        {{"--help=yes"}, OPTIONS_BAD_USAGE, "unknown option"},
        {{"--level"}, OPTIONS_BAD_USAGE, "--level needs a value"},
        {{"--level", "3"}, OPTIONS_BAD_USAGE, "--level takes 0, 1 or 2"},
        {{"--level", "-1"}, OPTIONS_BAD_USAGE, "--level takes"},
        {{"--level", "1x"}, OPTIONS_BAD_USAGE, "--level takes"},
        {{"--timedemo", "0"}, OPTIONS_BAD_USAGE, "--timedemo takes"},
        {{"--timedemo", "nan"}, OPTIONS_BAD_USAGE, "--timedemo takes"},
        {{"--timedemo", "1e300"}, OPTIONS_BAD_USAGE, "--timedemo takes"},
        {{"--map", "/nonexistent/level.MAP"}, OPTIONS_BAD_FILE, "cannot read the map file"},
        {{"--timedemo", "/nonexistent/run.tdem"}, OPTIONS_BAD_FILE, "--timedemo: cannot read the demo file"},
        {{"--playdemo", "/nonexistent/run.tdem"}, OPTIONS_BAD_FILE, "--playdemo: cannot read the demo file"},
        {{"--record"}, OPTIONS_BAD_USAGE, "--record needs a value"},
        {{"--present", "gpu"}, OPTIONS_BAD_USAGE, "--present takes auto, software or accelerated"},
        {{"--seed", "-1"}, OPTIONS_BAD_USAGE, "--seed takes a whole number from 0 to 2147483647"},
        {{"--seed", "2147483648"}, OPTIONS_BAD_USAGE, "--seed takes"},
        {{"--seed", "12a"}, OPTIONS_BAD_USAGE, "--seed takes"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        // The first argument labels a failure, so every case needs at least one.
        EXPECT_EQ(p.result, c.result) << c.args[0];
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
        EXPECT_TRUE(p.out.empty());
    }
    // An unknown option also shows the usage.
    EXPECT_NE(parse({"--jump"}).err.find("Usage: tolve"), std::string::npos);
    EXPECT_EQ(options_exit_status(OPTIONS_BAD_USAGE), 2);
    EXPECT_EQ(options_exit_status(OPTIONS_BAD_FILE), 1);
}

// --seed is the seed the window opens the game with (where a demo's seed
// also goes in), in place of the clock's; without it the clock's again.
TEST(Options, SeedIsWhatTheWindowOpensWith) {
    test_init_game_once();
    Parsed p = parse({"--seed", "2147483647"});
    ASSERT_EQ(p.result, OPTIONS_PLAY) << p.err;
    // Must come before InitWindow, which seeds the generator as it opens.
    options_apply(&p.options);
    InitWindow(SCREEN_WIDTH * WINDOW_SCALE, SCREEN_HEIGHT * WINDOW_SCALE, "TOLVE");
    int drawn[4];
    for (int& d : drawn)
        d = prng_rand();
    // Seeding by hand restarts the sequence, so the four numbers drawn after opening must come out
    // again in the same order.
    prng_seed(2147483647u);
    for (int d : drawn)
        EXPECT_EQ(prng_rand(), d);
    // The argument is the seed to fall back on: the option's value wins over 5 here, and 5 comes
    // back once options without a seed are applied.
    EXPECT_EQ(prng_opening_seed(5), 2147483647u);
    p = parse({});
    // Also removes the fixed seed, which would otherwise carry over into later tests in this
    // process.
    options_apply(&p.options);
    EXPECT_EQ(prng_opening_seed(5), 5u);
}

// --level picks where the cycle starts; --map replaces that level's map
// file (and only that level's) each time it loads.
TEST(Options, LevelAndMapChooseWhatLoads) {
    test_init_game_once();
    World* map = new World{};
    // A mark to recognise this map by once the game has loaded it.
    map->walls[tile_index(3, 3)] = 7;
    std::string path = test_write_map(*map, "designer.MAP");
    delete map;
    Parsed p = parse({"--level", "1", "--map", path.c_str()});
    ASSERT_EQ(p.result, OPTIONS_PLAY);
    options_apply(&p.options);
    // With no game in progress the next tick starts one at the chosen level; a pending map change
    // left by another test could move it on, so that is cleared too.
    vantor_game_in_progress = false;
    is_needing_next_map = false;
    test_console_begin();
    vantorline_tick();
    EXPECT_EQ(vantor_current_level_index, 1);
    EXPECT_STREQ(vantor_spritesheet_filepath, "Assets/dock.png");
    // Compares pointers, not text: the game keeps the caller's path without copying it, so the
    // string must live as long as the override.
    EXPECT_EQ(vantor_map_filepath, path.c_str());
    EXPECT_EQ(world.walls[tile_index(3, 3)], 7);
    // Moves the cycle from level 1 to level 2, which must load its own file although the override
    // is still set.
    is_needing_next_map = true;
    vantorline_tick();
    EXPECT_STREQ(vantor_map_filepath, "Assets/SHIP.MAP");
    test_console_end();

    // The path string dies with this test, so the override must not keep pointing at it; the level
    // and progress flags go back so that the next tick starts a new game from level 0.
    vantor_map_override = nullptr;
    vantor_current_level_index = 0;
    vantor_game_in_progress = false;
}

}  // namespace
