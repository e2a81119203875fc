// TOLVE: read the options, start up, then run one tick per frame until
// Escape is released (or, for --timedemo, until the time is up).
#include <cstdio>
#include <sys/resource.h>

#include <ctime>

#include "demo.h"
#include "options.h"
#include "vantorline.h"

// Without the game's data every file would fail on its own; the search
// says once, plainly, where it looked, and the per-file warnings stay quiet.
static void main_find_data(const char* given) {
    if (!vantor_find_data(given, "TOLVE")) {
        SetTraceLogLevel(LOG_ERROR);
    }
}

// Processor time of the whole process (all threads), in seconds.
static double main_cpu_seconds(void) {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The one-line figure of a timed run: frames, frames per second, wall and
// processor milliseconds per frame.
static void main_report_timedemo(long frames, double elapsed, double cpuStart) {
    double fps = elapsed > 0.0 ? frames / elapsed : 0.0;
    double ms = frames > 0 ? elapsed * 1000.0 / frames : 0.0;
    double cpu = frames > 0 ? (main_cpu_seconds() - cpuStart) * 1000.0 / frames : 0.0;
    printf(
        "timedemo: %ld frames in %.2f s: %.1f frames per second, %.3f ms per frame (%.3f ms of processor "
        "time)\n",
        frames, elapsed, fps, ms, cpu);
}

// Plays the first tick (the level load) untimed, then as many unpaced ticks
// as fit in `seconds`, with every input device ignored.
static int main_timedemo(double seconds) {
    vantorline_init();
    SetTargetFPS(0);
    platform_input_ignore_devices(true);
    vantorline_tick();
    long frames = 0;
    double start = GetTime(), elapsed = 0.0, cpuStart = main_cpu_seconds();
    while (!vantor_quit && elapsed < seconds) {
        vantorline_tick();
        frames++;
        elapsed = GetTime() - start;
    }
    main_report_timedemo(frames, elapsed, cpuStart);
    return 0;
}

// Opens the demo to replay (before the window, whose seed it sets) and
// starts on its level; false after one line on standard error.
static bool main_open_demo(const char* path, DemoHeader* header) {
    if (!platform_demo_play(path, header)) {
        return false;
    }
    if (header->startLevel < 0 || header->startLevel >= VANTOR_LEVEL_COUNT) {
        fprintf(stderr, "TOLVE: demo %s refused: starting level %d does not exist\n", path,
                header->startLevel);
        return false;
    }
    vantor_current_level_index = header->startLevel;
    return true;
}

// Replays a demo unpaced (its first tick, the level load, untimed), then
// reports like the timed run.
static int main_timedemo_file(const DemoHeader& header) {
    vantorline_init();
    SetTargetFPS(0);
    demo_settings_apply(header.settings);
    vantorline_tick();
    long frames = 0;
    double start = GetTime(), cpuStart = main_cpu_seconds();
    while (!vantor_quit && platform_demo_playing()) {
        vantorline_tick();
        frames++;
    }
    double elapsed = GetTime() - start;
    main_report_timedemo(frames, elapsed, cpuStart);
    return 0;
}

// Seconds on the system's monotonic clock, which every process shares: a
// launcher can set the moment it started us against the one we print.
static double main_monotonic_seconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// --first-frame: one tick (the level load and its first picture, presented),
// then the time it took, and out.
static int main_first_frame(double began) {
    vantorline_tick();
    double shown = main_monotonic_seconds();
    fprintf(stderr, "first frame: shown %.1f ms after start-up began (monotonic clock %.6f s)\n",
            (shown - began) * 1000.0, shown);
    return 0;
}

int main(int argc, char** argv) {
    double began = main_monotonic_seconds();
    Options options;
    OptionsResult result = options_parse(argc, argv, &options, stdout, stderr);
    if (result != OPTIONS_PLAY) {
        return options_exit_status(result);
    }
    main_find_data(options.dataPath);
    options_apply(&options);
    DemoHeader header;
    const char* replay = options.timedemoPath != nullptr ? options.timedemoPath : options.playdemoPath;
    if (replay != nullptr && !main_open_demo(replay, &header)) {
        return 1;
    }
    if (options.timedemoPath != nullptr) {
        return main_timedemo_file(header);
    }
    if (options.timedemoSeconds > 0.0) {
        return main_timedemo(options.timedemoSeconds);
    }
    if (options.recordPath != nullptr &&
        !platform_demo_record(options.recordPath, static_cast<uint32_t>(time(nullptr)))) {
        return 1;
    }
    vantorline_init();
    if (replay != nullptr) {
        demo_settings_apply(header.settings);
    }
    if (options.recordPath != nullptr) {
        unsigned char settings[DEMO_SETTINGS_SIZE];
        demo_settings_pack(settings);
        platform_demo_record_header(vantor_current_level_index, settings);
    }
    if (options.firstFrame) {
        return main_first_frame(began);
    }
    while (!vantor_quit) {
        vantorline_tick();
    }
    platform_demo_record_finish();
    return 0;
}
