// Start-up: the program started as a process until it ends (the dynamic loading of its libraries
// included, which is most of it), for --help and for a headless run that stops at the title
// screen's prompt; and, inside one process, the core from its start values to the title screen's
// first present, which the window shows as soon as it has it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/CommandLoop.h"
#include "ega/Host.h"
#include "ega/ScreenServices.h"
#include "program/Program.h"

extern char** environ;

namespace velorin {
namespace {

const std::filesystem::path kShippedData =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "data";

// A folder of its own with the shipped files, removed at the end.
class DataCopy {
public:
    DataCopy() : path_(std::filesystem::temp_directory_path() / "velorin-startup-bench") {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        for (const char* name : {"VELORIN5.DAT", "velorin5.cfg", "tracks.csv"}) {
            if (std::filesystem::exists(kShippedData / name))
                std::filesystem::copy_file(kShippedData / name, path_ / name);
        }
    }
    ~DataCopy() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs the program in `folder` with its output thrown away; false when it could not be run or
// did not end with status 0.
bool runToEnd(const std::filesystem::path& folder, std::vector<std::string> args) {
    args.insert(args.begin(), VELORIN_BINARY);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int error = posix_spawn(&pid, VELORIN_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ProgramStart(benchmark::State& state, std::vector<std::string> args) {
    const DataCopy data;
    for (auto _ : state) {
        if (!runToEnd(data.path(), args)) {
            state.SkipWithError("the program did not run to its end with status 0");
            return;
        }
    }
}
BENCHMARK_CAPTURE(BM_ProgramStart, help, {"--help"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramStart, headless_title,
                  {"--headless", "--keys", "", "--clock", "1994-07-16 20:00:00"})
    ->Unit(benchmark::kMillisecond);

// Ends the run at the first present.
class FirstPresentHost : public Host {
public:
    void present(const Page&, const Palette&, DisplayMode) override { throw EndOfInput(); }
    std::string pollKey() override { return ""; }
    void waitForInput(int) override {}
    LocalTime readClock() override { return {1994, 7, 16, 20, 0, 0.0}; }
};

void BM_StartUpToFirstPresent(benchmark::State& state) {
    const DataCopy data;
    for (auto _ : state) {
        FirstPresentHost host;
        ScreenServices screen(host, data.path());
        Program program{ProgramState{}, screen};
        try {
            runProgram(program);
            state.SkipWithError("nothing was presented");
            return;
        } catch (const EndOfInput&) {
        }
        benchmark::DoNotOptimize(screen.page(screen.shownPage()).pixels.data());
    }
}
BENCHMARK(BM_StartUpToFirstPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velorin
