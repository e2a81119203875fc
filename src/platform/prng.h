// The game's one pseudo-random generator: 0..32767 per draw, seeded from the
// clock when the window opens. Tests may seed it or queue exact draws.
#pragma once

#include <cstdint>

inline constexpr int PRNG_MAX = 32767;

// Next draw, 0..PRNG_MAX. Queued draws (tests) come out first, in order.
int prng_rand(void);
void prng_seed(uint32_t seed);
// The seed the window opens with: `clockSeed` unless one was chosen (the
// --seed option); a negative choice goes back to the clock.
void prng_choose_opening_seed(int64_t seed);
uint32_t prng_opening_seed(uint32_t clockSeed);
// Queue up to 64 values for the next draws; each is reduced into 0..PRNG_MAX.
void prng_queue(const int* values, int count);
void prng_clear_queue(void);
// Draws made since start-up (or since the last reset); lets tests see that
// a step drew nothing.
uint64_t prng_draw_count(void);
void prng_reset_draw_count(void);
