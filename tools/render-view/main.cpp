// render-view: draws the 3D view of a level from a chosen camera into a PNG,
// the way the game would show it (without the guns, HUD and messages).
//
//   render-view --level 0 --at 64.5 60.5 --turn 90 --out view.png --scale 3
//
// The level's files are read relative to the working directory, as the game
// does: the sheet and the map of the level (or the ones given), and the sky
// from "Assets/sky.png".
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "raycaster.h"
#include "vantorline.h"
#include "world.h"

namespace {

struct Options {
    int level = 0;
    std::string sheet;
    std::string map;
    std::string root;
    std::string out = "view.png";
    float x = 0.0f;
    float y = 0.0f;
    bool haveCamera = false;
    float rotation = 0.0f;  // radians
    int scale = 1;
    float muzzle = 0.0f;
    bool noSprites = false;
};

void print_help(void) {
    puts(
        "Usage: render-view [options]\n"
        "\n"
        "Renders the 320 x 240 3D view of a level from one camera and writes it as a PNG.\n"
        "The level is loaded as the game loads it: sprite sheet cut into the atlas,\n"
        "sky from \"Assets/sky.png\", the map file, static light, and the dynamic light\n"
        "of the lit sprites. Paths are relative to the working directory (see --root).\n"
        "\n"
        "Level:\n"
        "  --level N          0 PRISON BREAK, 1 DOCK DANGER, 2 SHIP SHAPE (default 0)\n"
        "  --sheet FILE       sprite sheet to use instead of the level's own\n"
        "  --map FILE         map file to use instead of the level's own\n"
        "  --root DIR         change to DIR first (the folder that holds Assets/)\n"
        "\n"
        "Camera:\n"
        "  --at X Y           position in tiles (default: centre of the PLAYERSPAWN tile,\n"
        "                     or 64.5 64.5 when the map has none)\n"
        "  --turn DEGREES     facing; 0 looks north (-y), 90 east (+x), 180 south\n"
        "  --rot RADIANS      facing in radians (the game's own unit)\n"
        "  --muzzle N         muzzle light around the camera, 0..255 (default 0)\n"
        "  --no-sprites       hide every sprite of the map\n"
        "\n"
        "Output:\n"
        "  --out FILE         PNG to write (default view.png)\n"
        "  --scale N          enlarge each pixel to N x N (1..8, default 1)\n"
        "  --help             this text\n"
        "\n"
        "Example: render-view --level 1 --at 20.5 30.5 --turn 45 --scale 4 --out dock.png");
}

bool parse_float(const char* text, float& value) {
    char* end = nullptr;
    errno = 0;
    value = strtof(text, &end);
    return errno == 0 && end != text && *end == '\0' && std::isfinite(value);
}

bool parse_int(const char* text, int& value) {
    char* end = nullptr;
    long parsed = strtol(text, &end, 10);
    value = static_cast<int>(parsed);
    return end != text && *end == '\0' && parsed >= -1000000 && parsed <= 1000000;
}

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto need = [&](int count) {
            if (i + count >= argc) {
                fprintf(stderr, "render-view: %s needs %d value(s)\n", arg.c_str(), count);
                return false;
            }
            return true;
        };
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            print_help();
            exit(0);
        } else if (arg == "--level" && need(1)) {
            ok = parse_int(argv[++i], options.level) && options.level >= 0 &&
                 options.level < VANTOR_LEVEL_COUNT;
        } else if (arg == "--sheet" && need(1)) {
            options.sheet = argv[++i];
        } else if (arg == "--map" && need(1)) {
            options.map = argv[++i];
        } else if (arg == "--root" && need(1)) {
            options.root = argv[++i];
        } else if (arg == "--out" && need(1)) {
            options.out = argv[++i];
        } else if (arg == "--at" && need(2)) {
            ok = parse_float(argv[i + 1], options.x) && parse_float(argv[i + 2], options.y);
            options.haveCamera = true;
            i += 2;
        } else if (arg == "--turn" && need(1)) {
            float degrees = 0.0f;
            ok = parse_float(argv[++i], degrees);
            options.rotation = std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f) * 3.14159265f / 180.0f;
        } else if (arg == "--rot" && need(1)) {
            ok = parse_float(argv[++i], options.rotation);
        } else if (arg == "--scale" && need(1)) {
            ok = parse_int(argv[++i], options.scale) && options.scale >= 1 && options.scale <= 8;
        } else if (arg == "--muzzle" && need(1)) {
            ok = parse_float(argv[++i], options.muzzle);
        } else if (arg == "--no-sprites") {
            options.noSprites = true;
        } else {
            fprintf(stderr, "render-view: unknown or incomplete option %s (try --help)\n", arg.c_str());
            return false;
        }
        if (!ok) {
            fprintf(stderr, "render-view: bad value for %s (try --help)\n", arg.c_str());
            return false;
        }
    }
    return true;
}

bool write_view(const PixelFrame& view, const std::string& path, int scale) {
    int width = SCREEN_WIDTH * scale;
    int height = SCREEN_HEIGHT * scale;
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        const uint32_t* source = pixelframe_row(view, y / scale);
        for (int x = 0; x < width; x++) {
            // The view is shown opaque whatever alpha the textures carry.
            picture[static_cast<size_t>(y) * width + x] = source[x / scale] | 0xFF000000u;
        }
    }
    return ExportImage(Image{const_cast<void*>(static_cast<const void*>(picture.data())), width, height, 1,
                             PIXELFORMAT_UNCOMPRESSED_R8G8B8A8},
                       path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        return 2;
    }
    if (!options.root.empty() && chdir(options.root.c_str()) != 0) {
        fprintf(stderr, "render-view: cannot change to %s\n", options.root.c_str());
        return 1;
    }
    if (!vantor_find_data(nullptr, "render-view")) {
        return 1;
    }
    const VantorLevel& level = vantor_levels[options.level];
    const char* sheetPath = options.sheet.empty() ? level.spritesheet : options.sheet.c_str();
    const char* mapPath = options.map.empty() ? level.map : options.map.c_str();
    // A view of a level that is not there would only mislead.
    for (const char* path : {mapPath, sheetPath}) {
        if (!FileExists(path)) {
            fprintf(stderr, "render-view: %s not found\n", path);
            return 1;
        }
    }
    world_init_from(sheetPath, mapPath);
    if (options.noSprites) {
        for (Sprite& sprite : world.sprites) {
            sprite.active = 0;
        }
    }
    int spawnX = 0;
    int spawnY = 0;
    if (!options.haveCamera) {
        bool found = world_find_spawn_tile(&spawnX, &spawnY);
        options.x = found ? static_cast<float>(spawnX) + 0.5f : 64.5f;
        options.y = found ? static_cast<float>(spawnY) + 0.5f : 64.5f;
    }
    // Drawn top-down, the order the picture is written in.
    static uint32_t pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
    const PixelFrame view{pixels, SCREEN_WIDTH, SCREEN_HEIGHT, false};
    Vector2 camera{options.x, options.y};
    world_calculate_sprite_lighting(camera, options.muzzle);
    raycaster_draw_view(camera, options.rotation, view);
    if (!write_view(view, options.out, options.scale)) {
        fprintf(stderr, "render-view: cannot write %s\n", options.out.c_str());
        return 1;
    }
    printf("render-view: %s at (%.3f, %.3f) facing %.4f rad -> %s (%dx%d)\n", mapPath, options.x, options.y,
           options.rotation, options.out.c_str(), SCREEN_WIDTH * options.scale,
           SCREEN_HEIGHT * options.scale);
    return 0;
}
