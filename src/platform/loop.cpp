// The native frame loop: ticks back to back, paced by EndDrawing's wait for
// the frame's slot (none in the timed run, which sets no target rate).
#include <sys/resource.h>

#include "platform/platform.h"

void platform_run(bool (*tick)(void), void (*finished)(void)) {
    while (tick()) {
    }
    finished();
}

void platform_run_unpaced(bool (*step)(double seconds), void (*finished)(double seconds)) {
    double start = GetTime(), spent = 0.0;
    while (step(spent))
        spent = GetTime() - start;
    finished(spent);
}

double platform_cpu_seconds(void) {
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1.0;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void platform_report_replay_end(const char*, long, const char*) {
    // The native replay's end is its own business; demo-hash reports the hash.
}
