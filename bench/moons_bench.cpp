// A year of the contacts of all four Galilean moons (about 3,100) at a site, as
// `velorin moons --days 366 --site ...` computes them, and the search alone.

#include <benchmark/benchmark.h>

#include "cli/MoonFormats.h"
#include "observing/MoonEvents.h"
#include "time/Instant.h"

namespace velorin {
namespace {

void BM_YearOfMoonEvents(benchmark::State& state) {
    const double from = posixSecondsFromUtc(2026, 1, 1, 0, 0, 0);
    std::size_t count = 0;
    for (auto _ : state) {
        const std::vector<MoonEvent> events = moonEvents(from, from + 366 * 86400.0);
        count = events.size();
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["events"] = static_cast<double>(count);
}
BENCHMARK(BM_YearOfMoonEvents)->Unit(benchmark::kMillisecond);

void BM_YearOfMoonEventsAtASite(benchmark::State& state) {
    const double from = posixSecondsFromUtc(2026, 1, 1, 0, 0, 0);
    const Site site{52.52, 13.405, 34};
    std::size_t count = 0;
    for (auto _ : state) {
        const MoonListing listing =
            moonListing(from, from + 366 * 86400.0, kAllMoons, site, ObservingLimits{});
        count = listing.contacts.size();
        benchmark::DoNotOptimize(listing.contacts.data());
    }
    state.counters["events"] = static_cast<double>(count);
}
BENCHMARK(BM_YearOfMoonEventsAtASite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velorin
