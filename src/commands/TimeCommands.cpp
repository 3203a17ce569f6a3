// The commands that take the time from the clock: A animates it by a step per frame, D takes a
// typed UT date and time, I jumps to the first impact. Each sets `manualTime`; the typed and the
// impact times are UT and become local time with the offset (its whole hours from the hour, a
// fraction of an hour from the minute) before the carry derives UT again.

#include "commands/TimeCommands.h"

#include <initializer_list>
#include <string>

#include "commands/TimeState.h"
#include "time/Calendar.h"
#include "view/View.h"

namespace velorin {

namespace {

void showFrontPageForDrawing(Program& program) {
    const int front = static_cast<int>(program.state.frontPage);
    program.screen.setGraphicsMode(front, front);
}

void printAt(Program& program, int row, int column, const std::string& text) {
    program.screen.moveCursor(row, column);
    program.screen.printText(text, NewLine::Yes);
}

double askAt(Program& program, int row, int column, const std::string& prompt) {
    program.screen.moveCursor(row, column);
    return program.screen.readNumber(prompt);
}

void blankRows(Program& program, std::initializer_list<int> rows, int column, int width) {
    for (int row : rows) printAt(program, row, column, std::string(width, ' '));
}

}  // namespace

void recomputeAndRedraw(Program& program) {
    normaliseTime(program);
    computeCentralMeridian(program);
    drawView(program);
}

void animateTime(Program& program) {
    ProgramState& s = program.state;
    s.manualTime = 1;
    showFrontPageForDrawing(program);
    blankRows(program, {2, 4, 6, 8, 10}, 30, 50);
    printAt(program, 5, 40, "Enter the time step size");
    s.stepMinutes = askAt(program, 6, 40, "in minutes (Default -> 1): ");
    if (s.stepMinutes == 0) s.stepMinutes = 1;
    s.localSecond = 0;
    s.animating = 1;
    for (;;) {
        s.keyText = program.screen.pollKey();
        if (!s.keyText.empty()) break;
        s.localMinute = s.localMinute + s.stepMinutes;
        recomputeAndRedraw(program);
    }
    s.animating = 0;
}

void enterDateAndTime(Program& program) {
    ProgramState& s = program.state;
    showFrontPageForDrawing(program);
    s.manualTime = 1;
    blankRows(program, {2, 4, 6, 8, 10, 12}, 30, 50);
    printAt(program, 3, 44, "Enter Universal Date");
    s.utMonth = askAt(program, 5, 40, "      Month (MM) : ");
    s.utDay = askAt(program, 6, 40, "        Day (DD) : ");
    s.utYear = askAt(program, 7, 40, "     Year (YYYY) : ");
    blankRows(program, {3, 5, 6, 7}, 40, 35);
    printAt(program, 3, 40, "Enter Universal Time");
    s.utHour = askAt(program, 5, 40, "          Hour : ");
    s.localMinute = askAt(program, 6, 40, "        Minute : ");
    const HourAndMinute local = localFromUt(s.utHour, s.localMinute, s.utOffsetHours);
    s.localHour = local.hour;
    s.localMinute = local.minute;
    s.localDay = s.utDay;
    s.localYear = s.utYear;
    s.localMonth = s.utMonth;
    recomputeAndRedraw(program);
}

void jumpToFirstImpact(Program& program) {
    ProgramState& s = program.state;
    s.manualTime = 1;
    s.localYear = 1994;
    s.localMonth = 7;
    s.localDay = s.impactTable.day[1];
    const HourAndMinute local =
        localFromUt(s.impactTable.hour[1], s.impactTable.minute[1], s.utOffsetHours);
    s.localHour = local.hour;
    s.localMinute = local.minute;
    s.localSecond = 0;
    recomputeAndRedraw(program);
}

}  // namespace velorin
