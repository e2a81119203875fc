// The content catalogue: its tables are complete and agree with themselves,
// and the numbers the committed sheets and map files rely on hold.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "content.h"

// A row out of place, a spawn value used twice or a kind that is both a
// projectile and shootable would each compile silently.
TEST(Content, KindTableIsCompleteAndConsistent) {
    std::set<int> spawns;
    for (int k = 0; k < CONTENT_KIND_COUNT; k++) {
        const ContentKind& row = content_kinds[k];
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.kind, k);
        ASSERT_NE(row.label, nullptr);
        EXPECT_FALSE(row.projectile && row.shootable);
        EXPECT_FALSE(row.projectile && row.hostile);
        EXPECT_EQ(row.projectile, !row.hasHealth);
        if (row.hasHealth)
            EXPECT_GT(row.health, 0);
        int last = row.baseCell + (row.directional ? CELL_BLOCK_SIZE - 1 : 1);
        EXPECT_GE(row.baseCell, 0);
        EXPECT_LT(last, ATLAS_CELLS);
        EXPECT_TRUE(row.remainsCell == 0 || row.remainsCell < ATLAS_CELLS);
        bool ranged = row.attack == ATTACK_BURST || row.attack == ATTACK_SINGLE;
        if (ranged)
            EXPECT_TRUE(content_kinds[row.shot].projectile);
        // Opening an attack from afar is only worth it with something to fire.
        if (row.attacksFromAfar)
            EXPECT_TRUE(ranged);
        // A kind that speeds up has somewhere to go: a top speed above the
        // one it starts from. One that does not names no top speed.
        EXPECT_GE(row.speed, 0.0f);
        EXPECT_GE(row.speedStep, 0.0f);
        EXPECT_GE(row.blockedSpeed, 0.0f);
        if (row.speedStep > 0.0f)
            EXPECT_GT(row.topSpeed, row.speed);
        else
            EXPECT_EQ(row.topSpeed, 0.0f);
        // A projectile never idles, approaches or takes a hit, so a
        // behaviour given to one is a row filled in by mistake.
        if (row.projectile) {
            EXPECT_FALSE(row.looksAround || row.attacksFromAfar || row.fleesWhenHit);
            EXPECT_EQ(row.speedStep, 0.0f);
            EXPECT_EQ(row.blockedSpeed, 0.0f);
        }
        // Placed kinds have a name and a spawn value, and both lead back here.
        EXPECT_EQ(row.name == nullptr, row.spawn == SPAWN_NONE);
        if (row.name != nullptr) {
            EXPECT_TRUE(spawns.insert(row.spawn).second) << "spawn value used twice";
            EXPECT_EQ(content_spawn_by_name(row.name), row.spawn);
            EnemyKind kind = ENEMY_STATIC;
            ASSERT_TRUE(content_kind_for_spawn(row.spawn, &kind));
            EXPECT_EQ(kind, k);
        }
    }
    EnemyKind kind = ENEMY_MONK;
    EXPECT_FALSE(content_kind_for_spawn(SPAWN_NONE, &kind));
    EXPECT_FALSE(content_kind_for_spawn(99, &kind));
    EXPECT_FALSE(content_kind_for_spawn(-1, &kind));
    EXPECT_EQ(kind, ENEMY_MONK);
    EXPECT_EQ(content_spawn_by_name("fireball"), SPAWN_NONE);
    // A kind out of range, as a corrupt record could hold, reads as the static kind.
    EXPECT_EQ(&content_kind(-1), &content_kinds[ENEMY_STATIC]);
    EXPECT_EQ(&content_kind(CONTENT_KIND_COUNT), &content_kinds[ENEMY_STATIC]);
}

// No cell has two roles: a new prop or kind drawn over another's cells would
// quietly repaint it on every sheet. Kinds that wear another's cells share
// them on purpose and are counted once.
TEST(Content, CellRolesDoNotOverlap) {
    std::map<int, std::string> owner;
    auto claim = [&](int first, int count, const std::string& role) {
        for (int cell = first; cell < first + count; cell++) {
            EXPECT_TRUE(cell >= CELL_SEE_THROUGH_FIRST && cell < ATLAS_CELLS) << role << " at " << cell;
            auto [at, fresh] = owner.emplace(cell, role);
            EXPECT_TRUE(fresh) << "cell " << cell << ": " << role << " and " << at->second;
        }
    };
    std::set<int> bases;
    for (const ContentKind& row : content_kinds) {
        if (!bases.insert(row.baseCell).second)
            continue;
        claim(row.baseCell, row.directional ? CELL_BLOCK_REMAINS : 2, row.label);
        if (row.remainsCell != 0)
            claim(row.remainsCell, 1, std::string(row.label) + " remains");
    }
    claim(CELL_GIB_FIRST, CELL_GIB_COUNT, "gibs");
    claim(CELL_DEBRIS_FIRST, CELL_DEBRIS_COUNT, "debris");
    claim(FRAME_GUN_PICKUP, 1, "gun pickup");
    claim(FRAME_HEALTH_PICKUP, 1, "health pickup");
    for (const ContentProp& prop : content_props) {
        claim(prop.cell, 1, "prop");
        EXPECT_TRUE(prop.light == 0 || prop.light == 32 || prop.light == 64) << prop.cell;
    }
}

// Level sheets, map files and level sources written before any change here
// depend on these numbers; moving one means regenerating all of them.
TEST(Content, CellsAndTrapRuleMatchTheCommittedData) {
    const struct {
        EnemyKind kind;
        int base, remains;
        bool directional;
        SpawnType spawn;
    } pinned[] = {
        {ENEMY_STATIC, 182, 186, false, SPAWN_STATIC},
        {ENEMY_MONK, 160, 178, true, SPAWN_MONK},
        {ENEMY_DOG, 192, 210, true, SPAWN_DOG},
        {ENEMY_ROCKETEER, 192, 210, true, SPAWN_ROCKETEER},
        {ENEMY_UNGUIDED_PROJECTILE, 180, 0, false, SPAWN_NONE},
        {ENEMY_GUIDED_PROJECTILE, 212, 0, false, SPAWN_NONE},
        {ENEMY_FLOATER, 160, 178, true, SPAWN_FLOATER},
    };
    for (const auto& p : pinned) {
        const ContentKind& row = content_kind(p.kind);
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.baseCell, p.base);
        EXPECT_EQ(row.remainsCell, p.remains);
        EXPECT_EQ(row.directional, p.directional);
        EXPECT_EQ(row.spawn, p.spawn);
    }
    EXPECT_EQ(FRAME_GUN_PICKUP, 216);
    EXPECT_EQ(FRAME_HEALTH_PICKUP, 217);
    EXPECT_EQ(CELL_GIB_FIRST, 144);
    EXPECT_EQ(CELL_DEBRIS_FIRST, 152);
    for (int wall = 0; wall < ATLAS_CELLS; wall++) {
        EXPECT_EQ(content_wall_stops_rays(wall), wall >= 1 && wall <= 63) << wall;
        EXPECT_EQ(content_wall_is_trap(wall), wall == 50 || wall == 51) << wall;
    }
    // The trap square: ten tiles each way, clamped to the map, even from a
    // tile far outside it.
    const struct {
        int x, y;
        ContentSquare square;
    } squares[] = {
        {64, 64, {54, 54, 74, 74}},
        {0, 127, {0, 117, 10, 127}},
        {-5, 200, {0, 127, 5, 127}},
        {INT32_MIN, INT32_MAX, {0, 127, 0, 127}},
    };
    for (const auto& s : squares) {
        ContentSquare got = content_trap_square(s.x, s.y);
        EXPECT_EQ(got.x0, s.square.x0) << s.x << "," << s.y;
        EXPECT_EQ(got.y0, s.square.y0) << s.x << "," << s.y;
        EXPECT_EQ(got.x1, s.square.x1) << s.x << "," << s.y;
        EXPECT_EQ(got.y1, s.square.y1) << s.x << "," << s.y;
    }
}

// Every trigger type and activation has exactly one name, so a level source
// can say each of them and the preview can label each.
TEST(Content, TriggerNamesCoverEveryValueOnce) {
    std::set<int> types, activables;
    for (const ContentName& row : content_trigger_types) {
        EXPECT_TRUE(types.insert(row.value).second) << row.name;
        EXPECT_EQ(content_name_find(content_trigger_types, row.name), &row);
    }
    for (const ContentName& row : content_trigger_activables) {
        EXPECT_TRUE(activables.insert(row.value).second) << row.name;
        EXPECT_EQ(content_name_find(content_trigger_activables, row.name), &row);
    }
    EXPECT_EQ(types, (std::set<int>{TRIGGER_NONE, TRIGGER_ALARM, TRIGGER_MESSAGE, TRIGGER_EVENT}));
    EXPECT_EQ(activables, (std::set<int>{TRIGGER_NEVER, TRIGGER_ONCE, TRIGGER_REPEAT}));
    EXPECT_EQ(content_name_find(content_trigger_types, "Alarm"), nullptr);
    EXPECT_EQ(content_value_find(content_trigger_types, 4), nullptr);

    Trigger trap{};
    trap.type = TRIGGER_EVENT;
    strcpy(trap.data, CONTENT_EVENT_TRAP);
    EXPECT_TRUE(content_trigger_is_event(trap, CONTENT_EVENT_TRAP));
    EXPECT_FALSE(content_trigger_is_event(trap, CONTENT_EVENT_NEXTMAP));
    trap.type = TRIGGER_MESSAGE;  // the text alone does not make an event
    EXPECT_FALSE(content_trigger_is_event(trap, CONTENT_EVENT_TRAP));
}
