// The limiter on the mixed output, on its own: it must give, bit for bit,
// what the plain form below gives (the least need found by a pass over the
// whole window for every frame) for any signal cut into any callback blocks,
// and keep every finite peak under its ceiling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "limiter_reference.h"
#include "platform/platform_test.h"

namespace {

using limiter_reference::CEILING;
using limiter_reference::PlainLimiter;
using limiter_reference::RELEASE;

using Frames = std::vector<float>;  // left, right, left, right, ...

void add_tone(Frames& f, int count, float amplitude, float period) {
    for (int i = 0; i < count; i++) {
        float phase = 6.2831853f * static_cast<float>(i) / period;
        f.push_back(amplitude * std::sin(phase));
        f.push_back(amplitude * std::cos(phase * 0.7f));
    }
}

void add_frame(Frames& f, float left, float right) {
    f.push_back(left);
    f.push_back(right);
}

// Noise whose loudness wanders across the ceiling, so the window's least
// changes at every kind of distance.
void add_wandering_noise(Frames& f, int count, unsigned int seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f), level(0.6f, 1.6f);
    float loudness = 1.0f;
    for (int i = 0; i < count; i++) {
        if (i % 37 == 0)
            loudness = level(random);
        add_frame(f, loudness * sample(random), loudness * sample(random));
    }
}

// Clicks far over the ceiling at a fixed spacing, around the window's width.
void add_clicks(Frames& f, int count, int spacing) {
    for (int i = 0; i < count; i++) {
        float click = i % spacing == 0 ? 3.0f : 0.2f;
        add_frame(f, click, -0.1f);
    }
}

// Peaks that fall (or rise) steadily, so the queue of needs grows to the
// whole window (or is emptied at every frame).
void add_ramp(Frames& f, int count, float from, float to) {
    for (int i = 0; i < count; i++) {
        float peak = from + (to - from) * static_cast<float>(i) / static_cast<float>(count);
        add_frame(f, i % 2 ? peak : -peak, 0.5f * peak);
    }
}

// Peaks a few rounding steps over the ceiling, each needing a gain a hair
// under 1, now and then over a quiet tone: the gain barely moves, and the
// running sum of the held windows is left a few steps off until it is
// summed again.
void add_hairs(Frames& f, int count, unsigned int seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> gap(40, 400), steps(1, 40);
    int next = gap(random);
    for (int i = 0; i < count; i++) {
        float quiet = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
        if (i == next) {
            float peak = CEILING;
            for (int s = steps(random); s > 0; s--)
                peak = std::nextafter(peak, 2.0f);
            add_frame(f, quiet, i % 3 ? peak : -peak);
            next += gap(random);
        } else {
            add_frame(f, quiet, 0.25f);
        }
    }
}

struct Signal {
    std::string name;
    Frames frames;
};

std::vector<Signal> signals() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Signal> all;
    Frames f;

    f.assign(2 * 9000, 0.0f);
    all.push_back({"silence", f});

    f.clear();
    add_tone(f, 9000, 0.9f, 211.0f);
    all.push_back({"quiet, just under the ceiling", f});

    // Long enough after the first burst for the gain to stop short of 1,
    // then a second burst from there.
    f.clear();
    add_tone(f, 2000, 0.3f, 97.0f);
    add_tone(f, 3000, 1.8f, 113.0f);
    add_tone(f, 60000, 0.3f, 97.0f);
    add_tone(f, 500, 2.5f, 53.0f);
    add_tone(f, 30000, 0.3f, 97.0f);
    all.push_back({"loud bursts with long quiet between", f});

    f.clear();
    for (int length : {1, 2, 63, 64, 65, 66, 129, 700}) {
        add_tone(f, 300 + length, 0.4f, 89.0f);
        add_tone(f, length, 1.3f, 17.0f);
    }
    add_tone(f, 5000, 0.4f, 89.0f);
    all.push_back({"short bursts of many lengths", f});

    f.clear();
    for (int spacing : {63, 64, 65, 66, 130, 1000})
        add_clicks(f, 3000, spacing);
    all.push_back({"clicks around the window's width", f});

    f.clear();
    add_wandering_noise(f, 20000, 25);
    all.push_back({"noise wandering across the ceiling", f});

    f.clear();
    add_hairs(f, 40000, 7);
    all.push_back({"peaks a hair over the ceiling", f});

    f.clear();
    add_ramp(f, 500, 4.0f, 0.95f);
    add_ramp(f, 500, 0.95f, 4.0f);
    add_ramp(f, 300, 1.0f, 1.0f);
    add_tone(f, 4000, 0.2f, 31.0f);
    all.push_back({"falling and rising peaks", f});

    f.clear();
    add_tone(f, 1000, 0.5f, 41.0f);
    for (float v : {nan, inf, -inf, 1e38f, 1e-42f, -0.0f, nan}) {
        add_frame(f, v, 0.2f);
        add_tone(f, 90, 0.5f, 41.0f);
        add_frame(f, 0.3f, v);
        add_frame(f, v, v);
        add_tone(f, 90, 0.5f, 41.0f);
    }
    add_tone(f, 3000, 1.2f, 41.0f);
    add_frame(f, nan, nan);
    add_tone(f, 3000, 1.2f, 41.0f);
    all.push_back({"NaN, infinities, huge and tiny samples", f});
    return all;
}

// Callback blocks: SDL's usual size, and odd sizes that put the block
// edges anywhere in the window.
const std::vector<std::vector<int>> BLOCKINGS = {{1024}, {1, 7, 333, 4097, 64, 65, 63}, {13}};

std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Runs the signal through both in the given blocks; the first frame that
// differs, or -1.
long first_difference(PlainLimiter& plain, const Frames& in, const std::vector<int>& blocks, long* frames) {
    Frames ours = in, theirs = in;
    long total = static_cast<long>(in.size() / 2);
    size_t next = 0;
    for (long at = 0; at < total;) {
        int block = static_cast<int>(std::min<long>(blocks[next++ % blocks.size()], total - at));
        platform_test_limiter_run(ours.data() + 2 * at, block);
        plain.run(theirs.data() + 2 * at, block);
        at += block;
    }
    *frames = total;
    for (size_t i = 0; i < in.size(); i++) {
        if (bits(ours[i]) != bits(theirs[i]))
            return static_cast<long>(i / 2);
    }
    return -1;
}

TEST(Limiter, GivesExactlyWhatThePlainFormGives) {
    bool stoppedShortOfOne = false;
    for (const Signal& signal : signals()) {
        for (const std::vector<int>& blocks : BLOCKINGS) {
            platform_test_limiter_reset();
            PlainLimiter plain;
            long frames = 0;
            long at = first_difference(plain, signal.frames, blocks, &frames);
            EXPECT_EQ(at, -1) << signal.name << ", blocks of " << blocks[0]
                              << "...: frames differ from frame " << at << " of " << frames;
            stoppedShortOfOne |=
                plain.gain < 1.0f && plain.gain + (1.0f - plain.gain) * RELEASE == plain.gain;
        }
    }
    EXPECT_TRUE(stoppedShortOfOne) << "some signal should leave the gain settled just under 1";
}

// A reset in the middle of a loud passage starts afresh: the same as a new
// limiter, not as one that remembers the burst.
TEST(Limiter, ResetForgetsTheBurst) {
    std::vector<Signal> all = signals();
    const Frames& loud = all[2].frames;
    const Frames& noise = all[5].frames;
    platform_test_limiter_reset();
    PlainLimiter before;
    long frames = 0;
    Frames head(loud.begin(), loud.begin() + 2 * 3500);
    ASSERT_EQ(first_difference(before, head, {1024}, &frames), -1);
    platform_test_limiter_reset();
    PlainLimiter after;
    EXPECT_EQ(first_difference(after, noise, {500, 3}, &frames), -1);
}

TEST(Limiter, FinitePeaksStayUnderTheCeiling) {
    for (const Signal& signal : signals()) {
        if (signal.name.find("NaN") != std::string::npos)
            continue;
        platform_test_limiter_reset();
        Frames out = signal.frames;
        platform_test_limiter_run(out.data(), static_cast<int>(out.size() / 2));
        float peak = 0.0f;
        for (float v : out)
            peak = std::fmax(peak, std::fabs(v));
        EXPECT_LE(peak, CEILING * 1.0001f) << signal.name;
    }
}

}  // namespace
