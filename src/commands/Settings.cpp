// The title screen and the settings file. The file holds a free label and the hours to add to
// local time to get UT; the title screen shows the saved hours as the default, and any answer
// other than Enter alone is written back (beside the old file, then renamed over it). The
// program keeps the label in keyText from reading to writing, as it keeps every skipped item.
// When the computer's present offset is known and is not the saved one (daylight saving has
// begun or ended), that one is the default, a line above the question says so, and Enter alone
// saves it too.

#include "commands/Settings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "commands/InputFiles.h"
#include "commands/SettingsText.h"
#include "files/RegularFile.h"
#include "text/FatalError.h"
#include "text/NumberFormat.h"

namespace velorin {

namespace {

constexpr const char* kOffsetItem = "Stunden zur Weltzeit";
constexpr std::size_t kNoticeWidth = 76;  // of the 80 columns, a margin left on each side

struct TitleLine {
    int leadingSpaces;
    const char* text;
};

// Rows 9 to 17, every other row empty.
constexpr TitleLine kIntroduction[] = {
    {12, "This program will display the approximate locations of a few"},
    {7, "features on the southern hemisphere of Jupiter as seen from Earth."},
    {7, "The impact sites of the fragments of comet Shoemaker-Levy 9 are "},
    {7, "also shown after they rotate past the limb of Jupiter and appear"},
    {7, "as dark spots."},
};

std::string spaces(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

void printEmptyLines(ScreenServices& screen, int count) {
    for (int i = 0; i < count; ++i) screen.printText("", NewLine::Yes);
}

// Row 21 up to the cursor at which the answer is typed.
void printQuestionTail(ScreenServices& screen, double defaultUtOffset) {
    screen.printText(spaces(17) + "time to get Universal Time (Default -> ", NewLine::No);
    screen.printNumber(defaultUtOffset, NewLine::No);
    screen.printText(") : ", NewLine::No);
}

// Both offsets as the file writes them, without the spaces around.
std::string offsetText(double hours) {
    std::string text = formatPlainNumber(hours);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// One row: the saved offset (as written, to four decimals) and the computer's; the guess at the
// cause is left out when long numbers leave no room for it.
std::string offsetNotice(double savedUtOffset, double computerUtOffset) {
    const std::string notice = "The saved offset is " +
                               offsetText(std::round(savedUtOffset * 10000) / 10000 + 0.0) +
                               ", this computer's is now " + offsetText(computerUtOffset);
    const std::string cause = " (daylight saving?)";
    return notice.size() + cause.size() <= kNoticeWidth ? notice + cause : notice;
}

// The computer's offset when it is known and is not the saved one to the minute.
std::optional<double> offeredOffset(const Program& program, double savedUtOffset) {
    const std::optional<double> computer = program.computerUtOffsetHours;
    if (!computer || !std::isfinite(*computer) || std::fabs(*computer) >= kMaxOffset_hours ||
        std::fabs(*computer * 60 - savedUtOffset * 60) <= 0.5) {
        return std::nullopt;
    }
    // As a new settings file gets it: an offset of no quarter hour to four decimals.
    return std::round(*computer * 10000) / 10000 + 0.0;
}

void printTitle(ScreenServices& screen, double defaultUtOffset, const std::string& notice) {
    screen.moveCursor(5, 23);
    screen.printText(spaces(10) + "V E L O R I N ");
    screen.moveCursor(6, 23);
    screen.printText(spaces(11) + "Version 5.0");
    printEmptyLines(screen, 2);
    for (const TitleLine& line : kIntroduction) {
        if (&line != &kIntroduction[0]) printEmptyLines(screen, 1);
        screen.printText(spaces(line.leadingSpaces) + line.text);
    }
    if (notice.empty()) {
        printEmptyLines(screen, 2);
    } else {
        printEmptyLines(screen, 1);
        screen.printText(spaces(std::max(0, (80 - static_cast<int>(notice.size())) / 2)) + notice);
    }
    screen.printText(spaces(19) + "Enter the number of hours to add to local");
    printQuestionTail(screen, defaultUtOffset);
}

// Reads answers until one is not refused. A refusal is shown on the row below the answer and
// the question's last row is shown again on the row after it.
OffsetAnswer askForOffset(ScreenServices& screen, double defaultUtOffset) {
    for (;;) {
        const OffsetAnswer answer = parseOffsetAnswer(screen.readText(""));
        if (answer.kind != OffsetAnswer::Kind::Refuse) return answer;
        screen.printText(kCorrectTheEntry, NewLine::Yes);
        printQuestionTail(screen, defaultUtOffset);
    }
}

}  // namespace

void runTitleScreen(Program& program) {
    ProgramState& s = program.state;
    ScreenServices& screen = program.screen;

    const std::string fileName = findInputFile(screen.directory(), kSettingsFile);
    removeStaleTemporaries(screen.directory(), fileName);
    screen.openForReading(fileName, LineEnds::CrLfOrLf);
    s.keyText = screen.readItem(ItemKind::Text).text;
    const Item offsetItem = screen.readItem(ItemKind::Number);
    const ItemName offsetName{kOffsetItem, "the UT offset"};
    const double savedUtOffset = numberOf(offsetItem, fileName, offsetName);
    if (std::fabs(savedUtOffset) >= kMaxOffset_hours) {
        const std::string quoted = quotedItem(offsetItem.text);
        const std::string limit = std::to_string(static_cast<int>(kMaxOffset_hours));
        throw FatalError(
            fatal::kNotANumber, fileName, offsetItem.line,
            std::string(kOffsetItem) + ": " + quoted + " ist nicht kleiner als " + limit)
            .explained(offsetName.english + ", " + quoted + ", is " + limit +
                       " hours or more, which no time zone needs");
    }
    screen.close();

    screen.setGraphicsMode(0, 0);
    screen.setTextRows(25);
    screen.clearScreen();
    const std::optional<double> offered = offeredOffset(program, savedUtOffset);
    const double defaultUtOffset = offered.value_or(savedUtOffset);
    printTitle(screen, defaultUtOffset,
               offered ? offsetNotice(savedUtOffset, *offered) : std::string());

    const OffsetAnswer answer = askForOffset(screen, defaultUtOffset);
    if (answer.kind == OffsetAnswer::Kind::Keep && !offered) {
        s.utOffsetHours = savedUtOffset;
    } else {
        s.utOffsetHours = answer.kind == OffsetAnswer::Kind::Keep ? *offered : answer.hours;
        // The file that was read is the one replaced, whatever the case of its name.
        screen.openForWriting(fileName);
        screen.writeText(labelLine(s.keyText));
        screen.writeNumber(s.utOffsetHours);
        screen.close();
    }

    screen.setGraphicsMode(1, 1);
    screen.clearScreen();
    screen.setGraphicsMode(0, 0);
    screen.clearScreen();
    screen.setTextRows(43);
    screen.moveCursor(22, 35);
    screen.printText(" Working...");
}

}  // namespace velorin
