// The sprite table: handing out records by priority, and solid sprites
// pushing a point out of their radius.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "sprite.h"
#include "test_support.h"
#include "world.h"

namespace {

const char* const FULL_TABLE_LINE = "No free unused sprites, reallocating existing sprite\n";

class SpritePool : public testing::Test {
protected:
    // Only the sprite table is zeroed; this fixture does not start the game.
    void SetUp() override { memset(world.sprites, 0, sizeof(world.sprites)); }
    // Every field gets a value that differs from its prepared state, so a check can tell a field
    // that sprite_get_free resets from one it leaves alone.
    static void fill_table(int priority) {
        for (Sprite& sprite : world.sprites) {
            sprite.active = 1;
            sprite.priority = priority;
            sprite.solid = 1;
            sprite.directional = 1;
            sprite.light = 64;
            sprite.flash = 1;
            sprite.frame = 99;
            sprite.z = -96.0f;
            sprite.angle = 2.0f;
            sprite.x = 7.25f;
            sprite.y = 8.75f;
        }
    }
    // The capture surrounds the single call, so the text handed back is just what sprite_get_free
    // printed.
    static Sprite* get_free_capturing(int priority, std::string* out) {
        test_console_begin();
        Sprite* sprite = sprite_get_free(priority);
        *out = test_console_end();
        return sprite;
    }
    // Returns the record by reference so a caller can switch off one flag in the same statement.
    static Sprite& solid_at(int index, float x, float y) {
        Sprite& sprite = world.sprites[index];
        sprite.active = 1;
        sprite.solid = 1;
        sprite.x = x;
        sprite.y = y;
        return sprite;
    }
};

// The active flag alone decides whether a record is free, so it is the one field checked here.
TEST_F(SpritePool, InitClearsEveryRecord) {
    fill_table(3);
    sprite_init();
    for (const Sprite& sprite : world.sprites) {
        ASSERT_EQ(sprite.active, 0);
    }
}

TEST_F(SpritePool, TheFirstFreeRecordIsPreparedSilently) {
    fill_table(50);
    // Record 7 is freed before record 3, which shows that the lowest index wins and not the order
    // of release.
    world.sprites[7].active = 0;
    world.sprites[3].active = 0;
    std::string out;
    Sprite* sprite = get_free_capturing(10, &out);
    EXPECT_EQ(sprite, &world.sprites[3]);
    EXPECT_EQ(out, "");
    EXPECT_EQ(sprite->active, 0) << "the caller activates it";
    EXPECT_EQ(sprite->priority, 10);
    EXPECT_EQ(sprite->z, 0.0f);
    EXPECT_EQ(sprite->flash, 0);
    EXPECT_EQ(sprite->solid, 0);
    EXPECT_EQ(sprite->directional, 0);
    EXPECT_EQ(sprite->light, 0);
    EXPECT_EQ(sprite->angle, 0.0f);
    EXPECT_EQ(sprite->frame, 0);
    EXPECT_EQ(sprite->x, 7.25f) << "the position is left for the caller";
    EXPECT_EQ(sprite->y, 8.75f);
}

TEST_F(SpritePool, AFullTableGivesUpTheFirstRecordOfLowerPriority) {
    fill_table(10);
    // Record 9 has the lowest priority, but record 5 is the first one below 10. The search stops
    // at the first that qualifies and does not look for the minimum.
    world.sprites[5].priority = 9;
    world.sprites[9].priority = -4;
    std::string out;
    Sprite* sprite = get_free_capturing(10, &out);
    EXPECT_EQ(out, FULL_TABLE_LINE);
    ASSERT_EQ(sprite, &world.sprites[5]);
    EXPECT_EQ(sprite->active, 1) << "still in its old owner's hands";
    EXPECT_EQ(sprite->priority, 10);
    EXPECT_EQ(sprite->solid, 0);
    EXPECT_EQ(sprite->frame, 0);

    // Record 5 now has priority 10 too: the next lower one is 9.
    EXPECT_EQ(get_free_capturing(10, &out), &world.sprites[9]);
}

TEST_F(SpritePool, AFullTableWithNothingLowerGivesNull) {
    fill_table(10);
    std::string out;
    EXPECT_EQ(get_free_capturing(10, &out), nullptr) << "equal priority does not qualify";
    // The line is printed whether or not a record can be given up.
    EXPECT_EQ(out, FULL_TABLE_LINE);
    EXPECT_EQ(world.sprites[0].frame, 99) << "nothing was prepared";

    fill_table(-5);
    EXPECT_EQ(get_free_capturing(-5, &out), nullptr);
    EXPECT_EQ(get_free_capturing(-4, &out), &world.sprites[0]) << "the comparison is signed";
}

TEST_F(SpritePool, PointsInsideASolidSpriteArePushedOutAlongTheLineFromItsCentre) {
    solid_at(4, 10.0f, 20.0f);
    struct Case {
        float dx, dy;
        float expectedDx, expectedDy;
    };
    // A point at most 0.25 from the centre is moved to 0.275. The direction is the offset divided
    // by its length, with the length taken as at least 0.01, which also avoids dividing by zero on
    // the centre. For the last case the length is 0.005, so 0.003 / 0.01 * 0.275 = 0.0825 and
    // 0.004 / 0.01 * 0.275 = 0.11.
    const Case cases[] = {
        {0.1f, 0.0f, 0.275f, 0.0f},        // inside: out to 0.275 along +x
        {0.0f, -0.25f, 0.0f, -0.275f},     // exactly on the radius: pushed
        {0.2501f, 0.0f, 0.2501f, 0.0f},    // just outside: untouched
        {0.0f, 0.0f, 0.0f, 0.0f},          // on the centre: the centre itself
        {0.003f, 0.004f, 0.0825f, 0.11f},  // closer than 0.01: scaled by 1 / 0.01
    };
    for (const Case& c : cases) {
        Vector2 got = sprite_collision(10.0f + c.dx, 20.0f + c.dy);
        EXPECT_NEAR(got.x, 10.0f + c.expectedDx, 1e-4f) << c.dx << ", " << c.dy;
        EXPECT_NEAR(got.y, 20.0f + c.expectedDy, 1e-4f) << c.dx << ", " << c.dy;
    }
}

TEST_F(SpritePool, OnlyActiveSolidSpritesPushAndTheLastOneDecides) {
    // With an empty table the point comes back exactly as given, hence the comparison without a
    // tolerance.
    Vector2 none = sprite_collision(3.3f, 4.4f);
    EXPECT_EQ(none.x, 3.3f);
    EXPECT_EQ(none.y, 4.4f);

    solid_at(1, 3.3f, 4.4f).solid = 0;
    solid_at(2, 3.3f, 4.4f).active = 0;
    Vector2 unmoved = sprite_collision(3.3f, 4.4f);
    EXPECT_EQ(unmoved.x, 3.3f);
    EXPECT_EQ(unmoved.y, 4.4f);

    // Both hold the point; distances are taken from the point itself, and
    // the higher index wins alone.
    solid_at(10, 5.0f, 5.0f);
    // Sprite 10 alone would push the point right to 5.275. Sprite 11 sees the original 5.1, which
    // lies 0.1 to its left, and pushes it to 4.925. Had the pushes been chained, sprite 11 would
    // have seen 5.275 and pushed right to 5.475.
    solid_at(11, 5.2f, 5.0f);
    Vector2 got = sprite_collision(5.1f, 5.0f);
    EXPECT_NEAR(got.x, 5.2f - 0.275f, 1e-5f);
    EXPECT_NEAR(got.y, 5.0f, 1e-6f);
}

}  // namespace
