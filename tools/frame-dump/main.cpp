// frame-dump: runs the game without a window on screen, sound or input for
// a number of ticks from a fixed random seed, then writes the 320 x 240
// pictures of that tick as raw RGBA bytes, top row first: the 3D view as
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo.h"
#include "platform/platform_test.h"
#include "platform/prng.h"
#include "vantorline.h"

namespace {

struct Options {
    long ticks = -1;
    long seed = -1;
    int level = 0;
    std::string view, overlay, demo;
};

bool parse_long(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* name = argv[i];
        const char* value = argv[i + 1];
        long level = o->level;
        bool ok = true;
        if (strcmp(name, "--ticks") == 0)
            ok = parse_long(value, 1, 1000000, &o->ticks);
        else if (strcmp(name, "--seed") == 0)
            ok = parse_long(value, 0, 0xFFFFFFFFL, &o->seed);
        else if (strcmp(name, "--level") == 0)
            ok = parse_long(value, 0, VANTOR_LEVEL_COUNT - 1, &level);
        else if (strcmp(name, "--view") == 0)
            o->view = value;
        else if (strcmp(name, "--overlay") == 0)
            o->overlay = value;
        else if (strcmp(name, "--demo") == 0)
            o->demo = value;
        else
            ok = false;
        if (!ok)
            return false;
        o->level = static_cast<int>(level);
    }
    return argc % 2 == 1 && o->ticks > 0 && (o->seed >= 0) != !o->demo.empty() && !o->view.empty();
}

// Writes `height` rows of 320 words; memory rows run bottom-up.
bool write_upright(const std::string& path, const void* bottomUp) {
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(bottomUp);
    bool ok = true;
    for (int y = SCREEN_HEIGHT - 1; y >= 0 && ok; y--) {
        ok = fwrite(bytes + static_cast<size_t>(y) * SCREEN_WIDTH * 4, 4, SCREEN_WIDTH, out) == SCREEN_WIDTH;
    }
    return fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) {
        fputs(
            "usage: frame-dump --ticks N (--seed S [--level L] | --demo DEMO) --view FILE [--overlay FILE]\n",
            stderr);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!vantor_find_data(nullptr, "frame-dump"))
        return 1;
    DemoHeader header;
    if (!options.demo.empty()) {
        // The demo's seed reaches the game when the window opens.
        if (!platform_demo_play(options.demo.c_str(), &header))
            return 1;
        if (header.startLevel < 0 || header.startLevel >= VANTOR_LEVEL_COUNT) {
            fputs("frame-dump: the demo starts on a level that does not exist\n", stderr);
            return 1;
        }
        options.level = header.startLevel;
    }
    vantor_current_level_index = options.level;
    vantorline_init();
    SetTargetFPS(0);
    if (options.demo.empty())
        prng_seed(static_cast<uint32_t>(options.seed));
    else
        demo_settings_apply(header.settings);
    for (long t = 0; t < options.ticks && !vantor_quit; t++) {
        vantorline_tick();
    }
    int w = 0, h = 0;
    const Color* overlay = platform_test_texture_pixels(vantor_renderTexture.texture, &w, &h);
    bool ok = write_upright(options.view, pixeldata);
    if (!options.overlay.empty())
        ok = ok && overlay != nullptr && w == SCREEN_WIDTH && h == SCREEN_HEIGHT &&
             write_upright(options.overlay, overlay);
    if (!ok) {
        fputs("frame-dump: could not write the pictures\n", stderr);
        return 1;
    }
    return 0;
}
