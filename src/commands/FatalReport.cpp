/*
 * Turns a fatal error into one line of English. The form depends on whether the error has a file,
 * whether it brings its own English account, and whether the file was not found. Where it leaves
 * the account or the advice empty, wording chosen by its German message and the file's name fills
 * in. The terminal's and the window's text both come from fatalReport, so they agree.
 */
#include "commands/FatalReport.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "commands/InputFiles.h"
#include "text/TerminalText.h"

namespace velorin {

namespace {

enum class Subject { Settings, Data, Other };

// Case is ignored because findInputFile may hand on another spelling, such as velorin5.dat. The
// tracks file counts as Other and gets the general advice.
Subject subjectOf(std::string_view name) {
    if (equalIgnoringAsciiCase(name, "velorin5.cfg")) return Subject::Settings;
    if (equalIgnoringAsciiCase(name, "VELORIN5.DAT")) return Subject::Data;
    return Subject::Other;
}

// The path need not exist: normalizing works on the text alone and folds ".." without following
// links. If making it absolute fails, the path is shown as given.
std::string absoluteText(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal().string();
}

// The folder of the program's files, without a trailing slash.
std::string folderText(const std::filesystem::path& folder) {
    // The default folder "." becomes, say, "/home/ann/" after normalizing, so the slash has to be
    // cut; the size test keeps the root "/" whole.
    std::string text = absoluteText(folder);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Relies on shippedData being set whenever launcher is, which fatalContextFromEnvironment sees to.
// A shipped file that cannot be examined counts as missing, since the error code makes the test
// false instead of throwing.
std::string missingFileAdvice(const std::string& name, const FatalContext& context) {
    if (!context.launcher.empty()) {
        const std::filesystem::path shipped = context.shippedData / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(shipped, ec)) {
            return context.launcher + " copies the shipped one there";
        }
        return "the shipped one, " + absoluteText(shipped) + ", is missing as well: " +
               (context.launcher == "./run" ? "restore it (git checkout data)"
                                            : "install VELORIN again");
    }
    return "VELORIN reads its files from the current directory: copy the shipped data/" + name +
           " there, or start VELORIN with ./run";
}

std::string defaultHappened(const std::string& message) {
    if (message == fatal::kInputPastEnd) return "the file ends where another item must follow";
    if (message == fatal::kIndexOutOfRange) return "more records than the tables hold";
    if (message == fatal::kNotANumber) return "an item that must be a number is not one";
    if (message == fatal::kNegativeSize) return "a size is negative";
    if (message == fatal::kAccessDenied) return "access to it was refused";
    if (message == fatal::kDiskFull) return "the disk is full";
    if (message == fatal::kDeviceIoError) return "reading or writing it failed";
    return "the program cannot go on";
}

// For Data, the early end must be tested before the plain Data case, which then speaks of a
// non-number alone. A file that is Other falls out of the block to the last line.
std::string defaultTodo(const std::string& message, Subject subject) {
    if (message == fatal::kInputPastEnd || message == fatal::kNotANumber) {
        if (subject == Subject::Settings) {
            return "the file holds a label without commas and, on the next line, the hours to "
                   "add to local time to get UT, such as -1";
        }
        if (subject == Subject::Data && message == fatal::kInputPastEnd) {
            return "a record lacks an item, or a count is larger than the records after it";
        }
        if (subject == Subject::Data) {
            return "write a number there; a comma inside a text item makes two items of it and "
                   "shifts every item after it";
        }
    }
    if (message == fatal::kIndexOutOfRange) {
        return "at most 20 records of each kind fit: lower the count to 20 and remove the "
               "records beyond it";
    }
    if (message == fatal::kNegativeSize) return "a size is a radius in pixels, 0 or more";
    if (message == fatal::kAccessDenied) return "make it readable and its folder writable for you";
    if (message == fatal::kDiskFull) return "free some space on that disk";
    if (message == fatal::kDeviceIoError) return "check the disk and the file";
    return "check that file";
}

// The German text in the parentheses: the message, and the German particulars when there is no
// English account of them.
std::string germanText(const FatalError& error) {
    if (error.happened().empty() && !error.detail().empty()) {
        return error.message() + ": " + error.detail();
    }
    return error.message();
}

// Errors without a file are settled first, because the path built further down would otherwise be
// that of the folder itself.
std::string composeReport(const FatalError& error, const FatalContext& context) {
    const std::string german = "(" + germanText(error) + ")";
    if (error.file().empty() && !error.happened().empty()) {
        // A message of the program's own, in English and naming its file, told in full.
        return "velorin: " + error.happened() + (error.todo().empty() ? "" : "; " + error.todo());
    }
    if (error.file().empty()) {
        return "velorin: an internal error stopped the program " + german +
               "; please report it on the project's issue tracker, with the files of " +
               folderText(context.directory);
    }
    // An absolute file name replaces the directory here, so the folder reported is the file's own.
    const std::filesystem::path path = context.directory / error.file();
    const std::string name = path.filename().string();
    const std::string folder = folderText(path.parent_path());
    // True for a bare name such as VELORIN5.DAT, which gets the advice about shipped files; a name
    // with a folder before it does not.
    const bool inProgramFolder = std::filesystem::path(error.file()).parent_path().empty();

    if (error.message() == fatal::kFileNotFound) {
        std::string report = "velorin: " + name + " not found in " + folder;
        if (!error.happened().empty()) report += ", " + error.happened();
        std::string todo = error.todo();
        if (todo.empty()) {
            todo = inProgramFolder ? missingFileAdvice(name, context) : "check that it is there";
        }
        return report + " " + german + "; " + todo;
    }
    std::string where = name + " in " + folder;
    if (error.line() > 0) where = "line " + std::to_string(error.line()) + " of " + where;
    const std::string happened =
        error.happened().empty() ? defaultHappened(error.message()) : error.happened();
    const std::string todo =
        error.todo().empty() ? defaultTodo(error.message(), subjectOf(name)) : error.todo();
    return "velorin: " + where + ": " + happened + " " + german + "; " + todo;
}

}  // namespace

FatalContext fatalContextFromEnvironment(std::filesystem::path directory) {
    FatalContext context;
    context.directory = std::move(directory);
    if (const char* launcher = std::getenv("VELORIN_LAUNCHER")) context.launcher = launcher;
    if (const char* shipped = std::getenv("VELORIN_SHIPPED_DATA")) context.shippedData = shipped;
    // A launcher without a shipped folder is dropped: missingFileAdvice would otherwise look for
    // the bare name in the current directory and take that for the shipped file.
    if (context.shippedData.empty()) context.launcher.clear();
    return context;
}

std::string fatalReport(const FatalError& error, const FatalContext& context) {
    // Applied to the finished line, so file names and items quoted from a file pass through it as
    // well.
    return terminalSafe(composeReport(error, context));
}

std::string fatalExplanation(const FatalError& error, const FatalContext& context) {
    constexpr std::string_view kName = "velorin: ";
    std::string report = fatalReport(error, context);
    if (report.starts_with(kName)) report.erase(0, kName.size());
    return report;
}

std::string fatalStandardError(const FatalError& error, const FatalContext& context) {
    // The same condition as the first branch of composeReport. The two must change together, or
    // the screen's line would be printed or left out for the wrong errors.
    const bool englishOnly = error.file().empty() && !error.happened().empty();
    return (englishOnly ? "" : terminalSafe(error.text()) + "\n") + fatalReport(error, context) +
           "\n";
}

}  // namespace velorin
