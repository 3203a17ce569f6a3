// The text grid, line entry, presenting and files of the screen services, over a fake host.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ega/ScreenServices.h"
#include "hosts/headless/HeadlessHost.h"
#include "support/FakeHost.h"
#include "support/TempDir.h"
#include "text/FatalError.h"

namespace velorin {
namespace {

using test::FakeHost;

// The characters of one text row of the drawing page, trailing spaces removed.
std::string rowText(const ScreenServices& screen, int row) {
    // Takes the cells from the drawing page, which need not be the page on view. Rows count from 1
    // and hold 80 cells each, so row 2 is cells 80 to 159.
    const Page& page = screen.page(screen.drawPage());
    std::string text(page.cells.begin() + (row - 1) * 80, page.cells.begin() + row * 80);
    // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Looks for a pixel with an attribute other than 0 inside one character cell. Row and column count
// from 1 and a cell is 8 pixels wide, so column 3 covers x 16 to 23.
bool cellHasInk(const Page& page, const TextGrid& grid, int row, int column) {
    for (int y = (row - 1) * grid.cell_height_px; y < row * grid.cell_height_px; ++y)
        for (int x = (column - 1) * 8; x < column * 8; ++x)
            if (page.at(x, y) != 0) return true;
    return false;
}

TEST(ScreenText, CharacterPaintsExactlyItsCell) {
    for (const TextGrid& grid : {kGrid43Rows, kGrid25Rows}) {
        FakeHost host;
        ScreenServices screen(host);
        screen.setTextRows(grid.rows);
        screen.moveCursor(2, 3);
        screen.printText("A", NewLine::No);
        const Page& page = screen.page(0);
        EXPECT_TRUE(cellHasInk(page, grid, 2, 3));
        int inkOutside = 0;
        for (int y = 0; y < kPageHeight_px; ++y)
            for (int x = 0; x < kPageWidth_px; ++x) {
                // The pixel rectangle of row 2, column 3, where the cursor was put. It is worked
                // out apart from cellHasInk, and its height follows the grid under test.
                const bool inCell =
                    x >= 16 && x < 24 && y >= grid.cell_height_px && y < 2 * grid.cell_height_px;
                if (!inCell && page.at(x, y) != 0) ++inkOutside;
            }
        EXPECT_EQ(inkOutside, 0) << grid.rows << " rows";
        EXPECT_EQ(screen.cursorColumn(), 4);
    }
}

TEST(ScreenText, ColumnEightyLeavesTheCursorPending) {
    FakeHost host;
    ScreenServices screen(host);
    screen.setTextRows(43);
    // The 80 characters fill row 1 and leave the line end pending. The newline uses up that
    // pending line end instead of adding a second one.
    screen.printText(std::string(80, 'x'), NewLine::Yes);
    EXPECT_EQ(screen.cursorRow(), 2);  // one row, not two
    EXPECT_EQ(screen.cursorColumn(), 1);

    screen.moveCursor(5, 79);
    // The "a" lands in column 79 and the "b" in column 80. The cursor then reports 81 and stays on
    // row 5; only the next character, "c", moves to row 6.
    screen.printText("ab", NewLine::No);
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.cursorColumn(), 81);
    screen.printText("c", NewLine::No);
    EXPECT_EQ(rowText(screen, 6), "c");
    EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(ScreenText, LineEndBelowTheLastRowScrolls) {
    FakeHost host;
    ScreenServices screen(host);
    screen.setTextRows(43);
    screen.moveCursor(1, 1);
    screen.printText("top", NewLine::No);
    screen.moveCursor(43, 80);
    screen.printText("Z", NewLine::No);
    // Writing the very last cell must not scroll yet, so "Z" is still on row 43 here.
    EXPECT_EQ(rowText(screen, 43), std::string(79, ' ') + "Z");
    EXPECT_TRUE(cellHasInk(screen.page(0), kGrid43Rows, 43, 80));

    // An empty text with a newline carries out the pending line end. On the last row that scrolls
    // the page by one row, moving cells and pixels together, so both are checked below.
    screen.printText("", NewLine::Yes);
    EXPECT_EQ(rowText(screen, 42), std::string(79, ' ') + "Z");
    EXPECT_EQ(rowText(screen, 43), "");
    // The "top" printed on row 1 has been pushed off the page.
    EXPECT_EQ(rowText(screen, 1), "");
    EXPECT_TRUE(cellHasInk(screen.page(0), kGrid43Rows, 42, 80));
    EXPECT_FALSE(cellHasInk(screen.page(0), kGrid43Rows, 43, 80));
    // After a scroll the cursor stays on the last row, since there is no row 44 to go to.
    EXPECT_EQ(screen.cursorRow(), 43);
}

TEST(ScreenText, TabFillsToTheColumnOrGoesToTheNextRow) {
    FakeHost host;
    ScreenServices screen(host);
    screen.moveCursor(3, 5);
    screen.printTab(17);
    EXPECT_EQ(screen.cursorColumn(), 17);
    EXPECT_EQ(screen.cursorRow(), 3);
    // The cursor is already at column 17, past the wanted column 10, so the tab can only be met on
    // the next row.
    screen.printTab(10);
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 10);
}

TEST(ScreenText, OutOfGridPositionsAreRefused) {
    FakeHost host;
    ScreenServices screen(host);
    screen.setTextRows(43);
    // One step beyond each edge of the grid. Column 81 is refused here although cursorColumn may
    // report it: it is a state that printing leaves behind, not a position to ask for.
    for (auto [row, column] : {std::pair{0, 1}, {44, 1}, {1, 0}, {1, 81}}) {
        try {
            screen.moveCursor(row, column);
            // Reached only when moveCursor accepts the position instead of throwing.
            ADD_FAILURE() << row << "," << column;
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message(), "Unzulässiger Funktionsaufruf");
        }
    }
}

TEST(ScreenText, ChangingTheRowCountClearsAndHomes) {
    FakeHost host;
    ScreenServices screen(host);
    screen.moveCursor(10, 10);
    screen.printText("x");
    screen.setTextRows(43);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(rowText(screen, 10), "");
    // Pixels are checked as well as cells. The old row 10 was laid out with another cell height,
    // so its ink has to be looked for further down, at row 18 of the 43-row grid.
    EXPECT_FALSE(cellHasInk(screen.page(0), kGrid43Rows, 18, 10));
}

// Texts are drawn a row's worth at a time; that must be the same as one character after another,
// across row ends, the pending column 80 and the scroll at the last row.
TEST(ScreenText, WholeTextsAsCharacterByCharacter) {
    // The fixed seed gives the same texts on every run, so the case number in a failure message
    // can be reproduced.
    std::mt19937 random(80);
    for (const TextGrid& grid : {kGrid43Rows, kGrid25Rows}) {
        FakeHost host;
        ScreenServices whole(host);
        ScreenServices single(host);
        for (ScreenServices* screen : {&whole, &single}) screen->setTextRows(grid.rows);
        for (int n = 0; n < 300; ++n) {
            // At least a quarter of the texts start on the last row, and a third start in columns
            // 78 to 80, so that scrolls and row ends come up often.
            const int row =
                random() % 4 == 0 ? grid.rows : 1 + static_cast<int>(random() % grid.rows);
            const int column = random() % 3 == 0 ? 80 - static_cast<int>(random() % 3)
                                                 : 1 + static_cast<int>(random() % 80);
            // Up to 199 characters of any byte value, control codes included. Starting in column
            // 80, such a text reaches over four rows.
            std::string text(random() % 200, ' ');
            for (char& c : text) c = static_cast<char>(random() % 256);
            const NewLine newline = random() % 2 == 0 ? NewLine::Yes : NewLine::No;
            const int colour = static_cast<int>(random() % 16);
            for (ScreenServices* screen : {&whole, &single}) {
                screen->setTextColour(colour);
                screen->moveCursor(row, column);
            }
            whole.printText(text, newline);
            // The pieces are printed without a newline and the line end is added once afterwards,
            // because a newline with each character would end the row every time.
            for (const char c : text) single.printText(std::string(1, c), NewLine::No);
            if (newline == NewLine::Yes) single.printText("", NewLine::Yes);
            // The pages are not cleared between cases, so a difference would carry over into the
            // later ones. ASSERT therefore stops at the first.
            ASSERT_EQ(whole.page(0).pixels, single.page(0).pixels) << n;
            ASSERT_EQ(whole.page(0).cells, single.page(0).cells) << n;
            ASSERT_EQ(whole.cursorRow(), single.cursorRow()) << n;
            ASSERT_EQ(whole.cursorColumn(), single.cursorColumn()) << n;
        }
    }
}

// A layer copied onto text rows 16 on: only where the page is blank there since its last clear.
TEST(ScreenLayer, CopiedOnlyOntoRowsLeftBlank) {
    FakeHost host;
    ScreenServices painter(host);
    painter.setTextRows(43);
    painter.moveCursor(20, 1);
    painter.printText("-60", NewLine::No);
    painter.drawCircle(320, 342, 150, 4, Arc{0, 3.1415927f});
    const Layer layer(painter.page(0));
    const std::vector<Attribute> layerBelow(layer.page.pixels.begin() + 15 * 8 * kPageWidth_px,
                                            layer.page.pixels.end());

    struct Case {
        const char* what;
        void (*before)(ScreenServices&);  // after clearing the page
        bool copied;
    };
    // What counts is what was drawn since the clear, not what can be seen: a single space on row
    // 16 or a line at the very top already rules the copy out. Text on row 15 does not, even
    // though its newline leaves the cursor on row 16.
    const Case cases[] = {
        {"text above the rows",
         [](ScreenServices& s) { s.moveCursor(15, 70), s.printText("status"); }, true},
        {"nothing", [](ScreenServices&) {}, true},
        {"text on the first row",
         [](ScreenServices& s) { s.moveCursor(16, 1), s.printText(" ", NewLine::No); }, false},
        {"a line anywhere", [](ScreenServices& s) { s.drawLine(0, 0, 1, 0, 15); }, false},
        {"a scroll", [](ScreenServices& s) { s.moveCursor(43, 1), s.printText(""); }, false},
        {"a copy before", [](ScreenServices& s) { s.copyTextRows(Layer(s.page(0)), 44); }, false},
        {"the other grid", [](ScreenServices& s) { s.setTextRows(25); }, false},
    };
    for (const Case& c : cases) {
        ScreenServices screen(host);
        screen.setTextRows(43);
        // Text inside the rows to be copied, then cleared away: ink from before the last clear
        // must not prevent the copy.
        screen.moveCursor(30, 30);
        screen.printText("old");
        screen.clearScreen();
        c.before(screen);
        // A copy of the whole page, because copyTextRows changes the original in place.
        const Page before = screen.page(0);
        const int row = screen.cursorRow();
        const int column = screen.cursorColumn();
        EXPECT_EQ(screen.copyTextRows(layer, 16), c.copied) << c.what;
        const Page& after = screen.page(0);
        EXPECT_EQ(screen.cursorRow(), row) << c.what;
        EXPECT_EQ(screen.cursorColumn(), column) << c.what;
        // A refused copy must leave pixels and cells untouched, so that the caller can still draw
        // the rows another way.
        if (!c.copied) {
            EXPECT_EQ(after.pixels, before.pixels) << c.what;
            EXPECT_EQ(after.cells, before.cells) << c.what;
            continue;
        }
        // Above this line the page must keep its own pixels, and from it on it must hold the
        // layer's. The cells are split in the same way, at 15 * 80.
        const auto firstBelow = after.pixels.begin() + 15 * 8 * kPageWidth_px;
        EXPECT_TRUE(std::equal(after.pixels.begin(), firstBelow, before.pixels.begin())) << c.what;
        EXPECT_TRUE(std::equal(firstBelow, after.pixels.end(), layerBelow.begin())) << c.what;
        EXPECT_TRUE(
            std::equal(after.cells.begin(), after.cells.begin() + 15 * 80, before.cells.begin()))
            << c.what;
        EXPECT_TRUE(std::equal(after.cells.begin() + 15 * 80, after.cells.end(),
                               layer.page.cells.begin() + 15 * 80))
            << c.what;
    }

    ScreenServices screen(host);
    // A first row outside the range is an error and throws, unlike a page that is not blank, which
    // only gives false. Row 44 is still accepted, as the "a copy before" case relies on.
    for (const int firstRow : {0, 45}) {
        EXPECT_THROW(screen.copyTextRows(layer, firstRow), FatalError) << firstRow;
    }
}

TEST(LineEntry, EchoAndBackspace) {
    // The backspace takes back the "b", and the two-byte key that starts with a zero byte adds
    // nothing to the text. Its length is given because the string would otherwise end at that
    // zero.
    FakeHost host({"a", "b", "\b", "c", std::string("\0;", 2), "\r"});
    ScreenServices screen(host);
    screen.moveCursor(4, 1);
    EXPECT_EQ(screen.readText("Name: "), "ac");
    EXPECT_EQ(rowText(screen, 4), "Name: ac");
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(LineEntry, NumberRefusedUntilValid) {
    FakeHost host;
    // "1x" is refused as a whole although it starts with a digit. The refused entry stays on row
    // 1, the message takes row 2 and the prompt is repeated on row 3.
    host.addKeys("1x\r-2.5\r");
    ScreenServices screen(host);
    screen.moveCursor(1, 1);
    EXPECT_DOUBLE_EQ(screen.readNumber("Step: "), -2.5);
    EXPECT_EQ(rowText(screen, 1), "Step: 1x");
    EXPECT_EQ(rowText(screen, 2), "Korrigieren Sie die Eingabe");
    EXPECT_EQ(rowText(screen, 3), "Step: -2.5");
}

TEST(LineEntry, EmptyNumberIsZero) {
    // Return alone is a valid answer and is not asked for again.
    FakeHost host({"\r"});
    ScreenServices screen(host);
    EXPECT_EQ(screen.readNumber("n "), 0);
}

TEST(LineEntry, TheHostIsToldWhileTypedTextIsAskedFor) {
    FakeHost host({"1", "\r"});
    ScreenServices screen(host);
    screen.readText("n ");
    EXPECT_EQ(host.textEntries, (std::vector<bool>{true, false}));
    // Also when input ends during the entry.
    EXPECT_THROW(screen.readText("n "), EndOfInput);
    // The second entry finds no keys left and ends by an exception, yet the host is still told
    // that text entry is over.
    EXPECT_EQ(host.textEntries, (std::vector<bool>{true, false, true, false}));
}

TEST(Presenting, OnlyChangesToTheShownPageArePresented) {
    // An empty string stands for a poll that finds no key. There is one for each pollKey below,
    // since the fake host throws once its list is used up.
    FakeHost host({"", "", "", ""});
    ScreenServices screen(host);
    screen.pollKey();
    // Later counts are relative to this one, so the test does not depend on how many presents the
    // start takes.
    const int afterFirst = host.presents;
    // Draws on page 1 while page 0 stays on view, so the line gives the host nothing new to show.
    screen.setGraphicsMode(1, 0);
    screen.drawLine(0, 0, 10, 10, 15);
    screen.pollKey();
    EXPECT_EQ(host.presents, afterFirst);
    screen.setGraphicsMode(0, 0);
    screen.drawLine(0, 0, 10, 10, 15);
    screen.pollKey();
    EXPECT_EQ(host.presents, afterFirst + 1);
    // A palette change alters no pixel of the page but does alter the picture, so it has to be
    // presented too.
    screen.setPalette(4, 20);
    screen.pollKey();
    EXPECT_EQ(host.presents, afterFirst + 2);
}

TEST(Clock, SecondsRoundToTheNearest) {
    struct Case {
        LocalTime time;
        const char* date;
        const char* clock;
    };
    // Rounding up carries through seconds, minutes and hours: 9:59:59.5 shows as 10:00:00. It does
    // not carry into the date, so the last half second of 31 July reads 24:00:00 with the date
    // unchanged.
    const Case cases[] = {
        {{1994, 7, 16, 9, 5, 3.49}, "07-16-1994", "09:05:03"},
        {{1994, 7, 16, 9, 5, 3.50}, "07-16-1994", "09:05:04"},
        {{1994, 7, 16, 9, 59, 59.5}, "07-16-1994", "10:00:00"},
        {{1994, 7, 31, 23, 59, 59.75}, "07-31-1994", "24:00:00"},
    };
    for (const Case& c : cases) {
        const ClockTexts texts = clockTextsFor(c.time);
        EXPECT_EQ(texts.date, c.date);
        EXPECT_EQ(texts.time, c.clock);
    }
}

// The wait of a loop that shows the clock ends when its texts next change: the time at each half
// second, as it is rounded, and the date at midnight.
TEST(Clock, ChangeDelayEndsAtTheNextChangeOfTheTexts) {
    struct Case {
        int hour, minute;
        double second;
        int delay_ms;
    };
    // From 0.25 the next half second is 250 ms away. At 23:59:59.5 the wait is 500 ms instead of
    // 1000, because the date changes at midnight. The 0.05 ms left at 59.49995 become 1, not 0, so
    // a waiting loop does not spin.
    const Case cases[] = {
        {9, 5, 0.0, 500},     {9, 5, 0.25, 250},   {9, 5, 0.5, 1000},    {9, 5, 0.75, 750},
        {9, 5, 59.25, 250},   {9, 5, 59.5, 1000},  {9, 5, 59.75, 750},   {9, 5, 59.49995, 1},
        {23, 59, 59.25, 250}, {23, 59, 59.5, 500}, {23, 59, 59.75, 250}, {23, 59, 59.99, 10},
        {0, 0, 0.0, 500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clockChangeDelay_ms({1994, 7, 16, c.hour, c.minute, c.second}), c.delay_ms)
            << c.hour << ":" << c.minute << ":" << c.second;
    }
    // Nothing changes before the delay is up, and something has when it is.
    auto texts = [](const LocalTime& time) {
        const ClockTexts t = clockTextsFor(time);
        return t.date + " " + t.time;
    };
    // An ordinary minute and the last one before midnight, where the date changes as well.
    for (const LocalTime start :
         {LocalTime{1994, 7, 16, 9, 5, 0}, LocalTime{1994, 7, 16, 23, 59, 0}}) {
        // The uneven step makes the samples fall on many different fractions of a second.
        for (double second = 0; second < 60; second += 0.0371) {
            const double at = secondsSinceEpoch(start) + second;
            const LocalTime now = civilTimeAt(at);
            const double due = at + clockChangeDelay_ms(now) / 1000.0;
            // The delay is in whole milliseconds and may end up to 1 ms after the change. Looking
            // 1.1 ms earlier is therefore still before it.
            EXPECT_EQ(texts(civilTimeAt(due - 0.0011)), texts(now)) << texts(now) << " " << second;
            EXPECT_NE(texts(civilTimeAt(due)), texts(now)) << texts(now) << " " << second;
        }
    }
}

}  // namespace
}  // namespace velorin

namespace velorin {
namespace {

// Checks every frame's changes against a comparison of the whole picture with the one before.
class ChangeCheckingHost : public FakeHost {
public:
    void present(const Frame& frame) override {
        FakeHost::present(frame);
        FrameChanges expected;
        // With no earlier frame, or with other colours, any pixel may look different, so the whole
        // picture has to count as changed.
        if (!haveShown_ || frame.palette() != palette_) {
            expected.markAll();
        } else {
            for (int y = 0; y < kPageHeight_px; ++y) {
                // Starts as an empty span, with the end before the beginning. Changed pixels at x
                // 5 and 9 make it {5, 10}: the end is exclusive and the unchanged pixels between
                // them are included.
                int first = kPageWidth_px;
                int end = 0;
                for (int x = 0; x < kPageWidth_px; ++x) {
                    if (frame.page().at(x, y) == shown_.at(x, y)) continue;
                    first = std::min(first, x);
                    end = x + 1;
                }
                if (end > 0) expected.mark(y, {first, end});
            }
        }
        const FrameChanges& changes = frame.changes();
        // Comparing addresses shows that a second call returns the same object.
        EXPECT_EQ(&changes, &frame.changes());  // found once
        for (int y = 0; y < kPageHeight_px; ++y) {
            // A failing ASSERT leaves only this function, not the test that is running, which has
            // to check for the failure itself.
            ASSERT_EQ(changes.columns(y), expected.columns(y))
                << "frame " << presents << " row " << y;
        }
        EXPECT_EQ(changes.rows(), expected.rows());
        // Kept by value, as the next frame is compared with it after the page has been drawn on
        // again.
        shown_ = frame.page();
        palette_ = frame.palette();
        haveShown_ = true;
    }

private:
    // False until the first frame; until then shown_ and palette_ mean nothing.
    bool haveShown_ = false;
    Page shown_;
    Palette palette_{};
};

TEST(ScreenFrames, ChangesAreThePixelsThatDifferFromTheLastFrame) {
    std::mt19937 random(16);
    // Both bounds are included.
    auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    ChangeCheckingHost host;
    ScreenServices screen(host);
    screen.setTextRows(43);
    for (int step = 0; step < 1500; ++step) {
        switch (pick(0, 9)) {
            case 0:
                // Drawing page and shown page are picked separately, so some of the drawing goes
                // to a page that is not on view.
                screen.setGraphicsMode(pick(0, 1), pick(0, 1));
                break;
            case 1:
                // The row limit is asked for each time because another step may have changed the
                // grid, and a row outside it would throw.
                screen.moveCursor(pick(1, screen.textRows()), pick(1, 80));
                screen.printText(
                    std::string(static_cast<std::size_t>(pick(1, 90)), 'A' + pick(0, 25)),
                    pick(0, 1) ? NewLine::Yes : NewLine::No);
                break;
            case 2:
                // The end points may lie outside the page on every side, so lines that are cut off
                // at its edges are covered too.
                screen.drawLine(pick(-20, 660), pick(-20, 370), pick(-20, 660), pick(-20, 370),
                                pick(0, 15), static_cast<LineMode>(pick(0, 2)));
                break;
            case 3:
                screen.drawCircle(pick(0, 640), pick(0, 350), pick(1, 80), pick(0, 15));
                break;
            case 4:
                screen.floodFill(pick(0, 639), pick(0, 349), pick(0, 15), pick(0, 15));
                break;
            case 5:
                // Clearing is kept rare, so that a picture can build up between clears.
                if (pick(0, 5) == 0) screen.clearScreen();
                break;
            case 6:
                if (pick(0, 5) == 0) screen.setPalette(pick(0, 15), pick(0, 63));
                break;
            case 7:
                if (pick(0, 20) == 0) screen.setTextRows(pick(0, 1) ? 43 : 25);
                break;
            case 8:
                screen.setTextColour(pick(0, 15));
                break;
            default:
                if (pick(0, 30) == 0) screen.setTextMode();
                break;
        }
        // Polls after about one step in three, so a frame often gathers the changes of several
        // steps. The key is added first because polling an empty list throws.
        if (pick(0, 2) == 0) {
            host.addKeys("x");
            screen.pollKey();
        }
        // Ends the run at the first wrong frame, since the host's ASSERT cannot leave this loop.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Makes sure that frames really were compared; without presents the checks in the host would
    // never run and the test would pass.
    EXPECT_GT(host.presents, 100);
}

}  // namespace
}  // namespace velorin
