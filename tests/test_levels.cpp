// The shipped levels as a player meets them: from the start tile, every
// pickup and every enemy spawner can be walked to (four-way steps between
// open tiles, not across solid thin walls; trap walls count as opened).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <fstream>
#include <memory>
#include <vector>

#include "content.h"
#include "mapc.h"
#include "messagePopup.h"
#include "tolve.h"

namespace {

std::unique_ptr<World> read_map(const char* path) {
    auto map = std::make_unique<World>();
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(map.get()), sizeof(World));
    EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(sizeof(World))) << path;
    return map;
}

bool open_tile(const World& m, int x, int y) {
    if (!tile_inside(x, y))
        return false;
    uint8_t wall = m.walls[tile_index(x, y)];
    return wall == 0 || wall == 50 || wall == 51;
}

// Tiles reachable from (sx, sy).
std::vector<bool> reachable_from(const World& m, int sx, int sy) {
    std::vector<bool> seen(MAP_TILES, false);
    std::vector<int> queue{tile_index(sx, sy)};
    seen[tile_index(sx, sy)] = true;
    for (size_t head = 0; head < queue.size(); head++) {
        int x = queue[head] / MAP_SIZE, y = queue[head] % MAP_SIZE;
        struct Step {
            int dx, dy;
            bool blocked;
        };
        const Step steps[4] = {
            {1, 0, m.eastEdgeSolid[tile_index(x, y)] != 0},
            {-1, 0, x > 0 && m.eastEdgeSolid[tile_index(x - 1, y)] != 0},
            {0, 1, m.southEdgeSolid[tile_index(x, y)] != 0},
            {0, -1, y > 0 && m.southEdgeSolid[tile_index(x, y - 1)] != 0},
        };
        for (const Step& s : steps) {
            int nx = x + s.dx, ny = y + s.dy;
            if (s.blocked || !open_tile(m, nx, ny) || seen[tile_index(nx, ny)])
                continue;
            seen[tile_index(nx, ny)] = true;
            queue.push_back(tile_index(nx, ny));
        }
    }
    return seen;
}

class ShippedLevel : public testing::TestWithParam<const char*> {};

TEST_P(ShippedLevel, EveryPickupAndSpawnerCanBeWalkedTo) {
    std::string path = std::string(TOLVE_SOURCE_DIR "/Assets/") + GetParam();
    auto map = read_map(path.c_str());
    int spawnX = -1, spawnY = -1;
    for (int x = 0; x < MAP_SIZE && spawnX < 0; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            int n = map->triggerIds[tile_index(x, y)];
            if (n > 0 && n < MAX_TRIGGERS && strcmp(map->triggers[n].data, "PLAYERSPAWN") == 0) {
                spawnX = x;
                spawnY = y;
                break;
            }
        }
    }
    ASSERT_GE(spawnX, 0) << "no start tile";
    std::vector<bool> reach = reachable_from(*map, spawnX, spawnY);
    int guns = 0;
    for (const Sprite& sprite : map->sprites) {
        if (!sprite.active || (sprite.frame != FRAME_GUN_PICKUP && sprite.frame != FRAME_HEALTH_PICKUP))
            continue;
        int x = static_cast<int>(sprite.x), y = static_cast<int>(sprite.y);
        guns += sprite.frame == FRAME_GUN_PICKUP ? 1 : 0;
        EXPECT_TRUE(tile_inside(x, y) && reach[tile_index(x, y)])
            << (sprite.frame == FRAME_GUN_PICKUP ? "gun" : "health") << " at (" << x << ", " << y << ")";
    }
    EXPECT_GE(guns, 1) << "every level has a gun to find";
    for (int i = 0; i < MAP_TILES; i++) {
        if (map->spawnerTypes[i] != SPAWN_NONE) {
            EXPECT_TRUE(reach[i]) << "spawner at (" << i / MAP_SIZE << ", " << i % MAP_SIZE << ")";
        }
    }
}

// Every message line fits the 320-pixel view with a margin, measured as the
// game measures it when it centres the text; the level compiler's measure
// (which warns about a line too wide) gives the same widths.
TEST_P(ShippedLevel, EveryMessageLineFitsTheView) {
    static Font font = LoadFont(TOLVE_SOURCE_DIR "/Assets/YoungSerif-Regular.otf");
    ASSERT_NE(font.id, 0u);
    ASSERT_TRUE(mapc_load_message_font(TOLVE_SOURCE_DIR "/Assets/YoungSerif-Regular.otf"));
    std::string path = std::string(TOLVE_SOURCE_DIR "/Assets/") + GetParam();
    auto map = read_map(path.c_str());
    int messages = 0;
    for (const Trigger& t : map->triggers) {
        if (t.type != TRIGGER_MESSAGE || t.data[0] == '\0')
            continue;
        messages++;
        std::string text(t.data, strnlen(t.data, sizeof(t.data)));
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = std::min(text.find('\n', start), text.size());
            std::string line = text.substr(start, end - start);
            float width = MeasureTextEx(font, line.c_str(), MESSAGE_FONT_SIZE, MESSAGE_SPACING).x;
            EXPECT_LE(width, MESSAGE_WIDEST_LINE) << "\"" << line << "\"";
            EXPECT_EQ(mapc_message_width(line), width) << "\"" << line << "\"";
            start = end + 1;
        }
        EXPECT_EQ(mapc_message_width(text),
                  MeasureTextEx(font, t.data, MESSAGE_FONT_SIZE, MESSAGE_SPACING).x);
    }
    EXPECT_GE(messages, 3);
}

INSTANTIATE_TEST_SUITE_P(Assets, ShippedLevel, testing::Values("PRISON.MAP", "DOCK.MAP", "SHIP.MAP"));

}  // namespace
