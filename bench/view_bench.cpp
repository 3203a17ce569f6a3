// A full redraw of the main view with the shipped data file: the animation draws one per frame
// with no pause between them, so this bounds its frame rate.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <utility>

#include "shell/CommandLoop.h"
#include "shell/DataFile.h"
#include "shell/Program.h"
#include "shell/TimeState.h"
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

// 22 July 1994 12:00 UT, labels on: the Great Red Spot, three impact sites and every label.
void BM_DrawView(benchmark::State& state) {
    if (!std::filesystem::exists(kShippedData / "VELORIN5.DAT")) {
        state.SkipWithError("data/VELORIN5.DAT not found");
        return;
    }
    SilentHost host;
    ScreenServices screen(host, kShippedData);
    Program program{ProgramState{}, screen};
    ProgramState& s = program.state;
    setStartValues(s);
    std::swap(s.labelFlag, s.labelFlagOther);
    screen.setGraphicsMode(0, 0);
    screen.setTextRows(43);
    readDataFile(program);
    s.manualTime = 1;
    s.localYear = 1994;
    s.localMonth = 7;
    s.localDay = 22;
    s.localHour = 12;
    normaliseTime(program);
    computeCentralMeridian(program);
    for (auto _ : state) {
        drawView(program);
        benchmark::DoNotOptimize(screen.page(screen.shownPage()).pixels.data());
    }
}
BENCHMARK(BM_DrawView)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velorin
