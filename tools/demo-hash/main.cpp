// demo-hash: replays a demo without a window or sound, as fast as it goes,
// and prints the state hash every CHECK_EVERY ticks and after the last tick.
// With --check the hashes must equal those in DEMO.hashes (one "tick hash"
// pair per line), with --write they are stored there.
//
//   demo-hash DEMO [--check | --write]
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

#include "demo.h"
#include "vantorline.h"

namespace {

constexpr int CHECK_EVERY = 300;

struct Checkpoint {
    int tick;
    uint64_t hash;
};

std::vector<Checkpoint> replay(const char* path) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!vantor_find_data(nullptr, "demo-hash")) {
        exit(1);
    }
    DemoHeader header;
    if (!platform_demo_play(path, &header)) {
        exit(1);
    }
    if (header.startLevel < 0 || header.startLevel >= VANTOR_LEVEL_COUNT) {
        fprintf(stderr, "demo-hash: demo %s refused: starting level %d does not exist\n", path,
                header.startLevel);
        exit(1);
    }
    vantorline_init();
    SetTargetFPS(0);
    demo_settings_apply(header.settings);
    vantor_current_level_index = header.startLevel;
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
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: demo-hash DEMO [--check | --write]\n");
        return 2;
    }
    std::string mode = argc == 3 ? argv[2] : "";
    if (mode != "" && mode != "--check" && mode != "--write") {
        fprintf(stderr, "demo-hash: unknown option %s\n", mode.c_str());
        return 2;
    }
    std::string hashPath = std::string(argv[1]) + ".hashes";
    // The game prints its own lines (pickups found, ...); keep ours apart.
    std::string got = format(replay(argv[1]));
    fflush(stdout);
    if (mode == "--write") {
        FILE* file = fopen(hashPath.c_str(), "wb");
        if (file == nullptr || fwrite(got.data(), 1, got.size(), file) != got.size() || fclose(file) != 0) {
            fprintf(stderr, "demo-hash: cannot write %s\n", hashPath.c_str());
            return 1;
        }
        fprintf(stderr, "%s", got.c_str());
        return 0;
    }
    if (mode == "--check") {
        std::string want = read_text(hashPath);
        if (want != got) {
            fprintf(stderr,
                    "demo-hash: %s replays differently.\nexpected (%s):\n%sgot:\n%s"
                    "If the game's rules changed on purpose, rewrite the hashes with\n"
                    "  demo-hash %s --write\n",
                    argv[1], hashPath.c_str(), want.c_str(), got.c_str(), argv[1]);
            return 1;
        }
        fprintf(stderr, "demo-hash: %s matches at %zu checkpoints\n", argv[1],
                static_cast<size_t>(std::count(got.begin(), got.end(), '\n')));
        return 0;
    }
    fprintf(stderr, "%s", got.c_str());
    return 0;
}
