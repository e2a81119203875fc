// Every benchmark program draws with the renderer's own choice of vector
// form unless TOLVE_BENCH_LANES=4 holds it to the four-lane form, to time
// both side by side on a processor that has eight lanes. The form is named
// on standard error so a saved run says which it timed.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "raycaster_internal.h"

namespace {

struct LaneFormChoice {
    LaneFormChoice() {
        const char* lanes = getenv("TOLVE_BENCH_LANES");
        if (lanes != nullptr && strcmp(lanes, "4") != 0) {
            fprintf(stderr, "TOLVE_BENCH_LANES=%s: only 4 is understood (the four-lane form)\n", lanes);
            exit(2);
        }
        raycaster_internal::forceFourLanes = lanes != nullptr;
        fprintf(stderr, "renderer: %s form\n",
                raycaster_internal::eight_lanes_in_use() ? "eight-lane" : "four-lane");
    }
};

LaneFormChoice laneFormChoice;

}  // namespace
