// A small sequencer for the three level tracks: drums, bass, pad and a lead
// line built from a motif that follows each song's chord progression.
// Notes that ring past the end wrap round to the start, and the echo is run
// round the loop until it settles, so every track repeats without a seam.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "synth.h"
#include "writers.h"

// Renders three looping stereo songs from the table in write_music. For each one render_song adds
// drum, bass, pad and lead voices into a shared Mix, loop_echo adds the echo, and master scales,
// softens and interleaves the result for write_ogg. The Mix must have its full length before the
// first voice plays, since positions wrap on that length. Noise and motifs come from seeds in the
// song, so the order in which voices and motifs draw random values is part of the sound.
static constexpr int kMusicRate = 44100;

// Picks more than the lead voice: render_song also chooses the kick, backbeat, hat and bass
// patterns by it.
enum Lead {
    LEAD_BELL,
    LEAD_ACCORDION,
    LEAD_SQUARE
};

struct Song {
    const char* file;
    int serial;
    float bpm;
    // degree_to_midi adds scale steps and octaves to this; the bass plays 12 below the result and
    // the lead 24 above.
    int root;             // MIDI note of the key's tonic, bass octave
    int scale[7];         // semitones of the mode
    // Degrees count from 0 and index scale. Songs longer than 16 bars start the list again.
    int progression[16];  // chord root per bar, as a scale degree
    // Sets the loop length at four beats a bar. The section limits in render_song are fixed bar
    // numbers, so this does not stretch them.
    int bars;
    float swing;  // delay of every odd sixteenth, in sixteenths
    Lead lead;
    uint64_t seed;
    float echo_beats;  // echo delay
};

// Both sides must have the same non-zero length before add is called, because the position is
// taken modulo l.size().
struct Mix {
    std::vector<float> l, r;
    size_t len() const { return l.size(); }
    // Adds a sample at a position that wraps round the loop.
    void add(size_t at, float v, float pan) {
        size_t i = at % l.size();
        // pan runs from -1, left only, to 1, right only. With v = 1 and pan = 0.3 the left gets
        // 0.49 and the right 0.91.
        l[i] += v * (1.f - pan) * 0.7f;
        r[i] += v * (1.f + pan) * 0.7f;
    }
};

static float midi_hz(float note) {
    return 440.f * dm::pow(2.f, (note - 69.f) / 12.f);
}

static int degree_to_midi(const Song& s, int degree) {
    // Rounds down for negative degrees, where plain division would round towards zero and leave a
    // negative index. Degree -1 gives oct = -1 and d = 6; degree 9 gives oct = 1 and d = 2. Motifs
    // can step below the chord root, so negatives do occur.
    int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - oct * 7;
    return s.root + oct * 12 + s.scale[d];
}

// ------------------------------------------------------------ voices

// exp(-t / tau) stepped one sample at a time.
struct Decay {
    float value = 1.f, factor;
    explicit Decay(float tau) : factor(dm::exp(-1.f / (tau * static_cast<float>(kMusicRate)))) {}
    // Returns the value before stepping it, so the first call gives 1. It must be called once per
    // sample: with tau = 0.12 the value is near 0.37 after 5292 calls.
    float next() {
        float v = value;
        value *= factor;
        return v;
    }
};

static void kick(Mix& m, size_t at, float vel) {
    float ph = 0;
    Decay sweep(0.03f), body(0.12f);
    for (int i = 0; i < kMusicRate * 3 / 10; i++) {
        // Adds up cycles sample by sample, so the pitch can fall from 135 Hz towards 45 Hz without
        // a jump in the wave. The first 40 samples also carry a short click.
        ph += (45.f + 90.f * sweep.next()) / static_cast<float>(kMusicRate);
        float v = dm::sin(ph * 2 * kPi) * body.next() +
                  (i < 40 ? 0.3f * (1.f - static_cast<float>(i) / 40.f) : 0.f);
        m.add(at + static_cast<size_t>(i), v * vel, 0.f);
    }
}

// Filtered noise over a quickly fading 190 Hz tone. The generator is passed by reference and
// carries on from hit to hit, so adding or dropping a hit changes the noise in later ones.
static void snare(Mix& m, size_t at, float vel, Noise& n, float pan) {
    Biquad bp;
    bp.bandpass(1800, 0.8f, static_cast<float>(kMusicRate));
    float ph = 0;
    Decay rattle(0.07f), tone(0.04f);
    for (int i = 0; i < kMusicRate / 4; i++) {
        ph += 190.f / static_cast<float>(kMusicRate);
        float v = bp.run(n.next()) * 1.6f * rattle.next() + dm::sin(ph * 2 * kPi) * 0.5f * tone.next();
        m.add(at + static_cast<size_t>(i), v * vel, pan);
    }
}

static void hat(Mix& m, size_t at, float vel, float decay, Noise& n, float pan) {
    Biquad hp;
    hp.highpass(7000, 0.7f, static_cast<float>(kMusicRate));
    // Five time constants, by which point the envelope is below 1%.
    int len = static_cast<int>(decay * 5.f * static_cast<float>(kMusicRate));
    Decay env(decay);
    for (int i = 0; i < len; i++) {
        m.add(at + static_cast<size_t>(i), hp.run(n.next()) * env.next() * vel, pan);
    }
}

// Inharmonic metal strike: two sine partials with odd ratios.
static void clank(Mix& m, size_t at, float vel, float pan) {
    float a = 0, b = 0;
    Decay bright(0.05f), ring(0.12f);
    for (int i = 0; i < kMusicRate / 2; i++) {
        a += 523.f / static_cast<float>(kMusicRate);
        b += 523.f * 2.76f / static_cast<float>(kMusicRate);
        float partial = dm::sin(b * 2 * kPi);
        // The upper partial is heard directly and also bends the phase of the lower one. The bend
        // fades faster than the ring, so the strike starts harsh and clears.
        float v =
            (dm::sin(a * 2 * kPi + 2.f * partial * bright.next()) * 0.6f + partial * 0.3f) * ring.next();
        m.add(at + static_cast<size_t>(i), v * vel, pan);
    }
}

static void bass(Mix& m, size_t at, float note, float seconds, float vel) {
    Biquad lp;
    float ph = 0, ph2 = 0, f = midi_hz(note);
    int len = static_cast<int>((seconds + 0.05f) * static_cast<float>(kMusicRate));
    for (int i = 0; i < len; i++) {
        float t = static_cast<float>(i) / static_cast<float>(kMusicRate);
        // Recomputes the cutoff once per 32 samples to save work as it falls from 1120 Hz to 220
        // Hz. i = 0 passes the test, so the filter is set before its first run.
        if (i % 32 == 0)
            lp.lowpass(220.f + 900.f * dm::exp(-t / 0.08f), 1.3f, static_cast<float>(kMusicRate));
        ph += f / static_cast<float>(kMusicRate);
        ph -= std::floor(ph);
        ph2 += f * 0.5f / static_cast<float>(kMusicRate);
        ph2 -= std::floor(ph2);
        float raw = (2.f * ph - 1.f) * 0.7f + dm::sin(ph2 * 2 * kPi) * 0.5f;
        // Rises over 5 ms, holds, then fades over the 0.05 s that len adds after the note.
        float env =
            std::min(1.f, t / 0.005f) * (t < seconds ? 1.f : std::max(0.f, 1.f - (t - seconds) / 0.05f));
        m.add(at + static_cast<size_t>(i), lp.run(raw) * env * vel, -0.05f);
    }
}

static void pad(Mix& m, size_t at, const float* notes, int count, float seconds, float vel) {
    Biquad lpl, lpr;
    lpl.lowpass(1100, 0.7f, static_cast<float>(kMusicRate));
    lpr.lowpass(1100, 0.7f, static_cast<float>(kMusicRate));
    // Two phases per note, so count may not exceed 4. The scattered starting values keep the saws
    // from all beginning in step.
    float ph[8] = {0, 0.3f, 0.6f, 0.1f, 0.8f, 0.45f, 0.2f, 0.7f};
    int len = static_cast<int>((seconds + 0.6f) * static_cast<float>(kMusicRate));
    for (int i = 0; i < len; i++) {
        float t = static_cast<float>(i) / static_cast<float>(kMusicRate);
        float env =
            std::min(1.f, t / 0.35f) * (t < seconds ? 1.f : std::max(0.f, 1.f - (t - seconds) / 0.6f));
        float sl = 0, sr = 0;
        for (int k = 0; k < count; k++) {
            float f = midi_hz(notes[k]);
            // The left saw is tuned 0.3% sharp and the right one 0.3% flat, which widens the
            // chord.
            ph[2 * k] += f * 1.003f / static_cast<float>(kMusicRate);
            ph[2 * k] -= std::floor(ph[2 * k]);
            ph[2 * k + 1] += f * 0.997f / static_cast<float>(kMusicRate);
            ph[2 * k + 1] -= std::floor(ph[2 * k + 1]);
            sl += 2.f * ph[2 * k] - 1.f;
            sr += 2.f * ph[2 * k + 1] - 1.f;
        }
        // Wraps by hand, as Mix::add does, because the two sides carry different signals and not
        // one panned value.
        size_t j = (at + static_cast<size_t>(i)) % m.len();
        m.l[j] += lpl.run(sl) * env * vel;
        m.r[j] += lpr.run(sr) * env * vel;
    }
}

static void lead(Mix& m, size_t at, float note, float seconds, float vel, Lead kind, float pan) {
    float f = midi_hz(note), ph = 0, ph2 = 0, mp = 0;
    Biquad lp;
    lp.lowpass(kind == LEAD_SQUARE ? 1400.f : 2600.f, 0.9f, static_cast<float>(kMusicRate));
    // Time past the written length. The bell rings on for 1.2 s and its level ignores seconds; the
    // other voices use the tail as their release.
    float tail = kind == LEAD_BELL ? 1.2f : 0.08f;
    int len = static_cast<int>((seconds + tail) * static_cast<float>(kMusicRate));
    for (int i = 0; i < len; i++) {
        float t = static_cast<float>(i) / static_cast<float>(kMusicRate);
        float vib = 1.f + (t > 0.15f ? 0.006f * dm::sin(t * 5.5f * 2 * kPi) : 0.f);
        float v = 0;
        if (kind == LEAD_BELL) {
            mp += f * 3.5f / static_cast<float>(kMusicRate);
            ph += f / static_cast<float>(kMusicRate);
            // Phase modulation by a tone at 3.5 times the pitch; its depth fades sooner than the
            // loudness, so the bell mellows as it rings.
            v = dm::sin(ph * 2 * kPi + 1.8f * dm::exp(-t / 0.25f) * dm::sin(mp * 2 * kPi)) *
                dm::exp(-t / 0.45f);
        } else {
            ph += f * vib * 1.004f / static_cast<float>(kMusicRate);
            ph -= std::floor(ph);
            ph2 += f * vib * 0.996f / static_cast<float>(kMusicRate);
            ph2 -= std::floor(ph2);
            // The square lead mixes a 50% and a 30% pulse, the accordion two saws. Both pairs are
            // detuned by 0.4% each way and need phases wrapped to 0 to 1.
            float raw = kind == LEAD_SQUARE ? (ph < 0.5f ? 0.6f : -0.6f) + (ph2 < 0.3f ? 0.3f : -0.3f)
                                            : (2.f * ph - 1.f) * 0.5f + (2.f * ph2 - 1.f) * 0.5f;
            float env = std::min(1.f, t / 0.01f) * (t < seconds ? 0.85f + 0.15f * dm::exp(-t / 0.1f)
                                                                : std::max(0.f, 1.f - (t - seconds) / tail));
            v = lp.run(raw) * env;
        }
        m.add(at + static_cast<size_t>(i), v * vel, pan);
    }
}

// ------------------------------------------------------- composition

struct Note {
    // step and len count sixteenths within a 32-step, two-bar phrase.
    int step, len, offset;  // offset: scale degrees above the chord root
};

// A two-bar motif: chord tones on strong steps, neighbours between.
static std::vector<Note> make_motif(Rng& rng, bool busy) {
    std::vector<Note> notes;
    int step = 0;
    constexpr int chord_tones[4] = {0, 2, 4, 7};
    int last = chord_tones[rng.range(0, 2)];
    while (step < 30) {
        // The second draw happens only when the first fails, so the number of random values used
        // varies. Changing one threshold can alter the rest of this motif and the one made after
        // it.
        int len = busy ? (rng.unit() < 0.6f   ? 2
                          : rng.unit() < 0.5f ? 1
                                              : 4)
                       : (rng.unit() < 0.5f   ? 4
                          : rng.unit() < 0.5f ? 2
                                              : 6);
        bool strong = step % 4 == 0;
        int off = strong ? chord_tones[rng.range(0, 3)] : last + (rng.unit() < 0.5f ? 1 : -1);
        // Leaps of more than 4 degrees shrink to 2 in the same direction: from 0, a 7 becomes 2.
        if (std::abs(off - last) > 4)
            off = last + (off > last ? 2 : -2);
        // The draw comes before the empty test, so it is used up either way. No rest is allowed
        // before the first note, which therefore lands on step 0.
        if (rng.unit() < (busy ? 0.12f : 0.25f) && !notes.empty()) {
            step += len;
            continue;
        }  // rest
        // Trims a note that would pass the phrase end: length 6 at step 28 becomes 4.
        notes.push_back({step, std::min(len, 32 - step), off});
        last = off;
        step += len;
    }
    if (!notes.empty())
        notes.back().offset = 0;  // phrase comes home
    return notes;
}

static void render_song(const Song& s, Mix& m) {
    const float beat = 60.f / s.bpm, sixteenth = beat / 4.f;
    // Turns a bar and step into a sample index, pushing odd steps late by the swing. At 120 bpm a
    // sixteenth is 5512.5 samples.
    auto at = [&](int bar, float step) {
        float swing = (static_cast<int>(step) % 2 == 1) ? s.swing : 0.f;
        return static_cast<size_t>((static_cast<float>(bar) * 16.f + step + swing) * sixteenth *
                                   static_cast<float>(kMusicRate));
    };
    Noise n(s.seed);
    Rng rng(s.seed + 1);
    std::vector<Note> motif_a = make_motif(rng, s.lead != LEAD_BELL);
    std::vector<Note> motif_b = make_motif(rng, true);
    for (int bar = 0; bar < s.bars; bar++) {
        // sections: intro 4, A 12, B 8, breakdown 4, A again to the end
        const bool intro = bar < 4, breakdown = bar >= 24 && bar < 28, section_b = bar >= 16 && bar < 24;
        int chord = s.progression[bar % 16];
        int root_midi = degree_to_midi(s, chord);
        // pad chord: root, third, fifth of the mode, an octave up
        float chord_notes[3] = {static_cast<float>(degree_to_midi(s, chord)) + 12.f,
                                static_cast<float>(degree_to_midi(s, chord + 2)) + 12.f,
                                static_cast<float>(degree_to_midi(s, chord + 4)) + 12.f};
        pad(m, at(bar, 0), chord_notes, 3, 16.f * sixteenth, intro ? 0.05f : 0.07f);
        // drums
        for (int st = 0; st < 16; st++) {
            if (!breakdown) {
                // Only the downbeat kick survives in the intro, and the breakdown has none.
                bool k = s.lead == LEAD_SQUARE ? (st == 0 || st == 10)
                                               : (st == 0 || st == 8 || (st == 14 && bar % 2));
                if (k && !(intro && st != 0))
                    kick(m, at(bar, static_cast<float>(st)), 0.9f);
                if ((st == 4 || st == 12) && !intro) {
                    if (s.lead == LEAD_SQUARE)
                        clank(m, at(bar, static_cast<float>(st)), 0.35f, 0.3f);
                    else
                        snare(m, at(bar, static_cast<float>(st)), 0.55f, n, 0.1f);
                }
            }
            // Hats play through the breakdown at 60% level: sixteenths for the accordion song,
            // eighths for the others.
            bool h = s.lead == LEAD_ACCORDION ? true : st % 2 == 0;
            if (h)
                hat(m, at(bar, static_cast<float>(st)),
                    (st % 4 == 2 ? 0.22f : 0.13f) * (breakdown ? 0.6f : 1.f),
                    st == 14 && bar % 4 == 3 ? 0.12f : 0.025f, n, -0.3f);
            if (s.lead == LEAD_SQUARE && st % 8 == 6 && !intro)
                clank(m, at(bar, static_cast<float>(st)), 0.18f, -0.4f);
        }
        // bass: eighths on the root, with a fifth or octave pick-up
        if (!breakdown)
            for (int st = 0; st < 16; st += 2) {
                // In the accordion song the eighths run root, octave, fifth, fifth, twice a bar.
                int note = root_midi - 12;
                if (s.lead == LEAD_ACCORDION)
                    note += (st / 4) % 2 ? 7 : (st % 4 ? 12 : 0);
                else if (st == 14)
                    note += 12;
                else if (st == 6 && bar % 2)
                    note += 7;
                bass(m, at(bar, static_cast<float>(st)), static_cast<float>(note), sixteenth * 1.7f, 0.34f);
            }
        // lead line, in two-bar phrases
        if (intro)
            continue;
        const std::vector<Note>& motif = section_b ? motif_b : motif_a;
        // Even bars play the first half of the phrase and odd bars the second. Sections start on
        // even bars, so phrases begin whole.
        int half = bar % 2;
        for (const Note& note : motif) {
            if (note.step / 16 != half)
                continue;
            // Offsets count from the current chord, so the same motif moves with the progression
            // and stays in the mode.
            float midi = static_cast<float>(degree_to_midi(s, chord + note.offset)) + 24.f;
            float vel = breakdown ? 0.16f : 0.28f;
            lead(m, at(bar, static_cast<float>(note.step % 16)), midi,
                 static_cast<float>(note.len) * sixteenth * 0.9f, vel, s.lead, 0.15f);
        }
        // counter-arpeggio in the breakdown
        if (breakdown)
            for (int st = 0; st < 16; st += 2)
                lead(m, at(bar, static_cast<float>(st)), chord_notes[(st / 2) % 3] + 12.f, sixteenth, 0.07f,
                     LEAD_BELL, -0.4f);
    }
}

// Feedback echo run round the loop until it has settled.
static void loop_echo(Mix& m, size_t delay, float feedback, float wet) {
    const size_t n = m.len();
    std::vector<float> el(n, 0.f), er(n, 0.f);
    for (int pass = 0; pass < 4; pass++)
        for (size_t i = 0; i < n; i++) {
            // Adding n before subtracting keeps the unsigned value from wrapping below zero; delay
            // must not exceed n.
            size_t j = (i + n - delay) % n;
            // Reads the opposite side one delay back. A left hit of 1 returns with wet at 0.3 on
            // the right, then 0.105 on the left. Later passes start from the tail of the one
            // before, which carries echoes over the loop point.
            el[i] = m.r[j] + er[j] * feedback;  // ping-pong between the sides
            er[i] = m.l[j] + el[j] * feedback;
        }
    // Mixed in only after the last pass, since the passes need the dry signal in m.
    for (size_t i = 0; i < n; i++) {
        m.l[i] += el[i] * wet;
        m.r[i] += er[i] * wet;
    }
}

static void master(Mix& m, std::vector<float>& out) {
    // Starts just above zero so that a silent mix does not divide by zero.
    float peak = 1e-6f;
    for (size_t i = 0; i < m.len(); i++)
        peak = std::max(peak, std::max(std::fabs(m.l[i]), std::fabs(m.r[i])));
    // One gain for both sides keeps the stereo balance. The loudest sample reaches 1.2, and tanh
    // and the 0.85 bring it to about 0.71.
    const float drive = 1.2f / peak;
    // The file starts a few milliseconds before the first downbeat, so the
    // loop point falls among ringing tails rather than on a drum attack.
    const size_t n = m.len(), lead_in = 256;
    out.resize(n * 2);
    for (size_t i = 0; i < n; i++) {
        // Rotates the loop: output frame 0 is taken from 256 frames before the end, about 6 ms.
        size_t j = (i + n - lead_in) % n;
        out[2 * i] = dm::tanh(m.l[j] * drive) * 0.85f;
        out[2 * i + 1] = dm::tanh(m.r[j] * drive) * 0.85f;
    }
}

void write_music(const std::string& dir) {
    const Song songs[3] = {
        {"prison_break.ogg",
         1001,
         96.f,
         50,
         {0, 2, 3, 5, 7, 8, 10},
         {0, 5, 2, 6, 0, 5, 3, 4, 0, 3, 5, 4, 0, 5, 4, 0},
         32,
         0.f,
         LEAD_BELL,
         41,
         0.75f},
        {"docks.ogg",
         1002,
         120.f,
         52,
         {0, 2, 3, 5, 7, 9, 10},
         {0, 6, 5, 6, 0, 6, 3, 4, 0, 3, 6, 2, 5, 3, 4, 0},
         40,
         0.33f,
         LEAD_ACCORDION,
         52,
         0.5f},
        {"ship.ogg",
         1003,
         80.f,
         48,
         {0, 1, 3, 5, 7, 8, 10},
         {0, 1, 0, 6, 0, 5, 1, 0, 0, 1, 0, 6, 5, 1, 6, 0},
         32,
         0.f,
         LEAD_SQUARE,
         63,
         1.5f},
    };
    for (const Song& s : songs) {
        Mix m;
        // 32 bars at 96 bpm last 80 s, or 3528000 frames.
        size_t frames = static_cast<size_t>(static_cast<float>(s.bars) * 4.f * 60.f / s.bpm *
                                            static_cast<float>(kMusicRate));
        m.l.assign(frames, 0.f);
        m.r.assign(frames, 0.f);
        render_song(s, m);
        // The echo goes in before master, so the peak measured there includes it.
        loop_echo(m, static_cast<size_t>(s.echo_beats * 60.f / s.bpm * static_cast<float>(kMusicRate)), 0.35f,
                  0.3f);
        std::vector<float> out;
        master(m, out);
        write_ogg(dir + "/" + s.file, out, kMusicRate, s.serial, 0.1f);
    }
}
