// Loading a map file into the level record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <memory>

#include "content.h"
#include "platform/platform_test.h"
#include "test_support.h"
#include "world.h"

namespace {

// A small valid map built in memory: a few layers, triggers and sprites.
std::unique_ptr<World> make_map() {
    // Allocated on the heap because a World is several hundred kilobytes, a heavy load for a stack
    // frame.
    auto map = std::make_unique<World>();
    // Zeroing the raw bytes leaves every sprite inactive and every layer empty, so a test sees
    // only what it sets itself.
    memset(map.get(), 0, sizeof(World));
    map->walls[tile_index(3, 4)] = 7;
    map->floors[tile_index(5, 6)] = 9;
    map->triggerIds[tile_index(10, 11)] = 2;
    map->spawnerTypes[tile_index(20, 21)] = 4;
    strcpy(map->triggers[2].data, "PLAYERSPAWN");
    map->triggers[2].activable = 1;
    map->triggers[2].type = 3;
    // A count that a fresh level must not inherit: loading has to bring it back to 0.
    map->triggers[2].activationCount = 9;
    return map;
}

// The load's return value goes out through the pointer, because the function itself returns the
// text printed during the load.
std::string load_capturing(const std::string& path, int* result) {
    test_console_begin();
    *result = world_load(path.c_str());
    return test_console_end();
}

TEST(WorldLoad, CopiesLayersTriggersAndSpawners) {
    auto map = make_map();
    int result = 0;
    std::string out = load_capturing(test_write_map(*map, "basic.map"), &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "Found 0 pickups\n");
    EXPECT_EQ(world.walls[tile_index(3, 4)], 7);
    EXPECT_EQ(world.floors[tile_index(5, 6)], 9);
    EXPECT_EQ(world.triggerIds[tile_index(10, 11)], 2);
    EXPECT_EQ(world.spawnerTypes[tile_index(20, 21)], 4);
    // The loader also fills this second table from the spawner layer, outside the World record.
    EXPECT_EQ(world_untriggered_spawners[tile_index(20, 21)], 4);
    EXPECT_STREQ(world.triggers[2].data, "PLAYERSPAWN");
    EXPECT_EQ(world.triggers[2].activationCount, 0);
}

// A file that is no map keeps the previous level, says so on standard
// output as it always has, and names the file and its size on standard
// error; a file of 2 GB is judged by its size alone, never read.
TEST(WorldLoad, WrongSizeKeepsThePreviousLevelAndNamesTheFile) {
    auto map = make_map();
    int result = 0;
    load_capturing(test_write_map(*map, "good.map"), &result);
    ASSERT_EQ(result, 1);

    // Differs from the good map at one wall, 33 against 7, so a rejected file that was copied even
    // in part would show up there.
    auto other = make_map();
    other->walls[tile_index(3, 4)] = 33;
    std::string huge = test_scratch_path("huge.map");
    FILE* file = fopen(huge.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Sets the length without writing 2 GB of data. The size is 2 to the power 31, one more than a
    // signed 32-bit integer can hold, so a size kept in one would come out wrong.
    ASSERT_EQ(ftruncate(fileno(file), 2147483648LL), 0);
    fclose(file);
    struct Case {
        std::string path;
        const char* size;
    };
    // One byte either side of the valid 359284, so only an exact match is accepted.
    const Case cases[] = {
        {test_write_map(*other, "short.map", WORLD_FILE_SIZE - 1), "359283 bytes"},
        {test_write_map(*other, "long.map", WORLD_FILE_SIZE + 1), "359285 bytes"},
        {test_write_file("empty.map", "", 0), "0 bytes"},
        {huge, "2147483648 bytes"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the text and the line count checked below belong to
        // this load alone.
        PlatformConsoleCapture console;
        result = world_load(c.path.c_str());
        EXPECT_EQ(result, 0) << c.path;
        EXPECT_STREQ(console.out(), "ERROR: Bad map data\n") << c.path;
        std::string err = console.err();
        EXPECT_NE(err.find(c.path), std::string::npos) << err;
        EXPECT_NE(err.find(c.size), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(world.walls[tile_index(3, 4)], 7) << c.path;
    }
    remove(huge.c_str());

    // A missing map still gives the open default level, now with a line.
    PlatformConsoleCapture console;
    std::string missing = test_scratch_path("missing.map");
    // The result is 0, the same as for a wrong size, but the level is replaced: the wall that was
    // 7 is now 0. A caller cannot tell the two failures apart by the return value.
    EXPECT_EQ(world_load(missing.c_str()), 0);
    EXPECT_STREQ(console.out(), "");
    EXPECT_NE(std::string(console.err()).find(missing), std::string::npos) << console.err();
    EXPECT_EQ(world.walls[tile_index(3, 4)], 0);
}

// A solid flag is cleared where its edge tile is 0. Where there is an edge the flag keeps its
// stored value, so 3 stays 3 and is not reduced to 1.
TEST(WorldLoad, SolidFlagsNeedAnEdge) {
    auto map = make_map();
    map->eastEdgeSolid[tile_index(1, 1)] = 1;  // no east edge there
    map->eastEdges[tile_index(2, 2)] = 70;
    map->eastEdgeSolid[tile_index(2, 2)] = 1;
    map->southEdgeSolid[tile_index(4, 4)] = 1;  // no south edge there
    map->southEdges[tile_index(5, 5)] = 71;
    map->southEdgeSolid[tile_index(5, 5)] = 3;
    int result = 0;
    load_capturing(test_write_map(*map, "edges.map"), &result);
    EXPECT_EQ(world.eastEdgeSolid[tile_index(1, 1)], 0);
    EXPECT_EQ(world.eastEdgeSolid[tile_index(2, 2)], 1);
    EXPECT_EQ(world.southEdgeSolid[tile_index(4, 4)], 0);
    EXPECT_EQ(world.southEdgeSolid[tile_index(5, 5)], 3);
}

TEST(WorldLoad, LightAreaOfTheFileIsIgnored) {
    auto clean = make_map();
    auto garbage = make_map();
    for (int i = 0; i < MAP_TILES; i++) {
        // Gives each tile a different and implausible value, starting at -123456, so light taken
        // from the file could not pass for computed light.
        garbage->lightMap[i] = i * 7919 - 123456;
    }
    int result = 0;
    load_capturing(test_write_map(*clean, "light-clean.map"), &result);
    auto expected = std::make_unique<int32_t[]>(MAP_TILES);
    // Copied out because the second load overwrites the same global light map.
    memcpy(expected.get(), world.lightMap, sizeof(world.lightMap));
    load_capturing(test_write_map(*garbage, "light-garbage.map"), &result);
    EXPECT_EQ(memcmp(expected.get(), world.lightMap, sizeof(world.lightMap)), 0);
    // Open sky all around gives the brightest static light.
    EXPECT_EQ(world.lightMap[tile_index(60, 60)], 118);
}

TEST(WorldLoad, ListsActivePickupsOnly) {
    auto map = make_map();
    map->sprites[3] = Sprite{};
    map->sprites[3].active = 1;
    map->sprites[3].frame = FRAME_GUN_PICKUP;
    map->sprites[8].active = 0;
    map->sprites[8].frame = FRAME_HEALTH_PICKUP;
    map->sprites[9].active = 1;
    map->sprites[9].frame = FRAME_GUN_PICKUP;
    // Emptied by hand so that the null check on entry 2 cannot be met by, or fail on, a pointer
    // from an earlier load.
    for (Sprite*& entry : world_pickup_sprites) {
        entry = nullptr;
    }
    int result = 0;
    std::string out = load_capturing(test_write_map(*map, "pickups.map"), &result);
    EXPECT_EQ(out, "Found 2 pickups\n");
    // The list is packed: sprite 8 is inactive and skipped, so sprite 9 takes entry 1. Entries
    // point into the global world, not into the map the test built.
    EXPECT_EQ(world_pickup_sprites[0], &world.sprites[3]);
    EXPECT_EQ(world_pickup_sprites[1], &world.sprites[9]);
    EXPECT_EQ(world_pickup_sprites[2], nullptr);
}

TEST(WorldLoad, MoreThanFortyEightPickupsKeepsTheFirstFortyEight) {
    auto map = make_map();
    for (int i = 0; i < 60; i++) {
        map->sprites[i].active = 1;
        // Alternates the two kinds, which share one list and one limit.
        map->sprites[i].frame = i % 2 ? FRAME_GUN_PICKUP : FRAME_HEALTH_PICKUP;
    }
    for (Sprite*& entry : world_pickup_sprites) {
        entry = nullptr;
    }
    int result = 0;
    std::string out = load_capturing(test_write_map(*map, "many-pickups.map"), &result);
    // The message gives the number kept, not the 60 in the file. They are kept in sprite order, so
    // the last entry is sprite 47.
    EXPECT_EQ(out, "Found 48 pickups\n");
    EXPECT_EQ(world_pickup_sprites[MAX_PICKUPS - 1], &world.sprites[47]);
}

TEST(WorldLoad, SpriteCopyRules) {
    auto map = make_map();
    Sprite& stored = map->sprites[5];
    stored.active = 1;
    stored.solid = 1;
    stored.directional = 1;
    stored.frame = 160;
    stored.x = 2.5f;
    stored.y = 3.5f;
    stored.z = -4.0f;
    stored.light = 64;
    stored.flash = 1;
    stored.priority = 7;
    stored.angle = 1.0f;
    stored.screenX = 99.0f;
    stored.depth = 42.0f;

    // Set before the load, with values unlike those in the file, to tell a field that is kept
    // (2.25) from one that is copied (1.0) or cleared (0).
    world.sprites[5].angle = 2.25f;
    world.sprites[5].screenX = 17.0f;
    // Slot 6 is inactive in the file, which shows that the depth is cleared for unused sprites
    // too.
    world.sprites[6].depth = 5.0f;
    int result = 0;
    load_capturing(test_write_map(*map, "sprites.map"), &result);
    const Sprite& loaded = world.sprites[5];
    EXPECT_EQ(loaded.active, 1);
    EXPECT_EQ(loaded.solid, 1);
    EXPECT_EQ(loaded.directional, 1);
    EXPECT_EQ(loaded.frame, 160);
    EXPECT_FLOAT_EQ(loaded.x, 2.5f);
    EXPECT_FLOAT_EQ(loaded.y, 3.5f);
    EXPECT_FLOAT_EQ(loaded.z, -4.0f);
    EXPECT_EQ(loaded.light, 64);
    EXPECT_EQ(loaded.flash, 1);
    EXPECT_EQ(loaded.priority, 7);
    // Run-time fields keep what the slot had; depth is cleared everywhere.
    EXPECT_FLOAT_EQ(loaded.angle, 2.25f);
    EXPECT_FLOAT_EQ(loaded.screenX, 17.0f);
    EXPECT_FLOAT_EQ(loaded.depth, 0.0f);
    EXPECT_FLOAT_EQ(world.sprites[6].depth, 0.0f);
}

TEST(WorldLoad, TriggerTextWithoutTerminatorIsCut) {
    auto map = make_map();
    // Fills the whole field and leaves no room for a terminator. The loaded text must end inside
    // the field, or strlen would run on into the data behind it.
    memset(map->triggers[4].data, 'A', TRIGGER_DATA_SIZE);
    int result = 0;
    load_capturing(test_write_map(*map, "long-text.map"), &result);
    EXPECT_EQ(strlen(world.triggers[4].data), 127u);
}

TEST(WorldLoad, MissingFileGivesStripedOpenLevel) {
    auto map = make_map();
    map->walls[tile_index(0, 0)] = 5;
    map->sprites[0].active = 1;
    map->eastEdges[tile_index(9, 9)] = 70;
    map->eastEdgeSolid[tile_index(9, 9)] = 1;
    int result = 0;
    // Loads a level with known contents first, so the zeros checked below come from the default
    // level and not from a world that was empty anyway.
    load_capturing(test_write_map(*map, "before-missing.map"), &result);

    std::string out = load_capturing(test_scratch_path("no-such.map"), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(world.walls[tile_index(0, 0)], 0);
    EXPECT_EQ(world.sprites[0].active, 0);
    EXPECT_EQ(world.eastEdges[tile_index(9, 9)], 0);
    // The default level clears the edge tile but not its solid flag, so here a flag can stand
    // without an edge, unlike after loading a file.
    EXPECT_EQ(world.eastEdgeSolid[tile_index(9, 9)], 1);  // kept from before
    for (int x = 0; x < 4; x++) {
        for (int y = 0; y < 4; y++) {
            // The floor runs in diagonal stripes of three tiles: (0, 0) is 240, (1, 0) is 241, (1,
            // 1) is 242 and (1, 2) is 240 again.
            EXPECT_EQ(world.floors[tile_index(x, y)], 240 + (x + y) % 3);
            EXPECT_EQ(world.highCeilings[tile_index(x, y)], 240);
            EXPECT_EQ(world.ceilings[tile_index(x, y)], 0);
        }
    }
    EXPECT_EQ(world.spawnerTypes[tile_index(20, 21)], 0);
    EXPECT_EQ(world_untriggered_spawners[tile_index(20, 21)], 0);
}

}  // namespace
