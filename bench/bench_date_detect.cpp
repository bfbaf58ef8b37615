// Date format detection over 1,000,000 texts of a column-sampling mix: common date notations,
// numbers, and ordinary text that matches no row. Target: under 2 µs a text on average.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/UDateFormatDetector.h"

namespace {

std::vector<std::string> MakeTexts(std::size_t count) {
    const char* patterns[] = {
        "2015-03-%02d %02d:11:12",
        "2015-03-%02dT%02d:11:12.123Z",
        "%d/4/2015",
        "%02d.03.2015",
        "20150%d%02d",
        "Mar %d 2015 %d:11AM",
        "%d:11:12",
        "Wed, %02d Mar 2015 %02d:11:12 +0100",
        "customer %d of %d",
        "%d%d",
        "%d.%d",
        "Lisboa",
        "user%d@example.com",
        "P%04d-%d",
        "",
        "2015/03/%02d %02d:11",
    };
    // The fixed seed gives the same texts on every run of the same program, so timings stay
    // comparable.
    std::mt19937 rng(42);
    std::vector<std::string> texts;
    texts.reserve(count);
    char buf[128];
    for (std::size_t i = 0; i < count; ++i) {
        const char* p = patterns[rng() % (sizeof patterns / sizeof *patterns)];
        // Each pattern is handed two ints, 1 to 28 and 0 to 23. printf ignores surplus arguments,
        // so a pattern may use two, one or none of them, but no more and no other type.
        std::snprintf(buf, sizeof buf, p, static_cast<int>(rng() % 28 + 1), static_cast<int>(rng() % 24));
        texts.emplace_back(buf);
    }
    return texts;
}

void BM_DetectFormat(benchmark::State& state) {
    const mt::TDateFormatDetector detector;
    // Built before the timed loop, so making the texts is not measured.
    const auto texts = MakeTexts(1000000);
    for (auto _ : state) {
        std::size_t detected = 0;
        for (const auto& t : texts) detected += detector.DetectFormat(t).size();
        // Gives the summed lengths a use; otherwise the compiler could drop the work being
        // measured.
        benchmark::DoNotOptimize(detected);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}
// One iteration covers 1,000,000 texts, so a shown millisecond equals one nanosecond per text, and
// the target of 2 µs corresponds to 2000 ms.
BENCHMARK(BM_DetectFormat)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worst case: texts that no row matches go through the whole table.
void BM_DetectFormatNoMatch(benchmark::State& state) {
    const mt::TDateFormatDetector detector;
    // Has the shape of a date and time, but month 13, day 45 and hour 99 are all out of range.
    std::vector<std::string> texts(1000000, "2015-13-45 99:99:99");
    for (auto _ : state) {
        std::size_t detected = 0;
        for (const auto& t : texts) detected += detector.DetectFormat(t).size();
        benchmark::DoNotOptimize(detected);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_DetectFormatNoMatch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
