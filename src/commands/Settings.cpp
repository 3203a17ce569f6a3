// The title screen and the settings file. The file holds a free label and the hours to add to
// local time to get UT; the title screen shows the saved hours as the default, and any answer
// other than Enter alone is written back (beside the old file, then renamed over it). The
// program keeps the label in keyText from reading to writing, as it keeps every skipped item.

#include "commands/Settings.h"

#include <cmath>
#include <string>

#include "commands/InputFiles.h"
#include "commands/SettingsText.h"
#include "files/RegularFile.h"
#include "text/FatalError.h"

namespace velorin {

namespace {

constexpr const char* kOffsetItem = "Stunden zur Weltzeit";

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
void printQuestionTail(ScreenServices& screen, double savedUtOffset) {
    screen.printText(spaces(17) + "time to get Universal Time (Default -> ", NewLine::No);
    screen.printNumber(savedUtOffset, NewLine::No);
    screen.printText(") : ", NewLine::No);
}

void printTitle(ScreenServices& screen, double savedUtOffset) {
    screen.moveCursor(5, 23);
    screen.printText(spaces(10) + "V E L O R I N ");
    screen.moveCursor(6, 23);
    screen.printText(spaces(11) + "Version 5.0");
    printEmptyLines(screen, 2);
    for (const TitleLine& line : kIntroduction) {
        if (&line != &kIntroduction[0]) printEmptyLines(screen, 1);
        screen.printText(spaces(line.leadingSpaces) + line.text);
    }
    printEmptyLines(screen, 2);
    screen.printText(spaces(19) + "Enter the number of hours to add to local");
    printQuestionTail(screen, savedUtOffset);
}

// Reads answers until one is not refused. A refusal is shown on the row below the answer and
// the question's last row is shown again on the row after it.
OffsetAnswer askForOffset(ScreenServices& screen, double savedUtOffset) {
    for (;;) {
        const OffsetAnswer answer = parseOffsetAnswer(screen.readText(""));
        if (answer.kind != OffsetAnswer::Kind::Refuse) return answer;
        screen.printText(kCorrectTheEntry, NewLine::Yes);
        printQuestionTail(screen, savedUtOffset);
    }
}

}  // namespace

void runTitleScreen(Program& program) {
    ProgramState& s = program.state;
    ScreenServices& screen = program.screen;

    TextFiles& files = program.files;

    const std::string fileName = findInputFile(files.directory(), kSettingsFile);
    removeStaleTemporaries(files.directory(), fileName);
    files.openForReading(fileName, LineEnds::CrLfOrLf);
    s.keyText = files.readItem(ItemKind::Text).text;
    const Item offsetItem = files.readItem(ItemKind::Number);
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
    files.close();

    screen.setGraphicsMode(0, 0);
    screen.setTextRows(25);
    screen.clearScreen();
    printTitle(screen, savedUtOffset);

    const OffsetAnswer answer = askForOffset(screen, savedUtOffset);
    if (answer.kind == OffsetAnswer::Kind::Keep) {
        s.utOffsetHours = savedUtOffset;
    } else {
        s.utOffsetHours = answer.hours;
        // The file that was read is the one replaced, whatever the case of its name.
        files.openForWriting(fileName);
        files.writeText(labelLine(s.keyText));
        files.writeNumber(s.utOffsetHours);
        files.close();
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
