/*
 * Keeps one generator state, a queue of preset draws and a draw counter in plain file-level
 * variables, so all callers share a single sequence.
 */
#include "platform/prng.h"

namespace {

constexpr int QUEUE_SIZE = 64;

uint32_t prng_state = 1;
int prng_queued[QUEUE_SIZE];
int prng_queue_head = 0;
int prng_queue_length = 0;
uint64_t prng_draws = 0;
bool prng_opening_chosen = false;
uint32_t prng_opening_value = 0;

}  // namespace

int prng_rand(void) {
    prng_draws++;
    if (prng_queue_head < prng_queue_length) {
        // Leaves prng_state alone, so the generated sequence later resumes where it stopped.
        return prng_queued[prng_queue_head++];
    }
    // A 32-bit linear congruential step; the high bits are the good ones.
    prng_state = prng_state * 1103515245u + 12345u;
    // Keeps bits 16 to 30: from state 1 the step gives 1103527590, and the draw is 16838.
    return static_cast<int>((prng_state >> 16) & PRNG_MAX);
}

void prng_seed(uint32_t seed) {
    prng_state = seed;
}

void prng_choose_opening_seed(int64_t seed) {
    prng_opening_chosen = seed >= 0;
    prng_opening_value = static_cast<uint32_t>(seed);
}

uint32_t prng_opening_seed(uint32_t clockSeed) {
    return prng_opening_chosen ? prng_opening_value : clockSeed;
}

void prng_queue(const int* values, int count) {
    // Undrawn values are dropped, not appended to.
    prng_clear_queue();
    if (count > QUEUE_SIZE) {
        count = QUEUE_SIZE;
    }
    for (int i = 0; i < count; i++) {
        // The mask wraps, not clamps: 32768 becomes 0 and -1 becomes 32767.
        prng_queued[i] = values[i] & PRNG_MAX;
    }
    prng_queue_length = count < 0 ? 0 : count;
}

void prng_clear_queue(void) {
    prng_queue_head = 0;
    prng_queue_length = 0;
}

uint64_t prng_draw_count(void) {
    return prng_draws;
}

void prng_reset_draw_count(void) {
    prng_draws = 0;
}
