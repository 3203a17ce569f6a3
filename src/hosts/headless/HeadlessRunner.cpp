/*
 * Carries out a headless run from options to result. The script is parsed and every output name
 * compared with the program's input files before the host or recorder exists, so a refused name
 * stops the run before anything is written. The host then plays the script through runOnHost, and
 * the final page it reports is written to the requested files and dumped as text.
 */
#include "hosts/headless/HeadlessRunner.h"

#include "commands/InputFiles.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/KeyScript.h"
#include "pictures/PngWriter.h"
#include "text/TerminalText.h"
#include "text/UsageError.h"

namespace velorin {

namespace {

std::filesystem::path inside(const std::filesystem::path& directory,
                             const std::filesystem::path& file) {
    return file.is_absolute() ? file : directory / file;
}

// An empty path means that output was not asked for and passes. `what` is the option or script
// token that the error message blames.
void refuseInputFile(const HeadlessOptions& options, const std::filesystem::path& file,
                     const std::string& what) {
    if (!file.empty() && isInputFile(options.directory, file)) {
        throw UsageError(what + ": " + file.string() +
                                    " is one of the program's input files");
    }
}

void checkOutputs(const HeadlessOptions& options, const KeyScript& script) {
    refuseInputFile(options, options.screenshot, "--screenshot");
    refuseInputFile(options, options.text, "--text");
    refuseInputFile(options, options.record, "--record");
    for (const ScriptEvent& event : script.fileEvents()) {
        if (event.kind == ScriptEvent::Kind::Shot) refuseInputFile(options, event.file, "{shot}");
        if (event.kind == ScriptEvent::Kind::Text) refuseInputFile(options, event.file, "{text}");
    }
}

}  // namespace

// The parsed script is needed only for its file events; a script that cannot be parsed throws
// here.
void checkHeadlessOptions(const HeadlessOptions& options) {
    checkOutputs(options, parseKeyScript(options.keys));
}

HeadlessResult runHeadless(const HeadlessOptions& options) {
    KeyScript script = parseKeyScript(options.keys);
    // Must precede the next line, which moves the script into the host.
    checkOutputs(options, script);
    HeadlessHost host(std::move(script), options.clock, options.directory, options.shape);
    std::optional<GifRecorder> recorder;
    if (!options.record.empty()) {
        recorder.emplace(inside(options.directory, options.record), options.recordFps,
                         options.shape);
    }
    RunOptions run;
    run.directory = options.directory;
    run.site = options.site;
    run.computerUtOffsetHours = options.computerUtOffset;
    // The run gets a bare pointer, so the recorder is declared outside the block above to live
    // until the run is over.
    run.recorder = recorder ? &*recorder : nullptr;
    run.report = options.report;
    HeadlessResult result;
    // Assigns only the RunOutcome part of the result; textDump is filled in at the end.
    static_cast<RunOutcome&>(result) = runOnHost(host, run);
    try {
        if (!options.screenshot.empty()) {
            writePagePng(inside(options.directory, options.screenshot), result.shown,
                         result.palette, options.shape);
        }
        if (!options.text.empty())
            writeTextDumpFile(inside(options.directory, options.text), result.shown);
    } catch (const OutputFileError& error) {
        // An error from the run itself is kept, as it came first; the exit status becomes 1 either
        // way. A failed screenshot also skips the text file, since both share one try block.
        if (result.error.empty()) result.error = error.what();
        result.exitStatus = 1;
        if (options.report) *options.report << "velorin: " << terminalSafe(error.what()) << '\n';
    }
    result.textDump = textDump(result.shown);
    return result;
}

}  // namespace velorin
