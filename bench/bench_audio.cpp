// The limiter on the mixed output, timed on one second of audio in the
// device's 1024-frame blocks, beside its plain form (a pass over the whole
// window for every frame): quiet play, play that stays over the ceiling,
// and loud bursts a quarter of the time. Each iteration limits a fresh copy.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "limiter_reference.h"
#include "platform/platform_test.h"

namespace {

constexpr int RATE = 44100;
constexpr int BLOCK = 1024;

enum Loudness {
    QUIET,
    LOUD,
    BURSTS
};

const std::vector<float>& second_of(int loudness) {
    static std::vector<float> signals[3];
    std::vector<float>& s = signals[loudness];
    if (s.empty()) {
        std::mt19937 random(25);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (int i = 0; i < RATE; i++) {
            float level = loudness == QUIET     ? 0.3f
                          : loudness == LOUD    ? 1.3f
                          : (i / 5000) % 4 == 0 ? 1.5f
                                                : 0.3f;
            s.push_back(level * sample(random));
            s.push_back(level * sample(random));
        }
    }
    return s;
}

template <typename Run>
void limit_second(benchmark::State& state, Run run) {
    const std::vector<float>& in = second_of(static_cast<int>(state.range(0)));
    std::vector<float> work(in.size());
    for (auto _ : state) {
        work = in;
        for (int at = 0; at < RATE; at += BLOCK)
            run(work.data() + 2 * at, at + BLOCK <= RATE ? BLOCK : RATE - at);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * RATE);
}

void BM_Limiter(benchmark::State& state) {
    platform_test_limiter_reset();
    limit_second(state, [](float* frames, int count) { platform_test_limiter_run(frames, count); });
}

void BM_LimiterPlain(benchmark::State& state) {
    limiter_reference::PlainLimiter plain;
    limit_second(state, [&plain](float* frames, int count) { plain.run(frames, count); });
}

}  // namespace

BENCHMARK(BM_Limiter)->Arg(QUIET)->Arg(LOUD)->Arg(BURSTS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LimiterPlain)->Arg(QUIET)->Arg(LOUD)->Arg(BURSTS)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
