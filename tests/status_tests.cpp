// The status readout: its masked texts, and when refreshStatus prints them.

#include <gtest/gtest.h>

#include <string>

#include "ega/ScreenServices.h"
#include "support/FakeHost.h"
#include "time/Calendar.h"
#include "view/Status.h"

namespace velorin {
namespace {

// One byte, the degree sign of code page 437 and not UTF-8, that closes the longitude text.
const std::string kDegree = "\xF8";

// Fills the state directly, with no normalising: the UT date is a copy of the local one and the UT
// hour is taken as given, so the fields need not agree with each other. utOffsetHours keeps its
// default.
ProgramState stateAt(double month, double day, double year, double hour, double minute,
                     double second, double utHour, double cm) {
    ProgramState s;
    s.localMonth = month;
    s.localDay = day;
    s.localYear = year;
    s.localHour = hour;
    s.localMinute = minute;
    s.localSecond = second;
    s.utMonth = month;
    s.utDay = day;
    s.utYear = year;
    s.utHour = utHour;
    s.cmLongitude = cm;
    return s;
}

TEST(StatusTexts, FieldsAtTheirCells) {
    // The longitude is rounded to two decimals in a field six wide, so 3.14159 gives two blanks
    // and 3.14.
    const auto lines = statusLines(stateAt(7, 16, 1994, 9, 5, 3, 14, 3.14159));
    const StatusLine expected[] = {
        {3, 3, "Local Date :  7/16/1994"},
        {5, 3, "Local Time :   9: 5: 3"},
        {7, 3, "Univ. Date :  7/16/1994"},
        {9, 3, "Univ. Time :  14: 5: 3"},  // UT hour with the local minute and second
        {14, 38, "  3.14" + kDegree},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].row, expected[i].row) << i;
        EXPECT_EQ(lines[i].column, expected[i].column) << i;
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
    }
}

TEST(StatusTexts, EdgesOfTheFields) {
    struct Case {
        double cm;
        std::string printed;
    };
    // Rounding can reach the full circle: 359.996 shows as 360.00 and is not turned back to 0.00,
    // while 0.004 falls to 0.00.
    for (const Case& c : {Case{7.5, "  7.50"}, Case{0, "  0.00"}, Case{359.996, "360.00"},
                          Case{360, "360.00"}, Case{0.004, "  0.00"}}) {
        EXPECT_EQ(statusLines(stateAt(7, 16, 1994, 0, 0, 0, 0, c.cm))[4].text, c.printed + kDegree)
            << c.cm;
    }
    // A year of five digits overflows its field of four; it is printed whole behind a % sign, not
    // cut.
    const auto midnight = statusLines(stateAt(12, 31, 12345, 0, 0, 0, 23, 0));
    EXPECT_EQ(midnight[0].text, "Local Date : 12/31/%12345");
    EXPECT_EQ(midnight[1].text, "Local Time :   0: 0: 0");
    EXPECT_EQ(midnight[3].text, "Univ. Time :  23: 0: 0");
}

// The state as normaliseTime leaves it for a local instant and an offset.
ProgramState normalisedState(const CalendarFields& local, double utOffsetHours) {
    const NormalisedTime t = normalisedTime(local, utOffsetHours);
    ProgramState s;
    // No UT minute is copied below, so the readout has to work it out from the local minute and
    // the fraction in this offset.
    s.utOffsetHours = utOffsetHours;
    s.localYear = t.local.year;
    s.localMonth = t.local.month;
    s.localDay = t.local.day;
    s.localHour = t.local.hour;
    s.localMinute = t.local.minute;
    s.localSecond = t.local.second;
    s.utYear = t.ut.year;
    s.utMonth = t.ut.month;
    s.utDay = t.ut.day;
    s.utHour = t.ut.hour;
    return s;
}

// An offset's fraction of an hour shows in the UT minutes, and the UT date turns at UT midnight.
TEST(StatusTexts, FractionalOffsetsAroundMidnight) {
    // UT is local time plus the offset, so 0:10 on 1 January 1995 at -5.75 goes back 5 h 45 min to
    // 18:25 on 31 December 1994. 5:29:59 and 5:30:00 at -5.5 lie on either side of UT midnight,
    // and the last case carries into a leap day.
    const struct {
        CalendarFields local;
        double offset;
        const char* utDate;
        const char* utTime;
    } cases[] = {
        {{1994, 7, 16, 22, 0, 0}, -5.5, " 7/16/1994", "16:30: 0"},
        {{1994, 7, 16, 22, 0, 0}, -5.75, " 7/16/1994", "16:15: 0"},
        {{1994, 7, 17, 5, 29, 59}, -5.5, " 7/16/1994", "23:59:59"},
        {{1994, 7, 17, 5, 30, 0}, -5.5, " 7/17/1994", " 0: 0: 0"},
        {{1995, 1, 1, 0, 10, 0}, -5.75, "12/31/1994", "18:25: 0"},
        {{1994, 12, 31, 20, 29, 0}, 3.5, "12/31/1994", "23:59: 0"},
        {{1994, 12, 31, 20, 45, 7}, 3.5, " 1/ 1/1995", " 0:15: 7"},
        {{1996, 2, 28, 23, 50, 0}, 0.25, " 2/29/1996", " 0: 5: 0"},
    };
    for (const auto& c : cases) {
        const auto lines = statusLines(normalisedState(c.local, c.offset));
        EXPECT_EQ(lines[2].text, std::string("Univ. Date : ") + c.utDate) << c.utTime;
        EXPECT_EQ(lines[3].text, std::string("Univ. Time :  ") + c.utTime) << c.utDate;
    }
}

// A host whose clock moves on one second at every reading.
class TickingHost : public test::FakeHost {
public:
    // Returns the time before the step, so the first reading is the starting 20:00:00 and the
    // second 20:00:01. Seconds are not carried into minutes.
    LocalTime readClock() override {
        LocalTime now = clock;
        clock.second += 1;
        return now;
    }
};

// Text row r, counted from 1, of the page being drawn on: row 3 is cells 160 to 239. Trailing
// blanks are cut; on a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the
// result is empty.
std::string row(const ScreenServices& screen, int r) {
    const Page& page = screen.page(screen.drawPage());
    std::string text(page.cells.begin() + (r - 1) * 80, page.cells.begin() + r * 80);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// screen must stay declared before program: members are initialised in declaration order, and
// program is built from screen.
struct StatusFixture {
    explicit StatusFixture(Host& host) : screen(host), program{{}, screen} {
        screen.setTextRows(43);
        program.state = stateAt(7, 16, 1994, 20, 0, 0, 20, 2.8152905);
    }
    // Clears first, so that a date left by an earlier refresh cannot pass for a new one; the date
    // row then stands for the whole block.
    bool printsOnRefresh() {
        screen.clearScreen();
        refreshStatus(program);
        return row(screen, 3) == "  Local Date :  7/16/1994";
    }
    ScreenServices screen;
    Program program;
};

TEST(RefreshStatus, PrintsWhenTheClockTextChangedOrTimeIsManual) {
    test::FakeHost host;  // the clock stands still
    StatusFixture f(host);
    EXPECT_TRUE(f.printsOnRefresh());  // lastClockText starts empty
    EXPECT_EQ(f.program.state.lastClockText, "20:00:00");
    EXPECT_FALSE(f.printsOnRefresh());  // same second, following the clock
    // Manual time prints at every refresh although the clock text still equals the stored one; the
    // second call shows that the first does not use this up.
    f.program.state.manualTime = 1;
    EXPECT_TRUE(f.printsOnRefresh());
    EXPECT_TRUE(f.printsOnRefresh());
    f.program.state.manualTime = 0;
    // 20:00:01 now differs from the stored text, which gives one print and then none.
    host.clock.second = 1;
    EXPECT_TRUE(f.printsOnRefresh());
    EXPECT_FALSE(f.printsOnRefresh());
}

TEST(RefreshStatus, BlockAndCursor) {
    test::FakeHost host;
    StatusFixture f(host);
    f.printsOnRefresh();
    EXPECT_EQ(row(f.screen, 5), "  Local Time :  20: 0: 0");
    EXPECT_EQ(row(f.screen, 7), "  Univ. Date :  7/16/1994");
    EXPECT_EQ(row(f.screen, 9), "  Univ. Time :  20: 0: 0");
    // Column 38 leaves 37 blanks before the six-wide field, and 2.8152905 rounds to 2.82.
    EXPECT_EQ(row(f.screen, 14), std::string(37, ' ') + "  2.82" + kDegree);
    EXPECT_EQ(f.screen.cursorRow(), 15);  // a line end after the last field
    EXPECT_EQ(f.screen.cursorColumn(), 1);
}

// The stored text is the one read after printing, so a second that ticks over during the print
// is not printed again.
TEST(RefreshStatus, StoresTheSecondReading) {
    TickingHost host;
    StatusFixture f(host);
    // Reads 20:00:00 to compare with the empty stored text, prints, then reads 20:00:01 and stores
    // that.
    refreshStatus(f.program);
    EXPECT_EQ(f.program.state.lastClockText, "20:00:01");
    EXPECT_TRUE(f.printsOnRefresh());  // reads 20:00:02
    EXPECT_EQ(f.program.state.lastClockText, "20:00:03");
}

}  // namespace
}  // namespace velorin
