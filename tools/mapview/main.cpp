// mapview [options] MAP OUTPUT.png [SHEET.png] [SCALE]: draws a map file
// from above; with --map FILE in place of MAP, FILE may be a level source,
// compiled and refused as the game and the other tools take --map.
//
// Walls are filled with their texture's average colour (see-through walls
// hatched over the floor, trap walls with an orange frame); floors are
// shaded by what covers them (open sky bright, high ceilings a little
// darker, low ceilings darkest); high walls get a dotted frame; edges are
// lines on the tile border, solid ones thicker. Triggers are outlined and
// labelled with their number and kind (A alarm, M message, E event), the
// spawners with their kind (m monk, d dog, s static, r rocketeer,
// f floater), pickups as G / + badges, lit sprites as yellow rings, other
// sprites as dots (solid ones framed), the start as S and the exit as X.
// Without a sprite sheet every cell gets a fixed fallback colour.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "content.h"
#include "levelsource.h"
#include "tolve.h"
#include "world.h"

#include "stb_easy_font.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb cellColour[ATLAS_CELLS];

// Average of a cell's non-black texels; an all-black cell is dark grey.
void load_cell_colours(Image image) {
    const unsigned char* px = static_cast<const unsigned char*>(image.data);
    int w = image.width, h = image.height;
    for (int c = 0; c < ATLAS_CELLS; c++) {
        if (px == nullptr) {
            // Fallback: walls grey-brown, see-through blue-grey, floors sand.
            cellColour[c] = c == 0    ? Rgb{120, 110, 95}
                            : c < 64  ? Rgb{90 + (c * 37) % 60, 80 + (c * 53) % 40, 70 + (c * 29) % 30}
                            : c < 144 ? Rgb{90, 110, 130}
                                      : Rgb{150, 140, 110};
            continue;
        }
        long sum[3] = {0, 0, 0};
        long count = 0;
        int cx = (c % 16) * TEXTURE_SIZE, cy = (c / 16) * TEXTURE_SIZE;
        for (int y = cy; y < cy + TEXTURE_SIZE && y < h; y++) {
            for (int x = cx; x < cx + TEXTURE_SIZE && x < w; x++) {
                const unsigned char* p = px + (y * w + x) * 4;
                if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                    continue;
                for (int k = 0; k < 3; k++)
                    sum[k] += p[k];
                count++;
            }
        }
        cellColour[c] = count ? Rgb{static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                                    static_cast<int>(sum[2] / count)}
                              : Rgb{40, 40, 40};
    }
    UnloadImage(image);
}

struct Canvas {
    int w = 0, h = 0;
    std::vector<unsigned char> px;

    void set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        unsigned char* p = &px[(y * w + x) * 4];
        p[0] = static_cast<unsigned char>(std::clamp(c.r, 0, 255));
        p[1] = static_cast<unsigned char>(std::clamp(c.g, 0, 255));
        p[2] = static_cast<unsigned char>(std::clamp(c.b, 0, 255));
        p[3] = 255;
    }
    void fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; y++) {
            for (int x = x0; x < x1; x++)
                set(x, y, c);
        }
    }
    void frame(int x0, int y0, int x1, int y1, Rgb c, int step = 1) {
        for (int x = x0; x < x1; x += step) {
            set(x, y0, c);
            set(x, y1 - 1, c);
        }
        for (int y = y0; y < y1; y += step) {
            set(x0, y, c);
            set(x1 - 1, y, c);
        }
    }
    void disc(int cx, int cy, int r, Rgb c, bool ring = false) {
        for (int y = -r; y <= r; y++) {
            for (int x = -r; x <= r; x++) {
                int d = x * x + y * y;
                if (d <= r * r && (!ring || d >= (r - 1) * (r - 1)))
                    set(cx + x, cy + y, c);
            }
        }
    }
    // Text with a dark outline so it reads on any background.
    void text(int x, int y, const char* s, Rgb c) {
        static char buffer[60000];
        int quads = stb_easy_font_print(0, 0, const_cast<char*>(s), nullptr, buffer, sizeof(buffer));
        for (int pass = 0; pass < 2; pass++) {
            for (int q = 0; q < quads; q++) {
                const float* v = reinterpret_cast<const float*>(buffer + q * 4 * 16);
                int qx0 = x + static_cast<int>(v[0]), qy0 = y + static_cast<int>(v[1]);
                int qx1 = x + static_cast<int>(v[8]), qy1 = y + static_cast<int>(v[9]);
                if (pass == 0) {
                    fill(qx0 - 1, qy0 - 1, qx1 + 1, qy1 + 1, Rgb{0, 0, 0});
                } else {
                    fill(qx0, qy0, qx1, qy1, c);
                }
            }
        }
    }
};

Rgb shade(Rgb c, float f) {
    return Rgb{static_cast<int>(c.r * f), static_cast<int>(c.g * f), static_cast<int>(c.b * f)};
}

struct View {
    const World& m;
    int scale;
    int x0, y0, x1, y1;  // tile bounds drawn, [x0, x1) x [y0, y1)
    Canvas cv;

    int px(int tx) const { return (tx - x0) * scale; }
    int py(int ty) const { return (ty - y0) * scale; }

    // The drawn area: every open tile with a floor or a roof other than
    // cell 0 and every marked one, plus one tile
    // around.
    static uint64_t surface_key(const World& m, int i) {
        return static_cast<uint64_t>(m.walls[i]) | static_cast<uint64_t>(m.floors[i]) << 8 |
               static_cast<uint64_t>(m.ceilings[i]) << 16 | static_cast<uint64_t>(m.highCeilings[i]) << 24 |
               static_cast<uint64_t>(m.highWalls[i]) << 32;
    }

    // The surface most tiles share (rock or open sea around a level) is
    // background and does not widen the picture.
    uint64_t background_key() const {
        std::map<uint64_t, int> counts;
        for (int i = 0; i < MAP_TILES; i++)
            counts[surface_key(m, i)]++;
        auto most = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            if (it->second > most->second)
                most = it;
        }
        return most->first;
    }

    void find_bounds() {
        uint64_t background = background_key();
        x0 = MAP_SIZE, y0 = MAP_SIZE, x1 = 0, y1 = 0;
        for (int x = 0; x < MAP_SIZE; x++) {
            for (int y = 0; y < MAP_SIZE; y++) {
                int i = tile_index(x, y);
                bool trigger = m.triggerIds[i] > 0 && m.triggerIds[i] < MAX_TRIGGERS;
                if ((m.walls[i] == 0 && surface_key(m, i) != background) || trigger || m.spawnerTypes[i]) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                }
            }
        }
        if (x1 == 0)
            x0 = y0 = 0, x1 = y1 = MAP_SIZE;
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
        x1 = std::min(MAP_SIZE, x1 + 1), y1 = std::min(MAP_SIZE, y1 + 1);
    }

    void draw_tile(int x, int y) {
        int i = tile_index(x, y);
        int ax = px(x), ay = py(y), bx = ax + scale, by = ay + scale;
        float cover = m.ceilings[i] ? 0.45f : m.highCeilings[i] ? 0.7f : 1.0f;
        Rgb floor = shade(cellColour[m.floors[i]], cover);
        if (!m.ceilings[i] && !m.highCeilings[i])
            floor = Rgb{floor.r + 10, floor.g + 10, floor.b + 25};
        cv.fill(ax, ay, bx, by, floor);
        int w = m.walls[i];
        if (content_wall_stops_rays(w)) {
            cv.fill(ax, ay, bx, by, cellColour[w]);
            if (content_wall_is_trap(w))
                cv.frame(ax + 1, ay + 1, bx - 1, by - 1, Rgb{255, 140, 0});
        } else if (w >= CELL_SEE_THROUGH_FIRST) {
            for (int yy = ay; yy < by; yy++) {
                for (int xx = ax; xx < bx; xx++) {
                    if ((xx + yy) % 3 == 0)
                        cv.set(xx, yy, shade(cellColour[w], 0.45f));
                    else if ((xx - yy + 300) % 3 == 0)
                        cv.set(xx, yy, shade(cellColour[w], 1.3f));
                }
            }
        }
        if (m.highWalls[i])
            cv.frame(ax + 2, ay + 2, bx - 2, by - 2, shade(cellColour[m.highWalls[i]], 1.4f), 2);
        // Faint grid so tiles can be counted.
        cv.set(ax, ay, shade(floor, 0.6f));
    }

    void draw_edges(int x, int y) {
        int i = tile_index(x, y);
        int ax = px(x), ay = py(y);
        if (m.eastEdges[i]) {
            int t = m.eastEdgeSolid[i] ? 2 : 0;
            Rgb c = m.eastEdgeSolid[i] ? shade(cellColour[m.eastEdges[i]], 1.5f) : Rgb{230, 230, 230};
            cv.fill(ax + scale - 1 - t, ay, ax + scale + 1 + t, ay + scale, c);
        }
        if (m.southEdges[i]) {
            int t = m.southEdgeSolid[i] ? 2 : 0;
            Rgb c = m.southEdgeSolid[i] ? shade(cellColour[m.southEdges[i]], 1.5f) : Rgb{230, 230, 230};
            cv.fill(ax, ay + scale - 1 - t, ax + scale, ay + scale + 1 + t, c);
        }
    }

    void draw_marks(int x, int y, std::vector<bool>& labelled) {
        int i = tile_index(x, y);
        int ax = px(x), ay = py(y);
        // The trigger table has 255 records (0..254): number 255 names none.
        int n = m.triggerIds[i];
        if (n > 0 && n < MAX_TRIGGERS) {
            const Trigger& t = m.triggers[n];
            bool spawn = strcmp(t.data, CONTENT_PLAYER_SPAWN) == 0;
            bool exit = content_trigger_is_event(t, CONTENT_EVENT_NEXTMAP);
            Rgb c = spawn                       ? Rgb{255, 255, 255}
                    : exit                      ? Rgb{80, 255, 80}
                    : t.type == TRIGGER_ALARM   ? Rgb{255, 60, 60}
                    : t.type == TRIGGER_MESSAGE ? Rgb{80, 220, 255}
                                                : Rgb{255, 80, 255};
            cv.frame(ax, ay, ax + scale, ay + scale, c);
            if (spawn) {
                cv.text(ax + 2, ay + 1, "S", c);
            } else if (exit) {
                cv.text(ax + 2, ay + 1, "X", c);
            } else if (!labelled[n]) {
                labelled[n] = true;
                const ContentName* type = content_value_find(content_trigger_types, t.type);
                char label[16];
                snprintf(label, sizeof label, "%d%c", n, type != nullptr ? type->letter : '-');
                cv.text(ax + 1, ay + 1, label, c);
            }
        }
        int s = m.spawnerTypes[i];
        if (s) {
            char label[2] = {spawn_letter(s), 0};
            cv.disc(ax + scale / 2, ay + scale / 2, scale / 2 - 1, Rgb{200, 20, 20});
            cv.text(ax + scale / 2 - 2, ay + scale / 2 - 4, label, Rgb{255, 255, 255});
        }
    }

    void draw_sprites() {
        for (const Sprite& s : m.sprites) {
            // A NaN position passes every comparison below; it is nowhere.
            if (!s.active || !std::isfinite(s.x) || !std::isfinite(s.y))
                continue;
            if (s.x < x0 || s.y < y0 || s.x >= x1 || s.y >= y1)
                continue;
            int cx = static_cast<int>((s.x - x0) * scale), cy = static_cast<int>((s.y - y0) * scale);
            if (content_frame_is_pickup(s.frame)) {
                bool gun = s.frame == FRAME_GUN_PICKUP;
                cv.disc(cx, cy, scale / 2, gun ? Rgb{250, 200, 0} : Rgb{0, 170, 60});
                cv.text(cx - 2, cy - 4, gun ? "G" : "+", Rgb{255, 255, 255});
            } else if (s.light > 0) {
                cv.disc(cx, cy, scale / 2, Rgb{255, 230, 90}, true);
                cv.disc(cx, cy, 2, Rgb{255, 240, 150});
            } else {
                Rgb c = s.frame >= 0 && s.frame < ATLAS_CELLS ? cellColour[s.frame] : Rgb{255, 0, 255};
                int r = std::max(2, scale / 4);
                if (s.solid)
                    cv.disc(cx, cy, r + 1, Rgb{0, 0, 0});
                cv.disc(cx, cy, r, shade(c, 1.2f));
            }
        }
    }

    void draw() {
        find_bounds();
        cv.w = (x1 - x0) * scale;
        int mapHeight = (y1 - y0) * scale;
        cv.h = mapHeight + KEY_HEIGHT;
        cv.px.assign(static_cast<size_t>(cv.w) * cv.h * 4, 0);
        for (int x = x0; x < x1; x++) {
            for (int y = y0; y < y1; y++)
                draw_tile(x, y);
        }
        for (int x = x0; x < x1; x++) {
            for (int y = y0; y < y1; y++)
                draw_edges(x, y);
        }
        draw_sprites();
        std::vector<bool> labelled(MAX_TRIGGERS);
        for (int y = y0; y < y1; y++) {
            for (int x = x0; x < x1; x++)
                draw_marks(x, y, labelled);
        }
        draw_key(mapHeight);
    }

    static constexpr int KEY_HEIGHT = 30;

    // Two lines under the map saying what the marks mean.
    void draw_key(int top) {
        std::string triggers = "S start  X exit  triggers:";
        const char* gap = " ";
        for (const ContentName& type : content_trigger_types) {
            if (type.value != TRIGGER_NONE) {
                triggers += std::string(gap) + "n" + type.letter + " " + type.name;
                gap = "  ";
            }
        }
        std::string spawns;
        for (int s = SPAWN_NONE + 1; s <= CONTENT_KIND_COUNT; s++) {
            if (const ContentKind* kind = spawn_kind(s))
                spawns += std::string(1, kind->name[0]) + " " + kind->name + "  ";
        }
        cv.text(4, top + 4, triggers.c_str(), Rgb{230, 230, 230});
        cv.text(4, top + 17, (spawns + "G gun  + health  ring: light").c_str(), Rgb{230, 230, 230});
    }

    // The kind a spawner value creates, and its letter: its name's first.
    static const ContentKind* spawn_kind(int spawn) {
        EnemyKind kind = ENEMY_STATIC;
        return content_kind_for_spawn(spawn, &kind) ? &content_kind(kind) : nullptr;
    }
    static char spawn_letter(int spawn) {
        const ContentKind* kind = spawn_kind(spawn);
        return kind != nullptr ? kind->name[0] : '?';
    }
};

const CliOption OPTIONS[] = {
    {"--map", "FILE", "map file, or level source (named .lvl), to draw in place\nof MAP"},
};

const CliProgram PROGRAM = {
    "mapview",
    "[options] MAP OUTPUT.png [SHEET.png] [SCALE]\n--map FILE OUTPUT.png [SHEET.png] [SCALE]",
    "Draws the map file MAP from above into the PNG OUTPUT.png, SCALE pixels per\n"
    "tile (4 to 64, default 12), with a key under it. Walls take the average\n"
    "colour of their cell in the sprite sheet SHEET.png; without one every\n"
    "cell gets a fixed colour. Triggers, spawners, pickups, lights, the start\n"
    "(S) and the exit (X) are marked. With --map the level may be a source,\n"
    "compiled as the game compiles it.",
    OPTIONS,
    1,
    "Example: mapview --map levels/prison.lvl prison.png Assets/prison.png 8",
};

constexpr long SCALE_LOW = 4, SCALE_HIGH = 64, SCALE_DEFAULT = 12;

}  // namespace

int main(int argc, char** argv) {
    CliParser parser;
    cli_begin(&parser, &PROGRAM, argc, argv);
    // MAP OUTPUT.png [SHEET.png] [SCALE], or --map FILE and the rest.
    const char* args[4] = {};
    const char* mapOption = nullptr;
    int count = 0;
    for (int next = cli_next(&parser); next != CLI_END; next = cli_next(&parser)) {
        if (next == CLI_STOP)
            return parser.status;
        if (next != CLI_ARGUMENT) {
            mapOption = parser.values[0];
            continue;
        }
        if (count == 4)
            return cli_usage_error(&parser, "unexpected argument \"%s\"", parser.values[0]);
        args[count++] = parser.values[0];
    }
    if (mapOption != nullptr) {
        if (count == 4)
            return cli_usage_error(&parser, "unexpected argument \"%s\"", args[3]);
        std::copy_backward(args, args + 3, args + 4);
        args[0] = mapOption;
        count++;
    }
    if (count < 2)
        return cli_usage_error(&parser,
                               mapOption != nullptr ? "needs OUTPUT.png" : "needs MAP and OUTPUT.png");
    const char* mapPath = args[0];
    const char* outPath = args[1];
    const char* sheetPath = args[2];
    long scale = SCALE_DEFAULT;
    if (args[3] != nullptr && !cli_parse_long(args[3], SCALE_LOW, SCALE_HIGH, &scale)) {
        return cli_fail(&parser, CLI_EXIT_USAGE, "SCALE takes a whole number from %ld to %ld, not \"%s\"",
                        SCALE_LOW, SCALE_HIGH, args[3]);
    }
    // Every failure below is this tool's own one line (a source that does
    // not compile: the compiler's lines, then that one).
    platform_console_quiet(true);
    SetTraceLogLevel(LOG_ERROR);
    if (mapOption != nullptr && !levelsource_take_map_option(&parser, mapOption))
        return parser.status;
    for (const char* path : {mapPath, sheetPath}) {
        if (path != nullptr && !cli_readable(path))
            return cli_fail(&parser, CLI_EXIT_FAILED, "cannot read \"%s\"", path);
    }
    auto map = std::make_unique<World>();
    if (const World* compiled = mapOption != nullptr ? world_map_image(mapOption) : nullptr) {
        memcpy(map.get(), compiled, sizeof(World));
    } else {
        // Judged by its size first, as the game judges it: a huge file is never read.
        long long fileSize = 0;
        unsigned char* file = platform_load_file_of_size(mapPath, sizeof(World), &fileSize);
        if (file == nullptr) {
            return cli_fail(&parser, CLI_EXIT_FAILED, "%s is not a %zu-byte map file", mapPath,
                            sizeof(World));
        }
        memcpy(map.get(), file, sizeof(World));
        UnloadFileData(file);
    }
    Image sheet = sheetPath != nullptr ? LoadImage(sheetPath) : Image{};
    if (sheetPath != nullptr && sheet.data == nullptr) {
        return cli_fail(&parser, CLI_EXIT_FAILED, "%s is not a picture this tool can read", sheetPath);
    }
    load_cell_colours(sheet);
    View view{*map, static_cast<int>(scale), 0, 0, 0, 0, {}};
    view.draw();
    Image picture{view.cv.px.data(), view.cv.w, view.cv.h, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    if (!ExportImage(picture, outPath)) {
        return cli_fail(&parser, CLI_EXIT_FAILED, "cannot write %s", outPath);
    }
    return 0;
}
