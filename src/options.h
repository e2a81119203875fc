// Command-line options of the game. Started without options the game plays
// exactly as it always does; each option only changes where it starts, how
// its window opens, or turns a run into a timed benchmark.
#pragma once

#include <cstdio>

enum OptionsDisplay {
    OPTIONS_DISPLAY_WINDOW = 0,      // the default
    OPTIONS_DISPLAY_FULLSCREEN = 1,  // desktop fullscreen from the start
};

// What the command line asked for. `level` -1 and null paths mean "not given".
struct Options {
    int level;
    const char* mapPath;
    int display;
    double timedemoSeconds;    // 0 = play normally
    const char* recordPath;    // --record: write the input read to this demo
    const char* playdemoPath;  // --playdemo: replay this demo, paced, then play on
    const char* timedemoPath;  // --timedemo FILE: replay unpaced, report, exit
    bool firstFrame;           // --first-frame: report when the first frame showed, exit
    int present;               // --present: a PLATFORM_PRESENT_ mode (auto by default)
    const char* dataPath;      // --data: a folder holding Assets/, looked in after the working directory
    long seed;                 // --seed: the random seed instead of the clock's; -1 not given
    bool headless;             // --headless: no window shown, no sound played
};

inline constexpr long OPTIONS_SEED_MAX = 2147483647;

// What main does after parsing.
enum OptionsResult {
    OPTIONS_PLAY = 0,       // run the game with the options
    OPTIONS_DONE = 1,       // --help or --version printed; exit with status 0
    OPTIONS_BAD_USAGE = 2,  // message printed on `err`; exit with status 2
    OPTIONS_BAD_FILE = 3,   // a named file cannot be read; exit with status 1
};

inline constexpr int OPTIONS_TIMEDEMO_MAX_SECONDS = 86400;

extern const char* const options_version;

// Reads argv[1..argc-1]. Help and version text go to `out`, errors to `err`.
OptionsResult options_parse(int argc, const char* const* argv, Options* options, FILE* out, FILE* err);
// Exit status of the process for a result other than OPTIONS_PLAY.
int options_exit_status(OptionsResult result);
void options_print_usage(FILE* out);
// Applies the level and map choice to the shell, the display choice and the
// seed to the window; call before vantorline_init.
void options_apply(const Options* options);
