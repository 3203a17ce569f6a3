// The tracks file up to its largest (4 MiB): parsing it, at 1, 2 and 4 MiB, as one dense track (a
// row a day) and as one row for each of many features; the start-up to the title screen with and
// without such a file (to the first view), timed in turns in one benchmark; and what a dense track
// costs where the longitude is looked up past its last row: a redraw of the view and a year of
// transits.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "commands/CommandLoop.h"
#include "commands/DataFile.h"
#include "commands/TimeState.h"
#include "ega/Host.h"
#include "ega/ScreenServices.h"
#include "files/TextFiles.h"
#include "observing/Tracks.h"
#include "observing/Transits.h"
#include "program/Program.h"
#include "time/Instant.h"
#include "view/View.h"

namespace velorin {
namespace {

const std::filesystem::path kShippedData =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
constexpr std::size_t kMiB = 1u << 20;

enum class Shape { Dense, ManyFeatures };

// Two rows with the dense track's last row and drift: the same longitudes after the last row.
constexpr const char* kSparseTrack =
    "feature,date,longitude_deg,source\n"
    "GRS,2025-03-18,73.2,JUPOS\n"
    "GRS,2026-03-18,80.5,JUPOS\n";

// A valid tracks file of just under `bytes` bytes. Dense: the Great Red Spot a row a day up to
// 2026-03-18, drifting 0.02 degrees a day. Many features: a row each for distinct names.
std::string tracksText(Shape shape, std::size_t bytes) {
    std::string text = "# generated\nfeature,date,longitude_deg,source\n";
    char row[96];
    if (shape == Shape::Dense) {
        const int rowBytes = std::snprintf(row, sizeof row, "GRS,2026-03-18,080.500,JUPOS\n");
        const long long rows = static_cast<long long>((bytes - text.size()) / rowBytes);
        const long long lastDay = daysFromCivil(2026, 3, 18);
        for (long long day = lastDay - rows + 1; day <= lastDay; ++day) {
            const UtcFields f = utcFieldsFromPosixSeconds(static_cast<double>(day) * 86400);
            const double longitude = 80.5 - (lastDay - day) * 0.02;
            std::snprintf(row, sizeof row, "GRS,%04lld-%02d-%02d,%07.3f,JUPOS\n",
                          static_cast<long long>(f.year), f.month, f.day,
                          longitude - 360 * std::floor(longitude / 360));
            text += row;
        }
    } else {
        for (long long n = 0;; ++n) {
            const int length =
                std::snprintf(row, sizeof row, "Feature %07lld,2026-03-18,%.1f,a note\n", n,
                              static_cast<double>(n % 3600) / 10);
            if (text.size() + length > bytes) break;
            text += row;
        }
    }
    return text;
}

void BM_ParseTracks(benchmark::State& state, Shape shape) {
    const std::string text = tracksText(shape, static_cast<std::size_t>(state.range(0)) * kMiB);
    std::size_t tracks = 0;
    for (auto _ : state) {
        const FeatureTracks parsed = parseTracks(text, "tracks.csv");
        tracks = parsed.size();
        benchmark::DoNotOptimize(parsed.begin());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["tracks"] = static_cast<double>(tracks);
}
BENCHMARK_CAPTURE(BM_ParseTracks, dense, Shape::Dense)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseTracks, many_features, Shape::ManyFeatures)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);

// A folder with the shipped data file and settings and, when given, a tracks file.
class Folder {
public:
    Folder(const char* name, const std::string* tracks)
        : path_(std::filesystem::temp_directory_path() / name) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        for (const char* file : {"VELORIN5.DAT", "velorin5.cfg"})
            std::filesystem::copy_file(kShippedData / file, path_ / file);
        if (tracks) std::ofstream(path_ / "tracks.csv", std::ios::binary) << *tracks;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Answers the title screen with Enter, then ends the run at the next poll for a key.
class EnterOnceHost : public Host {
public:
    void present(const Frame&) override {}
    std::string pollKey() override {
        if (entered_) throw EndOfInput();
        entered_ = true;
        return "\r";
    }
    void waitForInput(int) override {}
    LocalTime readClock() override { return {2026, 7, 16, 20, 0, 0.0}; }

private:
    bool entered_ = false;
};

// The start to the first view: the title screen, Enter, the files read, the view drawn.
double startUp_ms(const std::filesystem::path& folder) {
    const auto start = std::chrono::steady_clock::now();
    EnterOnceHost host;
    ScreenServices screen(host);
    TextFiles files(folder);
    Program program{ProgramState{}, screen, files};
    try {
        runProgram(program);
    } catch (const EndOfInput&) {
    }
    const auto end = std::chrono::steady_clock::now();
    if (program.state.featureCount < 1) throw std::runtime_error("the data file was not read");
    benchmark::DoNotOptimize(screen.page(screen.shownPage()).pixels.data());
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Each iteration starts without a tracks file and with one of the argument's MiB (4 the largest
// allowed), in turns; the iteration time is the start with the file, `added_ms` what the file
// adds (means over the run).
void BM_StartUpWithATracksFile(benchmark::State& state, Shape shape) {
    const std::string tracks = tracksText(shape, static_cast<std::size_t>(state.range(0)) * kMiB);
    const Folder without("velorin-tracks-bench-none", nullptr);
    const Folder with("velorin-tracks-bench-big", &tracks);
    double withoutTotal = 0, withTotal = 0;
    for (auto _ : state) {
        withoutTotal += startUp_ms(without.path());
        const double withFile = startUp_ms(with.path());
        withTotal += withFile;
        state.SetIterationTime(withFile / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["without_ms"] = withoutTotal / n;
    state.counters["with_ms"] = withTotal / n;
    state.counters["added_ms"] = (withTotal - withoutTotal) / n;
}
BENCHMARK_CAPTURE(BM_StartUpWithATracksFile, dense, Shape::Dense)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUpWithATracksFile, many_features, Shape::ManyFeatures)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

class SilentHost : public Host {
public:
    void present(const Frame&) override {}
    std::string pollKey() override { return ""; }
    void waitForInput(int) override {}
    LocalTime readClock() override { return {2026, 7, 16, 20, 0, 0.0}; }
};

// The view of 16 July 2026, four months past the last row of the dense track or of the sparse
// one, labels on.
class TrackedView {
public:
    explicit TrackedView(bool dense)
        : screen_(host_), files_(kShippedData), program_{{}, screen_, files_} {
        ProgramState& s = program_.state;
        setStartValues(s);
        std::swap(s.labelFlag, s.labelFlagOther);
        screen_.setGraphicsMode(0, 0);
        screen_.setTextRows(43);
        readDataFile(program_);
        s.featureTracks = dense ? parseTracks(tracksText(Shape::Dense, 4 * kMiB), "t")
                                : parseTracks(kSparseTrack, "t");
        s.manualTime = 1;
        s.localYear = 2026;
        s.localMonth = 7;
        s.localDay = 16;
        s.localHour = 20;
        normaliseTime(program_);
        computeCentralMeridian(program_);
    }
    double draw_us() {
        const auto start = std::chrono::steady_clock::now();
        drawView(program_);
        benchmark::DoNotOptimize(screen_.page(screen_.shownPage()).pixels.data());
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count();
    }
    const ProgramState& state() const { return program_.state; }

private:
    SilentHost host_;
    ScreenServices screen_;
    TextFiles files_;
    Program program_;
};

// A redraw with the sparse track and with the dense one, in turns: `dense_per_plain` near 1 is
// the goal.
void BM_RedrawWithADenseTrack(benchmark::State& state) {
    TrackedView plain(false), dense(true);
    double plainTotal = 0, denseTotal = 0;
    for (auto _ : state) {
        plainTotal += plain.draw_us();
        const double d = dense.draw_us();
        denseTotal += d;
        state.SetIterationTime(d / 1e6);
    }
    state.counters["plain_us"] = plainTotal / static_cast<double>(state.iterations());
    state.counters["dense_us"] = denseTotal / static_cast<double>(state.iterations());
    state.counters["dense_per_plain"] = denseTotal / plainTotal;
}
BENCHMARK(BM_RedrawWithADenseTrack)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A year of Great Red Spot transits from the tracks' last row on, where every longitude is
// extrapolated: with the sparse track and with the dense one, in turns.
void BM_YearOfTransitsPastADenseTrack(benchmark::State& state) {
    ProgramState sparse;
    sparse.featureCount = 1;
    sparse.featureTable.name[1] = "GRS";
    sparse.featureTable.longitude[1] = 80;
    ProgramState dense = sparse;
    sparse.featureTracks = parseTracks(kSparseTrack, "t");
    dense.featureTracks = parseTracks(tracksText(Shape::Dense, 4 * kMiB), "t");
    const double from = posixSecondsFromUtc(2026, 3, 18, 0, 0, 0);
    const auto list_ms = [&](const ProgramState& program) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<Transit> transits =
            featureTransits(program, {1}, from, from + 365 * 86400.0, std::nullopt);
        benchmark::DoNotOptimize(transits.data());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    double sparseTotal = 0, denseTotal = 0;
    for (auto _ : state) {
        sparseTotal += list_ms(sparse);
        const double d = list_ms(dense);
        denseTotal += d;
        state.SetIterationTime(d / 1000);
    }
    state.counters["sparse_ms"] = sparseTotal / static_cast<double>(state.iterations());
    state.counters["dense_ms"] = denseTotal / static_cast<double>(state.iterations());
    state.counters["dense_per_sparse"] = denseTotal / sparseTotal;
}
BENCHMARK(BM_YearOfTransitsPastADenseTrack)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velorin
