// The map viewer run on a damaged map: sprites at NaN or infinite positions
// and trigger tiles numbered 255 must neither crash it nor read past its
// tables (the sanitizer build checks the reads).
#include <gtest/gtest.h>

#ifdef TOLVE_MAPVIEW_TOOL

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "test_support.h"

namespace {

TEST(MapView, DrawsADamagedMapWithoutReadingPastItsTables) {
    auto map = std::make_unique<World>();
    for (int x = 10; x < 20; x++) {
        for (int y = 10; y < 20; y++)
            map->floors[tile_index(x, y)] = 1;
    }
    map->triggerIds[tile_index(12, 12)] = 255;  // one past the last record
    map->triggerIds[tile_index(13, 12)] = 254;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float positions[][2] = {{nan, 12.0f}, {12.0f, nan}, {inf, 12.0f}, {12.0f, -inf}, {14.5f, 14.5f}};
    int i = 0;
    for (const auto& p : positions) {
        Sprite& s = map->sprites[i++];
        s.active = 1;
        s.x = p[0];
        s.y = p[1];
        s.frame = 3;
    }
    std::string path = test_write_map(*map, "damaged.MAP");
    std::string picture = test_scratch_path("damaged.png");
    std::string command = std::string(TOLVE_MAPVIEW_TOOL) + " " + path + " " + picture + " 2>&1";
    int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st;
    EXPECT_EQ(stat(picture.c_str(), &st), 0);
}

}  // namespace

#endif
