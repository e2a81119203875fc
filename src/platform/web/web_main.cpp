// TOLVE in a web page: start-up as natively, then one tick per 1/60 s of
// the page's clock, run from the browser's animation frames. A display
// faster than 60 Hz gets frames without a tick; after a stall (a hidden tab,
// a slow machine) at most a few ticks catch up and the rest of the lost time
// is dropped, so the game never runs faster than 60 ticks per second.
//
// With --timedemo SECONDS (the page's ?timedemo=SECONDS) the game instead
// runs unpaced and without input, like the native --timedemo, and prints
// the frame rate to the console; --timedemo FILE replays a demo unpaced and
// reports the same. --playdemo FILE (?demo=URL) replays a demo recorded by
// either build at the normal pace, then play goes on; when a replay ends
// the console gets the ticks it took and the game's state hash, which the
// native demo-hash tool prints for the same demo.
#include <emscripten/emscripten.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "demo.h"
#include "messagePopup.h"
#include "platform/prng.h"
#include "platform/web/web.h"
#include "player.h"
#include "vantorline.h"

namespace {

constexpr double TICK_MS = 1000.0 / 60.0;
constexpr long CATCH_UP_TICKS = 4;

bool web_paused = false;  // the browser test runs the ticks itself
long web_seed = -1;       // --seed: a fixed random seed instead of the clock
double web_clock_start_ms = 0.0;
long web_clock_ticks = 0;  // ticks of the page's clock paid out, run or dropped
long web_ticks_run = 0;

// The demo being replayed, if any: reported once when its records run out.
const char* web_demo_path = nullptr;
bool web_demo_timed = false;  // --timedemo FILE rather than --playdemo FILE
bool web_demo_watching = false;
char web_demo_hash_text[17] = "";

// One tick of the game, whichever loop runs it. The tick in which a replay
// runs out of records is the last the demo drives: its state is the one
// the native replay ends in.
void web_tick(void) {
    vantorline_tick();
    web_ticks_run++;
    if (web_demo_watching && !platform_demo_playing()) {
        web_demo_watching = false;
        snprintf(web_demo_hash_text, sizeof(web_demo_hash_text), "%016" PRIx64, demo_state_hash());
        printf("demo: %s ended after %ld ticks, state hash %s\n", web_demo_path, web_ticks_run,
               web_demo_hash_text);
        web_js_demo_ended(static_cast<int>(web_ticks_run), web_demo_hash_text);
    }
}

void web_frame(void) {
    long due = static_cast<long>((web_js_now_ms() - web_clock_start_ms) / TICK_MS) + 1;
    if (due - web_clock_ticks > CATCH_UP_TICKS)
        web_clock_ticks = due - CATCH_UP_TICKS;
    while (web_clock_ticks < due && !vantor_quit) {
        web_tick();
        web_clock_ticks++;
    }
    if (web_window_take_frame())
        web_window_show_frame();
    if (vantor_quit) {
        emscripten_cancel_main_loop();
        web_js_game_ended();
    }
}

// The timed run goes in slices of at most this long, one per animation
// frame, so the page stays responsive; only the time inside slices counts.
constexpr double TIMEDEMO_SLICE_MS = 100.0;
constexpr double TIMEDEMO_SECONDS_MAX = 86400.0;

double web_timedemo_seconds = 0.0;
double web_timedemo_spent_ms = 0.0;
long web_timedemo_frames = 0;

void web_timedemo_report(void) {
    double elapsed = web_timedemo_spent_ms / 1000.0;
    double fps = elapsed > 0.0 ? web_timedemo_frames / elapsed : 0.0;
    double ms = web_timedemo_frames > 0 ? web_timedemo_spent_ms / web_timedemo_frames : 0.0;
    printf("timedemo: %ld frames in %.2f s: %.1f frames per second, %.3f ms per frame\n", web_timedemo_frames,
           elapsed, fps, ms);
}

// The timed run is over: the time is up, or the demo it replays has ended.
bool web_timedemo_over(double spent_ms) {
    if (web_demo_timed)
        return !platform_demo_playing();
    return spent_ms >= web_timedemo_seconds * 1000.0;
}

// The clock starts once the page's sound is open and the browser has
// decoded every effect and the track, as natively, where the device and the
// effects are ready before the first timed frame: the page opens sound only
// after its first frame, and the browser decodes on other threads, which
// would share the processor with the timed frames. Waits at most this long.
constexpr double TIMEDEMO_SETTLE_MS_MAX = 10000.0;
double web_timedemo_settle_from_ms = -1.0;
int web_timedemo_phase = 0;  // 0 not timing (yet), 1 timing, 2 over

bool web_timedemo_settled(void) {
    if (web_timedemo_settle_from_ms < 0.0)
        return true;
    if (web_js_audio_settled() == 0 && web_js_now_ms() - web_timedemo_settle_from_ms < TIMEDEMO_SETTLE_MS_MAX)
        return false;
    web_timedemo_settle_from_ms = -1.0;
    web_timedemo_phase = 1;
    return true;
}

// Every frame is presented, as natively: putting it on the canvas is part
// of the cost of a frame.
void web_timedemo_frame(void) {
    if (!web_timedemo_settled())
        return;
    double start = web_js_now_ms(), now = start;
    while (!vantor_quit && !web_timedemo_over(web_timedemo_spent_ms + (now - start)) &&
           now - start < TIMEDEMO_SLICE_MS) {
        web_tick();
        web_timedemo_frames++;
        if (web_window_take_frame())
            web_window_show_frame();
        now = web_js_now_ms();
    }
    web_timedemo_spent_ms += now - start;
    if (vantor_quit || web_timedemo_over(web_timedemo_spent_ms)) {
        web_timedemo_phase = 2;
        emscripten_cancel_main_loop();
        web_timedemo_report();
        web_js_game_ended();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Probes for the browser test (tests/web/): read the game's state, and stop
// the clock to run exact ticks. Reachable from the page only.
// ---------------------------------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE long web_probe_ticks(void) {
    return web_ticks_run;
}

EMSCRIPTEN_KEEPALIVE int web_probe_level(void) {
    return vantor_current_level_index;
}

// 0: x, 1: y, 2: facing in radians.
EMSCRIPTEN_KEEPALIVE float web_probe_player(int what) {
    return what == 0 ? playerPosition.x : what == 1 ? playerPosition.y : playerRotation;
}

EMSCRIPTEN_KEEPALIVE int web_probe_control_down(int slot) {
    return slot >= 0 && slot < CONTROL_SLOTS && controls_down[slot] ? 1 : 0;
}

// The 3D view as the renderer left it: 320 x 240 colour words, rows bottom-up.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_probe_view(void) {
    return pixeldata;
}

// The view with the overlays, as it goes to the window: 320 x 240 colour
// words, rows bottom-up.
EMSCRIPTEN_KEEPALIVE const Color* web_probe_overlay(void) {
    PlatformSurface* s = platform_texture_surface(vantor_renderTexture.texture.id);
    return s != nullptr ? s->pixels : nullptr;
}

EMSCRIPTEN_KEEPALIVE float web_probe_message_time(void) {
    return currentMessage != nullptr ? messageTimeRemaining : 0.0f;
}

// Stops the page's clock (also before the game starts): from now on only
// web_probe_step runs ticks.
EMSCRIPTEN_KEEPALIVE void web_probe_pause(void) {
    web_paused = true;
    emscripten_cancel_main_loop();
}

EMSCRIPTEN_KEEPALIVE void web_probe_step(int ticks) {
    for (int i = 0; i < ticks && !vantor_quit; i++)
        web_tick();
    if (web_window_take_frame())
        web_window_show_frame();
}

// The game's state hash now, as 16 hexadecimal digits.
EMSCRIPTEN_KEEPALIVE const char* web_probe_state_hash(void) {
    static char text[17];
    snprintf(text, sizeof(text), "%016" PRIx64, demo_state_hash());
    return text;
}

// The page's timed run: 0 before its clock starts, 1 while it runs, 2 over.
EMSCRIPTEN_KEEPALIVE int web_probe_timedemo_phase(void) {
    return web_timedemo_phase;
}

EMSCRIPTEN_KEEPALIVE int web_probe_demo_playing(void) {
    return platform_demo_playing() ? 1 : 0;
}

}  // extern "C"

// The page passes what its address asks for as arguments ("?level=2"
// becomes --level 2); anything else is ignored.
static void web_read_arguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i++) {
        const char* value = argv[i + 1];
        if (strcmp(argv[i], "--level") == 0 && value[0] >= '0' && value[0] < '0' + VANTOR_LEVEL_COUNT &&
            value[1] == '\0') {
            vantor_current_level_index = value[0] - '0';
        } else if (strcmp(argv[i], "--seed") == 0) {
            char* end = nullptr;
            long seed = strtol(value, &end, 10);
            if (end != value && *end == '\0' && seed >= 0 && seed <= 0xFFFFFFFFL)
                web_seed = seed;
        } else if (strcmp(argv[i], "--timedemo") == 0) {
            // A number of seconds, or else the path of a demo to time.
            char* end = nullptr;
            double seconds = strtod(value, &end);
            if (end != value && *end == '\0') {
                if (seconds > 0.0 && seconds <= TIMEDEMO_SECONDS_MAX)
                    web_timedemo_seconds = seconds;
            } else {
                web_demo_path = value;
                web_demo_timed = true;
            }
        } else if (strcmp(argv[i], "--playdemo") == 0) {
            web_demo_path = value;
            web_demo_timed = false;
        }
    }
}

// Opens the demo to replay (before the window, whose seed it sets) and
// starts on its level; false after one line on the console.
static bool web_open_demo(DemoHeader* header) {
    if (!platform_demo_play(web_demo_path, header))
        return false;
    if (header->startLevel < 0 || header->startLevel >= VANTOR_LEVEL_COUNT) {
        fprintf(stderr, "TOLVE: demo %s refused: starting level %d does not exist\n", web_demo_path,
                header->startLevel);
        platform_demo_stop();
        return false;
    }
    vantor_current_level_index = header->startLevel;
    web_demo_watching = true;
    return true;
}

// The first tick loads the level and is not timed; the rest run unpaced.
static void web_start_timedemo(void) {
    if (!web_demo_timed)
        platform_input_ignore_devices(true);
    web_tick();
    if (web_window_take_frame())
        web_window_show_frame();
    web_timedemo_settle_from_ms = web_js_now_ms();
    emscripten_set_main_loop(web_timedemo_frame, 0, 0);
}

int main(int argc, char** argv) {
    web_read_arguments(argc, argv);
    DemoHeader header;
    if (web_demo_path != nullptr && !web_open_demo(&header))
        return 1;
    vantorline_init();
    if (web_demo_path != nullptr)
        demo_settings_apply(header.settings);
    else if (web_seed >= 0)
        prng_seed(static_cast<uint32_t>(web_seed));
    if (web_paused)
        return 0;
    if (web_timedemo_seconds > 0.0 || web_demo_timed) {
        web_start_timedemo();
        return 0;
    }
    web_clock_start_ms = web_js_now_ms();
    emscripten_set_main_loop(web_frame, 0, 0);
    return 0;
}
