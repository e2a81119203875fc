// The limiter of the mixed output in its first, plain form: for every frame
// the least need is found by a pass over the whole window. The tests hold
// the platform's limiter to it bit for bit, and the audio benchmark times
// the two side by side.
#pragma once

#include <cmath>

namespace limiter_reference {

constexpr int LOOKAHEAD = 64;
constexpr float CEILING = 0.944f;
constexpr float RELEASE = 0.000378f;

// The limiter as first written: clear and slow.
struct PlainLimiter {
    float delay[LOOKAHEAD][2] = {};
    float need[LOOKAHEAD + 1];
    float held[LOOKAHEAD];
    float heldSum = LOOKAHEAD;
    float gain = 1.0f;
    int at = 0;

    PlainLimiter() {
        for (float& g : need)
            g = 1.0f;
        for (float& g : held)
            g = 1.0f;
    }

    void run(float* frames, int count) {
        for (int i = 0; i < count; i++) {
            float left = frames[2 * i], right = frames[2 * i + 1];
            float peak = std::fmax(std::fabs(left), std::fabs(right));
            need[at % (LOOKAHEAD + 1)] = peak > CEILING ? CEILING / peak : 1.0f;
            float least = 1.0f;
            for (float g : need)
                least = std::fmin(least, g);
            int slot = at % LOOKAHEAD;
            heldSum += least - held[slot];
            held[slot] = least;
            if (slot == 0) {
                heldSum = 0.0f;
                for (float g : held)
                    heldSum += g;
            }
            float smooth = std::fmin(1.0f, heldSum / LOOKAHEAD);
            gain = smooth < gain ? smooth : gain + (smooth - gain) * RELEASE;
            float outLeft = delay[slot][0] * gain, outRight = delay[slot][1] * gain;
            delay[slot][0] = left;
            delay[slot][1] = right;
            frames[2 * i] = outLeft;
            frames[2 * i + 1] = outRight;
            at = (at + 1) % (LOOKAHEAD * (LOOKAHEAD + 1));
        }
    }
};

}  // namespace limiter_reference
