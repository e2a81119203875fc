/*
 * Supplies the filters, voice, envelopes and final levelling for the effects. Setting a filter
 * computes its coefficients only, so it can be retuned between samples while a sound is running,
 * as Voice::run does with its formants. The envelopes are plain functions of time, and
 * finish_effect works on a whole finished buffer.
 */
#include "synth.h"

#include <algorithm>

static void coeffs(Biquad& q, float b0, float b1, float b2, float a0, float a1, float a2) {
    q.b0 = b0 / a0;
    q.b1 = b1 / a0;
    q.b2 = b2 / a0;
    q.a1 = a1 / a0;
    q.a2 = a2 / a0;
}

void Biquad::lowpass(float freq, float q, float rate) {
    // Capping at 0.45 of the rate, 9922 Hz at 22050, keeps the angle below pi, where the formula
    // still holds. q must not be zero.
    float w = 2 * kPi * std::min(freq, rate * 0.45f) / rate, c = dm::cos(w), al = dm::sin(w) / (2 * q);
    coeffs(*this, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
}

void Biquad::highpass(float freq, float q, float rate) {
    float w = 2 * kPi * std::min(freq, rate * 0.45f) / rate, c = dm::cos(w), al = dm::sin(w) / (2 * q);
    coeffs(*this, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
}

void Biquad::bandpass(float freq, float q, float rate) {
    float w = 2 * kPi * std::min(freq, rate * 0.45f) / rate, c = dm::cos(w), al = dm::sin(w) / (2 * q);
    // The gain at the centre is 1 whatever q is, so a higher q narrows the band without raising
    // its peak.
    coeffs(*this, al, 0, -al, 1 + al, -2 * c, 1 - al);
}

constexpr float kVowelA[3] = {730, 1090, 2440};
constexpr float kVowelO[3] = {570, 840, 2410};
constexpr float kVowelU[3] = {300, 870, 2240};
constexpr float kVowelE[3] = {530, 1840, 2480};
constexpr float kVowelUh[3] = {520, 1190, 2390};
constexpr float kVowelI[3] = {390, 1990, 2550};

// t is not clamped; values outside 0 to 1 run past the two vowels.
void blend_vowel(const float a[3], const float b[3], float t, float out[3]) {
    for (int i = 0; i < 3; i++)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

float Voice::run(float pitch, const float formant[3], float breath, float rate) {
    phase += pitch / rate;
    phase -= std::floor(phase);
    // a rounded pulse rich in harmonics, like vocal folds snapping shut
    float buzz = phase < 0.6f ? dm::sin(phase / 0.6f * kPi) : -0.35f * dm::sin((phase - 0.6f) / 0.4f * kPi);
    buzz = buzz - 0.2f;
    float src = buzz * (1 - breath) + noise.next() * breath * 0.8f;
    constexpr float gains[3] = {1.0f, 0.55f, 0.3f};
    constexpr float qs[3] = {6.f, 8.f, 10.f};
    float out = 0;
    for (int i = 0; i < 3; i++) {
        f[i].bandpass(formant[i], qs[i], rate);
        out += f[i].run(src) * gains[i];
    }
    return out * 2.2f;
}

// Negative time gives 0, so callers can pass t - start for a delayed layer. The decay only
// approaches zero and relies on the closing fade in finish_effect.
float env_ad(float t, float attack, float decay) {
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    return dm::exp(-(t - attack) / decay);
}

float env_ahr(float t, float attack, float hold, float release, float total) {
    (void)total;
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    if (t < attack + hold)
        return 1;
    float r = (t - attack - hold) / release;
    // The squared release drops fast at first: halfway through, the level is 0.25.
    return r >= 1 ? 0 : (1 - r) * (1 - r);
}

// Loudness is judged on the loudest tenth of a second, which is what the ear
// compares between short effects.
static float loudest_window_rms(const std::vector<float>& s, float rate) {
    const size_t win = std::max<size_t>(1, static_cast<size_t>(rate * 0.1f));
    double best = 0;
    // Windows overlap by half, so a burst across one boundary is still caught by the next. A
    // buffer shorter than one window gives 0.
    for (size_t i = 0; i + win <= s.size(); i += win / 2) {
        double sum = 0;
        for (size_t j = i; j < i + win; j++)
            sum += static_cast<double>(s[j]) * s[j];
        best = std::max(best, sum / static_cast<double>(win));
    }
    return static_cast<float>(std::sqrt(best));
}

void finish_effect(std::vector<float>& s, float rate, float target_rms, float max_peak) {
    float peak = 1e-6f;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    float rms = loudest_window_rms(s, rate);
    // The smaller gain wins. An rms of 0.1 with a peak of 0.5 asks for 2.5, but a 0.89 ceiling
    // allows only 1.78.
    float gain = std::min(target_rms / std::max(rms, 1e-6f), max_peak / peak);
    const size_t in = static_cast<size_t>(rate * 0.004f), out = static_cast<size_t>(rate * 0.02f);
    for (size_t i = 0; i < s.size(); i++) {
        float g = gain;
        if (i < in)
            g *= static_cast<float>(i) / static_cast<float>(in);
        // Adding out to i, not subtracting it from the size, avoids unsigned wrap on short
        // buffers. The final sample ends at exactly 0.
        if (i + out >= s.size())
            g *= static_cast<float>(s.size() - 1 - i) / static_cast<float>(out);
        s[i] *= g;
    }
}
