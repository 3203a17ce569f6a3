#include "screens/Status.h"

#include <cstring>
#include <optional>

#include "platform/NumberFormat.h"

namespace velorin {

namespace {
const std::string kDegreeSign(1, '\xF8');
}

std::array<StatusLine, 5> statusLines(const ProgramState& s) {
    return {{
        {3, 3, formatWithMask("Local Date : ##/##/####", {s.localMonth, s.localDay, s.localYear})},
        {5, 3,
         formatWithMask("Local Time :  ##:##:##", {s.localHour, s.localMinute, s.localSecond})},
        {7, 3, formatWithMask("Univ. Date : ##/##/####", {s.utMonth, s.utDay, s.utYear})},
        {9, 3, formatWithMask("Univ. Time :  ##:##:##", {s.utHour, s.localMinute, s.localSecond})},
        {14, 38, formatWithMask("###.##!", {s.cmLongitude, kDegreeSign})},
    }};
}

namespace {

// The block is printed twice per redraw from the same values, and formatting costs more than
// printing: the lines of the last values are kept. Values are compared bit for bit, as -0 and 0
// may print differently.
const std::array<StatusLine, 5>& statusLinesOnce(const ProgramState& s) {
    using Values = std::array<double, 11>;
    struct Kept {
        Values values;
        std::array<StatusLine, 5> lines;
    };
    thread_local std::optional<Kept> kept;
    const Values values{s.localMonth, s.localDay,  s.localYear,    s.localHour,
                        s.localMinute, s.localSecond, s.utMonth,   s.utDay,
                        s.utYear,      s.utHour,      s.cmLongitude};
    if (!kept || std::memcmp(kept->values.data(), values.data(), sizeof(Values)) != 0) {
        kept = Kept{values, statusLines(s)};
    }
    return kept->lines;
}

}  // namespace

void printStatusBlock(Program& program) {
    for (const StatusLine& line : statusLinesOnce(program.state)) {
        program.screen.moveCursor(line.row, line.column);
        program.screen.printText(line.text, NewLine::Yes);
    }
}

void refreshStatus(Program& program) {
    ProgramState& s = program.state;
    if (program.screen.clockTimeText() != s.lastClockText || s.manualTime != 0)
        printStatusBlock(program);
    s.lastClockText = program.screen.clockTimeText();
}

}  // namespace velorin
