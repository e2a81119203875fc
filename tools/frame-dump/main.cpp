// frame-dump: runs the game without a window on screen, sound or input for
// a number of ticks from a fixed random seed, then writes the view-sized
// pictures of that tick (as PNG, or raw RGBA bytes top row first for a
// name ending in .rgba): the 3D view as
// the renderer left it, and the view with the guns, HUD and messages drawn
// over it. The browser test of the web build compares the page's pictures
// of the same tick with these. With --demo, the input, seed, level and
// settings come from a demo file instead.
//
//   frame-dump --ticks N --seed S [--level L] --view FILE [--overlay FILE]
//   frame-dump --ticks N --demo DEMO --view FILE [--overlay FILE]
//
// It reads the game's data as the game does: Assets/ in the working
// directory, else the installed data.
//
// FILE ends in .png or .rgba.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "demo.h"
#include "platform/platform_test.h"
#include "platform/prng.h"
#include "vantorline.h"

namespace {

struct Options {
    long ticks = -1;
    long seed = -1;
    int level = 0;
    const char* view = nullptr;
    const char* overlay = nullptr;
    const char* demo = nullptr;
};

enum Option {
    OPTION_TICKS,
    OPTION_SEED,
    OPTION_LEVEL,
    OPTION_DEMO,
    OPTION_VIEW,
    OPTION_OVERLAY
};

const CliOption OPTIONS[] = {
    {"--ticks", "N", "run N ticks (1 to 1000000), then write the pictures"},
    {"--seed", "S", "seed the random numbers with S (0 to 4294967295)"},
    {"--level", "L", "start at level L: 0, 1 or 2 (default 0)"},
    {"--demo", "DEMO", "take the input, seed, level and settings from DEMO"},
    {"--view", "FILE", "write the 3D view to FILE"},
    {"--overlay", "FILE", "write the view with guns, HUD and messages to FILE"},
};

const CliProgram PROGRAM = {
    "frame-dump",
    "--ticks N --seed S [--level L] --view FILE [--overlay FILE]\n"
    "--ticks N --demo DEMO --view FILE [--overlay FILE]",
    "Runs the game without a window on screen, sound or input for N ticks and\n"
    "writes the " TOLVE_VIEW_SIZE_TEXT
    " pictures of the last one: a FILE ending in .png\n"
    "as a PNG, one ending in .rgba as raw RGBA bytes, top row first. The game's\n"
    "data is found as the game finds it.",
    OPTIONS,
    6,
    nullptr,
};

bool picture_name(const char* path) {
    size_t n = strlen(path);
    return (n > 4 && strcmp(path + n - 4, ".png") == 0) || (n > 5 && strcmp(path + n - 5, ".rgba") == 0);
}

bool take(CliParser* parser, Options* o) {
    const char* value = parser->values[0];
    switch (parser->option) {
    case OPTION_TICKS: return cli_long(parser, 0, 1, 1000000, &o->ticks);
    case OPTION_SEED: return cli_long(parser, 0, 0, 0xFFFFFFFFL, &o->seed);
    case OPTION_LEVEL: return cli_int(parser, 0, 0, VANTOR_LEVEL_COUNT - 1, &o->level);
    case OPTION_DEMO: o->demo = value; return true;
    case OPTION_VIEW:
    case OPTION_OVERLAY:
        if (!picture_name(value))
            return cli_refuse(parser, 0, "a file name ending in .png or .rgba");
        (parser->option == OPTION_VIEW ? o->view : o->overlay) = value;
        return true;
    }
    return false;
}

// CLI_RUN when the options make a run, else the exit status (after one
// line, or the usage or version).
int parse(int argc, char** argv, Options* o) {
    CliParser parser;
    cli_begin(&parser, &PROGRAM, argc, argv);
    int status = cli_read_options(&parser, [&](CliParser* p) { return take(p, o); });
    if (status != CLI_RUN)
        return status;
    if (o->ticks < 0 || o->view == nullptr)
        return cli_usage_error(&parser, "--ticks and --view are needed");
    if ((o->seed >= 0) == (o->demo != nullptr))
        return cli_usage_error(&parser, "one of --seed and --demo is needed");
    if (o->demo != nullptr && !cli_readable(o->demo))
        return cli_fail(&parser, CLI_EXIT_FAILED, "cannot read the demo \"%s\"", o->demo);
    return CLI_RUN;
}

// Writes the picture upright (memory rows run bottom-up): as a PNG, or as
// raw bytes for a name ending in .rgba.
bool write_upright(const char* path, const void* bottomUp) {
    const uint32_t* words = static_cast<const uint32_t*>(bottomUp);
    std::vector<uint32_t> upright(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        memcpy(&upright[static_cast<size_t>(y) * SCREEN_WIDTH],
               words + static_cast<size_t>(SCREEN_HEIGHT - 1 - y) * SCREEN_WIDTH, SCREEN_WIDTH * 4);
    }
    size_t n = strlen(path);
    if (n > 4 && strcmp(path + n - 4, ".png") == 0) {
        return ExportImage(
            Image{upright.data(), SCREEN_WIDTH, SCREEN_HEIGHT, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8}, path);
    }
    return cli_write_file(path, upright.data(), upright.size() * sizeof(upright[0]));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int status = parse(argc, argv, &options); status != CLI_RUN)
        return status;
    platform_use_headless(PLATFORM_HEADLESS_ALWAYS);
    if (!vantor_find_data(nullptr, "frame-dump"))
        return 1;
    platform_console_quiet(true);
    DemoHeader header;
    if (options.demo != nullptr) {
        // The demo's seed reaches the game when the window opens.
        if (!demo_open_replay(options.demo, "frame-dump", &header))
            return 1;
        options.level = header.startLevel;
    }
    vantor_current_level_index = options.level;
    vantorline_init();
    SetTargetFPS(0);
    if (options.demo == nullptr)
        prng_seed(static_cast<uint32_t>(options.seed));
    else
        demo_settings_apply(header.settings);
    for (long t = 0; t < options.ticks && !vantor_quit; t++) {
        vantorline_tick();
    }
    int w = 0, h = 0;
    const Color* overlay = platform_test_texture_pixels(vantor_renderTexture.texture, &w, &h);
    bool ok = write_upright(options.view, pixeldata);
    if (options.overlay != nullptr)
        ok = ok && overlay != nullptr && w == SCREEN_WIDTH && h == SCREEN_HEIGHT &&
             write_upright(options.overlay, overlay);
    if (!ok) {
        fputs("frame-dump: could not write the pictures\n", stderr);
        return 1;
    }
    return 0;
}
