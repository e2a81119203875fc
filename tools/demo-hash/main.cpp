// demo-hash: replays a demo without a window or sound, as fast as it goes,
// and prints the state hash every CHECK_EVERY ticks and after the last tick.
// With --check the hashes must equal those in DEMO.hashes (one "tick hash"
// pair per line), with --write they are stored there.
//
//   demo-hash [--check | --write] [--map FILE] DEMO
//
// --map replays on the map file or level source FILE in place of the
// starting level's own (a demo recorded with the game's --map); a demo made on another map than
// the one it would replay on is refused in one line naming both.
//
// It reads the game's data as the game does: Assets/ in the working
// directory, else the installed data.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "demo.h"
#include "levelsource.h"
#include "vantorline.h"

namespace {

constexpr int CHECK_EVERY = 300;

enum Option {
    OPTION_CHECK,
    OPTION_WRITE,
    OPTION_MAP
};

const CliOption OPTIONS[] = {
    {"--check", nullptr, "compare the hashes with those stored in DEMO.hashes"},
    {"--write", nullptr, "store the hashes in DEMO.hashes"},
    {"--map", "FILE",
     "replay on the map file or level source FILE in place\nof the starting level's own (a demo recorded "
     "with "
     "the\ngame's --map)"},
};

const CliProgram PROGRAM = {
    "demo-hash",
    "[--check | --write] [--map FILE] DEMO",
    "Replays the demo DEMO without a window or sound, as fast as it goes, and\n"
    "prints the state hash every 300 ticks and after the last tick, one\n"
    "\"tick hash\" pair per line. The game's data is found as the game finds it.",
    OPTIONS,
    3,
    "After a change to the game's rules made on purpose, store the new hashes\n"
    "with: demo-hash --write DEMO",
};

struct Checkpoint {
    int tick;
    uint64_t hash;
};

std::vector<Checkpoint> replay(const char* path, const char* map) {
    platform_use_headless(PLATFORM_HEADLESS_ALWAYS);
    if (!vantor_find_data(nullptr, "demo-hash")) {
        exit(1);
    }
    platform_console_quiet(true);
    DemoHeader header;
    vantor_map_override = map;
    if (!demo_open_replay(path, "demo-hash", &header)) {
        exit(1);
    }
    vantorline_init();
    SetTargetFPS(0);
    demo_settings_apply(header.settings);
    std::vector<Checkpoint> points;
    int tick = 0;
    // The tick after the last record still reads it; the poll after that
    // one finds the end.
    while (!vantor_quit && (tick == 0 || platform_demo_playing())) {
        vantorline_tick();
        tick++;
        if (tick % CHECK_EVERY == 0) {
            points.push_back({tick, demo_state_hash()});
        }
    }
    if (points.empty() || points.back().tick != tick) {
        points.push_back({tick, demo_state_hash()});
    }
    return points;
}

std::string format(const std::vector<Checkpoint>& points) {
    std::string text;
    char line[64];
    for (const Checkpoint& p : points) {
        snprintf(line, sizeof(line), "%d %016" PRIx64 "\n", p.tick, p.hash);
        text += line;
    }
    return text;
}

std::string read_text(const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return text;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, n);
    }
    fclose(file);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    CliParser parser;
    cli_begin(&parser, &PROGRAM, argc, argv);
    int mode = -1;
    const char* demo = nullptr;
    const char* map = nullptr;
    for (int next = cli_next(&parser); next != CLI_END; next = cli_next(&parser)) {
        if (next == CLI_STOP)
            return parser.status;
        if (next == CLI_ARGUMENT && demo != nullptr)
            return cli_usage_error(&parser, "unexpected argument \"%s\"", parser.values[0]);
        if (next == CLI_ARGUMENT)
            demo = parser.values[0];
        else if (next == OPTION_MAP && !levelsource_take_map_option(&parser, parser.values[0]))
            return parser.status;
        else if (next == OPTION_MAP)
            map = parser.values[0];
        else if (mode != -1 && mode != next)
            return cli_usage_error(&parser, "--check and --write do not go together");
        else
            mode = next;
    }
    if (demo == nullptr)
        return cli_usage_error(&parser, "no DEMO given");
    if (!cli_readable(demo))
        return cli_fail(&parser, CLI_EXIT_FAILED, "cannot read the demo \"%s\"", demo);
    std::string hashPath = std::string(demo) + ".hashes";
    std::string want;
    if (mode == OPTION_CHECK) {
        if (!cli_readable(hashPath.c_str()))
            return cli_fail(&parser, CLI_EXIT_FAILED, "cannot read the hashes \"%s\"", hashPath.c_str());
        want = read_text(hashPath);
    }
    std::string got = format(replay(demo, map));
    if (mode == OPTION_WRITE) {
        if (!cli_write_file(hashPath.c_str(), got.data(), got.size()))
            return cli_fail(&parser, CLI_EXIT_FAILED, "cannot write %s", hashPath.c_str());
        printf("%s", got.c_str());
        return 0;
    }
    if (mode == OPTION_CHECK) {
        if (want != got) {
            fprintf(stderr,
                    "demo-hash: %s replays differently.\nexpected (%s):\n%sgot:\n%s"
                    "If the game's rules changed on purpose, rewrite the hashes with\n"
                    "  demo-hash --write %s\n",
                    demo, hashPath.c_str(), want.c_str(), got.c_str(), demo);
            return 1;
        }
        printf("demo-hash: %s matches at %zu checkpoints\n", demo,
               static_cast<size_t>(std::count(got.begin(), got.end(), '\n')));
        return 0;
    }
    printf("%s", got.c_str());
    return 0;
}
