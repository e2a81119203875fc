// render-view: draws the 3D view of a level from a chosen camera into a PNG,
// the way the game would show it (without the guns, HUD and messages).
//
//   render-view --level 0 --at 64.5 60.5 --turn 90 --out view.png --scale 3
//
// The level's files are read relative to the working directory, as the game
// does: the sheet and the map of the level (or the ones given), and the sky
// from "Assets/sky.png".
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "cli.h"
#include "levelsource.h"
#include "raycaster.h"
#include "vantorline.h"
#include "world.h"

namespace {

// Filled by parse_options and only read by main afterwards. An empty sheet or map means the
// level's own file, and an empty root means the working directory stays as it is.
struct Options {
    int level = 0;
    std::string sheet;
    std::string map;
    std::string root;
    std::string out = "view.png";
    float x = 0.0f;
    float y = 0.0f;
    // Tells an explicit "--at 0 0" apart from no --at at all, since x and y are 0 in both cases.
    // When it stays false, main puts the camera on the spawn tile.
    bool haveCamera = false;
    float rotation = 0.0f;  // radians
    int scale = 1;
    float muzzle = 0.0f;
    bool noSprites = false;
};

enum Option {
    OPTION_LEVEL,
    OPTION_SHEET,
    OPTION_MAP,
    OPTION_ROOT,
    OPTION_AT,
    OPTION_TURN,
    OPTION_ROT,
    OPTION_MUZZLE,
    OPTION_NO_SPRITES,
    OPTION_OUT,
    OPTION_SCALE,
};

const CliOption OPTIONS[] = {
    {"--level", "N", "0 PRISON BREAK, 1 DOCK DANGER, 2 SHIP SHAPE (default 0)"},
    {"--sheet", "FILE", "sprite sheet to use instead of the level's own"},
    {"--map", "FILE", "map file, or level source (named .lvl), to use instead\nof the level's own"},
    {"--root", "DIR", "change to DIR first (the folder that holds Assets/)"},
    {"--at", "X Y",
     "position in tiles, each from 0 up to 128 (default:\n"
     "the centre of the PLAYERSPAWN tile, or 64.5 64.5)"},
    {"--turn", "DEGREES", "facing; 0 looks north (-y), 90 east (+x), 180 south"},
    {"--rot", "RADIANS", "facing in radians (the game's own unit), 0 to 2 pi"},
    {"--muzzle", "N", "muzzle light around the camera, 0 to 255 (default 0)"},
    {"--no-sprites", nullptr, "hide every sprite of the map"},
    {"--out", "FILE", "PNG to write (default view.png)"},
    {"--scale", "N", "enlarge each pixel to N x N (1 to 8, default 1)"},
};

const CliProgram PROGRAM = {
    "render-view",
    "[options]",
    "Renders the " TOLVE_VIEW_SIZE_TEXT
    " 3D view of a level from one camera and writes it as\n"
    "a PNG. The level is loaded as the game loads it: sprite sheet cut into the\n"
    "atlas, sky from \"Assets/sky.png\", the map file, static light, and the\n"
    "dynamic light of the lit sprites. Paths are relative to the working\n"
    "directory (see --root).",
    OPTIONS,
    11,
    "Example: render-view --level 1 --at 20.5 30.5 --turn 45 --scale 4 --out d.png",
};

constexpr double TWO_PI = 6.283185307179586;

bool take_float(CliParser* parser, int which, double low, double high, float& value) {
    double parsed = 0.0;
    if (!cli_double(parser, which, low, high, &parsed))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

// A camera stands inside the map's grid, as the player does.
bool take_position(CliParser* parser, int which, float& value) {
    double parsed = 0.0;
    if (!cli_parse_double(parser->values[which], 0.0, MAP_SIZE, &parsed) || parsed >= MAP_SIZE)
        return cli_refuse(parser, which, "a position in tiles from 0 up to 128");
    value = static_cast<float>(parsed);
    return true;
}

bool take(CliParser* parser, Options& options) {
    const char* value = parser->values[0];
    float degrees = 0.0f;
    switch (parser->option) {
    case OPTION_LEVEL: return cli_int(parser, 0, 0, VANTOR_LEVEL_COUNT - 1, &options.level);
    case OPTION_SHEET: options.sheet = value; return true;
    case OPTION_MAP: options.map = value; return true;
    case OPTION_ROOT: options.root = value; return true;
    case OPTION_OUT: options.out = value; return true;
    case OPTION_AT:
        options.haveCamera = true;
        return take_position(parser, 0, options.x) && take_position(parser, 1, options.y);
    case OPTION_TURN:
        if (!take_float(parser, 0, -1e6, 1e6, degrees))
            return false;
        options.rotation = std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f) * 3.14159265f / 180.0f;
        return true;
    case OPTION_ROT: return take_float(parser, 0, 0.0, TWO_PI, options.rotation);
    case OPTION_SCALE: return cli_int(parser, 0, 1, 8, &options.scale);
    case OPTION_MUZZLE: return take_float(parser, 0, 0.0, 255.0, options.muzzle);
    case OPTION_NO_SPRITES: options.noSprites = true; return true;
    }
    return false;
}

// CLI_RUN when the options make a picture, else the exit status (after one
// line, or the usage or version).
int parse_options(int argc, char** argv, Options& options) {
    CliParser parser;
    cli_begin(&parser, &PROGRAM, argc, argv);
    return cli_read_options(&parser, [&](CliParser* p) { return take(p, options); });
}

// Enlarges by repeating pixels, without blending. Integer division finds the source: at scale 3,
// output columns 0 to 2 read source column 0 and columns 3 to 5 read column 1, and rows work the
// same way.
bool write_view(const PixelFrame& view, const std::string& path, int scale) {
    int width = SCREEN_WIDTH * scale;
    int height = SCREEN_HEIGHT * scale;
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        const uint32_t* source = pixelframe_row(view, y / scale);
        // On a little-endian machine the top byte of each 32-bit pixel is the fourth in memory,
        // which is the alpha byte of R8G8B8A8, so OR with 0xFF000000 leaves the colour alone.
        for (int x = 0; x < width; x++) {
            // The view is shown opaque whatever alpha the textures carry.
            picture[static_cast<size_t>(y) * width + x] = source[x / scale] | 0xFF000000u;
        }
    }
    // Image has a non-const data pointer, hence the casts. It only borrows the vector's memory, so
    // it must not be passed to UnloadImage. raylib picks the file format from the extension of the
    // path.
    return ExportImage(Image{const_cast<void*>(static_cast<const void*>(picture.data())), width, height, 1,
                             PIXELFORMAT_UNCOMPRESSED_R8G8B8A8},
                       path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int status = parse_options(argc, argv, options); status != CLI_RUN) {
        return status;
    }
    if (!options.root.empty() && chdir(options.root.c_str()) != 0) {
        fprintf(stderr, "render-view: cannot change to %s\n", options.root.c_str());
        return 1;
    }
    if (!vantor_find_data(nullptr, "render-view")) {
        return 1;
    }
    // A level source is compiled as the game compiles it, and its `theme`
    // picks the sheet unless --sheet names one.
    if (!options.map.empty()) {
        CliParser parser;
        cli_begin(&parser, &PROGRAM, argc, argv);
        if (!levelsource_take_map_option(&parser, options.map.c_str()))
            return parser.status;
    }
    bool themed = !options.map.empty() && levelsource_is_source(options.map.c_str()) &&
                  vantor_map_override_theme >= 0 && vantor_map_override_theme < VANTOR_LEVEL_COUNT;
    const VantorLevel& level = vantor_levels[themed ? vantor_map_override_theme : options.level];
    const char* sheetPath = options.sheet.empty() ? level.spritesheet : options.sheet.c_str();
    const char* mapPath = options.map.empty() ? vantor_levels[options.level].map : options.map.c_str();
    // A view of a level that is not there would only mislead.
    for (const char* path : {mapPath, sheetPath}) {
        if (!cli_readable(path)) {
            fprintf(stderr, "render-view: cannot read \"%s\"\n", path);
            return 1;
        }
    }
    platform_console_quiet(true);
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
