// Tile triggers: the activation rule and its counts, messages, and the
// events that lead on to the next level or spring a trap.
#include <gtest/gtest.h>

#include <cstring>

#include "audio.h"
#include "enemy.h"
#include "gib.h"
#include "messagePopup.h"
#include "sprite.h"
#include "test_support.h"
#include "test_voices.h"
#include "trigger.h"
#include "vantorline.h"
#include "world.h"

namespace {

// A blank level record; the real one is put back after each test.
class Triggers : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        // Copied after the game is started, so that what TearDown puts back is the world as the
        // started game left it, not the one from before.
        saved = new World(world);
        enemy_despawn_all();
        gib_remove_all();
        memset(world.walls, 0, sizeof(world.walls));
        memset(world.triggerIds, 0, sizeof(world.triggerIds));
        memset(world.triggers, 0, sizeof(world.triggers));
        // No sprites either: a table another test filled leaves none for
        // the enemies made here.
        sprite_init();
        messagepopup_clear();
        is_needing_next_map = false;
    }
    // Enemies and gibs made by the test go before the record is replaced. The assignment restores
    // the whole record, so it also undoes a test that loaded another map over it.
    void TearDown() override {
        enemy_despawn_all();
        gib_remove_all();
        world = *saved;
        delete saved;
        messagepopup_clear();
        is_needing_next_map = false;
    }
    // Blanks the record first, so its count starts at 0 and the copied text, cut to one byte less
    // than the field, keeps its terminator. The reference points into world.triggers: a test reads
    // later counts through it, and a second call with the same number starts the record over.
    Trigger& make(int number, int32_t activable, int32_t type, const char* text) {
        Trigger& trigger = world.triggers[number];
        trigger = Trigger{};
        trigger.activable = activable;
        trigger.type = type;
        strncpy(trigger.data, text, sizeof(trigger.data) - 1);
        return trigger;
    }
    // Several tiles may carry the same number and so share one record. The map stores it in a
    // byte, where 0 stands for no trigger.
    void place(int number, int x, int y) {
        world.triggerIds[tile_index(x, y)] = static_cast<uint8_t>(number);
    }
    // Enters the tile and tells whether a message came up.
    bool enter_shows_message(int x, int y) {
        messagepopup_clear();
        // Reset before the entry, so a pointer found afterwards can only come from this one.
        currentMessage = nullptr;
        trigger_tile_entered(x, y);
        return currentMessage != nullptr;
    }

    static Enemy* enemy_at(float x, float y) {
        for (Enemy& enemy : enemies) {
            // Exact comparison works here because the positions asked for are tile centres such as
            // 60.5, which a float holds without rounding.
            if (enemy.active && enemy.sprite->x == x && enemy.sprite->y == y) {
                return &enemy;
            }
        }
        return nullptr;
    }
    static int active_enemies() {
        int count = 0;
        for (const Enemy& enemy : enemies) {
            count += enemy.active ? 1 : 0;
        }
        return count;
    }

    World* saved = nullptr;
};

TEST_F(Triggers, AOnceTriggerFiresOnTheFirstEntryOfAnyOfItsTiles) {
    Trigger& once = make(7, TRIGGER_ONCE, TRIGGER_MESSAGE, "THE DOOR IS LOCKED");
    place(7, 10, 10);
    place(7, 11, 10);
    EXPECT_TRUE(enter_shows_message(11, 10));
    // This compares addresses, not letters: the popup shows the text where it lies in the record,
    // without a copy.
    EXPECT_EQ(currentMessage, once.data) << "the record's own text is shown";
    EXPECT_EQ(once.activationCount, 1);
    EXPECT_FALSE(enter_shows_message(11, 10));
    EXPECT_FALSE(enter_shows_message(10, 10)) << "the tiles share one record";
    EXPECT_EQ(once.activationCount, 1);
}

// A map load counts every trigger afresh, whatever the file holds, so a
// once trigger fires again after the level is loaded anew.
TEST_F(Triggers, AOnceTriggerFiresAgainAfterTheMapIsLoadedAgain) {
    make(7, TRIGGER_ONCE, TRIGGER_MESSAGE, "THE DOOR IS LOCKED");
    place(7, 10, 10);
    world.triggers[7].activationCount = 5;  // stored in the file; never used
    std::string path = test_write_map(world, "once.MAP");
    // The file holds a count of 5, and before the second load the record in memory holds 1 from
    // the first round. Finding 0 both times shows that neither survives a load.
    for (int load = 0; load < 2; load++) {
        SCOPED_TRACE(load);
        test_console_begin();
        int loaded = world_load(path.c_str());
        test_console_end();
        ASSERT_EQ(loaded, 1);
        EXPECT_EQ(world.triggers[7].activationCount, 0);
        EXPECT_TRUE(enter_shows_message(10, 10));
        EXPECT_FALSE(enter_shows_message(10, 10));
        EXPECT_EQ(world.triggers[7].activationCount, 1);
    }
}

TEST_F(Triggers, ARepeatTriggerFiresEveryTimeAndItsCountStopsAt255) {
    Trigger& repeat = make(3, TRIGGER_REPEAT, TRIGGER_MESSAGE, "DRIP");
    Trigger& odd = make(4, 9, TRIGGER_MESSAGE, "ANY OTHER VALUE REPEATS");
    place(3, 0, 0);
    place(4, 127, 127);
    // Entries past the 255th must still fire but leave the count alone. A byte that wrapped would
    // stand at 300 - 256 = 44 after the last one.
    for (int entry = 1; entry <= 300; entry++) {
        ASSERT_TRUE(enter_shows_message(0, 0)) << "entry " << entry;
        ASSERT_TRUE(enter_shows_message(127, 127)) << "entry " << entry;
    }
    EXPECT_EQ(repeat.activationCount, 255);
    EXPECT_EQ(odd.activationCount, 255);
}

TEST_F(Triggers, NeverTriggersAndEmptyTilesDoNothing) {
    const int32_t types[] = {TRIGGER_NONE, TRIGGER_ALARM, TRIGGER_MESSAGE, TRIGGER_EVENT};
    for (int32_t type : types) {
        // The text would lead on to the next map as an event and be shown as a message, so only
        // the activation rule can be what holds it back.
        Trigger& never = make(20, TRIGGER_NEVER, type, "NEXTMAP");
        place(20, 5, 6);
        EXPECT_FALSE(enter_shows_message(5, 6));
        EXPECT_FALSE(is_needing_next_map);
        EXPECT_EQ(never.activationCount, 0) << "type " << type;
    }
    // Tile without a trigger: record 0 is never used, even if it says something.
    make(0, TRIGGER_REPEAT, TRIGGER_MESSAGE, "RECORD ZERO");
    EXPECT_FALSE(enter_shows_message(40, 40));
    EXPECT_EQ(world.triggers[0].activationCount, 0);
}

TEST_F(Triggers, NumberTwoFiftyFiveNamesNoRecordAndIsIgnored) {
    Trigger& last = make(254, TRIGGER_REPEAT, TRIGGER_EVENT, "NEXTMAP");
    // A tile's byte can hold 255 although the records end at 254, so the number has to be checked
    // before it is used as an index.
    place(255, 12, 13);
    trigger_tile_entered(12, 13);
    EXPECT_FALSE(is_needing_next_map);
    EXPECT_EQ(last.activationCount, 0);
    place(254, 12, 13);
    trigger_tile_entered(12, 13);
    EXPECT_TRUE(is_needing_next_map) << "254 is the last record";
}

// Tiles run from 0 to 127 on each axis. The tries are one below, one past and far past that range;
// the last entry shows that the trigger does fire when its own tile is entered.
TEST_F(Triggers, TilesOffTheMapAreIgnored) {
    make(1, TRIGGER_REPEAT, TRIGGER_MESSAGE, "EDGE");
    place(1, 0, 0);
    EXPECT_FALSE(enter_shows_message(-1, 0));
    EXPECT_FALSE(enter_shows_message(0, 128));
    EXPECT_FALSE(enter_shows_message(128 * 128, 0));
    EXPECT_TRUE(enter_shows_message(0, 0));
}

TEST_F(Triggers, UnknownTypesOnlyCount) {
    // The text is one that would work for an event, so this also shows that the type decides
    // before the text is looked at.
    Trigger& odd = make(9, TRIGGER_ONCE, 17, "NEXTMAP");
    place(9, 1, 2);
    EXPECT_FALSE(enter_shows_message(1, 2));
    EXPECT_FALSE(is_needing_next_map);
    EXPECT_EQ(odd.activationCount, 1);
}

TEST_F(Triggers, OnlyTheExactNextMapTextLeadsOn) {
    // Wrong case, a trailing space, another word, no text and a mere beginning: each would slip
    // through a looser comparison than a full, case-sensitive one.
    const char* texts[] = {"nextmap", "NEXTMAP ", "WINGAME", "", "NEXT"};
    for (const char* text : texts) {
        make(2, TRIGGER_REPEAT, TRIGGER_EVENT, text);
        place(2, 8, 8);
        EXPECT_FALSE(enter_shows_message(8, 8)) << text;
        EXPECT_FALSE(is_needing_next_map) << text;
    }
    make(2, TRIGGER_ONCE, TRIGGER_EVENT, "NEXTMAP");
    EXPECT_FALSE(enter_shows_message(8, 8));
    EXPECT_TRUE(is_needing_next_map);
}

TEST_F(Triggers, ATrapNearTheEdgeClampsItsReachAndBreaksEachWallOnce) {
    Trigger& trap = make(5, TRIGGER_REPEAT, TRIGGER_EVENT, "TRAP");
    // Ten tiles each way from (3, 64) would be x -7 to 13 and y 54 to 74; the map's edge cuts x to
    // 0 to 13. If every x below 0 were clamped on its own instead, column 0 would be visited eight
    // times, which the count of three enemies below would show.
    place(5, 3, 64);
    world.walls[tile_index(0, 60)] = 50;
    world.walls[tile_index(0, 61)] = 51;
    world.walls[tile_index(13, 74)] = 50;  // far corner of the reach
    world.walls[tile_index(14, 64)] = 51;  // one past it
    world.walls[tile_index(3, 53)] = 50;   // one short of it
    world.walls[tile_index(2, 64)] = 49;   // not a trap wall
    // A wood sound still playing from an earlier test would pass for this trap's. The second wait
    // further down lets this entry's own sound die away in the same manner.
    ASSERT_TRUE(test_wait_for_idle_voices());
    trigger_tile_entered(3, 64);
    EXPECT_EQ(world.walls[tile_index(0, 60)], 0);
    EXPECT_EQ(world.walls[tile_index(0, 61)], 0);
    EXPECT_EQ(world.walls[tile_index(13, 74)], 0);
    EXPECT_EQ(world.walls[tile_index(14, 64)], 51);
    EXPECT_EQ(world.walls[tile_index(3, 53)], 50);
    EXPECT_EQ(world.walls[tile_index(2, 64)], 49);
    EXPECT_TRUE(test_voice_plays(audio_sfx_wood.id));
    EXPECT_EQ(trap.activationCount, 1);
    // A rocketeer stands in each opening; the alert's square, centred on the
    // trigger tile's corner, wakes those strictly inside it.
    EXPECT_EQ(active_enemies(), 3);
    const float openings[3][2] = {{0.5f, 60.5f}, {0.5f, 61.5f}, {13.5f, 74.5f}};
    for (const auto& at : openings) {
        Enemy* rocketeer = enemy_at(at[0], at[1]);
        ASSERT_NE(rocketeer, nullptr) << at[0] << ", " << at[1];
        EXPECT_EQ(rocketeer->kind, ENEMY_ROCKETEER);
        // The corner is (3, 64), so the first opening lies 2.5 and 3.5 tiles off and its rocketeer
        // wakes. The one at (13.5, 74.5) lies 10.5 off on both axes and stays idle, though its
        // wall was within the trap's reach.
        EXPECT_EQ(rocketeer->action, at[0] < 13.0f ? ACTION_APPROACH : ACTION_IDLE);
    }
    // SetUp removed all gibs, so an active one here was thrown by this trap.
    bool debris = false;
    for (const Gib& gib : gibs) {
        debris = debris || gib.active;
    }
    EXPECT_TRUE(debris) << "broken walls throw debris";

    // Entered again, it finds nothing left to break: no sound.
    ASSERT_TRUE(test_wait_for_idle_voices());
    trigger_tile_entered(3, 64);
    EXPECT_FALSE(test_voice_plays(audio_sfx_wood.id));
    EXPECT_EQ(world.walls[tile_index(14, 64)], 51);
    EXPECT_EQ(trap.activationCount, 2);
    EXPECT_EQ(active_enemies(), 3);
}

TEST_F(Triggers, AlarmsAndEmptyTrapsWakeIdleEnemiesStrictlyWithinTenTiles) {
    make(1, TRIGGER_REPEAT, TRIGGER_ALARM, "");
    make(2, TRIGGER_REPEAT, TRIGGER_EVENT, "TRAP");
    place(1, 40, 40);
    place(2, 80, 80);
    struct Case {
        float x, y;
        EnemyKind kind;
        bool wakes;
    };
    // Around (40, 40), 49.9 is 9.9 tiles off and wakes, while 50.0 is exactly ten and does not.
    // (30.1, 30.1) is about 14 tiles away in a straight line yet wakes, because the area is a
    // square. The static enemy stays idle however near it is.
    const Case cases[] = {
        {49.9f, 40.5f, ENEMY_MONK, true},    {50.0f, 40.5f, ENEMY_DOG, false},
        {30.1f, 30.1f, ENEMY_DOG, true},     {30.0f, 40.5f, ENEMY_MONK, false},
        {40.5f, 40.5f, ENEMY_STATIC, false}, {89.9f, 70.1f, ENEMY_FLOATER, true},
        {80.5f, 90.0f, ENEMY_MONK, false},
    };
    Enemy* made[7] = {};
    for (int i = 0; i < 7; i++) {
        made[i] = enemy_create(cases[i].x, cases[i].y, cases[i].kind);
        ASSERT_NE(made[i], nullptr);
        // Set by hand, so that an approach seen later is the triggers' doing and not the state an
        // enemy is created in.
        enemy_set_action(made[i], ACTION_IDLE);
    }
    ASSERT_TRUE(test_wait_for_idle_voices());
    trigger_tile_entered(40, 40);
    // The two squares, 30 to 50 and 70 to 90 on each axis, do not overlap, so every enemy answers
    // to one trigger alone.
    trigger_tile_entered(80, 80);
    EXPECT_FALSE(test_voice_plays(audio_sfx_wood.id)) << "nothing broke";
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(made[i]->action, cases[i].wakes ? ACTION_APPROACH : ACTION_IDLE)
            << cases[i].x << ", " << cases[i].y;
    }
    EXPECT_EQ(active_enemies(), 7) << "a trap without trap walls creates nothing";
}

TEST_F(Triggers, ATrapAtTheFarCornerStaysOnTheMap) {
    make(6, TRIGGER_ONCE, TRIGGER_EVENT, "TRAP");
    place(6, 127, 127);
    world.walls[tile_index(127, 127)] = 51;
    // Ten tiles back from 127 is 117, the near corner of the reach; x 116 below is one tile
    // outside it.
    world.walls[tile_index(117, 117)] = 50;
    world.walls[tile_index(116, 127)] = 50;
    trigger_tile_entered(127, 127);
    EXPECT_EQ(world.walls[tile_index(127, 127)], 0);
    EXPECT_EQ(world.walls[tile_index(117, 117)], 0);
    EXPECT_EQ(world.walls[tile_index(116, 127)], 50);
    // Called directly with a tile far outside, the reach is clamped too.
    world.walls[tile_index(127, 0)] = 50;
    // The direct call passes by both the map check and the once rule, which the entry above has
    // already used up. Clamping brings the reach down to the corner tile (127, 0), and two billion
    // leaves room to add or take ten without overflowing a 32-bit int.
    trigger_activate_event(&world.triggers[6], 2000000000, -2000000000);
    EXPECT_EQ(world.walls[tile_index(127, 0)], 0);
}

}  // namespace
