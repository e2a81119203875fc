// playbot: plays "PRISON BREAK", "DOCK DANGER", "SHIP SHAPE" and "PRISON
// BREAK" again through the controls only (injected key, button and pointer
// events, exactly as a player's devices would give them), headless and as
// fast as it goes. It reports the ticks, damage taken and enemies killed
// per level and fails when the cycle is not completed within the budget.
//
//   playbot [--record DEMO] [--budget TICKS] [--seed N] [--level N] [--verbose]
//
// With --record the run is saved as a demo (see src/platform/demo.h).
// Run it from the repository root.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bot.h"
#include "controls.h"
#include "demo.h"
#include "enemy.h"
#include "platform/platform_test.h"
#include "player.h"
#include "vantorline.h"

namespace {

struct LevelReport {
    int level;
    int ticks;
    int damage;
    int kills;
    int deaths;
};

constexpr int LEVELS_TO_PLAY = 3;  // 0, 1 and 2, then 0 is reached again

struct Held {
    bool forward, stepLeft, stepRight, fire, restart;
};
Held held = {};

void set_key(int key, bool down, bool& state) {
    if (state != down) {
        platform_test_key(key, down);
        state = down;
    }
}

void apply(const BotControls& c) {
    set_key(controls_button_mapping[CONTROL_FORWARD], c.forward, held.forward);
    set_key(controls_button_mapping[CONTROL_STEP_LEFT], c.stepLeft, held.stepLeft);
    set_key(controls_button_mapping[CONTROL_STEP_RIGHT], c.stepRight, held.stepRight);
    set_key(KEY_SPACE, c.restart, held.restart);
    if (held.fire != c.fire) {
        platform_test_mouse_button(MOUSE_LEFT_BUTTON, c.fire);
        held.fire = c.fire;
    }
    if (c.mouseDx != 0) {
        platform_test_mouse_move(c.mouseDx, 0);
    }
}

bool was_alive[MAX_ENEMIES];

int count_kills(void) {
    int kills = 0;
    for (int i = 0; i < MAX_ENEMIES; i++) {
        const Enemy& e = enemies[i];
        bool alive = e.active && e.kind != ENEMY_UNGUIDED_PROJECTILE && e.kind != ENEMY_GUIDED_PROJECTILE &&
                     e.health > 0;
        if (was_alive[i] && !alive) {
            kills++;
        }
        was_alive[i] = alive;
    }
    return kills;
}

int usage(void) {
    fprintf(stderr, "usage: playbot [--record DEMO] [--budget TICKS] [--seed N] [--level N] [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* record = nullptr;
    long budget = 40000;
    unsigned long seed = 1;
    bool verbose = false;
    int startLevel = 0;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--record" && i + 1 < argc)
            record = argv[++i];
        else if (a == "--budget" && i + 1 < argc)
            budget = strtol(argv[++i], nullptr, 10);
        else if (a == "--seed" && i + 1 < argc)
            seed = strtoul(argv[++i], nullptr, 10);
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--level" && i + 1 < argc)
            startLevel = static_cast<int>(strtol(argv[++i], nullptr, 10));
        else
            return usage();
    }
    if (budget <= 0 || startLevel < 0 || startLevel >= VANTOR_LEVEL_COUNT)
        return usage();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (record != nullptr && !platform_demo_record(record, static_cast<uint32_t>(seed))) {
        return 1;
    }
    vantorline_init();
    SetTargetFPS(0);
    prng_seed(static_cast<uint32_t>(seed));
    vantor_current_level_index = startLevel;
    if (record != nullptr) {
        unsigned char settings[DEMO_SETTINGS_SIZE];
        demo_settings_pack(settings);
        platform_demo_record_header(vantor_current_level_index, settings);
    }
    // The first click captures the pointer (and fires once).
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    held.fire = true;

    LevelReport reports[LEVELS_TO_PLAY] = {};
    int played = 0;
    reports[0].level = startLevel;
    long tick = 0;
    int lastLevel = -1;
    int lastHealth = 100;
    bool lastDead = false;
    while (tick < budget && played < LEVELS_TO_PLAY) {
        vantorline_tick();
        tick++;
        if (lastLevel != vantor_current_level_index || (lastDead && playerScene == 0)) {
            // A new level, or the same one restarted after a death.
            if (lastLevel != -1 && lastLevel != vantor_current_level_index) {
                played++;
                if (played < LEVELS_TO_PLAY)
                    reports[played].level = vantor_current_level_index;
            }
            lastLevel = vantor_current_level_index;
            lastHealth = playerHealth;
            count_kills();
            bot_reset();
        }
        if (played >= LEVELS_TO_PLAY)
            break;
        LevelReport& r = reports[played];
        r.ticks++;
        if (playerHealth < lastHealth)
            r.damage += lastHealth - playerHealth;
        lastHealth = playerHealth;
        r.kills += count_kills();
        if (playerScene == 1 && !lastDead)
            r.deaths++;
        lastDead = playerScene == 1;
        BotControls controls = bot_decide();
        if (verbose && (tick % 120 == 0 || (tick > 100 && tick < 112))) {
            fprintf(stderr,
                    "tick %ld level %d at %.2f %.2f facing %.2f health %d dead %d fwd %d fire %d dx %d "
                    "captured %d input %.2f\n",
                    tick, vantor_current_level_index, playerPosition.x, playerPosition.y, playerRotation,
                    playerHealth, playerScene, controls.forward, controls.fire, controls.mouseDx,
                    IsCursorHidden(), controls_input_x);
        }
        apply(controls);
    }
    if (record != nullptr) {
        platform_demo_record_finish();
    }
    fflush(stdout);
    for (int i = 0; i <= played && i < LEVELS_TO_PLAY; i++) {
        const LevelReport& r = reports[i];
        fprintf(stderr, "playbot: %-12s %6d ticks  %4d damage  %3d kills  %d deaths%s\n",
                vantor_levels[r.level].title, r.ticks, r.damage, r.kills, r.deaths,
                i == played ? "  (not finished)" : "");
    }
    bool done = played == LEVELS_TO_PLAY && vantor_current_level_index == startLevel;
    fprintf(stderr, "playbot: %s after %ld ticks (budget %ld)\n",
            done ? "cycle completed, back on the first level" : "cycle NOT completed", tick, budget);
    return done ? 0 : 1;
}
