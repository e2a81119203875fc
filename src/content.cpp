/*
 * Holds the table of enemy and projectile kinds and the lookups that read it. A level source's
 * spawn name becomes a spawner value through one search, and a spawner value becomes a kind
 * through another; "dog" gives SPAWN_DOG, which gives ENEMY_DOG. Lookup by kind uses the row's
 * position as the index, while the spawner search returns the row's own `kind` field, so both
 * agree only while the rows stay in enumerator order. The table is constant and the lookups keep
 * no state, so they can be called in any order. The trigger test at the end does not use the
 * table.
 */
#include "content.h"

#include "audio.h"

// One row per EnemyKind, in its order. The rocketeer wears the dog's cells
// and the floater the monk's; a projectile has no health and no remains.
const ContentKind content_kinds[CONTENT_KIND_COUNT] = {
    {
        .kind = ENEMY_STATIC,
        .name = "static",
        .label = "idol",
        .spawn = SPAWN_STATIC,
        .hostile = false,
        .projectile = false,
        .shootable = true,
        .baseCell = CELL_IDOL,
        .directional = false,
        .remainsCell = CELL_IDOL_REMAINS,
        .speed = 0.0f,
        .hasHealth = true,
        .health = 1,
        .firstAction = ACTION_IDLE,
        .wakesOnAlert = false,
        .attack = ATTACK_NONE,
        .shot = ENEMY_STATIC,
        .attackSound = 0,
        .shootSound = 0,
        .sightSound = 0,
        .fleeSound = 0,
        .deathSound = 0,
        .strikeDamage = 0,
    },
    {
        .kind = ENEMY_MONK,
        .name = "monk",
        .label = "monk",
        .spawn = SPAWN_MONK,
        .hostile = true,
        .projectile = false,
        .shootable = true,
        .baseCell = CELL_MONK,
        .directional = true,
        .remainsCell = CELL_MONK_REMAINS,
        .speed = 0.015f,
        .hasHealth = true,
        .health = 3,
        .firstAction = ACTION_IDLE,
        .wakesOnAlert = true,
        .attack = ATTACK_BURST,
        .shot = ENEMY_UNGUIDED_PROJECTILE,
        .attackSound = SFX_MONK_ATTACK,
        .shootSound = SFX_MONK_SHOOT,
        .sightSound = 0,
        .fleeSound = 0,
        .deathSound = SFX_MONK_DEATH,
        .strikeDamage = 0,
    },
    {
        .kind = ENEMY_DOG,
        .name = "dog",
        .label = "dog",
        .spawn = SPAWN_DOG,
        .hostile = true,
        .projectile = false,
        .shootable = true,
        .baseCell = CELL_DOG,
        .directional = true,
        .remainsCell = CELL_DOG_REMAINS,
        .speed = 0.1f,
        .hasHealth = true,
        .health = 2,
        .firstAction = ACTION_IDLE,
        .wakesOnAlert = true,
        .attack = ATTACK_BITE,
        .shot = ENEMY_STATIC,
        .attackSound = SFX_DOG_ATTACK,
        .shootSound = 0,
        .sightSound = SFX_DOG_ALERT,
        .fleeSound = SFX_DOG_PAIN,
        .deathSound = SFX_DOG_DEATH,
        .strikeDamage = 0,
    },
    {
        .kind = ENEMY_ROCKETEER,
        .name = "rocketeer",
        .label = "rocketeer",
        .spawn = SPAWN_ROCKETEER,
        .hostile = true,
        .projectile = false,
        .shootable = true,
        .baseCell = CELL_DOG,
        .directional = true,
        .remainsCell = CELL_DOG_REMAINS,
        .speed = 0.025f,
        .hasHealth = true,
        .health = 15,
        .firstAction = ACTION_IDLE,
        .wakesOnAlert = true,
        .attack = ATTACK_SINGLE,
        .shot = ENEMY_GUIDED_PROJECTILE,
        .attackSound = SFX_MONK_ATTACK,
        .shootSound = SFX_ROCKETEER_SHOOT,
        .sightSound = 0,
        .fleeSound = 0,
        .deathSound = SFX_MONK_DEATH,
        .strikeDamage = 0,
    },
    {
        .kind = ENEMY_UNGUIDED_PROJECTILE,
        .name = nullptr,
        .label = "fireball",
        .spawn = SPAWN_NONE,
        .hostile = false,
        .projectile = true,
        .shootable = false,
        .baseCell = CELL_FIREBALL,
        .directional = false,
        .remainsCell = 0,
        .speed = 0.18f,
        .hasHealth = false,
        .health = 0,
        .firstAction = ACTION_UNGUIDED_PROJECTILE,
        .wakesOnAlert = false,
        .attack = ATTACK_NONE,
        .shot = ENEMY_STATIC,
        .attackSound = 0,
        .shootSound = 0,
        .sightSound = 0,
        .fleeSound = 0,
        .deathSound = 0,
        .strikeDamage = 5,
    },
    {
        .kind = ENEMY_GUIDED_PROJECTILE,
        .name = nullptr,
        .label = "rocket",
        .spawn = SPAWN_NONE,
        .hostile = false,
        .projectile = true,
        .shootable = false,
        .baseCell = CELL_ROCKET,
        .directional = false,
        .remainsCell = 0,
        .speed = 0.2f,
        .hasHealth = false,
        .health = 0,
        .firstAction = ACTION_GUIDED_PROJECTILE,
        .wakesOnAlert = false,
        .attack = ATTACK_NONE,
        .shot = ENEMY_STATIC,
        .attackSound = 0,
        .shootSound = 0,
        .sightSound = 0,
        .fleeSound = 0,
        .deathSound = 0,
        .strikeDamage = 15,
    },
    {
        .kind = ENEMY_FLOATER,
        .name = "floater",
        .label = "floater",
        .spawn = SPAWN_FLOATER,
        .hostile = true,
        .projectile = false,
        .shootable = true,
        .baseCell = CELL_MONK,
        .directional = true,
        .remainsCell = CELL_MONK_REMAINS,
        .speed = 0.03f,
        .hasHealth = true,
        .health = 30,
        .firstAction = ACTION_IDLE,
        .wakesOnAlert = true,
        .attack = ATTACK_BITE,
        .shot = ENEMY_STATIC,
        .attackSound = SFX_FLOATER_ATTACK,
        .shootSound = 0,
        .sightSound = 0,
        .fleeSound = 0,
        .deathSound = SFX_FLOATER_DEATH,
        .strikeDamage = 0,
    },
};

// Takes a plain int so that a number can be checked before it is used as an index: -1 and
// CONTENT_KIND_COUNT both fail, and ENEMY_FLOATER is the highest that passes.
bool content_kind_valid(int kind) {
    return kind >= 0 && kind < CONTENT_KIND_COUNT;
}

const ContentKind& content_kind(int kind) {
    // The check comes before the indexing, so -1 reads the static row instead of memory ahead of
    // the table. The reference points into the table itself and stays valid for the whole run.
    return content_kinds[content_kind_valid(kind) ? kind : ENEMY_STATIC];
}

bool content_kind_for_spawn(int32_t spawn, EnemyKind* kind) {
    // Both projectile rows carry SPAWN_NONE because they are never placed. Without this early exit
    // the search would match the first of them and report a fireball for "no spawner".
    if (spawn == SPAWN_NONE) {
        return false;
    }
    for (const ContentKind& row : content_kinds) {
        if (row.spawn == spawn) {
            *kind = row.kind;
            return true;
        }
    }
    // An unknown value leaves `*kind` as the caller had it, so the result must be tested before
    // `*kind` is read.
    return false;
}

SpawnType content_spawn_by_name(const char* name) {
    for (const ContentKind& row : content_kinds) {
        // Projectile rows have a null name, which strcmp must not be given, so the null test has
        // to come first. The match is exact and case-sensitive: "monk" is found, "Monk" is not.
        if (row.name != nullptr && strcmp(row.name, name) == 0) {
            return row.spawn;
        }
    }
    // SPAWN_NONE can only mean an unknown name here, since the rows that hold it have no name to
    // match.
    return SPAWN_NONE;
}

bool content_trigger_is_event(const Trigger& trigger, const char* text) {
    // The type is tested first, so a message trigger whose text happens to be "TRAP" is not an
    // event. The comparison stops after TRIGGER_DATA_SIZE characters, so text that fills the field
    // with no terminator is not read past its end.
    return trigger.type == TRIGGER_EVENT && strncmp(trigger.data, text, TRIGGER_DATA_SIZE) == 0;
}
