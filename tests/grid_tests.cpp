// The grid overlay: its projection at the points that pin it down, the picture and the prompt
// while it waits, and the key that ends the wait, which the command loop must never see.

#include <gtest/gtest.h>

#include <string>

#include "ega/Draw.h"
#include "screens/Grid.h"
#include "screens/GridProjection.h"
#include "support/RecordingHost.h"
#include "support/Session.h"

namespace velorin {
namespace {

using test::RecordingHost;

constexpr double kPi = 3.141593327;

// The angle tables as start-up fills them.
void fillAngleTables(ProgramState& s) {
    s.pi = kPi;
    for (int i = 0; i <= 36; ++i) s.longitudeAngleTable[i] = 2 * kPi * i / 36;
    for (int j = 9; j <= 18; ++j) s.latitudeAngleTable[j] = kPi * j / 18;
}

struct Pixel {
    int x = 0;
    int y = 0;
};

// Where the line primitive puts a grid vertex: latitude index a (angle a x 10 degrees from the
// north pole), longitude index b (b x 10 degrees from the left limb).
Pixel vertexPixel(int a, int b) {
    const GridPoint p = projectGridPoint(kPi * a / 18, 2 * kPi * b / 36);
    return {static_cast<int>(roundHalfEven(static_cast<float>(p.x))),
            static_cast<int>(roundHalfEven(static_cast<float>(p.y)))};
}

TEST(GridProjection, FixedPoints) {
    struct Case {
        const char* what;
        int a, b;
        Pixel expected;
    };
    const Case cases[] = {
        {"equator on the central meridian", 9, 9, {320, 342}},
        {"10 S on the central meridian", 10, 9, {320, 304}},
        {"60 S on the central meridian", 15, 9, {320, 153}},
        {"pole from the left limb", 18, 0, {320, 124}},
        {"pole from the right limb", 18, 18, {320, 124}},
        {"equator on the left limb", 9, 0, {20, 342}},
        {"equator on the right limb", 9, 18, {620, 342}},
    };
    for (const Case& c : cases) {
        const Pixel p = vertexPixel(c.a, c.b);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
    }
    EXPECT_NEAR(projectGridPoint(kPi * 10 / 18, 0).y, 304.07, 0.005);
    EXPECT_NEAR(projectGridPoint(kPi * 15 / 18, 0).y, 152.83, 0.005);
    EXPECT_NEAR(projectGridPoint(kPi, 0).y, 123.56, 0.005);
}

// A program whose shown page carries a stand-in for the view: rows 1 to 11 full of 'v'. The
// drawing page is the hidden one, as after a redraw in manual mode.
struct GridFixture : ::testing::Test {
    RecordingHost host{{"X"}};
    ScreenServices screen{host};
    Program program{ProgramState{}, screen};

    void SetUp() override {
        fillAngleTables(program.state);
        program.state.frontPage = 1;
        program.state.backPage = 0;
        program.state.keyText = 'G';
        screen.setGraphicsMode(1, 1);
        screen.setTextRows(43);
        for (int row = 1; row <= 11; ++row) {
            screen.moveCursor(row, 1);
            screen.printText(std::string(80, 'v'), NewLine::No);
        }
        screen.setGraphicsMode(0, 1);
    }

    // The displayed page while the grid waited for its key.
    const Page& gridScreen() const { return host.shownAtKey.at(0); }
};

TEST_F(GridFixture, DrawsEveryVertexAndLineOnTheShownPage) {
    drawGrid(program);
    ASSERT_EQ(host.shownAtKey.size(), 1u);
    const Page& page = gridScreen();

    for (int a = 9; a <= 18; ++a) {
        for (int b = 0; b <= 19; ++b) {
            if (a == 9 && b == 19) continue;  // no meridian piece starts beyond the limb
            const Pixel p = vertexPixel(a, b);
            EXPECT_EQ(page.at(p.x, p.y), 15) << "vertex a=" << a << " b=" << b;
        }
    }
    // Every piece: a lit pixel next to the middle of its end points (the pole row's pieces are
    // dots).
    auto litNear = [&page](Pixel p, Pixel q) {
        const int mx = (p.x + q.x) / 2;
        const int my = (p.y + q.y) / 2;
        for (int y = my - 1; y <= my + 1; ++y)
            for (int x = mx - 1; x <= mx + 1; ++x)
                if (page.at(x, y) == 15) return true;
        return false;
    };
    for (int a = 10; a <= 18; ++a) {
        for (int b = 0; b <= 18; ++b) {
            EXPECT_TRUE(litNear(vertexPixel(a, b), vertexPixel(a, b + 1)))
                << "parallel piece a=" << a << " b=" << b;
            EXPECT_TRUE(litNear(vertexPixel(a, b), vertexPixel(a - 1, b)))
                << "meridian piece a=" << a << " b=" << b;
        }
    }
    for (int y = 124; y <= 342; ++y) EXPECT_EQ(page.at(320, y), 15) << "central meridian y=" << y;
    EXPECT_EQ(page.at(320, 123), 0) << "above the pole";

    // Inside a cell (between 20 and 30 S, 40 and 50 degrees from the left limb) nothing is drawn,
    // and nothing lies outside the hemisphere.
    const GridPoint inside = projectGridPoint(kPi * 11.5 / 18, 2 * kPi * 4.5 / 36);
    EXPECT_EQ(page.at(static_cast<int>(inside.x), static_cast<int>(inside.y)), 0);
    for (int y = 11 * kGrid43Rows.cell_height_px; y < kPageHeight_px; ++y) {
        for (int x = 0; x < kPageWidth_px; ++x) {
            const bool outside = y > 342 || y < 124 || x < 20 || x > 620;
            if (outside && page.at(x, y) != 0) {
                ADD_FAILURE() << "pixel outside the grid at " << x << ", " << y;
                return;
            }
        }
    }
}

TEST_F(GridFixture, BlanksTheMenuPromptsAndDropsTheKey) {
    drawGrid(program);
    const std::string full(80, 'v');
    const std::string blanked = std::string(29, 'v') + std::string(50, ' ') + "v";
    const std::string prompt = "Press <Enter> to continue.";
    const std::string promptRow = std::string(39, 'v') + prompt + std::string(80 - 39 - 26, 'v');
    const std::string expected[] = {full, blanked, full, blanked, promptRow, blanked,
                                    full, blanked, full, blanked, full};
    const std::string dump = textDump(gridScreen());
    for (int row = 1; row <= 11; ++row) {
        EXPECT_EQ(test::dumpRow(dump, row), expected[row - 1]) << "row " << row;
    }

    // The key came at the first poll, so the wait never idled, and it is gone: not in keyText,
    // not left waiting.
    EXPECT_EQ(host.waits, 0);
    EXPECT_EQ(program.state.keyText, "G");
    EXPECT_THROW(host.pollKey(), EndOfInput);
}

TEST_F(GridFixture, WaitsThroughEmptyPolls) {
    host = RecordingHost{{"", "", "\r"}};
    drawGrid(program);
    EXPECT_EQ(host.waits, 2);
    EXPECT_EQ(host.shownAtKey.size(), 1u);
}

// Through the command loop: X ends the grid's wait but must not end the program.
TEST(GridCommand, KeyAfterTheGridIsNotACommand) {
    test::Session session;
    const HeadlessResult& result =
        session.run("\rG{text grid.txt}X", LocalTime{1994, 7, 18, 12, 0, 0.0});

    EXPECT_EQ(result.exitStatus, 0) << result.error;
    EXPECT_EQ(result.mode, DisplayMode::Graphics);
    EXPECT_NE(session.dump("grid.txt").find("Press <Enter> to continue."), std::string::npos);
    EXPECT_EQ(result.textDump.find("Press <Enter> to continue."), std::string::npos)
        << "the redraw replaces the grid screen";
}

}  // namespace
}  // namespace velorin
