/*
 * Turns the command line into an Options record, then copies that record into the game's and the
 * platform's settings. options_parse resets the record and lets the parser match arguments against
 * options_table; options_take checks each value and stores it. What depends on two options
 * together is checked only at the end, so their order on the command line does not matter.
 * options_apply belongs after a result of OPTIONS_PLAY, since a refused parse can leave the record
 * half filled. Paths are kept as pointers, so their text must outlive the record and the game's
 * use of it.
 */
#include "options.h"

#include <cstdlib>
#include <cstring>

#include "cli.h"
#include "levelsource.h"
#include "platform/prng.h"
#include "vantorline.h"

const char* const options_version = cli_version;

// One row per option, in the order of the table below. A new option is one
// more row in both and one more case in options_take.
enum OptionsId {
    OPTION_LEVEL,
    OPTION_MAP,
    OPTION_WINDOW,
    OPTION_FULLSCREEN,
    OPTION_TIMEDEMO,
    OPTION_RECORD,
    OPTION_PLAYDEMO,
    OPTION_FIRST_FRAME,
    OPTION_PRESENT,
    OPTION_DATA,
    OPTION_SEED,
    OPTION_HEADLESS,
};

static const CliOption options_table[] = {
    {"--level", "N",
     "start at level N of the cycle: 0 PRISON BREAK,\n"
     "1 DOCK DANGER, 2 SHIP SHAPE"},
    {"--map", "FILE",
     "play the map file FILE, or the level source FILE\n"
     "(named .lvl, compiled at start), in the --level\n"
     "level's place and with its sprite sheet and music\n"
     "unless the source names a theme; saving FILE while\n"
     "the game runs reloads the level"},
    {"--window", nullptr, "open in a window (the default)"},
    {"--fullscreen", nullptr, "open in desktop fullscreen"},
    {"--timedemo", "SECONDS",
     "run the level unpaced and without input for SECONDS,\n"
     "then print frames, frames per second and\n"
     "milliseconds per frame, and exit; given a demo FILE\n"
     "instead, replay it unpaced and report the same"},
    {"--record", "FILE",
     "write the input read each tick to the demo FILE,\n"
     "on disk every second; a failed write is said at\n"
     "once, play goes on and the exit status is 1;\n"
     "not with --timedemo or --playdemo"},
    {"--playdemo", "FILE", "replay the demo FILE in the window, then play on"},
    {"--first-frame", nullptr,
     "quit once the first frame is shown, printing how\n"
     "long start-up took"},
    {"--present", "HOW",
     "show frames through the GPU where there is a real\n"
     "one (auto, the default), always in software, or\n"
     "always through SDL's renderer (accelerated)"},
    {"--data", "DIR",
     "read the game's data from DIR (a folder holding\n"
     "Assets/) when the working directory has no Assets/"},
    {"--seed", "N",
     "seed the random generator with N (0 to 2147483647)\n"
     "instead of the clock; a replayed demo keeps its own"},
    {"--headless", nullptr,
     "show no window and play no sound (for scripts, tests\n"
     "and timed runs without a display)"},
};

// The row count comes from the size of options_table, so a new option needs no change here.
static const CliProgram options_program = {
    "tolve",
    "[options]",
    "Without options the game opens on PRISON BREAK in a 1280 x 960 window;\n"
    "releasing Escape quits, as do Ctrl+C, SIGTERM and SIGHUP. Its data is\n"
    "Assets/ in the working directory, else the --data folder, else share/tolve\n"
    "beside the program's folder, else tolve/ in each of XDG_DATA_DIRS.",
    options_table,
    static_cast<int>(sizeof(options_table) / sizeof(options_table[0])),
    "In the game: Alt+Enter or F11 toggles fullscreen; the window can be resized.\n"
    "F12 saves the picture on screen under ~/Pictures/tolve.\n"
    "Settings (key bindings, mouse speed) live in config.cc in the working\n"
    "directory, else in ~/.config/tolve/config.cc; see tolve-settings.",
};

// The index of a name is stored as options->present and handed to platform_set_present_mode, so
// the order must match the platform's mode numbers, and the loop in options_take must cover the
// same number of names.
static const char* const options_present_names[] = {"auto", "software", "accelerated"};

void options_print_usage(FILE* out) {
    cli_print_usage(&options_program, out);
}

// Text that strtod reads whole as a number (also "nan" and "inf", which the
// seconds check then refuses).
static bool options_looks_numeric(const char* text) {
    char* end = nullptr;
    strtod(text, &end);
    // The first test rejects empty text, where nothing was read yet end already points at the
    // terminator. "30" is a number; "30s" leaves "s" unread, so --timedemo takes it as a file
    // name.
    return end != text && *end == '\0';
}

// Shared by --timedemo and --playdemo; the table supplies the name for the message. Only
// readability is checked here, as main opens the demo later. On failure the path is left
// unchanged.
static bool options_demo_file(CliParser* parser, const char** path) {
    const char* value = parser->values[0];
    if (!cli_readable(value)) {
        cli_fail(parser, CLI_EXIT_FAILED, "%s: cannot read the demo file \"%s\"",
                 options_table[parser->option].name, value);
        return false;
    }
    *path = value;
    return true;
}

// Applies one option; false once a refusal is printed.
static bool options_take(CliParser* parser, Options* options) {
    const char* value = parser->values[0];
    long number = 0;
    // The parser reports a row index of options_table, so the cast holds only while enum and table
    // share one order: row 10 is --seed and OPTION_SEED is 10. A swapped row would run another
    // option's case.
    switch (static_cast<OptionsId>(parser->option)) {
    case OPTION_LEVEL:
        if (!cli_parse_long(value, 0, VANTOR_LEVEL_COUNT - 1, &number)) {
            // The levels are spelled out by hand here, so this text has to change together with
            // VANTOR_LEVEL_COUNT.
            return cli_refuse(parser, 0, "0, 1 or 2");
        }
        options->level = static_cast<int>(number);
        return true;
    case OPTION_MAP:
        // For a level source this already compiles it, holds the result for this path and sets its
        // theme, so errors are printed before start-up. options_apply later points the game at the
        // same path.
        if (!levelsource_take_map_option(parser, value)) {
            return false;
        }
        options->mapPath = value;
        return true;
    case OPTION_WINDOW: options->display = OPTIONS_DISPLAY_WINDOW; return true;
    case OPTION_FULLSCREEN: options->display = OPTIONS_DISPLAY_FULLSCREEN; return true;
    case OPTION_TIMEDEMO:
        // A number is seconds; anything else names a demo file.
        if (!options_looks_numeric(value)) {
            return options_demo_file(parser, &options->timedemoPath);
        }
        // The parser's range includes 0, which the second test refuses: main takes a
        // timedemoSeconds of 0 to mean that no timed run was asked for.
        if (!cli_parse_double(value, 0.0, OPTIONS_TIMEDEMO_MAX_SECONDS, &options->timedemoSeconds) ||
            options->timedemoSeconds <= 0.0) {
            char what[64];
            snprintf(what, sizeof(what), "a number of seconds above 0 and up to %d",
                     OPTIONS_TIMEDEMO_MAX_SECONDS);
            return cli_refuse(parser, 0, what);
        }
        return true;
    // The path is only noted. main starts the recording after the whole command line has been
    // accepted, so a refused one does not get that far.
    case OPTION_RECORD: options->recordPath = value; return true;
    case OPTION_PLAYDEMO: return options_demo_file(parser, &options->playdemoPath);
    case OPTION_FIRST_FRAME: options->firstFrame = true; return true;
    case OPTION_PRESENT:
        for (int i = 0; i < 3; i++) {
            if (strcmp(value, options_present_names[i]) == 0) {
                options->present = i;
                return true;
            }
        }
        return cli_refuse(parser, 0, "auto, software or accelerated");
    case OPTION_DATA:
        if (!platform_data_folder_valid(value)) {
            cli_fail(parser, CLI_EXIT_FAILED, "--data: no Assets/ folder in \"%s\"", value);
            return false;
        }
        options->dataPath = value;
        return true;
    case OPTION_HEADLESS: options->headless = true; return true;
    case OPTION_SEED:
        if (!cli_parse_long(value, 0, OPTIONS_SEED_MAX, &options->seed)) {
            return cli_refuse(parser, 0, "a whole number from 0 to 2147483647");
        }
        return true;
    }
    // Each enumerator returns inside the switch, so only an index without a case gets here, and it
    // is refused rather than ignored.
    return cli_refuse(parser, 0, "nothing");
}

OptionsResult options_parse(int argc, const char* const* argv, Options* options, FILE* out, FILE* err) {
    *options = Options{};
    // Neither --level nor --seed accepts -1, so it marks an option that was not given.
    // options_apply then leaves the level index alone, and passes the seed's -1 on to
    // prng_choose_opening_seed.
    options->level = -1;
    options->display = OPTIONS_DISPLAY_WINDOW;
    options->present = PLATFORM_PRESENT_AUTO;
    options->seed = -1;
    CliParser parser;
    cli_begin(&parser, &options_program, argc, argv, out, err);
    for (;;) {
        int next = cli_next(&parser);
        if (next == CLI_END) {
            // A timed run and a replay read no input of their own, so there
            // is nothing for a recording to hold.
            if (options->recordPath != nullptr &&
                (options->timedemoSeconds > 0.0 || options->timedemoPath != nullptr ||
                 options->playdemoPath != nullptr)) {
                // The message names one option only: with both --playdemo and --timedemo given, it
                // is --playdemo.
                cli_fail(&parser, CLI_EXIT_USAGE, "--record cannot be combined with %s",
                         options->playdemoPath != nullptr ? "--playdemo" : "--timedemo");
                return OPTIONS_BAD_USAGE;
            }
            return OPTIONS_PLAY;
        }
        if (next == CLI_ARGUMENT) {
            cli_usage_error(&parser, "unexpected argument \"%s\"", parser.values[0]);
        }
        if (next < 0 || !options_take(&parser, options)) {
            // Stopping with the status still CLI_EXIT_OK means the parse ended without an error
            // but the game is not to start. CLI_EXIT_FAILED, as for an unreadable demo file,
            // becomes exit status 1, and any other status becomes 2.
            return parser.status == CLI_EXIT_OK       ? OPTIONS_DONE
                   : parser.status == CLI_EXIT_FAILED ? OPTIONS_BAD_FILE
                                                      : OPTIONS_BAD_USAGE;
        }
    }
}

int options_exit_status(OptionsResult result) {
    switch (result) {
    case OPTIONS_PLAY:
    case OPTIONS_DONE: return 0;
    case OPTIONS_BAD_FILE: return 1;
    case OPTIONS_BAD_USAGE: return 2;
    }
    // Reached only by a value outside the enum, which counts as bad usage.
    return 2;
}

// Must run before vantorline_init, and before main asks for the opening seed of a recording,
// because both come after the choices made here.
void options_apply(const Options* options) {
    if (options->level >= 0) {
        vantor_current_level_index = options->level;
    }
    vantor_map_override = options->mapPath;
    // Read after --level has been applied: with --level 2 and --map, the map takes the place of
    // level 2. Without --level it takes the place of whichever level was already current.
    vantor_map_override_level = vantor_current_level_index;
    if (options->display == OPTIONS_DISPLAY_FULLSCREEN) {
        SetConfigFlags(FLAG_FULLSCREEN_MODE);
    }
    platform_set_present_mode(options->present);
    prng_choose_opening_seed(options->seed);
    if (options->headless) {
        platform_use_headless(PLATFORM_HEADLESS_ALWAYS);
    }
}
