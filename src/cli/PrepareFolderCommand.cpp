/*
 * Checks the arguments, settles which folder to prepare, lets prepareDataFolder do the file work
 * and then reports what it did. Standard output carries the folder's path alone, so that a calling
 * script can capture it, while notes, hints and errors go to standard error. The path is printed
 * last, after every step that can fail, so a caller that gets status 1 or 2 has no path to use
 * except when the output itself failed.
 */
#include "cli/PrepareFolderCommand.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "commands/DataFolder.h"
#include "text/TerminalText.h"

namespace velorin {

namespace {

constexpr const char* kUsage =
    "Usage: velorin prepare-folder SHIPPED_DIR [FOLDER]\n"
    "Makes FOLDER (default: ${XDG_DATA_HOME:-$HOME/.local/share}/velorin) ready for VELORIN:\n"
    "copies in the files of SHIPPED_DIR it lacks, writes a new velorin5.cfg with this computer's\n"
    "offset from UT, replaces a tracks.csv left as shipped when the shipped one has changed (an\n"
    "edited one is kept), and prints the folder's path. Exit status: 0 ready, 1 no folder, 2 a\n"
    "bad command line.\n";

// The XDG data folder's velorin folder; a relative XDG_DATA_HOME is invalid and ignored.
std::optional<std::filesystem::path> defaultFolder() {
    // An empty XDG_DATA_HOME fails the test for a leading slash just as a relative one does, and
    // HOME is used instead. With HOME unset or empty too there is no default, and the caller ends
    // with status 1.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "velorin";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return std::nullopt;
    return std::filesystem::path(home) / ".local" / "share" / "velorin";
}

// Lines pass through terminalSafe because they hold paths and file names from outside the program.
void say(const std::string& line) { std::cerr << "velorin: " << terminalSafe(line) << '\n'; }

}  // namespace

int runPrepareFolderCommand(const std::vector<std::string_view>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    // Help counts only as the sole argument: "--help" followed by a folder arrives here and is
    // refused for its leading dash. Empty words are refused too, as an empty path names no folder.
    if (args.empty() || args.size() > 2 || args[0].empty() || args[0].starts_with("-") ||
        (args.size() == 2 && args[1].empty())) {
        std::cerr << "velorin prepare-folder: give the folder of the shipped files and optionally "
                     "the folder to prepare (see velorin prepare-folder --help)\n";
        return 2;
    }
    const std::filesystem::path shipped(args[0]);
    const std::optional<std::filesystem::path> folder =
        args.size() == 2 ? std::optional(std::filesystem::path(args[1])) : defaultFolder();
    if (!folder) {
        say("neither XDG_DATA_HOME nor HOME is set, so there is no folder for VELORIN's files");
        return 1;
    }
    // Read once and used twice, for preparing the folder and for the hint below; without a value
    // the hint is skipped.
    const std::optional<double> computerOffset = computerUtOffsetHours();
    FolderReport report;
    try {
        report = prepareDataFolder(shipped, *folder, computerOffset);
    } catch (const std::runtime_error& error) {
        // Errors of std::filesystem are caught here as well, since filesystem_error derives from
        // std::runtime_error.
        say(error.what());
        return 1;
    }
    if (report.made) {
        say("VELORIN keeps its files in " + folder->string() +
            " (edit VELORIN5.DAT and tracks.csv there for new positions)");
    }
    for (const std::string& note : report.notes) say(note);
    for (const std::string& name : report.updated) {
        say((*folder / name).string() + " had no edits of yours and is now the newly shipped one");
    }
    for (const std::string& name : report.newerShipped) {
        say("a new " + name + " is shipped, " + (shipped / name).string() + "; yours, " +
            (*folder / name).string() + ", has edits of its own and is kept (copy the rows you " +
            "want from the shipped one)");
    }
    if (computerOffset) {
        if (const std::optional<std::string> hint = offsetHint(*folder, *computerOffset)) {
            std::cerr << terminalSafe(*hint) << '\n';
        }
    }
    std::cout << folder->string() << '\n';
    // Buffered output may fail only when it is flushed, so the flush must come before the stream
    // is tested.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "velorin: cannot write to standard output\n";
        return 1;
    }
    return 0;
}

}  // namespace velorin
