// TOLVE: read the options, start up, then run one tick per frame until
// Escape is released (or, for --timedemo, until the time is up).
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

#include "options.h"
#include "vantorline.h"

// Without Assets/ in the working directory every file would fail on its
// own; say it once, plainly, and keep the per-file warnings quiet.
static void main_check_assets(void) {
    if (DirectoryExists("Assets")) {
        return;
    }
    char here[4096];
    const char* folder = getcwd(here, sizeof(here)) != nullptr ? here : ".";
    fprintf(stderr,
            "TOLVE: no Assets/ folder in %s; start the game from the folder that holds Assets/ "
            "(the repository root)\n",
            folder);
    SetTraceLogLevel(LOG_ERROR);
}

// Processor time of the whole process (all threads), in seconds.
static double main_cpu_seconds(void) {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    double fps = elapsed > 0.0 ? frames / elapsed : 0.0;
    double ms = frames > 0 ? elapsed * 1000.0 / frames : 0.0;
    double cpu = frames > 0 ? (main_cpu_seconds() - cpuStart) * 1000.0 / frames : 0.0;
    printf("timedemo: %ld frames in %.2f s: %.1f frames per second, %.3f ms per frame (%.3f ms of processor time)\n",
           frames, elapsed, fps, ms, cpu);
    return 0;
}

int main(int argc, char** argv) {
    Options options;
    OptionsResult result = options_parse(argc, argv, &options, stdout, stderr);
    if (result != OPTIONS_PLAY) {
        return options_exit_status(result);
    }
    main_check_assets();
    options_apply(&options);
    if (options.timedemoSeconds > 0.0) {
        return main_timedemo(options.timedemoSeconds);
    }
    vantorline_init();
    while (!vantor_quit) {
        vantorline_tick();
    }
    return 0;
}
