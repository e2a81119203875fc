// The frame loop in a web page: one tick per 1/60 s of the page's clock,
// run from the browser's animation frames. A display faster than 60 Hz gets
// frames without a tick; after a stall (a hidden tab, a slow machine) at
// most a few ticks catch up and the rest of the lost time is dropped, so the
// game never runs faster than 60 ticks per second.
//
// The timed run instead goes unpaced in slices, one per animation frame, so
// the page stays responsive; only the time inside slices counts.
#include <emscripten/emscripten.h>

#include <cstdio>

#include "platform/demo.h"
#include "platform/web/web.h"

namespace {

constexpr double TICK_MS = 1000.0 / 60.0;
constexpr long CATCH_UP_TICKS = 4;

bool (*loop_tick)(void) = nullptr;
void (*loop_finished)(void) = nullptr;
bool loop_paused = false;  // the browser test runs the ticks itself
bool loop_over = false;
double loop_clock_start_ms = 0.0;
long loop_clock_ticks = 0;  // ticks of the page's clock paid out, run or dropped

void loop_show_frame(void) {
    if (web_window_take_frame())
        web_window_show_frame();
}

void loop_frame(void) {
    long due = static_cast<long>((web_js_now_ms() - loop_clock_start_ms) / TICK_MS) + 1;
    if (due - loop_clock_ticks > CATCH_UP_TICKS)
        loop_clock_ticks = due - CATCH_UP_TICKS;
    while (loop_clock_ticks < due && !loop_over) {
        loop_over = !loop_tick();
        loop_clock_ticks++;
    }
    loop_show_frame();
    if (loop_over) {
        emscripten_cancel_main_loop();
        loop_finished();
        web_js_game_ended();
    }
}

constexpr double TIMEDEMO_SLICE_MS = 100.0;

bool (*timed_step)(double) = nullptr;
void (*timed_finished)(double) = nullptr;
double timed_spent_ms = 0.0;

// The clock starts once the page's sound is open and the browser has
// decoded every effect and the track, as natively, where the device and the
// effects are ready before the first timed frame: the page opens sound only
// after its first frame, and the browser decodes on other threads, which
// would share the processor with the timed frames. Waits at most this long.
constexpr double TIMEDEMO_SETTLE_MS_MAX = 10000.0;
double timed_settle_from_ms = -1.0;
int timed_phase = 0;  // 0 not timing (yet), 1 timing, 2 over

bool timed_settled(void) {
    if (timed_settle_from_ms < 0.0)
        return true;
    if (web_js_audio_settled() == 0 && web_js_now_ms() - timed_settle_from_ms < TIMEDEMO_SETTLE_MS_MAX)
        return false;
    timed_settle_from_ms = -1.0;
    timed_phase = 1;
    return true;
}

// Every frame is presented, as natively: putting it on the canvas is part
// of the cost of a frame.
void timed_frame(void) {
    if (!timed_settled())
        return;
    double start = web_js_now_ms(), now = start;
    bool over = false;
    while (now - start < TIMEDEMO_SLICE_MS) {
        if (!timed_step((timed_spent_ms + (now - start)) / 1000.0)) {
            over = true;
            break;
        }
        loop_show_frame();
        now = web_js_now_ms();
    }
    timed_spent_ms += now - start;
    if (over) {
        timed_phase = 2;
        emscripten_cancel_main_loop();
        timed_finished(timed_spent_ms / 1000.0);
        web_js_game_ended();
    }
}

}  // namespace

void platform_run(bool (*tick)(void), void (*finished)(void)) {
    loop_tick = tick;
    loop_finished = finished;
    if (loop_paused)
        return;
    loop_clock_start_ms = web_js_now_ms();
    emscripten_set_main_loop(loop_frame, 0, 0);
}

void platform_run_unpaced(bool (*step)(double seconds), void (*finished)(double seconds)) {
    timed_step = step;
    timed_finished = finished;
    loop_show_frame();
    if (loop_paused)
        return;
    timed_settle_from_ms = web_js_now_ms();
    emscripten_set_main_loop(timed_frame, 0, 0);
}

double platform_cpu_seconds(void) {
    return -1.0;  // the page has no processor clock of its own
}

void platform_report_replay_end(const char* demoPath, long ticks, const char* hash) {
    printf("demo: %s ended after %ld ticks, state hash %s\n", demoPath, ticks, hash);
    web_js_demo_ended(static_cast<int>(ticks), hash);
}

// ---------------------------------------------------------------------------
// Probes for the browser test (tests/web/): stop the clock to run exact
// ticks, and follow the timed run. Reachable from the page only.
// ---------------------------------------------------------------------------

extern "C" {

// Stops the page's clock (also before the game starts): from now on only
// web_probe_step runs ticks.
EMSCRIPTEN_KEEPALIVE void web_probe_pause(void) {
    loop_paused = true;
    emscripten_cancel_main_loop();
}

EMSCRIPTEN_KEEPALIVE void web_probe_step(int ticks) {
    for (int i = 0; i < ticks && !loop_over && loop_tick != nullptr; i++)
        loop_over = !loop_tick();
    loop_show_frame();
}

// The page's timed run: 0 before its clock starts, 1 while it runs, 2 over.
EMSCRIPTEN_KEEPALIVE int web_probe_timedemo_phase(void) {
    return timed_phase;
}

EMSCRIPTEN_KEEPALIVE int web_probe_demo_playing(void) {
    return platform_demo_playing() ? 1 : 0;
}

}  // extern "C"
