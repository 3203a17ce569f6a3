// The transit list: a year of Great Red Spot transits (about 880) at a site, with the precise
// meridian and altitudes, as `velorin transits --days 366 --site ...` computes them.

#include <benchmark/benchmark.h>

#include "observing/Transits.h"
#include "time/Instant.h"

namespace velorin {
namespace {

void BM_YearOfGreatRedSpotTransitsAtASite(benchmark::State& state) {
    ProgramState program;
    program.featureCount = 1;
    program.featureTable.name[1] = "GRS";
    program.featureTable.longitude[1] = 80;
    program.featureTracks.push_back(
        {"GRS",
         {{posixSecondsFromUtc(2025, 7, 1, 0, 0, 0), 75.5, "JUPOS"},
          {posixSecondsFromUtc(2026, 3, 18, 0, 0, 0), 80.5, "transit times"}}});
    const double from = posixSecondsFromUtc(2026, 1, 1, 0, 0, 0);
    const Site site{52.52, 13.405, 34};
    std::size_t count = 0;
    for (auto _ : state) {
        const std::vector<Transit> transits =
            featureTransits(program, {1}, from, from + 366 * 86400.0, site);
        count = transits.size();
        benchmark::DoNotOptimize(transits.data());
    }
    state.counters["transits"] = static_cast<double>(count);
}
BENCHMARK(BM_YearOfGreatRedSpotTransitsAtASite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velorin
