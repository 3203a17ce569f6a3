/*
 * Formats the clock, date and longitude fields from the program state and prints them at fixed
 * screen positions, repeating the work on refresh only when the clock text has changed or the time
 * is manual.
 */
#include "screens/Status.h"

#include "platform/NumberFormat.h"
#include "time/Calendar.h"

namespace velorin {

namespace {
// One byte, because screen text is CP437, not UTF-8.
const std::string kDegreeSign(1, '\xF8');
}

std::array<StatusLine, 5> statusLines(const ProgramState& s) {
    // The UT fields passed in stop at the hour, so the minute and second of the reading have to
    // come from the local clock and the offset.
    const CalendarFields ut = utClockReading(
        {s.localYear, s.localMonth, s.localDay, s.localHour, s.localMinute, s.localSecond},
        {s.utYear, s.utMonth, s.utDay, s.utHour}, s.utOffsetHours);
    return {{
        {3, 3, formatWithMask("Local Date : ##/##/####", {s.localMonth, s.localDay, s.localYear})},
        {5, 3,
         formatWithMask("Local Time :  ##:##:##", {s.localHour, s.localMinute, s.localSecond})},
        {7, 3, formatWithMask("Univ. Date : ##/##/####", {ut.month, ut.day, ut.year})},
        {9, 3, formatWithMask("Univ. Time :  ##:##:##", {ut.hour, ut.minute, ut.second})},
        {14, 38, formatWithMask("###.##!", {s.cmLongitude, kDegreeSign})},
    }};
}

void printStatusBlock(Program& program) {
    for (const StatusLine& line : statusLines(program.state)) {
        program.screen.moveCursor(line.row, line.column);
        program.screen.printText(line.text, NewLine::Yes);
    }
}

void refreshStatus(Program& program) {
    ProgramState& s = program.state;
    // A nonzero manualTime prints on every call; the clock text is stored either way.
    if (program.screen.clockTimeText() != s.lastClockText || s.manualTime != 0)
        printStatusBlock(program);
    s.lastClockText = program.screen.clockTimeText();
}

}  // namespace velorin
