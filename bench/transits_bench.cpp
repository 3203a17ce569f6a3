// The transit list: a year of Great Red Spot transits (about 880) at a site, with the precise
// meridian and altitudes, as `velorin transits --days 366 --site ...` computes them; and ten years
// of the whole command with and without a site.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/TransitsCommand.h"
#include "observing/Transits.h"
#include "time/Instant.h"

namespace velorin {
namespace {

void BM_YearOfGreatRedSpotTransitsAtASite(benchmark::State& state) {
    ProgramState program;
    program.featureCount = 1;
    program.featureTable.name[1] = "GRS";
    program.featureTable.longitude[1] = 80;
    program.featureTracks.add("GRS",
                              {{posixSecondsFromUtc(2025, 7, 1, 0, 0, 0), 75.5, "JUPOS"},
                               {posixSecondsFromUtc(2026, 3, 18, 0, 0, 0), 80.5, "transit times"}});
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

// `velorin transits --days 3650` from 2026 with the shipped data and track, as text, without and
// with --site in turns: `site_per_plain` is what the site's altitudes cost over the list.
void BM_TenYearListWithAndWithoutSite(benchmark::State& state) {
    const std::filesystem::path data =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    const auto list_ms = [&](std::vector<std::string_view> args) {
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        const int status = runTransitsCommand(args, {data, out, err, 0});
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) throw std::runtime_error(err.str());
        benchmark::DoNotOptimize(out.str().data());
        return std::chrono::duration<double, std::milli>(end - start).count();
    };
    const std::vector<std::string_view> plain = {"--from", "2026-01-01", "--days", "3650"};
    std::vector<std::string_view> withSite = plain;
    withSite.insert(withSite.end(), {"--site", "52.52,13.405,34"});
    double plainTotal = 0, siteTotal = 0;
    for (auto _ : state) {
        plainTotal += list_ms(plain);
        const double site = list_ms(withSite);
        siteTotal += site;
        state.SetIterationTime(site / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plainTotal / n;
    state.counters["site_ms"] = siteTotal / n;
    state.counters["site_per_plain"] = siteTotal / plainTotal;
}
BENCHMARK(BM_TenYearListWithAndWithoutSite)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velorin
