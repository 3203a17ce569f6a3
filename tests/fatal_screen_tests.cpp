// A fatal error as the window shows it: the German line where the cursor stood and, below it,
// after a blank row the English report of standard error, broken at its spaces into rows of the
// text grid.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/FatalReport.h"
#include "ega/FatalLine.h"
#include "ega/ScreenServices.h"
#include "support/FakeHost.h"
#include "support/Session.h"

namespace velorin {
namespace {

// The explanation of a missing data file in a long folder, with a name of more than a row.
const std::string kExplanation = "VELORIN5.DAT not found in /home/ann/.local/share/velorin/" +
                                 std::string(90, 'x') + "/Gr\xc3\xb6\xc3\x9f" +
                                 "e (Datei nicht gefunden); ./run copies the shipped one there";

struct Shown {
    std::vector<std::string> rows;  // of the shown page's text dump
    int germanRow = 0;              // 1-based; 0 when not found
};

// Prints `before` rows of text in the 25-row text grid, then the German line and the explanation.
Shown showAfter(int before) {
    test::FakeHost host;
    ScreenServices screen(host);
    screen.setTextMode();
    for (int row = 1; row <= before; ++row) screen.printText("row " + std::to_string(row));
    screen.printText("prompt : ", NewLine::No);
    showFatalLine(screen, "Datei nicht gefunden: VELORIN5.DAT");
    showFatalExplanation(screen, kExplanation);
    Shown shown;
    shown.rows = test::dumpLines(textDump(screen.page(screen.shownPage())));
    for (std::size_t i = 0; i < shown.rows.size(); ++i) {
        if (shown.rows[i] == "Datei nicht gefunden: VELORIN5.DAT") {
            shown.germanRow = static_cast<int>(i) + 1;
        }
    }
    return shown;
}

TEST(FatalScreen, TheExplanationFollowsTheGermanLineInRowsOfWholeWords) {
    for (const int before : {0, 10, 23, 24}) {
        SCOPED_TRACE(before);
        const Shown shown = showAfter(before);
        ASSERT_EQ(shown.rows.size(), 25u);
        ASSERT_GT(shown.germanRow, 0) << "the German line scrolled away";
        ASSERT_LT(shown.germanRow, 24) << "no room below the German line";
        // Its rows, joined at the breaks, give the explanation back; none is wider than the grid,
        // and a break falls at a space except inside the word longer than a row.
        std::string joined;
        EXPECT_EQ(shown.rows[static_cast<std::size_t>(shown.germanRow)], "") << "a row between";
        int row = shown.germanRow + 2;
        for (; row <= 25 && !shown.rows[static_cast<std::size_t>(row - 1)].empty(); ++row) {
            const std::string& text = shown.rows[static_cast<std::size_t>(row - 1)];
            EXPECT_LE(text.size(), 80u + 2) << text;  // + 2: "ö" and "ß" are two bytes in UTF-8
            const bool insideTheLongWord = !joined.empty() && joined.back() == 'x';
            if (!joined.empty() && !insideTheLongWord) joined += ' ';
            joined += text;
        }
        EXPECT_EQ(joined, kExplanation);
    }
}

TEST(FatalScreen, TheWindowShowsTheReportOfStandardErrorWithoutTheProgramsName) {
    const FatalContext context{"/home/ann/velorin", "./run", "/nowhere"};
    const FatalError error(fatal::kFileNotFound, "VELORIN5.DAT");
    EXPECT_EQ("velorin: " + fatalExplanation(error, context), fatalReport(error, context));
    EXPECT_EQ(fatalExplanation(error, context).rfind("VELORIN5.DAT not found in /home/ann", 0), 0u);
}

}  // namespace
}  // namespace velorin
