// The enemy tests' fixture: the enemy, sprite and gib tables emptied, an
// open map with the player in the middle, and counters for what a case
// left behind. Random draws are queued so each case runs exactly the
// branch it names.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "audio.h"
#include "enemy.h"
#include "gib.h"
#include "player.h"
#include "sprite.h"
#include "test_support.h"
#include "test_voices.h"
#include "world.h"

inline void queue_draws(const std::vector<int>& draws) {
    prng_queue(draws.data(), static_cast<int>(draws.size()));
}

// Counts the effects the game asked for since it was made.
struct SoundLog {
    unsigned long before[16];
    SoundLog() {
        for (int i = 0; i < 16; i++) {
            before[i] = platform_test_sound_plays(EFFECTS[i]->id);
        }
    }
    unsigned long played(int id) const {
        return platform_test_sound_plays(EFFECTS[id - 1]->id) - before[id - 1];
    }
    unsigned long total() const {
        unsigned long sum = 0;
        for (int id = 1; id <= 16; id++) {
            sum += played(id);
        }
        return sum;
    }
};

inline int active_enemies_of_kind(EnemyKind kind) {
    int count = 0;
    for (const Enemy& enemy : enemies) {
        count += enemy.active && enemy.kind == kind;
    }
    return count;
}

inline int active_gibs(void) {
    int count = 0;
    for (const Gib& gib : gibs) {
        count += gib.active;
    }
    return count;
}

inline int active_sprites(void) {
    int count = 0;
    for (const Sprite& sprite : world.sprites) {
        count += sprite.active;
    }
    return count;
}

// Every sprite record taken by a placed object of this priority.
inline void fill_sprite_table(int priority) {
    for (Sprite& sprite : world.sprites) {
        if (!sprite.active) {
            sprite = Sprite{};
            sprite.active = 1;
            sprite.priority = priority;
        }
    }
}

inline const Sprite* find_remains(int frame) {
    for (const Sprite& sprite : world.sprites) {
        if (sprite.active && sprite.frame == frame && sprite.priority == 1) {
            return &sprite;
        }
    }
    return nullptr;
}

inline void set_wall(int x, int y) {
    world.walls[tile_index(x, y)] = 1;
}

class Enemies : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        ASSERT_TRUE(platform_test_audio_open());
        test_clear_world();
        prng_clear_queue();
        playerPosition = Vector2{64.5f, 64.5f};
        playerHealth = 100;
        playerScene = 0;
    }
    void TearDown() override { prng_clear_queue(); }

    // An enemy of `kind` at (x, y) facing `angle`, already in `action`.
    Enemy* make(EnemyKind kind, float x, float y, float angle = 0.0f, EnemyAction action = ACTION_IDLE) {
        Enemy* enemy = enemy_create(x, y, kind);
        EXPECT_NE(enemy, nullptr);
        if (enemy == nullptr) {
            return nullptr;
        }
        enemy->sprite->angle = angle;
        if (action != ACTION_IDLE) {
            enemy_set_action(enemy, action);
        }
        return enemy;
    }
};
