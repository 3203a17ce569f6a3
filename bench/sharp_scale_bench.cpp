// Costs of the window's CPU scaling: a whole page to 1280 x 960 and to a 1920 x 1440 full screen
// (a new size, a palette change, an animation frame), and the clock tick that changes only the
// two time rows of the status block (text rows 5 and 9 of the 43-row grid, 8 pixels each).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ega/Page.h"
#include "pictures/SharpScale.h"

namespace velorin {
namespace {

std::vector<std::uint32_t> stripedPage() {
    std::vector<std::uint32_t> page(static_cast<std::size_t>(kPageWidth_px * kPageHeight_px));
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = (i / 3) % 2 != 0 ? 0xAA5500 : 0xAAAAAA;
    return page;
}

void BM_SharpScaleWholePage(benchmark::State& state) {
    const std::vector<std::uint32_t> page = stripedPage();
    const std::vector<bool> all(kPageHeight_px, true);
    SharpScaler scaler(kPageWidth_px, kPageHeight_px);
    scaler.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scaler.update(page, all));
        benchmark::DoNotOptimize(scaler.pixels().data());
    }
}
BENCHMARK(BM_SharpScaleWholePage)->Args({1280, 960})->Args({1920, 1440});

void BM_SharpScaleClockTick(benchmark::State& state) {
    const std::vector<std::uint32_t> page = stripedPage();
    std::vector<bool> timeRows(kPageHeight_px, false);
    for (const int textRow : {5, 9}) {
        for (int y = (textRow - 1) * 8; y < textRow * 8; ++y)
            timeRows[static_cast<std::size_t>(y)] = true;
    }
    SharpScaler scaler(kPageWidth_px, kPageHeight_px);
    scaler.resize(1280, 960);
    scaler.update(page, timeRows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scaler.update(page, timeRows));
        benchmark::DoNotOptimize(scaler.pixels().data());
    }
}
BENCHMARK(BM_SharpScaleClockTick);

}  // namespace
}  // namespace velorin
