// Small signal kit shared by the sound effects and the music sequencer.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "canvas.h"

constexpr float kPi = 3.14159265f;

// Second-order filter (the usual cookbook shapes), direct form I.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float run(float x) {
        float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void lowpass(float freq, float q, float rate);
    void highpass(float freq, float q, float rate);
    void bandpass(float freq, float q, float rate);  // 0 dB peak gain
};

// White noise from the seeded generator, in [-1, 1].
struct Noise {
    Rng rng;
    explicit Noise(uint64_t seed) : rng(seed) {}
    float next() { return rng.unit() * 2.f - 1.f; }
};

// Glottal-like buzz through three formant filters: a crude vocal tract.
struct Voice {
    Biquad f[3];
    float phase = 0;
    Noise noise;
    explicit Voice(uint64_t seed) : noise(seed) {}
    // pitch in Hz, formants in Hz, breath 0..1 mixes in aspiration noise
    float run(float pitch, const float formant[3], float breath, float rate);
};

// Vowel formant sets (first three formants, Hz).
extern const float kVowelA[3], kVowelO[3], kVowelU[3], kVowelE[3], kVowelUh[3], kVowelI[3];
void blend_vowel(const float a[3], const float b[3], float t, float out[3]);

float env_ad(float t, float attack, float decay);  // linear attack, exponential decay
float env_ahr(float t, float attack, float hold, float release, float total);

// Scale the loudest tenth of a second to the target loudness without exceeding the peak, then fade the
// ends so playback never starts or stops with a click.
void finish_effect(std::vector<float>& s, float rate, float target_rms, float max_peak);
