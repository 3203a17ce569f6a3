// A full redraw of the main view with the shipped data file, alone and against clearing one page
// in the same run, and the headless animation: it draws one view per frame with no pause between
// them, so the redraw bounds its frame rate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands/CommandLoop.h"
#include "commands/DataFile.h"
#include "commands/TimeState.h"
#include "hosts/headless/HeadlessRunner.h"
#include "program/Program.h"
#include "view/View.h"

namespace velorin {
namespace {

class SilentHost : public Host {
public:
    void present(const Page&, const Palette&, DisplayMode) override {}
    std::string pollKey() override { return ""; }
    void waitForInput(int) override {}
    LocalTime readClock() override { return {1994, 7, 22, 12, 0, 0.0}; }
};

const std::filesystem::path kShippedData =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "data";

// With --benchmark_repetitions: the least disturbed of the runs on a shared machine.
double minimum(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}
double maximum(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

// 22 July 1994 12:00 UT, labels on: the Great Red Spot, three impact sites and every label.
class ShippedView {
public:
    ShippedView() : screen_(host_, kShippedData), program_{ProgramState{}, screen_} {
        ProgramState& s = program_.state;
        setStartValues(s);
        std::swap(s.labelFlag, s.labelFlagOther);
        screen_.setGraphicsMode(0, 0);
        screen_.setTextRows(43);
        readDataFile(program_);
        s.manualTime = 1;
        s.localYear = 1994;
        s.localMonth = 7;
        s.localDay = 22;
        s.localHour = 12;
        normaliseTime(program_);
        computeCentralMeridian(program_);
    }
    static bool available() { return std::filesystem::exists(kShippedData / "VELORIN5.DAT"); }

    void draw() {
        drawView(program_);
        benchmark::DoNotOptimize(screen_.page(screen_.shownPage()).pixels.data());
    }

private:
    SilentHost host_;
    ScreenServices screen_;
    Program program_;
};

void BM_DrawView(benchmark::State& state) {
    if (!ShippedView::available()) {
        state.SkipWithError("data/VELORIN5.DAT not found");
        return;
    }
    ShippedView view;
    for (auto _ : state) view.draw();
}
BENCHMARK(BM_DrawView)->Unit(benchmark::kMicrosecond);

// Each iteration clears a page a few times and redraws the view, timing both; `redraw_per_clear`
// is the time of one redraw over that of one clear. The page is cleared once untimed first, so the
// clears timed are those of a page in the cache, as BM_PageClear measures them. The iteration time
// is that of the redraw.
void BM_DrawViewPerPageClear(benchmark::State& state) {
    if (!ShippedView::available()) {
        state.SkipWithError("data/VELORIN5.DAT not found");
        return;
    }
    using Clock = std::chrono::steady_clock;
    constexpr int kClears = 4;
    ShippedView view;
    Page page;
    Clock::duration clearing{};
    Clock::duration redrawing{};
    for (auto _ : state) {
        page.clear(43);
        benchmark::DoNotOptimize(page.pixels.data());
        const auto start = Clock::now();
        for (int i = 0; i < kClears; ++i) {
            page.clear(43);
            benchmark::DoNotOptimize(page.pixels.data());
        }
        const auto cleared = Clock::now();
        view.draw();
        const auto drawn = Clock::now();
        clearing += cleared - start;
        redrawing += drawn - cleared;
        state.SetIterationTime(std::chrono::duration<double>(drawn - cleared).count());
    }
    const auto n = static_cast<double>(state.iterations());
    const double clear_us =
        std::chrono::duration<double, std::micro>(clearing).count() / n / kClears;
    const double redraw_us = std::chrono::duration<double, std::micro>(redrawing).count() / n;
    state.counters["clear_us"] = clear_us;
    state.counters["redraw_us"] = redraw_us;
    state.counters["redraw_per_clear"] = redraw_us / clear_us;
}
BENCHMARK(BM_DrawViewPerPageClear)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", minimum);

// The whole program on the headless host: start-up, the animation with the default step for
// `frames` frames, Enter and the end of the keys. `frames_per_s` counts animation frames only.
void BM_HeadlessAnimation(benchmark::State& state) {
    if (!ShippedView::available()) {
        state.SkipWithError("data/VELORIN5.DAT not found");
        return;
    }
    const auto frames = state.range(0);
    HeadlessOptions options;
    options.directory = kShippedData;
    options.clock = LocalTime{1994, 7, 22, 12, 0, 0.0};
    options.keys = "\\rA\\r{idle " + std::to_string(frames) + "}\\r";
    for (auto _ : state) {
        const HeadlessResult result = runHeadless(options);
        if (result.exitStatus != 0) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.shown.pixels.data());
    }
    state.counters["frames_per_s"] = benchmark::Counter(
        static_cast<double>(frames * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessAnimation)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum);

}  // namespace
}  // namespace velorin
