// playbot: plays the level cycle headless, as fast as it goes, through the
// controls only: injected key, button and pointer events, exactly as a
// player's devices would give them; it never writes the game's state.
// From the first level it plays "PRISON BREAK", "DOCK DANGER" and "SHIP
// SHAPE" and is done when "PRISON BREAK" starts again. It reports per level
// the ticks, damage taken, enemies killed (by kind), deaths, lowest health
// and guns carried out, and fails when the cycle is not completed within
// the tick budget.
//
//   playbot [--record DEMO] [--map FILE] [--budget TICKS] [--seed N] [--level N]
//           [--levels N] [--thorough] [--human] [--unarmed]
//           [--after-restart TICKS] [--verbose]
//
// --record saves the run as a demo (src/platform/demo.h); --map plays a map
// file or a level source in place of the --level level's own; --thorough visits
// every pickup, message and spawner before the exit; --human plays as a
// first-time player would (thorough, with a human's eyes and hand: see
// bot.h), for measuring how hard and how long the levels are. --unarmed never
// pulls the trigger (the first click only captures the pointer), and
// --after-restart ends the run that many ticks after the first restart
// following a death, which is then the run's success: together they record a
// death and a restart with Space. Run it from the
// repository root. The run is fixed by the seed: the tick is deterministic
// given the random seed and the input.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bot.h"
#include "cli.h"
#include "content.h"
#include "controls.h"
#include "demo.h"
#include "enemy.h"
#include "levelsource.h"
#include "platform/platform_test.h"
#include "messagePopup.h"
#include "player.h"
#include "vantorline.h"

namespace {

constexpr int KINDS = CONTENT_KIND_COUNT;
constexpr int MAX_LEVELS_PLAYED = 12;
constexpr int CHECK_EVERY = 300;  // as tools/demo-hash checks a replay

struct LevelReport {
    int level;
    int ticks;
    int damage;
    int kills[KINDS];
    int deaths;
    int lowestHealth;
    int guns;
    bool finished;
};

struct Options {
    const char* record = nullptr;
    const char* map = nullptr;  // plays this map file for the --level level
    long budget = 30000;
    unsigned long seed = 1;
    int startLevel = 0;
    int levels = 3;
    bool thorough = false;
    bool human = false;
    bool unarmed = false;
    long afterRestart = -1;  // end this many ticks after the first restart
    bool verbose = false;
};

// --- the controls, as a player's devices give them ---------------------------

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
    if (c.mouseDx != 0)
        platform_test_mouse_move(c.mouseDx, 0);
}

// --- counting ----------------------------------------------------------------

bool wasAlive[MAX_ENEMIES];
int wasKind[MAX_ENEMIES];

bool alive_enemy(const Enemy& e) {
    return e.active && !content_kind(e.kind).projectile;
}

// Enemies that were alive at the last look and are gone now, by kind.
void count_kills(int kills[KINDS]) {
    for (int i = 0; i < MAX_ENEMIES; i++) {
        bool alive = alive_enemy(enemies[i]);
        if (wasAlive[i] && !alive && kills != nullptr && wasKind[i] >= 0 && wasKind[i] < KINDS)
            kills[wasKind[i]]++;
        wasAlive[i] = alive;
        wasKind[i] = enemies[i].kind;
    }
}

void print_report(const LevelReport& r) {
    int total = 0;
    std::string kinds;
    for (int k = 0; k < KINDS; k++) {
        total += r.kills[k];
        if (r.kills[k] > 0)
            kinds += " " + std::to_string(r.kills[k]) + " " + content_kinds[k].label;
    }
    printf("playbot: %-12s %6d ticks %5d damage %3d kills (%s) %2d deaths  lowest health %3d  %d gun%s%s\n",
           vantor_levels[r.level].title, r.ticks, r.damage, total, kinds.empty() ? "" : kinds.c_str() + 1,
           r.deaths, r.lowestHealth, r.guns, r.guns == 1 ? "" : "s", r.finished ? "" : "  (not finished)");
    for (int i = 0; i < bot_unreached_count(); i++)
        printf("playbot:   could not reach: %s\n", bot_unreached_name(i));
}

enum Option {
    OPTION_RECORD,
    OPTION_MAP,
    OPTION_BUDGET,
    OPTION_SEED,
    OPTION_LEVEL,
    OPTION_LEVELS,
    OPTION_THOROUGH,
    OPTION_HUMAN,
    OPTION_UNARMED,
    OPTION_AFTER_RESTART,
    OPTION_VERBOSE,
};

const CliOption OPTIONS[] = {
    {"--record", "DEMO", "save the run as the demo DEMO, and its state hashes\nas DEMO.hashes"},
    {"--map", "FILE",
     "play the map file FILE, or the level source FILE\n(named .lvl), in place of the --level level's own "
     "map"},
    {"--budget", "TICKS",
     "fail when the levels are not done within TICKS ticks\n(1 to 100000000, default 30000)"},
    {"--seed", "N", "seed the random numbers with N (0 to 4294967295,\ndefault 1)"},
    {"--level", "N", "start at level N: 0, 1 or 2 (default 0)"},
    {"--levels", "N", "play N levels, 1 to 12 (default 3)"},
    {"--thorough", nullptr, "visit every pickup, message and spawner before the exit"},
    {"--human", nullptr,
     "play as a first-time player would: thorough, with a\n"
     "human's eyes and hand"},
    {"--unarmed", nullptr, "never pull the trigger (the first click only captures)"},
    {"--after-restart", "TICKS",
     "end the run, as a success, TICKS ticks (0 to\n"
     "100000000) after the first restart following a death"},
    {"--verbose", nullptr, "trace the bot every 60 ticks on standard error"},
};

const CliProgram PROGRAM = {
    "playbot",
    "[options]",
    "Plays the level cycle headless, as fast as it goes, through the controls\n"
    "only, and reports per level the ticks, damage taken, enemies killed, deaths,\n"
    "lowest health and guns carried out. Exits with status 1 when the levels are\n"
    "not done within the budget. The game's data is found as the game finds it.",
    OPTIONS,
    11,
    nullptr,
};

bool take(CliParser* parser, Options& o) {
    long number = 0;
    switch (parser->option) {
    case OPTION_RECORD: o.record = parser->values[0]; return true;
    case OPTION_MAP: o.map = parser->values[0]; return levelsource_take_map_option(parser, o.map);
    case OPTION_BUDGET: return cli_long(parser, 0, 1, 100000000, &o.budget);
    case OPTION_SEED:
        if (!cli_long(parser, 0, 0, 0xFFFFFFFFL, &number))
            return false;
        o.seed = static_cast<unsigned long>(number);
        return true;
    case OPTION_LEVEL: return cli_int(parser, 0, 0, VANTOR_LEVEL_COUNT - 1, &o.startLevel);
    case OPTION_LEVELS: return cli_int(parser, 0, 1, MAX_LEVELS_PLAYED, &o.levels);
    case OPTION_THOROUGH: o.thorough = true; return true;
    case OPTION_HUMAN: o.human = o.thorough = true; return true;
    case OPTION_UNARMED: o.unarmed = true; return true;
    case OPTION_AFTER_RESTART: return cli_long(parser, 0, 0, 100000000, &o.afterRestart);
    case OPTION_VERBOSE: o.verbose = true; return true;
    }
    return false;
}

// CLI_RUN when the options make a run, else the exit status (after one
// line, or the usage or version).
int parse(int argc, char** argv, Options& o) {
    CliParser parser;
    cli_begin(&parser, &PROGRAM, argc, argv);
    return cli_read_options(&parser, [&](CliParser* p) { return take(p, o); });
}

void start_game(const Options& o) {
    platform_use_headless(PLATFORM_HEADLESS_ALWAYS);
    platform_console_quiet(true);
    vantorline_init();
    SetTargetFPS(0);
    prng_seed(static_cast<uint32_t>(o.seed));
    vantor_current_level_index = o.startLevel;
    if (o.record != nullptr) {
        demo_record_header();
    }
    // The first click captures the pointer (and fires once).
    platform_test_mouse_button(MOUSE_LEFT_BUTTON, true);
    held.fire = true;
    bot_set_style(o.thorough ? BOT_STYLE_THOROUGH : BOT_STYLE_EXIT);
    bot_set_human(o.human, static_cast<uint32_t>(o.seed));
}

// --- the state hashes a replay of the recording must give ----------------------

struct Checkpoint {
    long tick;
    uint64_t hash;
};
std::vector<Checkpoint> checkpoints;

// Ends the recording and writes DEMO.hashes as tools/demo-hash would from a
// replay: the hash every CHECK_EVERY ticks and after the replay's last
// tick, which reads the last recorded poll, so that tick is played here too.
bool finish_recording(const char* path, long tick) {
    platform_demo_record_finish();
    if (platform_demo_record_failed())
        return false;
    vantorline_tick();
    tick++;
    if (checkpoints.empty() || checkpoints.back().tick != tick)
        checkpoints.push_back({tick, demo_state_hash()});
    std::string hashPath = std::string(path) + ".hashes";
    std::string text;
    char line[64];
    for (const Checkpoint& c : checkpoints) {
        snprintf(line, sizeof(line), "%ld %016" PRIx64 "\n", c.tick, c.hash);
        text += line;
    }
    bool ok = cli_write_file(hashPath.c_str(), text.data(), text.size());
    if (!ok)
        fprintf(stderr, "playbot: cannot write %s\n", hashPath.c_str());
    return ok;
}

void trace(long tick, const BotControls& c) {
    fprintf(
        stderr,
        "tick %ld level %d at %.2f %.2f facing %.2f health %d dead %d fwd %d fire %d dx %d message %.2f\n",
        tick, vantor_current_level_index, playerPosition.x, playerPosition.y, playerRotation, playerHealth,
        playerScene, c.forward, c.fire, c.mouseDx, messageTimeRemaining);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (int status = parse(argc, argv, o); status != CLI_RUN)
        return status;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!vantor_find_data(nullptr, "playbot"))
        return 1;
    vantor_map_override = o.map;
    vantor_map_override_level = o.startLevel;
    if (o.record != nullptr && !platform_demo_record(o.record, static_cast<uint32_t>(o.seed)))
        return 1;
    start_game(o);

    LevelReport reports[MAX_LEVELS_PLAYED] = {};
    int played = 0;
    long tick = 0;
    int lastLevel = -1;
    int lastHealth = 100;
    bool lastDead = false;
    long restartedAt = -1;
    while (tick < o.budget && played < o.levels) {
        if (o.afterRestart >= 0 && restartedAt >= 0 && tick - restartedAt >= o.afterRestart)
            break;
        vantorline_tick();
        tick++;
        if (o.record != nullptr && tick % CHECK_EVERY == 0)
            checkpoints.push_back({tick, demo_state_hash()});
        if (lastLevel != vantor_current_level_index || (lastDead && playerScene == 0)) {
            // A new level, or the same one started again after a death.
            if (lastDead && playerScene == 0 && restartedAt < 0)
                restartedAt = tick;
            if (lastLevel != -1 && lastLevel != vantor_current_level_index) {
                reports[played].finished = true;
                reports[played].guns = player_hand_count_at_start_of_map;
                print_report(reports[played]);
                played++;
            }
            if (played < o.levels && (lastLevel != vantor_current_level_index)) {
                reports[played].level = vantor_current_level_index;
                reports[played].lowestHealth = playerHealth;
            }
            lastLevel = vantor_current_level_index;
            lastHealth = playerHealth;
            count_kills(nullptr);
            bot_reset();
        }
        if (played >= o.levels)
            break;
        LevelReport& r = reports[played];
        r.ticks++;
        r.damage += playerHealth < lastHealth ? lastHealth - playerHealth : 0;
        r.lowestHealth = playerHealth < r.lowestHealth ? playerHealth : r.lowestHealth;
        lastHealth = playerHealth;
        count_kills(r.kills);
        r.deaths += playerScene == 1 && !lastDead ? 1 : 0;
        if (o.verbose && playerScene == 1 && !lastDead)
            fprintf(stderr, "tick %ld level %d died at %.2f %.2f\n", tick, vantor_current_level_index,
                    playerPosition.x, playerPosition.y);
        lastDead = playerScene == 1;
        BotControls controls = bot_decide();
        controls.fire = controls.fire && !o.unarmed;
        if (o.verbose && tick % 60 == 0)
            trace(tick, controls);
        apply(controls);
    }
    if (played < o.levels) {
        reports[played].guns = player_current_hand_count;
        print_report(reports[played]);
    }
    if (o.record != nullptr && !finish_recording(o.record, tick))
        return 1;
    bool done = o.afterRestart >= 0 ? restartedAt >= 0 : played == o.levels;
    const char* outcome = o.afterRestart >= 0 ? "died and restarted" : "all levels finished";
    printf("playbot: %s after %ld ticks (budget %ld, seed %lu)\n", done ? outcome : "NOT finished", tick,
           o.budget, o.seed);
    return done ? 0 : 1;
}
