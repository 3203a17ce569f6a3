// Costs of the primitives a view redraw leans on: the fill of the half disk (600 x 219 pixels,
// the largest fill of a redraw) and clearing a page.

#include <benchmark/benchmark.h>

#include "platform/Draw.h"

namespace velorin {
namespace {

void drawHalfDisk(Page& page) {
    drawCircle(page, 320, 342, 300, 4, Arc{0, static_cast<float>(3.141593327)});
    drawLine(page, 20, 342, 620, 342, 4, LineMode::Plain);
}

void BM_FloodFillHalfDisk(benchmark::State& state) {
    Page page;
    drawHalfDisk(page);
    Attribute paint = 7;
    for (auto _ : state) {
        floodFill(page, 320, 335, paint, 4);
        paint = paint == 7 ? 6 : 7;  // alternate, so every pass repaints the whole region
        benchmark::DoNotOptimize(page.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloodFillHalfDisk);

// A belt fill: paint and border are the same colour.
void BM_FloodFillBeltSameColour(benchmark::State& state) {
    Page page;
    drawHalfDisk(page);
    drawLine(page, 21, 314, 619, 314, 4, LineMode::Plain);
    drawLine(page, 41, 260, 599, 260, 4, LineMode::Plain);
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(page.pixels.begin() + 261 * kPageWidth_px,
                  page.pixels.begin() + 314 * kPageWidth_px, Attribute{7});
        drawHalfDisk(page);
        state.ResumeTiming();
        floodFill(page, 320, 262, 4, 4);
        benchmark::DoNotOptimize(page.pixels.data());
    }
}
BENCHMARK(BM_FloodFillBeltSameColour);

void BM_DrawHalfDiskOutline(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        drawHalfDisk(page);
        benchmark::DoNotOptimize(page.pixels.data());
    }
}
BENCHMARK(BM_DrawHalfDiskOutline);

void BM_PageClear(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        page.clear(43);
        benchmark::DoNotOptimize(page.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.pixels.size()));
}
BENCHMARK(BM_PageClear);

}  // namespace
}  // namespace velorin
