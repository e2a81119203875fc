// The shipped levels as a player meets them: from the start tile, every
// pickup can be walked to within its reach and every enemy spawner's tile
// walked onto, by the level compiler's walk (trap walls open as the traps
// on the way are sprung).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <fstream>
#include <memory>
#include <vector>

#include "content.h"
#include "mapc.h"
#include "messagePopup.h"
#include "tolve.h"
#include "walk.h"

namespace {

// Reads the file's bytes straight over a World, so the file must hold at least sizeof(World) bytes
// in the same layout. A missing or short file fails the count check, but the map is still
// returned, since a fatal assertion can't be used in a function that returns a value.
std::unique_ptr<World> read_map(const char* path) {
    auto map = std::make_unique<World>();
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(map.get()), sizeof(World));
    EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(sizeof(World))) << path;
    return map;
}

// Whether a player the level compiler's walk takes round comes within a
// pickup's reach of (x, y) (closer than one tile).
bool within_reach(const MapcWalk& walk, float x, float y) {
    for (int px = static_cast<int>((x - 1.0f) * WALK_STEPS); px <= static_cast<int>((x + 1.0f) * WALK_STEPS);
         px++) {
        for (int py = static_cast<int>((y - 1.0f) * WALK_STEPS);
             py <= static_cast<int>((y + 1.0f) * WALK_STEPS); py++) {
            if (px < 0 || py < 0 || px >= WALK_SIZE || py >= WALK_SIZE)
                continue;
            Vector2 at = mapc_walk_at(walk, mapc_walk_point(px, py));
            if (mapc_walk_reached(walk, mapc_walk_point(px, py)) && hypotf(at.x - x, at.y - y) < 1.0f)
                return true;
        }
    }
    return false;
}

class ShippedLevel : public testing::TestWithParam<const char*> {};

TEST_P(ShippedLevel, EveryPickupAndSpawnerCanBeWalkedTo) {
    std::string path = std::string(TOLVE_SOURCE_DIR "/Assets/") + GetParam();
    auto map = read_map(path.c_str());
    std::vector<int> spawn = mapc_event_tiles(*map, CONTENT_PLAYER_SPAWN);
    ASSERT_EQ(spawn.size(), 1u) << "one start tile";
    auto walk = std::make_unique<MapcWalk>();
    walk->everywhere = true;
    mapc_walk(*walk, *map, spawn[0]);
    int guns = 0;
    for (const Sprite& sprite : map->sprites) {
        if (!sprite.active || (sprite.frame != FRAME_GUN_PICKUP && sprite.frame != FRAME_HEALTH_PICKUP))
            continue;
        guns += sprite.frame == FRAME_GUN_PICKUP ? 1 : 0;
        EXPECT_TRUE(within_reach(*walk, sprite.x, sprite.y))
            << (sprite.frame == FRAME_GUN_PICKUP ? "gun" : "health") << " at (" << sprite.x << ", "
            << sprite.y << ")";
    }
    EXPECT_GE(guns, 1) << "every level has a gun to find";
    for (int i = 0; i < MAP_TILES; i++) {
        if (map->spawnerTypes[i] != SPAWN_NONE) {
            EXPECT_TRUE(walk->seen[i]) << "spawner at (" << i / MAP_SIZE << ", " << i % MAP_SIZE << ")";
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
