#pragma once
// The report of a fatal error on standard error, in English, for the user who has to act on it:
// what happened, to which file in which folder (absolute), and what to do, with the system's
// German message in parentheses, as one terminal-safe line:
//   velorin: VELORIN5.DAT not found in /home/ann/.local/share/velorin (Datei nicht gefunden);
//   ./run copies the shipped one there
// Standard error gets the German line of the screen before the report; the window, where no
// terminal is seen, shows the report below that line as well (fatalExplanation).

#include <filesystem>
#include <string>

#include "text/FatalError.h"

namespace velorin {

// Where the program's files are and who put them there, for the advice.
struct FatalContext {
    std::filesystem::path directory = ".";  // the folder of the program's files
    // The command that made that folder and seeds it from `shippedData` at every start ("./run"
    // or the installed "velorin"); empty when the program was started by hand.
    std::string launcher;
    std::filesystem::path shippedData;
};

// `directory` and the launcher's VELORIN_LAUNCHER and VELORIN_SHIPPED_DATA.
FatalContext fatalContextFromEnvironment(std::filesystem::path directory);

// The report, "velorin: ...", without a line end.
std::string fatalReport(const FatalError& error, const FatalContext& context);

// The report without the program's name before it, for the window's screen.
std::string fatalExplanation(const FatalError& error, const FatalContext& context);

// What standard error gets: the system's line as the screen shows it, then the report, each
// terminal-safe and ended by a line end; the report alone for an error that the program tells in
// English only (one without a file, such as those of the tracks file).
std::string fatalStandardError(const FatalError& error, const FatalContext& context);

}  // namespace velorin
