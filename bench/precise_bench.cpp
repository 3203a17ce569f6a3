// The transit list asks for the precise meridian some thousands of times and for the altitudes
// at the site about 900 times in a year of transits; together they should stay well under 50 ms.

#include <benchmark/benchmark.h>

#include "observing/Site.h"
#include "time/Instant.h"
#include "time/PreciseMeridian.h"

namespace velorin {
namespace {

const double kStart = posixSecondsFromUtc(2026, 1, 1, 0, 0, 0);
constexpr double kYear_s = 365.25 * 86400;
constexpr double kStep_s = 3607.3;  // a new instant each time, wandering through the year

void BM_PreciseCentralMeridians(benchmark::State& state) {
    double instant = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(preciseCentralMeridians(instant));
        instant += kStep_s;
    }
}
BENCHMARK(BM_PreciseCentralMeridians);

void BM_PreciseMeridianSpanOfAYear(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PreciseMeridianSpan(kStart, kStart + kYear_s));
}
BENCHMARK(BM_PreciseMeridianSpanOfAYear);

void BM_PreciseMeridianSpanAt(benchmark::State& state) {
    const PreciseMeridianSpan span(kStart, kStart + kYear_s);
    double instant = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(span.at(instant));
        instant += kStep_s;
        if (instant > kStart + kYear_s) instant -= kYear_s;
    }
}
BENCHMARK(BM_PreciseMeridianSpanAt);

void BM_SiteAltitudes(benchmark::State& state) {
    const Site site{51.48, -0.0015, 45};
    double instant = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(siteAltitudes(instant, site));
        instant += kStep_s;
    }
}
BENCHMARK(BM_SiteAltitudes);

// The altitudes from a span of ten years, and the span itself.
void BM_SiteAltitudeSpanAt(benchmark::State& state) {
    const Site site{51.48, -0.0015, 45};
    const SiteAltitudeSpan span(kStart, kStart + 10 * kYear_s, site);
    double instant = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(span.at(instant));
        instant += kStep_s;
        if (instant > kStart + 10 * kYear_s) instant -= 10 * kYear_s;
    }
}
BENCHMARK(BM_SiteAltitudeSpanAt);

void BM_SiteAltitudeSpanOfTenYears(benchmark::State& state) {
    const Site site{51.48, -0.0015, 45};
    for (auto _ : state)
        benchmark::DoNotOptimize(SiteAltitudeSpan(kStart, kStart + 10 * kYear_s, site));
}
BENCHMARK(BM_SiteAltitudeSpanOfTenYears)->Unit(benchmark::kMillisecond);

// What a year of transits costs here: the span, three meridians a transit for about 880
// transits, and the site's altitudes at each.
void BM_AYearOfTransitWork(benchmark::State& state) {
    const Site site{51.48, -0.0015, 45};
    for (auto _ : state) {
        const PreciseMeridianSpan span(kStart, kStart + kYear_s);
        for (int transit = 0; transit < 880; ++transit) {
            const double instant = kStart + transit * (kYear_s / 880);
            for (int probe = 0; probe < 3; ++probe)
                benchmark::DoNotOptimize(span.at(instant + probe * 20.0));
            benchmark::DoNotOptimize(siteAltitudes(instant, site));
        }
    }
    state.SetLabel("per year");
}
BENCHMARK(BM_AYearOfTransitWork)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velorin
