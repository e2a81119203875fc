/*
 * Turns the command line into an Options record, then into start-up state. options_parse splits
 * each argument into name and value, finds the name in one table and lets options_take check the
 * value and fill the record; the first result other than OPTIONS_PLAY ends the parse.
 * options_exit_status maps a result to a process status. options_apply copies the record into the
 * level globals and display settings, and must run before the window opens, because the fullscreen
 * flag is read when the window is created.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vantorline.h"

#ifndef TOLVE_VERSION
// Used only when the build does not define a version itself.
#define TOLVE_VERSION "unknown"
#endif

const char* const options_version = TOLVE_VERSION;

// One row per option. A new option is one more row here and one more case
// in options_take; `value` names the argument it needs (null: none).
enum OptionsId {
    OPTION_HELP,
    OPTION_VERSION,
    OPTION_LEVEL,
    OPTION_MAP,
    OPTION_WINDOW,
    OPTION_FULLSCREEN,
    OPTION_TIMEDEMO,
    OPTION_RECORD,
    OPTION_PLAYDEMO,
    OPTION_FIRST_FRAME,
    OPTION_PRESENT,
};

// The id picks the case in options_take and is never used as an index, so rows and enum values
// need not share an order.
struct OptionsEntry {
    OptionsId id;
    // Includes the dashes, and must stay under 32 characters or options_parse will never match it.
    const char* name;
    const char* value;
    // Further lines inside a help text carry their own 19 spaces, matching the 2 + 16 + 1 columns
    // that options_print_usage puts before the first line.
    const char* help;
};

static const OptionsEntry options_table[] = {
    {OPTION_HELP, "--help", nullptr, "show this text and exit"},
    {OPTION_VERSION, "--version", nullptr, "show the version and exit"},
    {OPTION_LEVEL, "--level", "N",
     "start at level N of the cycle: 0 PRISON BREAK, 1 DOCK DANGER, 2 SHIP SHAPE"},
    {OPTION_MAP, "--map", "FILE",
     "play the map file FILE with the sprite sheet and music of the --level level"},
    {OPTION_WINDOW, "--window", nullptr, "open in a window (the default)"},
    {OPTION_FULLSCREEN, "--fullscreen", nullptr, "open in desktop fullscreen"},
    {OPTION_TIMEDEMO, "--timedemo", "SECONDS",
     "run the level unpaced and without input for SECONDS, then print frames,\n"
     "                   frames per second and milliseconds per frame, and exit;\n"
     "                   given a demo FILE instead, replay it unpaced and report the same"},
    {OPTION_RECORD, "--record", "FILE", "write the input read each tick to the demo FILE"},
    {OPTION_PLAYDEMO, "--playdemo", "FILE", "replay the demo FILE in the window, then play on"},
    {OPTION_FIRST_FRAME, "--first-frame", nullptr,
     "quit once the first frame is shown, printing how long start-up took"},
    {OPTION_PRESENT, "--present", "HOW",
     "show frames through the GPU where there is a real one (auto, the default),\n"
     "                   always in software, or always through SDL's renderer (accelerated)"},
};

// The order matters: the index of the matching name is what ends up in platform_set_present_mode.
static const char* const options_present_names[] = {"auto", "software", "accelerated"};

// Matches the whole name, case included; abbreviations are not found. The result points into the
// static table, so it stays valid.
static const OptionsEntry* options_find(const char* name) {
    for (const OptionsEntry& entry : options_table) {
        if (strcmp(entry.name, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

void options_print_usage(FILE* out) {
    fputs(
        "Usage: tolve [options]\n"
        "\n"
        "Start from the folder that holds Assets/. Without options the game opens on\n"
        "PRISON BREAK in a 1280 x 960 window; releasing Escape quits.\n"
        "\n"
        "Options:\n",
        out);
    for (const OptionsEntry& entry : options_table) {
        char left[32];
        snprintf(left, sizeof(left), "%s%s%s", entry.name, entry.value ? " " : "",
                 entry.value ? entry.value : "");
        fprintf(out, "  %-16s %s\n", left, entry.help);
    }
    fputs(
        "\n"
        "In the game: Alt+Enter or F11 toggles fullscreen; the window can be resized.\n"
        "Settings (key bindings, mouse speed) live in config.cc; see tolve-settings.\n",
        out);
}

// Accepts decimal text from low to high, both included, and leaves *value untouched on failure.
static bool options_whole_number(const char* text, long low, long high, long* value) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    long parsed = strtol(text, &end, 10);
    // With "2x" the scan stops at the x, so *end is not the terminator and the text is refused.
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

static bool options_seconds(const char* text, double* value) {
    char* end = nullptr;
    errno = 0;
    double parsed = strtod(text, &end);
    // The isfinite test is what stops "nan": both comparisons after it are false for a NaN and
    // would let it through.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(parsed) || parsed <= 0.0 ||
        parsed > OPTIONS_TIMEDEMO_MAX_SECONDS) {
        return false;
    }
    *value = parsed;
    return true;
}

// Text that strtod reads whole as a number (also "nan" and "inf", which the
// seconds check then refuses).
static bool options_looks_numeric(const char* text) {
    char* end = nullptr;
    // errno is not looked at, so "1e999" still counts as a number and gets the message about
    // seconds, not the one about a demo file.
    strtod(text, &end);
    return end != text && *end == '\0';
}

// Checks only that the file exists, and keeps the pointer into the argument text without copying
// it.
static OptionsResult options_demo_file(const char* value, const char* name, const char** path, FILE* err) {
    if (!FileExists(value)) {
        fprintf(err, "tolve: %s: cannot read the demo file \"%s\"\n", name, value);
        return OPTIONS_BAD_FILE;
    }
    *path = value;
    return OPTIONS_PLAY;
}

// Applies one option with its value (null when it takes none).
static OptionsResult options_take(const OptionsEntry& entry, const char* value, Options* options, FILE* out,
                                  FILE* err) {
    long number = 0;
    switch (entry.id) {
    // OPTIONS_DONE ends the parse, so arguments after --help or --version are not looked at.
    case OPTION_HELP: options_print_usage(out); return OPTIONS_DONE;
    case OPTION_VERSION: fprintf(out, "TOLVE %s\n", options_version); return OPTIONS_DONE;
    case OPTION_LEVEL:
        // The range follows VANTOR_LEVEL_COUNT, but the message below and the help row spell the
        // levels out, so change them together.
        if (!options_whole_number(value, 0, VANTOR_LEVEL_COUNT - 1, &number)) {
            fprintf(err, "tolve: --level takes 0, 1 or 2, not \"%s\" (try --help)\n", value);
            return OPTIONS_BAD_USAGE;
        }
        options->level = static_cast<int>(number);
        return OPTIONS_PLAY;
    case OPTION_MAP:
        if (!FileExists(value)) {
            fprintf(err, "tolve: --map: cannot read the map file \"%s\"\n", value);
            return OPTIONS_BAD_FILE;
        }
        options->mapPath = value;
        return OPTIONS_PLAY;
    case OPTION_WINDOW: options->display = OPTIONS_DISPLAY_WINDOW; return OPTIONS_PLAY;
    case OPTION_FULLSCREEN: options->display = OPTIONS_DISPLAY_FULLSCREEN; return OPTIONS_PLAY;
    // "30" is always taken as seconds, even if a file of that name exists, while "run30" is looked
    // up as a file.
    case OPTION_TIMEDEMO:
        // A number is seconds; anything else names a demo file.
        if (!options_looks_numeric(value)) {
            return options_demo_file(value, "--timedemo", &options->timedemoPath, err);
        }
        if (!options_seconds(value, &options->timedemoSeconds)) {
            fprintf(err, "tolve: --timedemo takes a number of seconds above 0 and up to %d, not \"%s\"\n",
                    OPTIONS_TIMEDEMO_MAX_SECONDS, value);
            return OPTIONS_BAD_USAGE;
        }
        return OPTIONS_PLAY;
    // No existence check here, since this file is to be written, not read.
    case OPTION_RECORD: options->recordPath = value; return OPTIONS_PLAY;
    case OPTION_PLAYDEMO: return options_demo_file(value, "--playdemo", &options->playdemoPath, err);
    case OPTION_FIRST_FRAME: options->firstFrame = true; return OPTIONS_PLAY;
    case OPTION_PRESENT:
        // The bound has to match the number of entries in options_present_names.
        for (int i = 0; i < 3; i++) {
            if (strcmp(value, options_present_names[i]) == 0) {
                options->present = i;
                return OPTIONS_PLAY;
            }
        }
        fprintf(err, "tolve: --present takes auto, software or accelerated, not \"%s\"\n", value);
        return OPTIONS_BAD_USAGE;
    }
    return OPTIONS_BAD_USAGE;
}

// Resets the record first, so earlier contents don't matter. When an option is repeated the last
// one wins: --level 1 --level 2 starts level 2, and --window after --fullscreen opens a window.
OptionsResult options_parse(int argc, const char* const* argv, Options* options, FILE* out, FILE* err) {
    *options = Options{};
    // Marks that no level was asked for; options_apply then leaves the current level alone.
    options->level = -1;
    options->display = OPTIONS_DISPLAY_WINDOW;
    options->present = PLATFORM_PRESENT_AUTO;
    for (int i = 1; i < argc; i++) {
        // "--name=value" is the same as "--name value".
        char name[32];
        const char* value = nullptr;
        const char* equals = strchr(argv[i], '=');
        // For "--level=2" the equals sign is at offset 7, so the name is "--level" and the value
        // is "2". Only the first equals sign splits, so a file name may contain more.
        size_t length = equals ? static_cast<size_t>(equals - argv[i]) : strlen(argv[i]);
        const OptionsEntry* entry = nullptr;
        // Leaves room for the terminator; a longer name skips the copy and is reported as unknown.
        if (length < sizeof(name)) {
            memcpy(name, argv[i], length);
            name[length] = '\0';
            entry = options_find(name);
        }
        // A value attached to an option that takes none, such as "--window=1", is refused as well.
        if (entry == nullptr || (equals != nullptr && entry->value == nullptr)) {
            fprintf(err, "tolve: unknown option \"%s\"\n\n", argv[i]);
            options_print_usage(err);
            return OPTIONS_BAD_USAGE;
        }
        if (entry->value != nullptr) {
            if (equals != nullptr) {
                value = equals + 1;
            } else if (i + 1 < argc) {
                // Takes the next argument whatever it looks like, and moves i on so that it isn't
                // parsed as an option.
                value = argv[++i];
            } else {
                fprintf(err, "tolve: %s needs a value: %s %s (try --help)\n", entry->name, entry->name,
                        entry->value);
                return OPTIONS_BAD_USAGE;
            }
        }
        OptionsResult result = options_take(*entry, value, options, out, err);
        if (result != OPTIONS_PLAY) {
            return result;
        }
    }
    return OPTIONS_PLAY;
}

int options_exit_status(OptionsResult result) {
    switch (result) {
    case OPTIONS_PLAY:
    case OPTIONS_DONE: return 0;
    case OPTIONS_BAD_FILE: return 1;
    case OPTIONS_BAD_USAGE: return 2;
    }
    // Reached only by a value outside the enum; it counts as bad usage.
    return 2;
}

void options_apply(const Options* options) {
    if (options->level >= 0) {
        vantor_current_level_index = options->level;
    }
    // Null when no --map was given.
    vantor_map_override = options->mapPath;
    // Has to follow the level assignment above, so that the map is tied to the level just chosen.
    vantor_map_override_level = vantor_current_level_index;
    if (options->display == OPTIONS_DISPLAY_FULLSCREEN) {
        SetConfigFlags(FLAG_FULLSCREEN_MODE);
    }
    platform_set_present_mode(options->present);
}
