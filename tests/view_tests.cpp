// The main view: the disk geometry at the rows that pin it down, the bands, hatching and frame
// checked pixel by pixel against the geometry, the spots' sizes, limits and labels, the impact
// time gate, and the page exchange.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <tuple>
#include <utility>

#include "commands/CommandLoop.h"
#include "commands/DataFile.h"
#include "commands/TimeState.h"
#include "ega/Draw.h"
#include "support/FakeHost.h"
#include "support/PagePicture.h"
#include "support/Session.h"
#include "text/FatalError.h"
#include "view/Disk.h"
#include "view/Spots.h"
#include "view/View.h"

namespace velorin {
namespace {

using test::FakeHost;
using test::PixelBox;

constexpr double kPi = 3.141593327;
// The same factor goes into the disk functions and into the expected values, so both sides of a
// comparison share its rounding.
constexpr double kDegToRad = kPi / 180;

// Narrowing to float comes before rounding, so a double a hair above a half can fall onto the half
// and go to the even pixel: 2.5000000001 gives 2, not 3.
int pixelOf(double value) { return static_cast<int>(roundHalfEven(static_cast<float>(value))); }

// The characters of `count` cells from (row, column).
std::string textAt(const Page& page, int row, int column, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) {
        // Rows and columns count from 1 and a row has 80 cells, so row 43, column 1 is index 3360.
        // The caller must keep column + count - 1 within 80, or the text runs on into the next
        // row.
        text += static_cast<char>(page.cells[static_cast<std::size_t>((row - 1) * 80 + c - 1)]);
    }
    return text;
}

// The attributes that the glyph pixels of a text cell carry (bit n set: attribute n occurs).
unsigned cellColours(const Page& page, int row, int column) {
    // The background is counted too, so white text on black gives bits 0 and 15. Row 20, column 68
    // covers pixel rows 152 to 159 and columns 536 to 543.
    unsigned colours = 0;
    for (int y = 8 * (row - 1); y < 8 * row; ++y) {
        for (int x = 8 * (column - 1); x < 8 * column; ++x) colours |= 1u << page.at(x, y);
    }
    return colours;
}

// A program that has just started: constants and pages as start-up sets them, the 43-row grid,
// 16 July 1994 21:00 UT. Row 1 of the feature table stays empty and 180 degrees away, so only
// what a test adds is drawn.
struct ViewTest : ::testing::Test {
    // The order of these members matters: the screen is built on the host and the program on the
    // screen, and members are initialised in the order they are declared. The reference s must
    // come last because it points into program.
    FakeHost host;
    ScreenServices screen{host};
    Program program{ProgramState{}, screen};
    ProgramState& s = program.state;

    void SetUp() override {
        setStartValues(s);
        screen.setGraphicsMode(0, 0);
        screen.setTextRows(43);
        setUt(1994, 7, 16, 21, 0);
        // Set after the start values, and before a test adds spots, since the helpers below place
        // them relative to this longitude.
        s.cmLongitude = 180;
    }

    // Fills the local and UT date and hour by hand, so a test can choose a moment without calling
    // normaliseTime or depending on the UT offset.
    void setUt(double year, double month, double day, double hour, double minute) {
        s.localYear = s.utYear = year;
        s.localMonth = s.utMonth = month;
        s.localDay = s.utDay = day;
        s.localHour = s.utHour = hour;
        s.localMinute = minute;
    }
    void setGreatRedSpot(double latitude, double deltaLongitude, double size) {
        s.featureTable.name[1] = "GRS";
        s.featureTable.latitude[1] = latitude;
        // The offset is turned into an absolute longitude at once. Changing cmLongitude afterwards
        // moves the spot on the disk.
        s.featureTable.longitude[1] = s.cmLongitude + deltaLongitude;
        s.featureTable.size[1] = size;
        // Row 1 belongs to this spot. Raising the count to at least 1 makes a following
        // addWhiteSpot use row 2, while a larger count is kept.
        if (s.featureCount < 1) s.featureCount = 1;
    }
    void addWhiteSpot(const std::string& name, double latitude, double deltaLongitude,
                      double size) {
        // Appends after the current last row. With a count of 0 it would land in row 1, the Great
        // Red Spot's row, so tests without that spot set featureCount to 1 first.
        const int row = static_cast<int>(++s.featureCount);
        s.featureTable.name[row] = name;
        s.featureTable.latitude[row] = latitude;
        s.featureTable.longitude[row] = s.cmLongitude + deltaLongitude;
        s.featureTable.size[row] = size;
    }
    void addImpact(const std::string& fragment, double day, double hour, double minute,
                   double latitude, double deltaLongitude, double size) {
        // Impact rows also start at 1. The table has no month or year: the times are understood as
        // July 1994.
        const int row = static_cast<int>(++s.impactCount);
        ImpactTable& t = s.impactTable;
        t.fragment[row] = fragment;
        t.day[row] = day;
        t.hour[row] = hour;
        t.minute[row] = minute;
        t.latitude[row] = latitude;
        t.longitude[row] = s.cmLongitude + deltaLongitude;
        t.size[row] = size;
    }
    const Page& shown() const { return screen.page(screen.shownPage()); }
    // The returned reference stays bound to one page. The next draw goes to the other page and the
    // one after that overwrites this one, so copy what must be kept for longer.
    const Page& drawn() {
        drawView(program);
        return shown();
    }
};

// The inside of the South Equatorial Belt (rows 260 to 314) holds no light grey but spots.
PixelBox greyInSouthEquatorialBelt(const Page& page) {
    // Rows 261 to 313 stop one short of the boundary lines at 260 and 314. A spot reaching beyond
    // them is measured only in part.
    return test::boundsOf(page, 7, 0, 261, 639, 313);
}

TEST(DiskGeometry, BandBoundariesLandOnTheirRowsAndExtents) {
    struct Case {
        float latitude;
        int row, left, right;
    };
    // Left and right are the ends of a boundary line, which runs one pixel past the limb on both
    // sides. At -7.4 degrees the half-width is 297.501, so the ends are 21.499 and 618.501, which
    // round to 21 and 619.
    const Case cases[] = {
        {-7.4f, 314, 21, 619},  {-22.2f, 260, 41, 599}, {-29.0f, 237, 57, 583},
        {-36.7f, 212, 78, 562}, {-40.7f, 200, 92, 548}, {-41.7f, 197, 95, 545},
    };
    for (const Case& c : cases) {
        const double y = diskRow(c.latitude, kDegToRad);
        const double halfWidth = diskHalfWidth(y);
        EXPECT_EQ(pixelOf(y), c.row) << c.latitude;
        EXPECT_EQ(pixelOf(320 - halfWidth - 1), c.left) << c.latitude;
        EXPECT_EQ(pixelOf(320 + halfWidth + 1), c.right) << c.latitude;
        EXPECT_NEAR(halfWidth, 300 * std::cos(c.latitude * kDegToRad), 1e-9) << c.latitude;
    }
    // The disk is half an ellipse standing on row 342. Row 125 is the last one inside it: the
    // half-width of 17.99 there puts the pole near row 124.6, so row 124 must give 0 and not the
    // root of a negative number.
    EXPECT_NEAR(diskHalfWidth(125), 17.99, 0.01);
    EXPECT_NEAR(diskHalfWidth(189), 213.12, 0.01);
    EXPECT_EQ(diskHalfWidth(124), 0) << "beyond the pole";
    EXPECT_EQ(diskHalfWidth(-1000), 0);
    EXPECT_EQ(diskRow(0, kDegToRad), 342);
}

TEST(DiskGeometry, ProjectionPutsFollowingSideRight) {
    const DiskPoint right = projectOnDisk(-30, 40, kDegToRad);
    const DiskPoint left = projectOnDisk(-30, -40, kDegToRad);
    // A positive longitude difference lies on the following side, to the right. Here x is 320 +
    // 0.643 * 259.8, about 487, and its mirror image is about 153.
    EXPECT_NEAR(right.x, 320 + std::sin(40 * kDegToRad) * 300 * std::cos(30 * kDegToRad), 1e-9);
    EXPECT_NEAR(left.x, 640 - right.x, 1e-9);
    EXPECT_EQ(right.y, left.y);
    const DiskPoint pole = projectOnDisk(-90, 30, kDegToRad);
    // With this kPi, 90 degrees is slightly more than a quarter turn, so the cosine is a tiny
    // negative number and x misses 320 by far less than the tolerance. The half-width must still
    // be a number there.
    EXPECT_NEAR(pole.x, 320, 1e-3);
    EXPECT_FALSE(std::isnan(pole.halfWidth));
}

TEST(LongitudeDifference, CorrectsOnceIntoHalfCircle) {
    struct Case {
        double longitude, cm, expected;
    };
    // One turn is added or removed when the plain difference leaves -180 to 180: 10 - 350 = -340
    // becomes 20, and 200 - 10 = 190 becomes -170. Both ends are kept as they are, so 180 and -180
    // are distinct results.
    const Case cases[] = {
        {10, 350, 20},   {350, 10, -20}, {180, 0, 180}, {0, 180, -180},
        {200, 10, -170}, {100, 40, 60},  {360, 0, 0},   {0, 360, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(longitudeDifference(c.longitude, c.cm), c.expected) << c.longitude << " " << c.cm;
    }
}

TEST(ImpactHasHappened, ComparesToTheMinuteAndGatesOnJuly1994) {
    const ImpactTime impact{16, 20, 13};
    struct Case {
        UtMinute now;
        bool expected;
    };
    // The cases separate the fields. 15 July 23:59 has a later hour but an earlier day; 1 August
    // has a smaller day number but a later month; 31 December 1993 has a later month but an
    // earlier year. Comparing fields without their order would get these wrong.
    const Case cases[] = {
        {{1994, 7, 16, 20, 12}, false}, {{1994, 7, 16, 20, 13}, true},
        {{1994, 7, 16, 19, 59}, false}, {{1994, 7, 16, 21, 0}, true},
        {{1994, 7, 15, 23, 59}, false}, {{1994, 7, 17, 0, 0}, true},
        {{1994, 8, 1, 0, 0}, true},     {{1995, 1, 1, 0, 0}, true},
        {{1994, 6, 30, 23, 59}, false}, {{1993, 12, 31, 23, 59}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(impactHasHappened(impact, c.now), c.expected)
            << c.now.year << "-" << c.now.month << "-" << c.now.day << " " << c.now.hour << ":"
            << c.now.minute;
    }
}

TEST_F(ViewTest, ExchangesPagesAndShowsThePageJustDrawn) {
    drawView(program);
    // The picture is built on the back page and the two pages are then exchanged, so after the
    // first draw page 1 is shown and page 0 is next to be drawn on.
    EXPECT_EQ(s.frontPage, 1);
    EXPECT_EQ(s.backPage, 0);
    EXPECT_EQ(screen.shownPage(), 1);
    EXPECT_EQ(screen.drawPage(), 0);
    EXPECT_EQ(screen.page(1).at(320, 335), 7);
    EXPECT_EQ(screen.page(0).at(320, 335), 0) << "the other page is left alone";

    // Labels are switched on so that the two pictures differ: band names appear only in the new
    // one and "Impact Sites" only in the old one.
    s.labelFlag = 1;
    drawView(program);
    EXPECT_EQ(s.frontPage, 0);
    EXPECT_EQ(s.backPage, 1);
    EXPECT_EQ(screen.shownPage(), 0);
    EXPECT_EQ(screen.drawPage(), 1);
    EXPECT_EQ(textAt(screen.page(0), 19, 78, 3), "SPR");
    EXPECT_EQ(textAt(screen.page(1), 20, 68, 12), "Impact Sites") << "previous picture kept";
    // The band names are printed in other colours, so the drawing has to put white back for
    // whatever prints next.
    EXPECT_EQ(screen.textColour(), 15);
    EXPECT_EQ(screen.palette()[4], 20);
}

// Down the central column and across every band: boundary lines and belts brown, zones grey,
// the polar region hatched on every other row from 125 to 189.
TEST_F(ViewTest, BandsAndHatchingFollowTheBoundaryRows) {
    const Page& page = drawn();
    struct Run {
        int from, to;
        Attribute colour;
    };
    // Boundary lines count as part of the brown runs: 197 and 200, 212 and 237, 260 and 314 are
    // the rows computed for the band latitudes. Rows 125 to 189 are absent here because the
    // hatching loop below covers them.
    const Run runs[] = {
        {124, 124, 7}, {190, 196, 7}, {197, 200, 4}, {201, 211, 7}, {212, 237, 4},
        {238, 259, 7}, {260, 314, 4}, {315, 341, 7}, {342, 342, 4},
    };
    auto expectRow = [&page](int y, Attribute colour) {
        const double halfWidth = y == 342 ? 300 : diskHalfWidth(y);
        // The outline may run a pixel inside the geometric limb; look two pixels in.
        const int left = static_cast<int>(std::ceil(320 - halfWidth + 2));
        // Leaves columns 305 to 335 to check on row 125, where the half-width is 17.99.
        const int right = static_cast<int>(std::floor(320 + halfWidth - 2));
        for (int x = left; x <= right; ++x) {
            if (page.at(x, y) != colour) {
                ADD_FAILURE() << "row " << y << " x " << x << ": " << int(page.at(x, y))
                              << ", expected " << int(colour);
                // Stops at the first wrong pixel, so a bad row gives one message instead of
                // hundreds.
                return;
            }
        }
    };
    for (const Run& run : runs) {
        for (int y = run.from; y <= run.to; ++y) expectRow(y, run.colour);
    }
    // Odd rows are brown lines and even rows the grey between them, with both ends, 125 and 189,
    // brown.
    for (int y = 125; y <= 189; ++y) expectRow(y, y % 2 == 1 ? 4 : 7);
    EXPECT_EQ(page.at(320, 123), 4) << "top of the outline";
    for (int y = 113; y <= 122; ++y) EXPECT_EQ(page.at(320, y), 15) << "marker row " << y;
}

// Nothing brown or grey lies off the disk: no fill leaked out of it.
TEST_F(ViewTest, FillsStayInsideTheDisk) {
    // Labels must be off for this test: the band names beside the disk use attributes 4 and 7 and
    // would count as leaks.
    const Page& page = drawn();
    for (int y = 0; y < kPageHeight_px; ++y) {
        for (int x = 0; x < kPageWidth_px; ++x) {
            const Attribute a = page.at(x, y);
            // The boundary lines may end a pixel outside the outline.
            const double slack = a == 4 ? 2 : 1;
            // The outline is an ellipse 300 wide and 219 high on each side of its centre at (320,
            // 342). Enlarging both axes by the slack accepts a brown pixel up to about 2 outside
            // it and a grey one up to about 1.
            const double dx = (x - 320) / (300 + slack);
            const double dy = (342 - y) / (219 + slack);
            const bool offDisk = y > 342 || dx * dx + dy * dy > 1;
            if (offDisk && (a == 4 || a == 7)) {
                ADD_FAILURE() << "attribute " << int(a) << " at " << x << ", " << y;
                return;
            }
        }
    }
}

TEST_F(ViewTest, FrameLinesAndBoxes) {
    const Page& page = drawn();
    struct Point {
        int x, y;
        Attribute colour;
        const char* what;
    };
    // Most lines are paired with a black pixel just beyond them, which fixes their length or width
    // as well as their place. The -30 tick ends at column 55 because 56 is black, and the marker
    // is two pixels wide because 319 and 322 are.
    const Point points[] = {
        {35, 233, 15, "-30 tick"},      {55, 233, 15, "-30 tick"},
        {56, 233, 0, "-30 tick end"},   {35, 153, 15, "-60 tick"},
        {165, 153, 15, "-60 tick"},     {166, 153, 0, "-60 tick end"},
        {0, 3, 15, "status box"},       {213, 83, 15, "status box"},
        {0, 50, 15, "status box"},      {213, 50, 15, "status box"},
        {100, 83, 15, "status box"},    {5, 10, 0, "status box inside"},
        {220, 3, 15, "menu box"},       {639, 83, 15, "menu box"},
        {220, 50, 15, "menu box"},      {639, 50, 15, "menu box"},
        {500, 3, 15, "menu box"},       {225, 50, 0, "menu box inside"},
        {321, 113, 15, "marker"},       {321, 122, 15, "marker"},
        {319, 118, 0, "beside marker"}, {322, 118, 0, "beside marker"},
        {320, 112, 0, "above marker"},  {580, 170, 15, "pointer"},
        {543, 187, 15, "pointer"},
    };
    for (const Point& p : points) EXPECT_EQ(page.at(p.x, p.y), p.colour) << p.what;
}

TEST_F(ViewTest, FrameTextsStandAtTheirCells) {
    // Character 248 is the degree sign in the PC character set. It may turn negative as a char,
    // which does no harm because textAt makes the same conversion.
    const char degree = static_cast<char>(248);
    struct Placed {
        int row, column;
        std::string text;
    };
    const Placed texts[] = {
        {43, 1, std::string("0") + degree},
        {30, 1, std::string("-30") + degree},
        {20, 1, std::string("-60") + degree},
        {12, 30, "System II Longitude of"},
        {13, 30, " the Central Meridian "},
        {20, 68, "Impact Sites"},
        {21, 68, "Appear Here"},
        {2, 30, "? - Help       M/m - Forward/Reverse by 1 minute"},
        {4, 30, "X - Exit       T/t - Forward/Reverse by 10 minutes"},
        {6, 30, "D - Date       H/h - Forward/Reverse by 1 hour"},
        {8, 30, "C - Current      I - Date and Time of First Impact"},
        {10, 30, "L - Label        A - Animate       G - Grid"},
        {15, 62, "Following"},
        {16, 62, "  Limb"},
        {15, 9, "Preceding"},
        {16, 9, "  Limb"},
        {3, 3, "Local Date :  7/16/1994"},
        {5, 3, "Local Time :  21: 0: 0"},
        {7, 3, "Univ. Date :  7/16/1994"},
        {9, 3, "Univ. Time :  21: 0: 0"},
        {14, 38, std::string("180.00") + degree},
    };
    const Page& page = drawn();
    for (const Placed& t : texts) {
        EXPECT_EQ(textAt(page, t.row, t.column, static_cast<int>(t.text.size())), t.text)
            << "row " << t.row << ", column " << t.column;
    }
    // Exactly two attributes, black and white: a missing glyph would leave only the background
    // bit.
    EXPECT_EQ(cellColours(page, 20, 68), (1u << 0) | (1u << 15));
    EXPECT_EQ(textAt(page, 19, 77, 4), "    ") << "no band names with labels off";
}

TEST_F(ViewTest, LabelsOnShowBandNamesInTheirColoursAndNoPointer) {
    s.labelFlag = 1;
    const Page& page = drawn();
    struct Name {
        int row, column;
        const char* text;
        Attribute colour;
    };
    // Each name is placed to end in column 80, so its start depends on its length. Zones are
    // labelled in grey and belts in brown, matching the bands on the disk.
    const Name names[] = {
        {19, 78, "SPR", 7}, {24, 77, "SSTZ", 7}, {25, 77, "SSTB", 4}, {26, 78, "STZ", 7},
        {29, 78, "STB", 4}, {32, 77, "STrZ", 7}, {37, 78, "SEB", 4},  {42, 79, "EZ", 7},
    };
    for (const Name& n : names) {
        EXPECT_EQ(textAt(page, n.row, n.column, static_cast<int>(std::strlen(n.text))), n.text);
        EXPECT_EQ(cellColours(page, n.row, n.column), (1u << 0) | (1u << n.colour)) << n.text;
    }
    // The space of the impact caption and its pointer has to be blank, not just overprinted in
    // part by the names.
    EXPECT_EQ(textAt(page, 20, 68, 12), std::string(12, ' '));
    EXPECT_EQ(textAt(page, 21, 68, 11), std::string(11, ' '));
    EXPECT_EQ(page.at(580, 170), 0);
    EXPECT_EQ(page.at(543, 187), 0);
    EXPECT_EQ(screen.textColour(), 15);
}

TEST_F(ViewTest, AnimationPromptReplacesTheCommandSummary) {
    s.animating = 1;
    const Page& page = drawn();
    EXPECT_EQ(textAt(page, 6, 40, 22), "Press <Enter> to stop.");
    for (int row = 2; row <= 10; ++row) {
        const std::string expected =
            row == 6 ? std::string(11, ' ') + "Press <Enter> to stop." + std::string(19, ' ')
                     : std::string(52, ' ');
        EXPECT_EQ(textAt(page, row, 29, 52), expected) << row;
    }
    s.animating = 0;
    EXPECT_EQ(textAt(drawn(), 2, 30, 8), "? - Help");
}

// The spot is measured by its light grey rim on the brown South Equatorial Belt.
TEST_F(ViewTest, GreatRedSpotNarrowsTowardsTheLimb) {
    struct Case {
        double delta;
        double halfWidth, halfHeight;  // of the drawn oval, pixels
    };
    const double size = 40;
    const double c68 = std::cos(68 * kDegToRad);
    // At the centre the oval is 40 by 16 pixels on each side, and at -30 degrees its width shrinks
    // by the cosine to 34.6. At 68 degrees the other form applies: about 14.0 wide and 15.0 high,
    // so the spot stands taller than it is wide.
    const Case cases[] = {
        {0, size, double(0.4f) * size},
        {-30, std::cos(30 * kDegToRad) * size, double(0.4f) * size},
        {68, c68 * c68 * size / double(0.4f), c68 * size},
    };
    for (const Case& c : cases) {
        setGreatRedSpot(-15, c.delta, size);
        const Page& page = drawn();
        const DiskPoint centre = projectOnDisk(-15, c.delta, kDegToRad);
        // At latitude -15 the centre is near row 286. With at most 16 pixels of height the whole
        // rim fits between rows 261 and 313, so the box found is the full oval.
        const PixelBox rim = greyInSouthEquatorialBelt(page);
        ASSERT_FALSE(rim.empty()) << c.delta;
        EXPECT_NEAR(rim.left, centre.x - c.halfWidth, 1.01) << c.delta;
        EXPECT_NEAR(rim.right, centre.x + c.halfWidth, 1.01) << c.delta;
        EXPECT_NEAR(rim.top, centre.y - c.halfHeight, 1.01) << c.delta;
        EXPECT_NEAR(rim.bottom, centre.y + c.halfHeight, 1.01) << c.delta;
        EXPECT_EQ(page.at(pixelOf(centre.x), pixelOf(centre.y)), 4) << c.delta;
    }
}

TEST_F(ViewTest, GreatRedSpotIsDrawnUpTo70Degrees) {
    // The limit is inclusive on both sides: exactly 70 degrees is drawn and 70.01 is not.
    for (double delta : {70.0, -70.0}) {
        setGreatRedSpot(-15, delta, 40);
        EXPECT_FALSE(greyInSouthEquatorialBelt(drawn()).empty()) << delta;
    }
    for (double delta : {70.01, -70.01, 180.0}) {
        setGreatRedSpot(-15, delta, 40);
        EXPECT_TRUE(greyInSouthEquatorialBelt(drawn()).empty()) << delta;
    }
}

// On its real latitude the spot straddles the boundary line at row 260; the fill seed 3 pixels
// above the centre paints the part that lies in the South Tropical Zone.
TEST_F(ViewTest, GreatRedSpotFillsAcrossTheBeltBoundary) {
    s.labelFlag = 1;
    setGreatRedSpot(-22, 0, 48);
    const Page& page = drawn();
    const DiskPoint centre = projectOnDisk(-22, 0, kDegToRad);
    ASSERT_EQ(pixelOf(centre.y), 261);
    // These rows are zone grey without the spot, so brown here shows that the fill got past the
    // boundary line. The oval reaches about 19 rows up from 261, which leaves row 238 outside it.
    for (int y = 250; y <= 259; ++y) EXPECT_EQ(page.at(320, y), 4) << y;
    EXPECT_EQ(page.at(320, 238), 7) << "zone above the spot";
    EXPECT_EQ(page.at(200, 250), 7) << "zone beside the spot";
    EXPECT_EQ(textAt(page, 34, 40, 3), "GRS");
    EXPECT_EQ(cellColours(page, 34, 40), (1u << 0) | (1u << 4));
    EXPECT_EQ(screen.textColour(), 15);
}

// Too low to hold the raised seed, a small spot is filled from its centre: the seed must never
// fall outside the oval and paint the zone around it.
TEST_F(ViewTest, SmallGreatRedSpotDoesNotPaintItsZone) {
    // Half the height is 0.4 * 5 = 2 pixels, so a seed 3 above the centre would lie outside the
    // rim. The two grey pixels below are in the same zone but away from the spot, where a leaked
    // fill would reach.
    setGreatRedSpot(-25, 0, 5);
    const Page& page = drawn();
    const DiskPoint centre = projectOnDisk(-25, 0, kDegToRad);
    EXPECT_EQ(page.at(pixelOf(centre.x), pixelOf(centre.y)), 4);
    EXPECT_EQ(page.at(200, 250), 7);
    EXPECT_EQ(page.at(320, 240), 7);
}

TEST_F(ViewTest, EmptyFeatureTableStillDrawsRowOneHarmlessly) {
    // Moving the meridian to 0 undoes the fixture's 180 degrees, so the empty row now passes the
    // longitude test. Its zero size must not let a fill run over the zone.
    s.cmLongitude = 0;  // row 1 of zeros: on the central meridian, on the equator, size 0
    const Page& page = drawn();
    EXPECT_EQ(page.at(320, 335), 7);
    EXPECT_EQ(page.at(100, 330), 7);
}

TEST_F(ViewTest, WhiteSpotIsGreyWithABrownRimAndItsLabel) {
    s.labelFlag = 1;
    // Reserves row 1, which is empty and on the far side, so the white spot gets row 2.
    s.featureCount = 1;
    addWhiteSpot("Z1", -15, 20, 20);
    const Page& page = drawn();
    const DiskPoint c = projectOnDisk(-15, 20, kDegToRad);
    const int cx = pixelOf(c.x);
    const int cy = pixelOf(c.y);
    EXPECT_EQ(page.at(cx, cy), 7);
    EXPECT_EQ(page.at(cx - 18, cy), 7);
    EXPECT_EQ(page.at(cx + 20, cy), 4);
    EXPECT_EQ(page.at(cx - 20, cy), 4);
    EXPECT_EQ(page.at(cx, cy - 11), 4);
    EXPECT_EQ(page.at(cx, cy - 9), 7);
    EXPECT_EQ(page.at(cx, cy - 13), 4) << "belt above the spot";
    const PixelBox grey = greyInSouthEquatorialBelt(page);
    EXPECT_NEAR(grey.left, c.x - 19, 1.01);
    EXPECT_NEAR(grey.right, c.x + 19, 1.01);
    // The label's cell comes from the centre: y near 285.7 gives 37.7, so row 38, and x near 419.1
    // gives 52.4, so column 52.
    const int row = static_cast<int>(roundHalfEven(c.y * 45 / 350 + 1));
    const int column = static_cast<int>(roundHalfEven(c.x * 80 / 640));
    EXPECT_EQ(textAt(page, row, column, 2), "Z1");

    // Redrawing with labels off must leave the cells blank, even though the page may hold an
    // earlier picture.
    s.labelFlag = 0;
    EXPECT_EQ(textAt(drawn(), row, column, 2), "  ");
}

// The whole width of a white spot must lie inside the limb on its row; touching it is allowed.
TEST_F(ViewTest, WhiteSpotCrossingTheLimbIsLeftOut) {
    const double rowHalfWidth = projectOnDisk(-15, 0, kDegToRad).halfWidth;
    struct Case {
        double delta, size;
        bool drawn;
    };
    // At the centre a size equal to the row's half-width just touches the limb, and the next
    // larger double crosses it. At 60 degrees the centre is about 251 pixels out, and 251 + 10
    // stays within 290. At 80 degrees it is about 285, and 295 does not.
    const Case cases[] = {
        {0, rowHalfWidth, true}, {0, std::nextafter(rowHalfWidth, 1e9), false},
        {60, 10, true},          {80, 10, false},
        {-80, 10, false},
    };
    for (const Case& c : cases) {
        // Resetting the count makes every case overwrite row 2 instead of adding another spot.
        s.featureCount = 1;
        addWhiteSpot("W", -15, c.delta, c.size);
        EXPECT_EQ(!greyInSouthEquatorialBelt(drawn()).empty(), c.drawn) << c.delta << " " << c.size;
    }
}

// Labels never scroll the view: row 43 without its line break, cut at column 80; beyond the grid
// nothing.
TEST_F(ViewTest, WhiteSpotLabelsKeepInsideTheTextGrid) {
    s.labelFlag = 1;
    s.featureCount = 1;
    addWhiteSpot("ROW43", -4.22, 0, 2);           // label row 43
    addWhiteSpot("BEYOND", -2.5, -30, 2);         // label row 44
    addWhiteSpot("LONGLABELTEXT", -4.22, 60, 2);  // row 43, column 71
    const Page& page = drawn();
    ASSERT_EQ(roundHalfEven(diskRow(-4.22, kDegToRad) * 45 / 350 + 1), 43);
    ASSERT_EQ(roundHalfEven(diskRow(-2.5, kDegToRad) * 45 / 350 + 1), 44);
    EXPECT_EQ(textAt(page, 43, 40, 5), "ROW43");
    // The centre is near x = 579, which gives column 72 and room for 9 characters, so only
    // "LONGLABEL" remains.
    const int longColumn =
        static_cast<int>(roundHalfEven(projectOnDisk(-4.22, 60, kDegToRad).x / 8));
    const int room = 81 - longColumn;
    ASSERT_LT(room, 13) << "the label must run past column 80";
    EXPECT_EQ(textAt(page, 43, longColumn, room), std::string("LONGLABELTEXT").substr(0, room));
    // A line break after row 43, or text running past column 80 there, would move the whole grid
    // up. The command summary and the 0 of the scale must therefore still be in their rows.
    EXPECT_EQ(textAt(page, 2, 30, 8), "? - Help") << "the text rows did not scroll";
    EXPECT_EQ(textAt(page, 43, 1, 1), "0");
    EXPECT_EQ(textDump(page).find("BEYOND"), std::string::npos);
}

TEST_F(ViewTest, SpotsNorthOfTheEquatorAreNotDrawn) {
    s.labelFlag = 1;
    // Just north of the equator each would reach the rows below the text grid.
    setGreatRedSpot(1, 0, 40);
    addWhiteSpot("NORTH", 1, 30, 10);
    // In August the time gate is open, so only the latitude can keep this impact off the picture.
    setUt(1994, 8, 1, 0, 0);
    addImpact("N", 16, 20, 13, 1, -30, 12);
    const Page& page = drawn();
    // The 43 text rows of 8 pixels end at row 343, so nothing the program draws belongs from 344
    // down. At +1 degree a spot's centre would be near row 346.
    for (int y = 344; y < kPageHeight_px; ++y) {
        for (int x = 0; x < kPageWidth_px; ++x) ASSERT_EQ(page.at(x, y), 0) << x << ", " << y;
    }
    EXPECT_EQ(textDump(page).find("NORTH"), std::string::npos);
    EXPECT_EQ(textAt(page, 34, 40, 3), "   ");
    EXPECT_EQ(textAt(page, 23, 41, 1), " ");
}

TEST_F(ViewTest, ImpactSiteAppearsFromTheMinuteOfImpact) {
    s.labelFlag = 1;
    addImpact("A", 16, 20, 13, -44, 10, 12);
    const DiskPoint c = projectOnDisk(-44, 10, kDegToRad);
    const int cx = pixelOf(c.x);
    const int cy = pixelOf(c.y);
    // Impact labels all stand in text row 23, and their column is one further right than the white
    // spots' formula gives: x near 357.5 leads to 45.7, so column 46.
    const int column = static_cast<int>(roundHalfEven(c.x * 80 / 640 + 1));
    struct Case {
        double year, month, day, hour, minute;
        bool shown;
    };
    const Case cases[] = {
        {1994, 7, 16, 20, 12, false}, {1994, 7, 16, 20, 13, true}, {1994, 8, 2, 3, 0, true},
        {1994, 6, 30, 23, 59, false}, {1995, 1, 1, 0, 0, true},    {1993, 9, 1, 0, 0, false},
    };
    // The cases jump back and forth in time, so a site must also vanish again when the clock is
    // set to before its impact.
    for (const Case& k : cases) {
        setUt(k.year, k.month, k.day, k.hour, k.minute);
        const Page& page = drawn();
        const std::string when = std::to_string(int(k.month)) + "/" + std::to_string(int(k.day)) +
                                 " " + std::to_string(int(k.hour)) + ":" +
                                 std::to_string(int(k.minute));
        EXPECT_EQ(page.at(cx, cy) == 0, k.shown) << when;
        EXPECT_EQ(textAt(page, 23, column, 1), k.shown ? "A" : " ") << when;
    }
    // A black oval 12 wide and 6 high on each side.
    setUt(1994, 7, 16, 21, 0);
    const Page& page = drawn();
    // The samples at 11 and 5 pixels lie inside the oval, those at 14 and 8 outside. The outer two
    // must show the disk again.
    EXPECT_EQ(page.at(cx - 11, cy), 0);
    EXPECT_EQ(page.at(cx + 11, cy), 0);
    EXPECT_EQ(page.at(cx, cy - 5), 0);
    EXPECT_NE(page.at(cx, cy - 8), 0);
    EXPECT_NE(page.at(cx - 14, cy), 0);
}

// At -5.5 hours an impact of 16 July 20:13 UT happens at 01:43 local time on 17 July, and one
// of 1 July 00:10 UT at 05:40 local, when the UT date has just passed the July gate.
TEST_F(ViewTest, ImpactSitesAppearAtTheirUtMinuteUnderAHalfHourOffset) {
    addImpact("A", 16, 20, 13, -44, 10, 12);
    addImpact("B", 1, 0, 10, -44, -30, 12);
    const DiskPoint a = projectOnDisk(-44, 10, kDegToRad);
    const DiskPoint b = projectOnDisk(-44, -30, kDegToRad);
    // UT is local time plus this offset. 17 July 01:43 becomes 16 July 20:13, while 20:13 local on
    // the 16th is only 14:43 UT, too early for site A.
    s.utOffsetHours = -5.5;
    const struct {
        double day, hour, minute;
        bool aShown, bShown;
    } cases[] = {
        {1, 5, 39, false, false}, {1, 5, 40, false, true},  {1, 5, 45, false, true},
        {17, 1, 42, false, true}, {17, 1, 43, true, true},  {16, 20, 13, false, true},
        {17, 2, 0, true, true},   {30, 23, 59, true, true},
    };
    for (const auto& k : cases) {
        s.localYear = 1994;
        s.localMonth = 7;
        s.localDay = k.day;
        s.localHour = k.hour;
        s.localMinute = k.minute;
        s.localSecond = 0;
        // The UT fields come from the local ones here, unlike in setUt. All the local fields are
        // written again for each case, because normalising may have changed them.
        normaliseTime(program);
        const Page& page = drawn();
        const std::string when = std::to_string(int(k.day)) + " July " +
                                 std::to_string(int(k.hour)) + ":" + std::to_string(int(k.minute));
        EXPECT_EQ(page.at(pixelOf(a.x), pixelOf(a.y)) == 0, k.aShown) << when;
        EXPECT_EQ(page.at(pixelOf(b.x), pixelOf(b.y)) == 0, k.bShown) << when;
    }
}

TEST_F(ViewTest, ImpactSitesOnlyOnTheNearSideAndWithoutLimbTest) {
    setUt(1994, 8, 1, 0, 0);
    addImpact("FAR", 16, 20, 13, -44, -90.5, 12);
    addImpact("EDGE", 16, 20, 13, -44, 88, 18);
    const Page& page = drawn();
    // At -90.5 degrees the centre would fall near x = 104, so column 110 would lie inside the
    // 12-pixel oval if the site were drawn.
    EXPECT_EQ(page.at(110, 191), 7) << "no site beyond the preceding limb";
    const DiskPoint edge = projectOnDisk(-44, 88, kDegToRad);
    // A white spot in this position would be left out, because its width does not fit inside the
    // limb. Impact sites are drawn all the same.
    EXPECT_GT(edge.x + 18, 320 + edge.halfWidth) << "the oval reaches past the limb";
    EXPECT_EQ(page.at(pixelOf(edge.x), pixelOf(edge.y)), 0);
    // The sky beyond the limb is black as well. This pixel is well inside the disk, where the
    // zone's grey would show if the site were missing.
    EXPECT_EQ(page.at(pixelOf(edge.x) - 15, pixelOf(edge.y)), 0);
}

TEST_F(ViewTest, SpotLabelsFollowTheLabelFlag) {
    setGreatRedSpot(-22, 0, 48);
    addWhiteSpot("Z1", -15, 30, 10);
    setUt(1994, 8, 1, 0, 0);
    addImpact("Q9", 18, 7, 33, -44, -20, 12);
    // textDump returns a string of its own, so the next draw cannot change what was recorded with
    // labels off.
    const std::string off = textDump(drawn());
    s.labelFlag = 1;
    const std::string on = textDump(drawn());
    for (const char* label : {"GRS", "Z1", "Q9"}) {
        EXPECT_EQ(off.find(label), std::string::npos) << label;
        EXPECT_NE(on.find(label), std::string::npos) << label;
    }
}

// The program with the shipped data file and start-up's constants, on the 43-row grid, at a
// time of 16 July 1994 (local time is UT) that the case sets.
struct ShippedRun {
    // Declared in the order they depend on each other, as members are initialised in that order.
    FakeHost host;
    ScreenServices screen{host, std::filesystem::path(VELORIN_SOURCE_DIR) / "data"};
    Program program{ProgramState{}, screen};
    ProgramState& s = program.state;

    ShippedRun() {
        setStartValues(s);
        screen.setGraphicsMode(0, 0);
        screen.setTextRows(43);
        readDataFile(program);
        s.localYear = 1994;
        s.localMonth = 7;
        s.localDay = 16;
        // Keeps the redraw from following the host's clock, so the time is the one passed to at().
        s.manualTime = 1;
    }
    void at(double hour, double minute) {
        // The minutes may exceed 59, since normaliseTime carries them over: at(0, 1240) stands for
        // 20:40. The day is not written here and carries on from the call before. The central
        // meridian is computed last because it depends on the normalised time.
        s.localHour = hour;
        s.localMinute = minute;
        normaliseTime(program);
        computeCentralMeridian(program);
    }
    // The redraw's fatal message, or "" when it returns.
    std::string draw(ViewBackground background) {
        try {
            drawView(program, background);
        } catch (const FatalError& error) {
            // Turning the failure into text lets two runs be compared even when the redraw gives
            // up partway.
            return error.what();
        }
        return "";
    }
};

::testing::AssertionResult sameScreens(const ShippedRun& expected, const ShippedRun& actual) {
    // Looks at all pages, not just the visible one, so a copy made onto the wrong page is caught
    // too.
    for (int n = 0; n < kPageCount; ++n) {
        const Page& e = expected.screen.page(n);
        const Page& a = actual.screen.page(n);
        if (e.pixels != a.pixels || e.cells != a.cells || e.text_rows != a.text_rows) {
            return ::testing::AssertionFailure() << "page " << n << " differs";
        }
    }
    const auto where = [](const ShippedRun& r) {
        // Compares what the pages themselves do not show but the next redraw or print depends on.
        return std::tuple(r.screen.cursorRow(), r.screen.cursorColumn(), r.screen.drawPage(),
                          r.screen.shownPage(), r.screen.textColour(), r.screen.palette(),
                          r.s.frontPage, r.s.backPage, r.s.lastClockText);
    };
    if (where(expected) != where(actual)) {
        return ::testing::AssertionFailure() << "cursor, pages, colours or state differ";
    }
    return ::testing::AssertionSuccess();
}

// The disk, bands, hatching and latitude scale copied in where that is possible give exactly the
// screens that drawing them every time gives: pixels, recorded characters, cursor and state.
TEST(ViewBackground, CopiedAsDrawn) {
    struct Case {
        const char* what;
        void (*set)(ShippedRun&);
    };
    // The functions capture nothing, so they convert to plain function pointers. They run again at
    // every step, so the exchange of the label flags switches the labels on and off in turn. The
    // values of 1e300 make the status text far longer than its box, which tests whether the copied
    // background still matches what lies beneath.
    const Case cases[] = {
        {"manual time, labels off", [](ShippedRun&) {}},
        {"labels on", [](ShippedRun& r) { std::swap(r.s.labelFlag, r.s.labelFlagOther); }},
        {"animating", [](ShippedRun& r) { r.s.animating = 1; }},
        {"following the clock in the same second",
         [](ShippedRun& r) {
             r.s.manualTime = 0;
             // Storing the current clock text as the last one seen makes the redraw find no new
             // second.
             r.s.lastClockText = r.screen.clockTimeText();
         }},
        {"following the clock into a new second", [](ShippedRun& r) { r.s.manualTime = 0; }},
        {"status rows running on over the box",
         [](ShippedRun& r) { r.s.utYear = r.s.localYear = 1e300; }},
        {"status rows running down over the disk",
         [](ShippedRun& r) { r.s.utHour = r.s.localMinute = r.s.localSecond = 1e300; }},
        {"another text colour", [](ShippedRun& r) { r.screen.setTextColour(4); }},
        {"one page for both", [](ShippedRun& r) { r.s.frontPage = r.s.backPage = 1; }},
        {"the 25-row grid", [](ShippedRun& r) { r.screen.setTextRows(25); }},
    };
    for (const Case& c : cases) {
        // A fresh pair for each case, kept through all its steps, so later redraws work on pages
        // that already hold earlier pictures.
        ShippedRun copied;
        ShippedRun drawn;
        // A day in steps of 40 minutes: the Great Red Spot and the impact sites come and go.
        for (double minutes = 20 * 60; minutes <= 44 * 60; minutes += 40) {
            for (ShippedRun* run : {&copied, &drawn}) {
                run->at(0, minutes);
                // Has to follow at(), which normalises the time: set before it, the extreme values
                // would not reach the redraw as given.
                c.set(*run);
            }
            const std::string error = drawn.draw(ViewBackground::DrawnAfresh);
            // A case may fail with a fatal error, but then both ways must give the same message
            // and leave the same screens behind.
            EXPECT_EQ(copied.draw(ViewBackground::FromCache), error) << c.what;
            ASSERT_TRUE(sameScreens(drawn, copied)) << c.what << ", minute " << minutes;
        }
    }
}

// Through the command loop: each L exchanges the label flags and redraws at once.
TEST(LabelCommand, TogglesTheLabelsAndRedraws) {
    test::Session session;
    // The first dump is taken before any L and the second between the two, so the run ends with
    // labels off again. The fixed local time makes the dumps comparable.
    const HeadlessResult& result =
        session.run("\r{text off.txt}L{text on.txt}L", LocalTime{1994, 7, 16, 21, 0, 0.0});

    ASSERT_EQ(result.exitStatus, 0) << result.error;
    const std::string off = session.dump("off.txt");
    const std::string on = session.dump("on.txt");
    EXPECT_NE(off.find("Impact Sites"), std::string::npos);
    EXPECT_EQ(off.find("SEB"), std::string::npos);
    EXPECT_NE(on.find("SEB"), std::string::npos);
    EXPECT_NE(on.find("GRS"), std::string::npos);
    EXPECT_EQ(on.find("Impact Sites"), std::string::npos);
    // The second L must bring back the first picture character for character, and the two flags
    // must be back in their starting places.
    EXPECT_EQ(result.textDump, off);
    EXPECT_EQ(result.state.labelFlag, 0);
    EXPECT_EQ(result.state.labelFlagOther, 1);
}

}  // namespace
}  // namespace velorin
