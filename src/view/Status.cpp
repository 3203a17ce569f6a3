#include "view/Status.h"

#include <cstring>
#include <optional>

#include "text/Cp437.h"
#include "text/NumberFormat.h"
#include "time/Calendar.h"

namespace velorin {

namespace {

const std::string kDegreeSign(1, kDegreeSignCp437);

// Everything the five lines are made from.
struct StatusValues {
    double localYear, localMonth, localDay, localHour, localMinute, localSecond;
    double utYear, utMonth, utDay, utHour, utOffsetHours;
    double cmLongitude;
};

StatusValues statusValues(const ProgramState& s) {
    return {s.localYear, s.localMonth, s.localDay, s.localHour, s.localMinute,   s.localSecond,
            s.utYear,    s.utMonth,    s.utDay,    s.utHour,    s.utOffsetHours, s.cmLongitude};
}

std::array<StatusLine, 5> formatStatus(const StatusValues& v) {
    const CalendarFields ut = utClockReading(
        {v.localYear, v.localMonth, v.localDay, v.localHour, v.localMinute, v.localSecond},
        {v.utYear, v.utMonth, v.utDay, v.utHour}, v.utOffsetHours);
    return {{
        {3, 3, formatWithMask("Local Date : ##/##/####", {v.localMonth, v.localDay, v.localYear})},
        {5, 3,
         formatWithMask("Local Time :  ##:##:##", {v.localHour, v.localMinute, v.localSecond})},
        {7, 3, formatWithMask("Univ. Date : ##/##/####", {ut.month, ut.day, ut.year})},
        {9, 3, formatWithMask("Univ. Time :  ##:##:##", {ut.hour, ut.minute, ut.second})},
        {14, 38, formatWithMask("###.##!", {v.cmLongitude, kDegreeSign})},
    }};
}

// The block is printed twice per redraw from the same values, and formatting costs more than
// printing: the lines of the last values are kept. Values are compared bit for bit, as -0 and 0
// may print differently.
struct KeptStatus {
    StatusValues values;
    std::array<StatusLine, 5> lines;
};

const std::array<StatusLine, 5>& statusLinesOnce(Program& program) {
    std::optional<KeptStatus>& kept = program.kept.get<std::optional<KeptStatus>>();
    const StatusValues values = statusValues(program.state);
    if (!kept || std::memcmp(&kept->values, &values, sizeof values) != 0) {
        kept = KeptStatus{values, formatStatus(values)};
    }
    return kept->lines;
}

}  // namespace

std::array<StatusLine, 5> statusLines(const ProgramState& s) {
    return formatStatus(statusValues(s));
}

void printStatusBlock(Program& program) {
    for (const StatusLine& line : statusLinesOnce(program)) {
        program.screen.moveCursor(line.row, line.column);
        program.screen.printText(line.text, NewLine::Yes);
    }
}

void refreshStatus(Program& program) {
    ProgramState& s = program.state;
    // A time set by hand is printed at every redraw; the clock is then read only to be kept.
    if (s.manualTime != 0 || program.screen.clockTimeText() != s.lastClockText)
        printStatusBlock(program);
    s.lastClockText = program.screen.clockTimeText();
}

}  // namespace velorin
