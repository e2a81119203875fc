// TOLVE: read the options, start up, then run one tick per frame until
// Escape is released (or, for --timedemo, until the time is up). The same
// entry point serves the native game and the web page, whose address's
// query arrives here as arguments; the platform drives the loop.
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "demo.h"
#include "levelsource.h"
#include "options.h"
#include "platform/prng.h"
#include "vantorline.h"

namespace {

// Without the game's data every file would fail on its own; the search
// says once, plainly, where it looked, and the per-file warnings stay quiet.
void main_find_data(const char* given) {
    if (!vantor_find_data(given, "TOLVE")) {
        SetTraceLogLevel(LOG_ERROR);
    }
}

long main_ticks_run = 0;
const char* main_replay_path = nullptr;  // the demo replayed, until its records run out
double main_timed_seconds = 0.0;         // the timed run's length; 0 while it replays a demo
long main_timed_frames = 0;
double main_cpu_start = 0.0;

// One tick of the game, whichever loop runs it; false once the game is
// over. The tick in which a replay runs out of records is the last the demo
// drives: its state is the one the replay reports.
bool main_tick(void) {
    // A saved --map file is reloaded between ticks: an event from outside,
    // like a key, but one no demo holds.
    levelsource_poll();
    vantorline_tick();
    main_ticks_run++;
    if (main_replay_path != nullptr && !platform_demo_playing()) {
        char hash[17];
        snprintf(hash, sizeof(hash), "%016" PRIx64, demo_state_hash());
        platform_report_replay_end(main_replay_path, main_ticks_run, hash);
        main_replay_path = nullptr;
    }
    return !vantor_quit;
}

// The one-line figure of a timed run: frames, frames per second, wall and
// (where the platform can tell) processor milliseconds per frame.
void main_report_timedemo(double elapsed) {
    long frames = main_timed_frames;
    double fps = elapsed > 0.0 ? frames / elapsed : 0.0;
    double ms = frames > 0 ? elapsed * 1000.0 / frames : 0.0;
    double cpuNow = platform_cpu_seconds();
    if (cpuNow < 0.0 || main_cpu_start < 0.0) {
        printf("timedemo: %ld frames in %.2f s: %.1f frames per second, %.3f ms per frame\n", frames, elapsed,
               fps, ms);
        return;
    }
    double cpu = frames > 0 ? (cpuNow - main_cpu_start) * 1000.0 / frames : 0.0;
    printf(
        "timedemo: %ld frames in %.2f s: %.1f frames per second, %.3f ms per frame (%.3f ms of processor "
        "time)\n",
        frames, elapsed, fps, ms, cpu);
}

// A timed frame: until the seconds are up or the replayed demo has ended.
bool main_timed_step(double spent) {
    if (vantor_quit)
        return false;
    if (main_timed_seconds > 0.0 ? spent >= main_timed_seconds : !platform_demo_playing())
        return false;
    main_tick();
    main_timed_frames++;
    return true;
}

// The timed run: the first tick (the level load) untimed, then unpaced
// ticks until the time is up (with every input device ignored) or the
// replayed demo ends.
int main_timedemo(double seconds, const DemoHeader* replay) {
    vantorline_init();
    SetTargetFPS(0);
    if (replay != nullptr) {
        demo_settings_apply(replay->settings);
    } else {
        platform_input_ignore_devices(true);
    }
    main_timed_seconds = seconds;
    main_tick();
    main_cpu_start = platform_cpu_seconds();
    platform_run_unpaced(main_timed_step, main_report_timedemo);
    return 0;
}

// Opens the demo to replay (before the window, whose seed it sets) and
// starts on its level; false after one line on standard error.
bool main_open_demo(const char* path, DemoHeader* header) {
    if (!demo_open_replay(path, "TOLVE", header)) {
        return false;
    }
    main_replay_path = path;
    return true;
}

// Seconds on the system's monotonic clock, which every process shares: a
// launcher can set the moment it started us against the one we print.
double main_monotonic_seconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// --first-frame: one tick (the level load and its first picture, presented),
// then the time it took, and out.
int main_first_frame(double began) {
    main_tick();
    double shown = main_monotonic_seconds();
    fprintf(stderr, "first frame: shown %.1f ms after start-up began (monotonic clock %.6f s)\n",
            (shown - began) * 1000.0, shown);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double began = main_monotonic_seconds();
    Options options;
    OptionsResult result = options_parse(argc, argv, &options, stdout, stderr);
    if (result != OPTIONS_PLAY) {
        return options_exit_status(result);
    }
    main_find_data(options.dataPath);
    options_apply(&options);
    platform_catch_quit_signals();
    DemoHeader header;
    const char* replay = options.timedemoPath != nullptr ? options.timedemoPath : options.playdemoPath;
    if (replay != nullptr && !main_open_demo(replay, &header)) {
        return 1;
    }
    if (options.timedemoPath != nullptr) {
        return main_timedemo(0.0, &header);
    }
    if (options.timedemoSeconds > 0.0) {
        return main_timedemo(options.timedemoSeconds, nullptr);
    }
    // Saving the --map file reloads the level as the game runs (not in a
    // replay, whose ticks a reload would leave behind).
    levelsource_watch(replay == nullptr ? options.mapPath : nullptr, options.recordPath != nullptr);
    if (options.recordPath != nullptr &&
        !platform_demo_record(options.recordPath, prng_opening_seed(static_cast<uint32_t>(time(nullptr))))) {
        return 1;
    }
    vantorline_init();
    if (replay != nullptr) {
        demo_settings_apply(header.settings);
    }
    if (options.recordPath != nullptr) {
        demo_record_header();
    }
    if (options.firstFrame) {
        return main_first_frame(began);
    }
    platform_run(main_tick, platform_demo_record_finish);
    // A recording that could not be written whole fails the run.
    return platform_demo_record_failed() ? 1 : 0;
}

#ifdef __EMSCRIPTEN__
// ---------------------------------------------------------------------------
// Probes for the browser test (tests/web/): read the game's state. Kept in
// the WebAssembly module (the platform's own probes run the clock), and
// reachable from the page only.
// ---------------------------------------------------------------------------

#include <cstring>

#include "controls.h"
#include "messagePopup.h"
#include "pixelbuffer.h"
#include "platform/platform_test.h"
#include "player.h"

#define MAIN_PROBE extern "C" __attribute__((used))

MAIN_PROBE long web_probe_ticks(void) {
    return main_ticks_run;
}

MAIN_PROBE int web_probe_level(void) {
    return vantor_current_level_index;
}

// 0: x, 1: y, 2: facing in radians.
MAIN_PROBE float web_probe_player(int what) {
    return what == 0 ? playerPosition.x : what == 1 ? playerPosition.y : playerRotation;
}

MAIN_PROBE int web_probe_control_down(int slot) {
    return slot >= 0 && slot < CONTROL_SLOTS && controls_down[slot] ? 1 : 0;
}

// The 3D view as the renderer left it: colour words, rows bottom-up.
MAIN_PROBE const uint32_t* web_probe_view(void) {
    return pixeldata;
}

// The view with the overlays, as it goes to the window: colour words, rows
// bottom-up.
MAIN_PROBE const Color* web_probe_overlay(void) {
    return platform_test_texture_pixels(vantor_renderTexture.texture, nullptr, nullptr);
}

MAIN_PROBE float web_probe_message_time(void) {
    return currentMessage != nullptr ? messageTimeRemaining : 0.0f;
}

// A level dropped on the page (written to the page's files at `path`, a
// level source or a map) is played in place of the current level, and
// watched from then on, so dropping it again reloads it. 0 when it plays;
// 1 when it does not, after its errors on standard error (the message
// popup shows the first) and the level before it plays on.
MAIN_PROBE int web_play_map(const char* path) {
    static char names[2][4096];  // the one played and the one tried
    const char* before = vantor_map_override;
    char* played = before == names[0] ? names[1] : names[0];
    if (main_replay_path != nullptr) {
        fprintf(stderr, "TOLVE: a level can be played once the demo has ended\n");
        return 1;
    }
    if (strlen(path) >= sizeof(names[0])) {
        fprintf(stderr, "TOLVE: the level's name is too long\n");
        return 1;
    }
    snprintf(played, sizeof(names[0]), "%s", path);
    int level = vantor_map_override_level;
    vantor_map_override = played;
    vantor_map_override_level = vantor_current_level_index;
    levelsource_watch(played, false);
    if (levelsource_reload()) {
        return 0;
    }
    // Nothing was played from it: the level before plays on.
    vantor_map_override = before;
    vantor_map_override_level = level;
    levelsource_watch(before, false);
    return 1;
}

// Whether the game would start on `path` given as --map: 0 when it would,
// else the exit status, after the lines the game prints for it (a level
// source's compiler errors among them) on standard error.
MAIN_PROBE int web_check_map(const char* path) {
    const char* argv[] = {"tolve", "--map", path};
    Options options;
    OptionsResult result = options_parse(3, argv, &options, stdout, stderr);
    return options_exit_status(result);
}

// The game's state hash now, as 16 hexadecimal digits.
MAIN_PROBE const char* web_probe_state_hash(void) {
    static char text[17];
    snprintf(text, sizeof(text), "%016" PRIx64, demo_state_hash());
    return text;
}
#endif
