// The exit screen: the credits centred on rows 11 to 14 of the plain text display, the cursor on
// row 23, and the end of the program with status 0.

#include <gtest/gtest.h>

#include <vector>

#include "ega/ScreenServices.h"
#include "program/Program.h"
#include "screens/Credits.h"
#include "screens/Exit.h"
#include "support/FakeHost.h"
#include "support/Session.h"

namespace velorin {
namespace {

using test::dumpLines;

// The first column of the visible part when printed from the credits column.
int firstVisibleColumn(std::string_view visible) {
    const std::string text = centredCreditText(visible);
    return kCreditsColumn + static_cast<int>(text.size() - visible.size());
}

TEST(Credits, CentredOnTheBoundaryBetweenColumns41And42) {
    const struct {
        std::string_view visible;
        int firstColumn;
    } cases[] = {
        {"ab", 41},    // 41..42
        {"abc", 40},   // 40..42, centred on 41
        {"abcd", 40},  // 40..43
        {"x", 41},     // centred on 41
        {std::string_view("12345678901234567890123456789012345678901234567890"), 17},
        {std::string_view("1234567890123456789012345678901234567890123456789"), 17},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstVisibleColumn(c.visible), c.firstColumn) << c.visible;
    }
    for (std::string_view line : kCreditLines) {
        ASSERT_LE(line.size(), kMaxCreditLength) << line;
        const int first = firstVisibleColumn(line);
        const int last = first + static_cast<int>(line.size()) - 1;
        // Even: as many columns left of the boundary as right of it; odd: one more on the left.
        EXPECT_EQ((41 - first + 1) - (last - 41), line.size() % 2 == 0 ? 0 : 1) << line;
    }
}

TEST(ExitScreen, CreditsOnRowsElevenToFourteenAndTheCursorOnRowTwentyThree) {
    test::FakeHost host;
    ScreenServices screen(host);
    Program program{{}, screen};
    screen.setTextRows(43);
    screen.printText("left over from the view");
    exitProgram(program);

    EXPECT_TRUE(program.ended);
    EXPECT_EQ(screen.displayMode(), DisplayMode::Text);
    EXPECT_EQ(screen.textRows(), 25);
    EXPECT_EQ(screen.cursorRow(), 23);
    EXPECT_EQ(screen.cursorColumn(), 1);
    const std::vector<std::string> shown = dumpLines(textDump(screen.page(screen.shownPage())));
    ASSERT_EQ(shown.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
        const std::string expected =
            row >= 11 && row <= 14
                ? std::string(16, ' ') + centredCreditText(kCreditLines[row - 11])
                : "";
        EXPECT_EQ(shown[row - 1], expected) << "row " << row;
    }
}

TEST(ExitScreen, EitherCaseOfXEndsTheProgramWithStatusZero) {
    for (const char* key : {"X", "x"}) {
        test::Session session(test::kZeroOffsetSettings,
                              std::string(11, ',') + "0,F\r\nI\r\n0,I\r\n");
        const HeadlessResult& result =
            session.run(std::string("\r") + key + "M", LocalTime{1994, 7, 16, 22, 0, 0});
        EXPECT_EQ(result.exitStatus, 0) << key << ": " << result.error;
        EXPECT_EQ(result.mode, DisplayMode::Text) << key;
        const std::vector<std::string> shown = dumpLines(result.textDump);
        ASSERT_GE(shown.size(), 14u) << key;
        EXPECT_EQ(shown[10], std::string(16, ' ') + centredCreditText(kCreditLines[0])) << key;
        EXPECT_EQ(shown[13], std::string(16, ' ') + centredCreditText(kCreditLines[3])) << key;
        EXPECT_EQ(result.state.localMinute, 0) << key << ": keys after X are not read";
    }
}

}  // namespace
}  // namespace velorin
