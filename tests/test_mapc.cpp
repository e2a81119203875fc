// The level compiler: what a source turns into, the errors it reports, and
// the shipped levels matching the committed map files byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "content.h"
#include "mapc.h"
#include "messagePopup.h"
#include "sprite.h"
#include "test_support.h"
#include "world.h"

namespace {

const std::string SMALL = TOLVE_SOURCE_DIR "/tests/data/mapc/small.lvl";

// Compiles the small level with one piece of text replaced.
std::vector<std::string> compile_edited(const std::string& from, const std::string& to) {
    std::string text = test_read_file(SMALL);
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    auto map = std::make_unique<World>();
    std::vector<std::string> errors;
    EXPECT_FALSE(mapc_compile("small.lvl", text, *map, errors));
    return errors;
}

TEST(Mapc, SmallLevelFillsTheRecord) {
    auto map = std::make_unique<World>();
    std::vector<std::string> errors;
    ASSERT_TRUE(mapc_compile_file(SMALL, *map, errors)) << (errors.empty() ? "" : errors[0]);
    const World& m = *map;
    EXPECT_EQ(m.walls[tile_index(0, 0)], 1);
    EXPECT_EQ(m.walls[tile_index(3, 1)], 64);
    EXPECT_EQ(m.ceilings[tile_index(1, 1)], 24);
    EXPECT_EQ(m.floors[tile_index(5, 1)], 52);
    EXPECT_EQ(m.ceilings[tile_index(5, 1)], 0);
    EXPECT_EQ(m.walls[tile_index(1, 3)], 50);
    EXPECT_EQ(m.southEdges[tile_index(3, 1)], 34);
    EXPECT_EQ(m.southEdgeSolid[tile_index(3, 1)], 0);
    EXPECT_EQ(m.triggerIds[tile_index(1, 1)], 1);
    EXPECT_EQ(m.triggerIds[tile_index(1, 4)], 2);
    EXPECT_EQ(m.spawnerTypes[tile_index(4, 1)], SPAWN_MONK);
    // The compiler leaves the static light at zero; world_calculate_light is what fills lightMap.
    EXPECT_EQ(m.lightMap[tile_index(1, 1)], 0);
    EXPECT_EQ(m.triggers[3].activable, TRIGGER_ONCE);
    EXPECT_EQ(m.triggers[3].type, TRIGGER_MESSAGE);
    EXPECT_STREQ(m.triggers[3].data, "Hello");
    // Trigger numbers run from 1 to 254, so record 0 belongs to no trigger and stays empty.
    EXPECT_EQ(m.triggers[0].type, 0);
    // Free sprites first, then the marks in reading order.
    EXPECT_EQ(m.sprites[0].frame, FRAME_GUN_PICKUP);
    EXPECT_FLOAT_EQ(m.sprites[0].x, 2.5f);
    EXPECT_EQ(m.sprites[1].frame, FRAME_HEALTH_PICKUP);
    // Mark M is the third character of row 1 (".SM.mt.."), so it lies on tile (2, 1) and its
    // sprite stands at that tile's centre, (2.5, 1.5).
    EXPECT_FLOAT_EQ(m.sprites[1].x, 2.5f);
    EXPECT_FLOAT_EQ(m.sprites[1].y, 1.5f);
    const Sprite& torch = m.sprites[2];
    EXPECT_EQ(torch.active, 1);
    EXPECT_EQ(torch.solid, 1);
    EXPECT_EQ(torch.light, 64);
    EXPECT_EQ(torch.priority, 10);
    // Mark t is on tile (5, 1). Its x is the tile's centre, but its y is 1.2 and not 1.5, so a
    // mark can place its sprite off centre within the tile.
    EXPECT_FLOAT_EQ(torch.x, 5.5f);
    EXPECT_FLOAT_EQ(torch.y, 1.2f);
    // The remaining mark, m on tile (4, 1), becomes a spawner type and takes no sprite slot, so
    // the list ends after three.
    EXPECT_EQ(m.sprites[3].active, 0);
}

TEST(Mapc, ReportsEachErrorWithItsPosition) {
    std::string text128(128, 'a');
    std::string manyPickups;
    for (int i = 0; i < 47; i++)
        manyPickups += "sprite 2.5 2.5 217\n";
    struct Case {
        const char* what;
        std::string from, to, expected;
    } cases[] = {
        {"unknown tile", "#..B.,,#", "#..B.,?#",
         "small.lvl:26:7: unknown tile character '?' (its other uses are not reported)"},
        {"unknown mark", ".SM.mt..", ".SM.mt.q",
         "small.lvl:39:8: unknown mark character 'q' (its other uses are not reported)"},
        {"trigger number", "trigger 3 once", "trigger 255 once",
         "small.lvl:15:9: trigger number 255 is outside 1..254"},
        {"doubled spawn", ".SM.mt..", ".SM.mtS.", "small.lvl:39:7: second \"PLAYERSPAWN\" tile at (6, 1)"},
        {"missing spawn", "event \"PLAYERSPAWN\"", "message \"Hi\"",
         "small.lvl:1:1: no \"PLAYERSPAWN\" tile"},
        {"long text", "\"Hello\"", "\"" + text128 + "\"",
         "small.lvl:15:24: text of 128 characters; at most 127 fit"},
        // 2 pickups in the source plus 47 more: the 49th is the health pack of mark M.
        {"49 pickups", "grid tiles", manyPickups + "grid tiles",
         "small.lvl:86:3: more than 48 gun and health pickups"},
        {"frame", "sprite 2.5 2.5 216", "sprite 2.5 2.5 250 directional",
         "small.lvl:23:16: sprite frame 250 (+7 when directional) is outside the atlas"},
        {"solid edge", "east=36:solid", "east=0:solid", "small.lvl:11:8: solid edge without an edge texture"},
        {"trap never fires", "trigger 4 once", "trigger 4 never",
         "small.lvl:42:2: \"NEXTMAP\" tile (1, 4) cannot be reached from the \"PLAYERSPAWN\" tile (1, 1)"},
        {"spawner in a wall", "........\n.X", "..m.....\n.X",
         "small.lvl:41:3: spawner inside a wall at (2, 3)"},
        {"sprite in a wall", "........\n.X", "..t.....\n.X",
         "small.lvl:41:3: sprite inside a wall at (2, 3)"},
        {"doubled tile", "tile , floor=52", "tile . floor=52",
         "small.lvl:8:6: legend character '.' defined twice"},
        {"doubled edge", "edge - south=34", "edge | south=34",
         "small.lvl:12:6: legend character '|' defined twice"},
        {"two-character legend", "tile , floor=52", "tile ,, floor=52",
         "small.lvl:8:6: expected one legend character"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors = compile_edited(c.from, c.to);
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_EQ(errors[0], c.expected) << c.what;
    }
}

// A trap that fires once opens only the walls around the first of its tiles
// the player steps on: entered from its far tile, this one leaves the exit
// shut, so the level is refused. Firing on every entry, it is fine.
TEST(Mapc, TrapFiringOnceMustOpenTheWayFromEachOfItsTiles) {
    // The player starts at (7, 1) with a trap tile at each end of the corridor, (1, 1) and (13,
    // 1). The T wall at (2, 2) closes off the exit at (2, 3) and touches only the near trap tile,
    // at a corner. Blank lines in the marks grid count as rows 0 and 2; without them the marks
    // would land on other tiles.
    const std::string level = R"(cell stone 1
tile # wall=stone
tile . floor=0
tile T wall=50
trigger 1 once event "PLAYERSPAWN"
trigger 2 once event "NEXTMAP"
trigger 3 HOW event "TRAP"
mark S trigger 1
mark X trigger 2
mark P trigger 3
grid tiles
################
#..............#
##T#############
##.#
####
end
grid marks

.P.....S.....P.

..X
end
)";
    // The same level is compiled twice, and only the word put in place of HOW differs, so the
    // firing mode alone decides whether it is accepted.
    for (const char* how : {"once", "repeat"}) {
        std::string text = level;
        text.replace(text.find("HOW"), 3, how);
        auto map = std::make_unique<World>();
        std::vector<std::string> errors;
        bool compiled = mapc_compile("trap.lvl", text, *map, errors);
        // Wrapped in a std::string so that the characters are compared; two plain char pointers
        // would compare addresses.
        if (std::string(how) == "once") {
            ASSERT_FALSE(compiled);
            EXPECT_NE(errors[0].find("\"NEXTMAP\" tile (2, 3) cannot be reached"), std::string::npos)
                << errors[0];
        } else {
            EXPECT_TRUE(compiled) << (errors.empty() ? "" : errors[0]);
        }
    }
}

// A solid prop pushes back a player stepping within a quarter tile of its
// centre, so it closes a way only where the grid leaves no room beside it
// and the push sends the player straight back. Each verdict is held against the game itself: a player walking
// east along the lane, by the game's own push and grid rule, gets past the prop exactly when the level
// compiles.
TEST(Mapc, SolidPropsCloseAWayOnlyWhereThePlayerCannotWalkRoundThem) {
    const std::string level = R"(cell stone 1
tile # wall=stone
tile . floor=0
trigger 1 once event "PLAYERSPAWN"
trigger 2 once event "NEXTMAP"
mark S trigger 1
mark X trigger 2
mark O sprite 190 solid
grid tiles
#########
#..######
#.......#
#..######
#########
end
grid marks


.S..O..X
end
)";
    const std::string shut = "#########\n#.......#\n#########";  // no room beside the corridor
    const std::string room = "#.......#\n#.......#\n#.......#";
    const std::string entrance = "#..######\n#.......#\n#..######";
    const char* refused =
        "corridor.lvl:19:5: \"NEXTMAP\" tile (7, 2) cannot be reached from the "
        "\"PLAYERSPAWN\" tile (1, 2): the solid sprite 190 at (4, 2) closes the way";
    struct Case {
        const char* what;
        std::string tiles, prop;
        float lane;           // the walker's y; NaN: no walk
        const char* refusal;  // nullptr: the level compiles
        std::string onStart;  // a sprite on the start tile too
    } cases[] = {
        {"in a one-tile corridor", shut, "sprite 190 solid", 2.5f, refused, ""},
        {"beside a one-tile corridor's middle", shut, "sprite 190 solid at=0.5:0.2", 2.5f, nullptr, ""},
        {"in a room", room, "sprite 190 solid", 1.5f, nullptr, ""},
        {"in a corridor entered from a room, past it along the wall", entrance, "sprite 190 solid", 2.0f,
         nullptr, ""},
        {"not solid", shut, "sprite 190", 2.5f, nullptr, ""},
        {"a solid pickup, taken a tile away", shut, "sprite 217 solid", NAN, nullptr, ""},
        {"on the start tile: the player is pushed off it", shut, "sprite 190", 2.5f, nullptr,
         "sprite 190 solid"},
    };
    static World saved;
    memcpy(&saved, &world, sizeof(World));
    for (const Case& c : cases) {
        std::string text = level;
        text.replace(text.find(entrance), entrance.size(), c.tiles);
        text.replace(text.find("sprite 190 solid"), 16, c.prop);
        if (!c.onStart.empty())
            text.replace(text.find("mark S trigger 1"), 16, "mark S trigger 1, " + c.onStart);
        auto map = std::make_unique<World>();
        std::vector<std::string> errors;
        bool compiled = mapc_compile("corridor.lvl", text, *map, errors);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(compiled) << c.what << ": " << (errors.empty() ? "" : errors[0]);
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.what;
            EXPECT_EQ(errors[0], c.refusal) << c.what;
        }
        if (std::isnan(c.lane))
            continue;
        memcpy(&world, map.get(), sizeof(World));
        Vector2 at = {1.5f, c.lane};
        for (int step = 0; step < 200; step++)
            at = world_move_from_to(at, sprite_collision(at.x + 0.0625f, at.y));
        EXPECT_EQ(at.x >= 7.0f, c.refusal == nullptr) << c.what << ": the walker stopped at x " << at.x;
    }
    memcpy(&world, &saved, sizeof(World));
}

// One mistake is reported once: a definition that failed is not reported
// again at each use, nor is an undefined character at each of its tiles.
TEST(Mapc, OneBadDefinitionGivesOneError) {
    struct Case {
        const char* what;
        std::string from, to, expected;
    } cases[] = {
        {"bad cell name, used twice", "cell stone 1", "cell stone 999",
         "small.lvl:4:12: cell 999 is outside the atlas (0..255)"},
        {"bad tile legend, used on many tiles", "tile # wall=stone", "tile # wall=stone roof=1",
         "small.lvl:6:19: expected wall=, floor=, ceiling=, high= or highwall="},
        {"undefined tile, used on many tiles", "tile # wall=stone floor=0 ceiling=24\n", "",
         "small.lvl:24:1: unknown tile character '#' (its other uses are not reported)"},
        {"bad trigger, placed on a tile", "trigger 3 once message", "trigger 3 twice message",
         "small.lvl:15:11: expected once, repeat or never"},
        {"bad trigger type", "trigger 3 once message", "trigger 3 once shout",
         "small.lvl:15:16: expected alarm, message, event or none"},
        {"trigger without its text", "trigger 3 once message \"Hello\"", "trigger 3 once message",
         "small.lvl:15:1: expected: trigger N once|repeat|never alarm|message|event|none \"TEXT\""},
        {"bad spawn name", "mark m spawn monk", "mark m spawn monkk",
         "small.lvl:21:14: unknown spawn kind 'monkk'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors = compile_edited(c.from, c.to);
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_EQ(errors[0], c.expected) << c.what;
        // The undefined '#' also leaves the spawn tile without walls around
        // it, which is not an error; nothing else may follow.
        EXPECT_EQ(errors.size(), 1u) << c.what << ": " << errors.back();
    }
}

TEST(Mapc, WarnsAboutAnExplicitWallZero) {
    std::string text = test_read_file(SMALL);
    text.replace(text.find("tile . floor=0"), 14, "tile . wall=0 floor=0");
    auto map = std::make_unique<World>();
    std::vector<std::string> errors, warnings;
    EXPECT_TRUE(mapc_compile("small.lvl", text, *map, errors, &warnings));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "small.lvl:7:8: warning: wall=0 means no wall; leave it out, or give a wall cell from 1");
}

// With the game's font loaded, a message line wider than the view shows is
// a warning at its text (the map is still made); lines that fit, and the
// same text in a trigger that is not a message, are not.
TEST(Mapc, WarnsAboutAMessageLineWiderThanTheView) {
    ASSERT_TRUE(mapc_load_message_font(TOLVE_SOURCE_DIR "/Assets/YoungSerif-Regular.otf"));
    EXPECT_FALSE(mapc_load_message_font(TOLVE_SOURCE_DIR "/tests/data/fonts/truncated.otf"));
    EXPECT_LT(mapc_message_width("x"), 0.0f) << "no font, no measure";
    ASSERT_TRUE(mapc_load_message_font(TOLVE_SOURCE_DIR "/Assets/YoungSerif-Regular.otf"));
    const std::string wide = "Someone dropped a pistol by the crates over there, beside the pier";
    EXPECT_GT(mapc_message_width(wide), MESSAGE_WIDEST_LINE);
    EXPECT_LT(mapc_message_width("Short.\n" + wide), mapc_message_width(wide) + 1.0f);
    std::string text = test_read_file(SMALL);
    size_t at = text.find("trigger 2 ");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "trigger 7 once message \"Fits.\\n" + wide + "\"\ntrigger 8 once message \"" +
                        "A line that fits.\\nAnd another.\"\ntrigger 9 once alarm \"" + wide + "\"\n");
    text += "mark 7 trigger 7\nmark 8 trigger 8\nmark 9 trigger 9\n";
    text.replace(text.find(".P......"), 8, ".P789...");
    auto map = std::make_unique<World>();
    std::vector<std::string> errors, warnings;
    EXPECT_TRUE(mapc_compile("small.lvl", text, *map, errors, &warnings))
        << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(warnings.size(), 1u);
    int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    EXPECT_EQ(warnings[0].substr(0, warnings[0].find(" pixels")),
              "small.lvl:" + std::to_string(line) + ":24: warning: line 2 of message 7 is " +
                  std::to_string(static_cast<int>(std::ceil(mapc_message_width(wide)))));
}

// The example level of docs/levels.md is complete: it compiles as printed.
TEST(Mapc, DocumentedExampleCompiles) {
    std::istringstream doc(test_read_file(TOLVE_SOURCE_DIR "/docs/levels.md"));
    std::string line, example;
    bool inside = false;
    while (std::getline(doc, line)) {
        if (line.rfind("## ", 0) == 0)
            inside = line == "## A minimal complete level";
        if (inside && line.rfind("    ", 0) == 0)
            example += line.substr(4) + "\n";
    }
    ASSERT_FALSE(example.empty());
    auto map = std::make_unique<World>();
    std::vector<std::string> errors, warnings;
    EXPECT_TRUE(mapc_compile("levels.md", example, *map, errors, &warnings))
        << (errors.empty() ? "" : errors[0]);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(map->sprites[0].frame, 155);  // marks in reading order: the light, then the gun
    EXPECT_EQ(map->sprites[1].frame, FRAME_GUN_PICKUP);
}

TEST(Mapc, ShippedLevelsMatchTheirMapFiles) {
    const char* levels[][2] = {{"prison", "PRISON"}, {"dock", "DOCK"}, {"ship", "SHIP"}};
    for (auto& level : levels) {
        std::string source = std::string(TOLVE_SOURCE_DIR "/levels/") + level[0] + ".lvl";
        std::string mapPath = std::string(TOLVE_SOURCE_DIR "/Assets/") + level[1] + ".MAP";
        auto map = std::make_unique<World>();
        std::vector<std::string> errors;
        ASSERT_TRUE(mapc_compile_file(source, *map, errors)) << (errors.empty() ? "" : errors[0]);
        std::string expected = test_read_file(mapPath);
        ASSERT_EQ(expected.size(), sizeof(World)) << mapPath;
        EXPECT_EQ(memcmp(expected.data(), map.get(), sizeof(World)), 0) << mapPath;
    }
}

}  // namespace
