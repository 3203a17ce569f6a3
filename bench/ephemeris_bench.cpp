// The central-meridian ephemeris runs once per animation frame and once per redraw; the carry
// runs on every pass of the command loop while the time follows the clock.

#include <benchmark/benchmark.h>

#include "time/Calendar.h"
#include "time/CentralMeridian.h"

namespace velorin {
namespace {

void BM_CentralMeridian(benchmark::State& state) {
    UtInstant instant{1994, 7, 16, 20, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(centralMeridianLongitude(instant));
        instant.minute += 1;  // a new instant each time, as in an animation
    }
}
BENCHMARK(BM_CentralMeridian);

void BM_NormaliseOnePass(benchmark::State& state) {
    CalendarFields local{1994, 12, 31, 23, 59, 60};
    for (auto _ : state) benchmark::DoNotOptimize(normalisedTime(local, -5));
}
BENCHMARK(BM_NormaliseOnePass);

void BM_NormaliseHugeDay(benchmark::State& state) {
    CalendarFields local{1994, 7, 1e12, 50, 0, 0};
    for (auto _ : state) benchmark::DoNotOptimize(normalisedTime(local, 0));
}
BENCHMARK(BM_NormaliseHugeDay);

}  // namespace
}  // namespace velorin
