#include "hosts/headless/HeadlessRunner.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "commands/CommandLoop.h"
#include "commands/InputFiles.h"
#include "ega/FatalLine.h"
#include "ega/ScreenServices.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/KeyScript.h"
#include "pictures/PngWriter.h"
#include "program/Program.h"
#include "text/CharConv.h"
#include "text/FatalError.h"

namespace velorin {

namespace {

// The digits of `text` from `pos` on, exactly `count` of them.
std::optional<int> fixedDigits(std::string_view text, std::size_t pos, std::size_t count) {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::filesystem::path inside(const std::filesystem::path& directory,
                             const std::filesystem::path& file) {
    return file.is_absolute() ? file : directory / file;
}

void refuseInputFile(const HeadlessOptions& options, const std::filesystem::path& file,
                     const std::string& what) {
    if (!file.empty() && isInputFile(options.directory, file)) {
        throw std::invalid_argument(what + ": " + file.string() +
                                    " is one of the program's input files");
    }
}

void checkOutputs(const HeadlessOptions& options, const std::vector<ScriptEvent>& script) {
    refuseInputFile(options, options.screenshot, "--screenshot");
    refuseInputFile(options, options.text, "--text");
    refuseInputFile(options, options.record, "--record");
    for (const ScriptEvent& event : script) {
        if (event.kind == ScriptEvent::Kind::Shot) refuseInputFile(options, event.file, "{shot}");
        if (event.kind == ScriptEvent::Kind::Text) refuseInputFile(options, event.file, "{text}");
    }
}

}  // namespace

std::optional<LocalTime> parseClockOption(std::string_view text) {
    // YYYY-MM-DD HH:MM:SS, then optionally a point and at least one digit.
    constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    if (text.size() < kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const char want = kShape[i];
        const char c = text[i];
        const bool ok = want == 'd'   ? (c >= '0' && c <= '9')
                        : want == ' ' ? (c == ' ' || c == 'T')
                                      : c == want;
        if (!ok) return std::nullopt;
    }
    LocalTime time;
    time.year = *fixedDigits(text, 0, 4);
    time.month = *fixedDigits(text, 5, 2);
    time.day = *fixedDigits(text, 8, 2);
    time.hour = *fixedDigits(text, 11, 2);
    time.minute = *fixedDigits(text, 14, 2);
    const int second = *fixedDigits(text, 17, 2);
    double fraction = 0;
    const std::string_view rest = text.substr(kShape.size());
    if (!rest.empty()) {
        if (rest.size() < 2 || rest[0] != '.' ||
            rest.find_first_not_of("0123456789", 1) != std::string_view::npos) {
            return std::nullopt;
        }
        std::string digits = "0";
        digits += rest;
        fromChars(digits.data(), digits.data() + digits.size(), fraction);
    }
    if (time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > daysInMonth(time.year, time.month) || time.hour > 23 || time.minute > 59 ||
        second > 59) {
        return std::nullopt;
    }
    time.second = second + fraction;
    if (time.second >= 60) time.second = std::nextafter(60.0, 0.0);  // ".99999999999999999"
    return time;
}

void checkHeadlessOptions(const HeadlessOptions& options) {
    checkOutputs(options, parseKeyScript(options.keys));
}

HeadlessResult runHeadless(const HeadlessOptions& options) {
    std::vector<ScriptEvent> script = parseKeyScript(options.keys);
    checkOutputs(options, script);
    HeadlessHost host(std::move(script), options.clock, options.directory, options.shape);
    std::optional<GifRecorder> recorder;
    std::optional<GifRecordingHost> recordingHost;
    if (!options.record.empty()) {
        recorder.emplace(inside(options.directory, options.record), options.recordFps,
                         options.shape);
        recordingHost.emplace(host, *recorder);
    }
    ScreenServices screen(recordingHost ? static_cast<Host&>(*recordingHost) : host);
    TextFiles files(options.directory);
    Program program{ProgramState{}, screen, files};
    program.site = options.site;
    HeadlessResult result;
    try {
        runProgram(program);
    } catch (const EndOfInput&) {
    } catch (const FatalError& error) {
        result.exitStatus = 1;
        result.error = error.what();
        result.fatal = error;
        showFatalLine(screen, result.error);
    } catch (const OutputFileError& error) {
        result.exitStatus = 1;
        result.error = error.what();
    }

    const Page& shown = screen.page(screen.shownPage());
    try {
        if (recorder) {
            recorder->addFrame(screen.shownFrame());
            recorder->finish();
        }
    } catch (const OutputFileError& error) {
        if (result.error.empty()) result.error = error.what();
        result.exitStatus = 1;
    }
    try {
        if (!options.screenshot.empty()) {
            writePagePng(inside(options.directory, options.screenshot), shown, screen.palette(),
                         options.shape);
        }
        if (!options.text.empty())
            writeTextDumpFile(inside(options.directory, options.text), shown);
    } catch (const OutputFileError& error) {
        if (result.error.empty()) result.error = error.what();
        result.exitStatus = 1;
    }
    result.shown = shown;
    result.palette = screen.palette();
    result.mode = screen.displayMode();
    result.textDump = textDump(shown);
    result.state = std::move(program.state);
    return result;
}

}  // namespace velorin
