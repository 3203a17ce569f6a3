// Costs of the primitives a view redraw leans on: lines of each kind, ellipses, the fill of the
// half disk (600 x 219 pixels, the largest fill of a redraw), a row of text and clearing a page.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ega/Draw.h"
#include "ega/Font.h"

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

// A line as the view draws them: (x1, y1) to (x2, y2).
void BM_Line(benchmark::State& state, float x1, float y1, float x2, float y2) {
    Page page;
    for (auto _ : state) {
        drawLine(page, x1, y1, x2, y2, 4, LineMode::Plain);
        benchmark::DoNotOptimize(page.pixels.data());
    }
}
BENCHMARK_CAPTURE(BM_Line, horizontal_600, 20, 189, 620, 189);
BENCHMARK_CAPTURE(BM_Line, vertical_350, 320, 0, 320, 349);
BENCHMARK_CAPTURE(BM_Line, diagonal_640x350, 0, 0, 639, 349);
BENCHMARK_CAPTURE(BM_Line, steep_clipped, 100, -400, 300, 800);

// A closed ellipse the size of the Great Red Spot near the central meridian, and a white spot,
// moved by a pixel each time, as in an animation (the same outline again in another colour, as a
// spot is drawn, costs less).
void BM_Ellipse(benchmark::State& state, float radius, float aspect) {
    Page page;
    float x = 300;
    for (auto _ : state) {
        drawCircle(page, x, 250, radius, 4, std::nullopt, aspect);
        x = x == 300 ? 301 : 300;
        benchmark::DoNotOptimize(page.pixels.data());
    }
}
BENCHMARK_CAPTURE(BM_Ellipse, great_red_spot, 48, 0.4f);
BENCHMARK_CAPTURE(BM_Ellipse, white_spot, 8, 0.55f);

// The fill of a spot's inside, alternating between two paints so every pass repaints it.
void BM_FloodFillSpot(benchmark::State& state) {
    Page page;
    drawCircle(page, 300, 250, 48, 9, std::nullopt, 0.4f);
    Attribute paint = 0;
    for (auto _ : state) {
        floodFill(page, 300, 250, paint, 9);
        paint = paint == 0 ? 1 : 0;
        benchmark::DoNotOptimize(page.pixels.data());
    }
}
BENCHMARK(BM_FloodFillSpot);

// One full row of the 43-row grid: 80 glyphs, drawn as printing draws them, a row at a time.
void BM_TextRow(benchmark::State& state) {
    Page page;
    const std::string_view pattern = "L - Label        A - Animate       G - Grid    ";
    std::string text;
    while (text.size() < 80) text += pattern;
    text.resize(80);
    const Font& font = fontForCellHeight(kGrid43Rows.cell_height_px);
    for (auto _ : state) {
        drawGlyphs(page, font, kGrid43Rows, 12, 1, text, 15);
        benchmark::DoNotOptimize(page.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_TextRow);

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
