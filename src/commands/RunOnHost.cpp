/*
 * Runs the program once and gathers how it ended. The end of input, a fatal error, a failed output
 * and a normal return all lead to the same closing steps: present the last drawing if asked,
 * finish the recording, then fill in the outcome, moving the program's state out last.
 */
#include "commands/RunOnHost.h"

#include "commands/CommandLoop.h"
#include "commands/FatalReport.h"
#include "ega/FatalLine.h"
#include "ega/ScreenServices.h"
#include "files/TextFiles.h"
#include "program/Program.h"
#include "text/TerminalText.h"

namespace velorin {

RunOutcome runOnHost(Host& host, const RunOptions& options) {
    RunOutcome outcome;
    // Keeps the first error line; a later failure changes just the exit status.
    const auto failed = [&](const std::string& line) {
        if (outcome.error.empty()) outcome.error = line;
        outcome.exitStatus = 1;
    };
    const auto outputFailed = [&](const OutputFileError& error) {
        failed(error.what());
        if (options.report) *options.report << "velorin: " << terminalSafe(error.what()) << '\n';
    };

    // Declared before the screen, so that it is destroyed after the screen built on it.
    std::optional<GifRecordingHost> recordingHost;
    if (options.recorder) recordingHost.emplace(host, *options.recorder);
    ScreenServices screen(recordingHost ? static_cast<Host&>(*recordingHost) : host);
    TextFiles files(options.directory);
    Program program{ProgramState{}, screen, files};
    program.site = options.site;
    program.moonMarks = options.moonMarks;
    program.siteHint = options.siteHint;
    program.computerUtOffsetHours = options.computerUtOffsetHours;
    try {
        runProgram(program);
    } catch (const EndOfInput&) {
    } catch (const FatalError& error) {
        failed(error.text());
        outcome.fatal = error;
        const FatalContext context = fatalContextFromEnvironment(options.directory);
        // Written before the wait for a key, so the report is out while the window stands still.
        if (options.report) *options.report << fatalStandardError(error, context);
        showFatalLine(screen, error.text());
        if (options.explainFatalAndWait) {
            showFatalExplanation(screen, fatalExplanation(error, context));
            // The handlers further down do not cover what is thrown inside this one, so the wait
            // needs its own.
            try {
                screen.waitKey();
            } catch (const EndOfInput&) {
            } catch (const FatalError&) {
            } catch (const OutputFileError& recording) {
                outputFailed(recording);
            }
        }
    } catch (const OutputFileError& error) {
        outputFailed(error);
    }

    if (options.presentAtEnd) screen.present();
    const Page& shown = screen.page(screen.shownPage());
    if (options.recorder) {
        // After a fatal error a failure here is still reported, but outcome.error keeps the
        // earlier line.
        try {
            options.recorder->addFrame(screen.shownFrame());
            options.recorder->finish();
        } catch (const OutputFileError& error) {
            outputFailed(error);
        }
    }
    outcome.ended = program.ended;
    outcome.shown = shown;
    outcome.palette = screen.palette();
    outcome.mode = screen.displayMode();
    outcome.state = std::move(program.state);
    return outcome;
}

}  // namespace velorin
