// The sixteen sound effects, synthesised from noise, oscillators and a
// crude vocal tract. Mono, 16-bit, 22050 Hz.
#include <algorithm>
#include <functional>
#include <string>

#include "assets.h"
#include "synth.h"
#include "writers.h"

// Turns small synthesis recipes into levelled WAV files. A recipe sets up its noise, filters,
// voices and phases, then hands render a lambda that is called once per sample in time order. The
// captured state carries over between calls, so samples can't be skipped or computed out of order.
// Random streams have fixed seeds, and one extra draw shifts everything after it in that stream.
// write_sound_effects puts the finished buffers through the same filtering, optional saturation
// and levelling, so a recipe sets the balance between its layers rather than the final loudness.
static constexpr float kRate = 22050.f;

using Render = std::function<float(float t, int i)>;

// The length is cut to whole samples, so 0.55 s gives 12127. Time is worked out from the index
// instead of being summed, which keeps rounding errors from piling up.
static std::vector<float> render(float seconds, const Render& fn) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); i++)
        s[i] = fn(static_cast<float>(i) / kRate, static_cast<int>(i));
    return s;
}

// The caller owns phase, counted in cycles and wrapped to stay below 1. Because only the step
// depends on freq, the pitch can change on every sample without a jump in the wave. Each
// oscillator needs its own phase variable.
static float sine(float& phase, float freq) {
    phase += freq / kRate;
    phase -= std::floor(phase);
    return dm::sin(phase * 2 * kPi);
}

static std::vector<float> pistol_shot() {
    Noise n(1);
    Biquad lp, tail;
    tail.lowpass(700, 0.7f, kRate);
    float ph = 0;
    return render(0.55f, [&](float t, int) {
        // The cutoff falls from 9700 Hz at the start to about 4000 Hz after 0.05 s, so the crack
        // dulls as it fades. Retuning replaces only the coefficients and leaves the filter's
        // memory alone.
        lp.lowpass(9000.f * dm::exp(-t / 0.05f) + 700.f, 0.8f, kRate);
        float crack = lp.run(n.next()) * env_ad(t, 0.0008f, 0.03f);
        float thump =
            dm::tanh(3.f * sine(ph, 45.f + 140.f * dm::exp(-t / 0.035f))) * env_ad(t, 0.002f, 0.09f);
        float room = tail.run(n.next()) * env_ad(t, 0.01f, 0.16f) * 0.8f;
        return crack * 1.2f + thump * 0.9f + room;
    });
}

// Pitch, vowel and loudness are functions of time in seconds. The vowel callback must fill all
// three formants, since f starts uninitialised on every sample.
static std::vector<float> vocal(uint64_t seed, float seconds, const std::function<float(float)>& pitch,
                                const std::function<void(float, float*)>& vowel,
                                const std::function<float(float)>& amp, float breath) {
    Voice v(seed);
    return render(seconds, [&](float t, int) {
        float f[3];
        vowel(t, f);
        return v.run(pitch(t), f, breath, kRate) * amp(t);
    });
}

static std::vector<float> oof() {
    return vocal(
        2, 0.4f, [](float t) { return 150.f - 50.f * t / 0.4f; },
        [](float t, float* f) { blend_vowel(kVowelUh, kVowelU, t / 0.4f, f); },
        [](float t) { return env_ahr(t, 0.015f, 0.12f, 0.22f, 0.4f); }, 0.18f);
}

static std::vector<float> death_cry() {
    Voice v(3);
    return render(1.3f, [&](float t, int) {
        float f[3];
        // Both branches give exactly kVowelO at 0.5 s, so the mouth shape glides through the
        // switch without a click.
        if (t < 0.5f)
            blend_vowel(kVowelA, kVowelO, t / 0.5f, f);
        else
            blend_vowel(kVowelO, kVowelU, (t - 0.5f) / 0.8f, f);
        // Multiplying by t makes the vibrato widen with time, from nothing to about 5% at the end.
        float vib = 1.f + 0.04f * dm::sin(t * 6.f * 2 * kPi) * t;
        float pitch = (210.f * dm::exp(-t * 1.2f) + 40.f) * vib;
        float growl = 1.f - 0.3f * (0.5f + 0.5f * dm::sin(t * 33.f * 2 * kPi));
        return v.run(pitch, f, 0.2f, kRate) * env_ahr(t, 0.03f, 0.6f, 0.65f, 1.3f) * growl;
    });
}

static std::vector<float> pickup_gun() {
    Noise n(4);
    Biquad click;
    click.bandpass(3200, 3.f, kRate);
    constexpr float notes[3] = {660.f, 880.f, 1320.f};
    float ph[3] = {0, 0, 0};
    return render(0.5f, [&](float t, int) {
        // env_ad is zero for negative time, so the second click stays silent until 0.07 s without
        // a test of its own.
        float k = click.run(n.next()) * (env_ad(t, 0.0005f, 0.006f) + env_ad(t - 0.07f, 0.0005f, 0.008f));
        float tone = 0;
        for (int i = 0; i < 3; i++) {
            float start = 0.12f + 0.06f * static_cast<float>(i);
            // Taking only the sign of the sine gives a square wave. The phase advances even before
            // the note starts, so a note may enter at any point of its cycle.
            float sq = sine(ph[i], notes[i]) > 0 ? 0.5f : -0.5f;
            tone += sq * env_ad(t - start, 0.003f, 0.09f) * (t >= start ? 1.f : 0.f);
        }
        return k * 1.2f + tone * 0.5f;
    });
}

static std::vector<float> pickup_health() {
    constexpr float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
    float ph[4] = {0, 0, 0, 0}, ph2[4] = {0, 0, 0, 0}, sh = 0;
    return render(0.75f, [&](float t, int) {
        float out = 0;
        for (int i = 0; i < 4; i++) {
            float start = 0.075f * static_cast<float>(i);
            // Notes enter 75 ms apart and ring on over each other, which is why the sum is halved
            // at the end.
            float e = t >= start ? env_ad(t - start, 0.006f, 0.22f) : 0.f;
            out += (sine(ph[i], notes[i]) + 0.3f * sine(ph2[i], notes[i] * 2.f)) * e;
        }
        out += 0.12f * sine(sh, 2093.f + 30.f * dm::sin(t * 40.f)) * env_ahr(t, 0.2f, 0.1f, 0.4f, 0.75f);
        return out * 0.5f;
    });
}

static std::vector<float> dog_attack() {
    Voice v(6);
    Noise n(7);
    Biquad snap;
    snap.bandpass(2500, 1.5f, kRate);
    float ph = 0;
    return render(0.6f, [&](float t, int) {
        float f[3] = {650, 1300, 2600};
        float rough = 0.6f + 0.4f * dm::sin(t * 28.f * 2 * kPi);
        // Attack, hold and release add up to 0.36 s, so the snarl dies away just as the bite and
        // thud begin. Move these times together.
        float snarl = v.run(95.f + 10.f * dm::sin(t * 9.f), f, 0.55f, kRate) *
                      env_ahr(t, 0.04f, 0.22f, 0.1f, 0.6f) * rough;
        float bite = snap.run(n.next()) * env_ad(t - 0.36f, 0.001f, 0.012f) * (t > 0.36f ? 1.4f : 0.f);
        float thud = sine(ph, 90.f) * env_ad(t - 0.36f, 0.002f, 0.05f) * (t > 0.36f ? 1.f : 0.f);
        return snarl + bite * 0.45f + thud * 0.2f;
    });
}

static std::vector<float> dog_pain() {
    Voice v(8);
    return render(0.5f, [&](float t, int) {
        float f[3] = {900, 2100, 3000};
        float a = 0, pitch = 600;
        // Two yelps with a gap from 0.18 to 0.22 s, where the amplitude stays 0. The voice still
        // runs in the gap, so its phase and filters carry on into the second yelp.
        if (t < 0.18f) {
            pitch = 1050.f - 400.f * t / 0.18f;
            a = env_ahr(t, 0.006f, 0.08f, 0.09f, 0.18f);
        } else if (t > 0.22f) {
            float u = t - 0.22f;
            pitch = 900.f - 380.f * u / 0.25f;
            a = 0.7f * env_ahr(u, 0.006f, 0.08f, 0.16f, 0.25f);
        }
        return v.run(pitch, f, 0.12f, kRate) * a;
    });
}

static std::vector<float> dog_bark() {
    Voice v(9);
    return render(0.55f, [&](float t, int) {
        float f[3] = {700, 1500, 2700};
        // u restarts at 0.25 s, so one formula makes both barks, the second a little quieter.
        float u = t < 0.25f ? t : t - 0.25f;
        // The exponential decay never reaches zero, so the cut at 0.2 s makes a true silence
        // between the barks.
        float a = (t < 0.25f ? 1.f : 0.85f) * env_ad(u, 0.005f, 0.06f) * (u < 0.2f ? 1.f : 0.f);
        return v.run(430.f - 500.f * u, f, 0.35f, kRate) * a;
    });
}

static std::vector<float> dog_howl() {
    Voice v(10);
    return render(1.4f, [&](float t, int) {
        float f[3];
        // The cap matters because blend_vowel does not clamp: past 0.4 s it would overshoot
        // kVowelO.
        blend_vowel(kVowelU, kVowelO, std::min(1.f, t / 0.4f), f);
        // Pitch climbs from 480 to 680 Hz, then sinks to 280 Hz at 1.4 s. Both formulas meet at
        // 680 Hz.
        float pitch = t < 0.35f ? 480.f + 200.f * t / 0.35f : 680.f - 400.f * (t - 0.35f) / 1.05f;
        pitch *= 1.f + 0.025f * dm::sin(t * 7.f * 2 * kPi);
        return v.run(pitch, f, 0.15f, kRate) * env_ahr(t, 0.08f, 0.7f, 0.6f, 1.4f);
    });
}

static std::vector<float> monk_chant() {
    Voice a(11), b(12), c(13);
    std::vector<float> s = render(1.3f, [&](float t, int) {
        float f[3];
        blend_vowel(kVowelO, kVowelU, 0.3f + 0.2f * dm::sin(t * 2.f), f);
        float vib = 1.f + 0.01f * dm::sin(t * 5.f * 2 * kPi);
        float e = env_ahr(t, 0.25f, 0.55f, 0.45f, 1.3f);
        // The voices sit at a root, a fifth and nearly an octave. At 220.5 Hz the top one is half
        // a hertz above twice the root, which gives a slow beat. Separate Voice objects are needed
        // because each holds its own phase.
        return (a.run(110.f * vib, f, 0.1f, kRate) + 0.7f * b.run(165.f * vib, f, 0.1f, kRate) +
                0.4f * c.run(220.5f * vib, f, 0.1f, kRate)) *
               e;
    });
    constexpr size_t d = static_cast<size_t>(0.12f * kRate);  // stone-hall echo
    // Working forwards in place feeds the echo back on itself: s[i - d] already holds earlier
    // echoes, so repeats come at 0.3, 0.09, 0.027 and so on. The buffer doesn't grow, so the last
    // repeats are cut off.
    for (size_t i = d; i < s.size(); i++)
        s[i] += s[i - d] * 0.3f;
    return s;
}

static std::vector<float> fireball_whoosh() {
    Noise n(14);
    Biquad bp;
    float ph = 0;
    return render(0.55f, [&](float t, int) {
        bp.bandpass(400.f + 2200.f * t / 0.55f, 2.f, kRate);
        float whoosh = bp.run(n.next()) * env_ahr(t, 0.03f, 0.15f, 0.35f, 0.55f) * 2.f;
        float zap = sine(ph, 900.f * dm::exp(-t * 2.5f) + 200.f) * env_ad(t, 0.002f, 0.08f) * 0.5f;
        return whoosh + zap;
    });
}

static std::vector<float> rocket_launch() {
    Noise n(15);
    Biquad lp;
    Rng crackle(16);
    float ph = 0;
    return render(1.1f, [&](float t, int) {
        // The cutoff rises from 300 to 3000 Hz in 0.15 s, falls to 800 Hz by 1.05 s, and is held
        // there by the min.
        float cutoff =
            t < 0.15f ? 300.f + 2700.f * t / 0.15f : 3000.f - 2200.f * std::min(1.f, (t - 0.15f) / 0.9f);
        lp.lowpass(cutoff, 1.2f, kRate);
        float hiss = lp.run(n.next()) * env_ahr(t, 0.02f, 0.35f, 0.7f, 1.1f);
        float thump = dm::tanh(2.f * sine(ph, 40.f + 60.f * dm::exp(-t / 0.05f))) * env_ad(t, 0.002f, 0.1f);
        // The second number is drawn only when the first one triggers a pop, so changing the
        // threshold also reshuffles all later pops.
        float pop = crackle.unit() < 0.004f ? (crackle.unit() - 0.5f) * 1.2f * env_ad(t, 0.01f, 0.4f) : 0.f;
        return hiss * 1.4f + thump * 0.9f + pop;
    });
}

static std::vector<float> monk_groan() {
    return vocal(
        17, 1.1f,
        [](float t) { return (135.f - 70.f * t / 1.1f) * (1.f + 0.03f * dm::sin(t * 5.f * 2 * kPi)); },
        [](float t, float* f) { blend_vowel(kVowelO, kVowelU, t / 1.1f, f); },
        [](float t) {
            return env_ahr(t, 0.05f, 0.5f, 0.55f, 1.1f) * (0.8f + 0.2f * dm::sin(t * 11.f * 2 * kPi));
        },
        0.25f);
}

static std::vector<float> floater_screech() {
    Noise n(18);
    Biquad bp;
    bp.bandpass(1200, 2.f, kRate);
    float pc = 0, pm = 0;
    return render(0.55f, [&](float t, int) {
        float mod = sine(pm, 90.f) * (2.f + 4.f * t / 0.55f);
        // The carrier phase is stepped by hand because mod acts twice: it bends the frequency here
        // and is added to the angle below. Its depth grows from 2 to 6, so the step swings by up
        // to 60% yet stays positive.
        pc += (600.f + 300.f * t / 0.55f) * (1.f + mod * 0.1f) / kRate;
        pc -= std::floor(pc);
        float tone = dm::sin(pc * 2 * kPi + mod);
        float wet = bp.run(n.next()) * (0.5f + 0.5f * dm::sin(t * 47.f * 2 * kPi));
        return (tone * 0.7f + wet * 0.8f) * env_ahr(t, 0.02f, 0.3f, 0.2f, 0.55f);
    });
}

static std::vector<float> floater_burst() {
    Noise n(19);
    Biquad lp;
    lp.lowpass(2000, 0.7f, kRate);
    Rng bubbles(20);
    // A start time of -1 means no bubble yet. It also satisfies the spacing test at once, so the
    // first bubble may come at any moment.
    float ph = 0, pw = 0, pb = 0, bubble_f = 400, bubble_t = -1;
    return render(1.0f, [&](float t, int) {
        float pop = lp.run(n.next()) * env_ad(t, 0.001f, 0.02f) * 2.f +
                    sine(ph, 60.f + 160.f * dm::exp(-t / 0.04f)) * env_ad(t, 0.002f, 0.08f);
        float warble = sine(pw, (700.f - 550.f * t) * (1.f + 0.08f * dm::sin(t * 12.f * 2 * kPi))) *
                       env_ahr(t - 0.05f, 0.03f, 0.3f, 0.5f, 0.9f) * (t > 0.05f ? 0.5f : 0.f);
        // There is room for only one bubble, and a new one replaces the old. The 60 ms wait lets
        // the previous blip fade to about 6% first.
        if (t - bubble_t > 0.06f && bubbles.unit() < 0.002f) {
            bubble_t = t;
            bubble_f = bubbles.between(300, 800);
        }
        float bu = t > bubble_t && bubble_t >= 0 ? sine(pb, bubble_f * (1.f + (t - bubble_t) * 8.f)) *
                                                       env_ad(t - bubble_t, 0.003f, 0.02f) * 0.4f
                                                 : 0.f;
        return pop + warble + bu;
    });
}

static std::vector<float> wood_splinter() {
    Noise n(21);
    Biquad res[4];
    constexpr float freqs[4] = {240, 520, 930, 1600};
    for (int i = 0; i < 4; i++)
        res[i].bandpass(freqs[i], 9.f, kRate);
    constexpr float hits[7] = {0.f, 0.05f, 0.09f, 0.17f, 0.26f, 0.4f, 0.55f};
    constexpr float power[7] = {1.f, 0.8f, 0.9f, 0.6f, 0.5f, 0.35f, 0.25f};
    float ph = 0;
    return render(0.9f, [&](float t, int) {
        float exc = 0;
        for (int h = 0; h < 7; h++)
            if (t >= hits[h])
                exc += env_ad(t - hits[h], 0.0005f, 0.012f) * power[h];
        // One noise source drives all four resonators, so they are struck together. Their memory
        // keeps them ringing after the 12 ms bursts have died down.
        float src = n.next() * exc;
        float out = src * 0.6f;
        for (int i = 0; i < 4; i++)
            out += res[i].run(src) * (1.5f - static_cast<float>(i) * 0.25f);
        float thud = sine(ph, 80.f) * env_ad(t, 0.002f, 0.1f);
        return out + thud * 0.7f;
    });
}

// Peak-normalised tanh: lifts the body of a sound toward its transients.
static void saturate(std::vector<float>& s, float drive) {
    // The tiny floor avoids dividing by zero on a silent buffer.
    float peak = 1e-6f;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    // Dividing by the peak makes drive act the same at any input level. With drive 2.5, a sample
    // at 0.2 of the peak becomes tanh(0.5) = 0.46, while the peak itself becomes 0.99.
    for (float& v : s)
        v = dm::tanh(drive * v / peak);
}

void write_sound_effects(const std::string& dir) {
    struct Effect {
        const char* name;
        std::function<std::vector<float>()> make;
        float drive = 0.f;  // soft saturation: denser, punchier sound
    };
    const Effect effects[] = {
        {"bang_01", pistol_shot, 1.5f},
        {"oof", oof},
        {"die", death_cry},
        {"pickup_gun", pickup_gun},
        {"pickup_health", pickup_health},
        {"dog_attack", dog_attack, 2.5f},
        {"dog_pain", dog_pain},
        {"dog_alert", dog_bark},
        {"dog_death", dog_howl},
        {"monk_attack_1", monk_chant},
        {"monk_shoot_1", fireball_whoosh},
        {"monk_shoot_2", rocket_launch},
        {"monk_die_1", monk_groan},
        {"floater_attack", floater_screech},
        {"floater_die", floater_burst},
        {"wood", wood_splinter},
    };
    for (const Effect& e : effects) {
        std::vector<float> s = e.make();
        // A fresh filter per effect, so nothing rings over from the one before. It runs before
        // saturate because tanh bends evenly only around a zero centre.
        Biquad dc;
        dc.highpass(35.f, 0.7f, kRate);
        for (float& v : s)
            v = dc.run(v);
        if (e.drive > 0.f)
            saturate(s, e.drive);
        // Levelling comes last, since both steps above change the peak and the loudness it
        // measures.
        finish_effect(s, kRate, 0.25f, 0.89f);
        write_wav(dir + "/" + e.name + ".wav", s, static_cast<int>(kRate));
    }
}
