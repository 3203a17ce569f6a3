// The main view. Every redraw builds a complete picture on the page that is not on display and
// then shows it, so no half-drawn picture is ever seen: the half disk with its outline and
// equator, filled light grey; the band boundaries, with the belts between some of them filled
// brown; the hatched polar region; the spots; and the frame texts. Attribute 4 is shown as EGA
// brown (20) for the whole run from the first redraw on.
//
// The latitude scale, the disk, the bands and the hatching depend only on the program's constants
// and the text colour, so they are drawn once on a page of their own and copied in at each
// redraw. They lie below the status block that the redraw prints before them, and nothing they
// draw reads what lies there, so the copy is the picture drawing them afresh would give; the
// services refuse the copy when the rows it covers are not blank, and the redraw then draws them.

#include "view/View.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ega/Draw.h"
#include "view/Disk.h"
#include "view/FrameTexts.h"
#include "view/Spots.h"
#include "view/Status.h"

namespace velorin {
namespace {

constexpr int kBrown = 4;
constexpr int kLightGrey = 7;
constexpr int kWhite = 15;
constexpr char kDegreeSign = static_cast<char>(248);

struct BandBoundary {
    double latitude_deg;
    std::optional<double> fillOffset_px;  // set where the band to the north is a belt
};

// From the equator southwards; each comment names the band between the boundary and the one
// before it (the equator for the first). A belt's fill seed lies a row or two north of (below)
// its boundary line.
const BandBoundary kBandBoundaries[] = {
    {double(-7.4f), std::nullopt},   // Equatorial Zone
    {double(-22.2f), 2},             // South Equatorial Belt
    {double(-29.0f), std::nullopt},  // South Tropical Zone
    {double(-36.7f), 2},             // South Temperate Belt
    {double(-40.7f), std::nullopt},  // South Temperate Zone
    {double(-41.7f), 1},             // South South Temperate Belt, three rows high
};

// The South Polar Region: every other row from just below the outline's top.
constexpr double kFirstHatchRow_px = 125;
constexpr double kHatchRowLimit_px = 190;

void drawLatitudeScale(ScreenServices& screen) {
    const std::string degree(1, kDegreeSign);
    screen.moveCursor(43, 1);
    screen.printText("0" + degree, NewLine::No);
    screen.moveCursor(30, 1);
    screen.printText("-30" + degree, NewLine::No);
    screen.moveCursor(20, 1);
    screen.printText("-60" + degree, NewLine::No);
    screen.drawLine(55, 233, 35, 233, kWhite);
    screen.drawLine(165, 153, 35, 153, kWhite);
}

void drawDisk(ScreenServices& screen, double pi) {
    screen.drawCircle(kDiskCentreX_px, kEquatorY_px, kEquatorialRadius_px, kBrown,
                      Arc{0, static_cast<float>(pi)});
    screen.drawLine(kDiskCentreX_px - kEquatorialRadius_px, kEquatorY_px,
                    kDiskCentreX_px + kEquatorialRadius_px, kEquatorY_px, kBrown);
    screen.floodFill(kDiskCentreX_px, kEquatorY_px - 7, kLightGrey, kBrown);
}

// Each boundary line reaches one pixel past the half width on both sides so that it meets the
// outline and the belt fills stay inside their belts.
void drawBands(ScreenServices& screen, double degToRad) {
    for (const BandBoundary& boundary : kBandBoundaries) {
        const double spotY = diskRow(boundary.latitude_deg, degToRad);
        const double halfWidth = diskHalfWidth(spotY);
        screen.drawLine(kDiskCentreX_px - halfWidth - 1, spotY, kDiskCentreX_px + halfWidth + 1,
                        spotY, kBrown);
        if (boundary.fillOffset_px) {
            screen.floodFill(kDiskCentreX_px, spotY + *boundary.fillOffset_px, kBrown, kBrown);
        }
    }
}

void drawPolarHatching(ScreenServices& screen) {
    for (double hatchY = kFirstHatchRow_px; hatchY <= kHatchRowLimit_px; hatchY += 2) {
        const double halfWidth = diskHalfWidth(hatchY);
        screen.drawLine(kDiskCentreX_px - halfWidth, hatchY, kDiskCentreX_px + halfWidth, hatchY,
                        kBrown);
    }
}

void drawBackground(ScreenServices& screen, const ProgramState& s) {
    drawLatitudeScale(screen);
    drawDisk(screen, s.pi);
    drawBands(screen, s.degToRad);
    drawPolarHatching(screen);
}

// A host for services that only draw.
class NoHost : public Host {
public:
    void present(const Page&, const Palette&, DisplayMode) override {}
    std::string pollKey() override { return ""; }
    void waitForInput(int) override {}
    LocalTime readClock() override { return {}; }
};

// The background drawn once, and what it was drawn with.
struct Background {
    double pi = 0;
    double degToRad = 0;
    int textColour = 0;
    Layer layer;
    int firstRow = 1;   // the first text row it touches
    int cursorRow = 1;  // where its texts leave the cursor
    int cursorColumn = 1;

    bool drawnWith(const ProgramState& s, int colour) const {
        return pi == s.pi && degToRad == s.degToRad && textColour == colour;
    }
};

// The first text row of `page` that holds a pixel of an attribute other than 0 or a recorded
// character; rows + 1 when none does.
int firstTouchedRow(const Page& page, const TextGrid& grid) {
    auto blank = [&](int row) {
        const auto cells = page.cells.begin() + (row - 1) * grid.columns;
        const auto pixels = page.pixels.begin() + (row - 1) * grid.cell_height_px * kPageWidth_px;
        return std::all_of(cells, cells + grid.columns, [](std::uint8_t c) { return c == ' '; }) &&
               std::all_of(pixels, pixels + grid.cell_height_px * kPageWidth_px,
                           [](Attribute a) { return a == 0; });
    };
    int row = 1;
    while (row <= grid.rows && blank(row)) ++row;
    return row;
}

// On a blank page of the main view's grid. Attribute 0 is drawn only inside the text cells
// printed, so the first row the background touches is the first that is not blank.
std::unique_ptr<Background> drawnBackground(const ProgramState& s, int textColour) {
    NoHost host;
    ScreenServices screen(host);
    screen.setGraphicsMode(0, 0);
    screen.setTextRows(kGrid43Rows.rows);
    screen.setTextColour(textColour);
    drawBackground(screen, s);
    return std::make_unique<Background>(Background{
        s.pi, s.degToRad, textColour, Layer(screen.page(0)),
        firstTouchedRow(screen.page(0), kGrid43Rows), screen.cursorRow(), screen.cursorColumn()});
}

// Copies the background in when the services allow it; false when it must be drawn.
bool copyBackground(ScreenServices& screen, const ProgramState& s) {
    thread_local std::unique_ptr<Background> cached;
    const int colour = screen.textColour();
    if (!cached || !cached->drawnWith(s, colour)) cached = drawnBackground(s, colour);
    if (cached->cursorColumn > kGrid43Rows.columns) return false;  // a pending cursor
    if (!screen.copyTextRows(cached->layer, cached->firstRow)) return false;
    screen.moveCursor(cached->cursorRow, cached->cursorColumn);
    return true;
}

}  // namespace

void drawView(Program& program, ViewBackground background) {
    ProgramState& s = program.state;
    ScreenServices& screen = program.screen;
    std::swap(s.frontPage, s.backPage);
    screen.setGraphicsMode(static_cast<int>(s.frontPage), static_cast<int>(s.backPage));
    screen.clearScreen();
    refreshStatus(program);
    screen.setPalette(kBrown, 20);
    if (background == ViewBackground::DrawnAfresh || !copyBackground(screen, s)) {
        drawBackground(screen, s);
    }
    drawGreatRedSpot(program);
    drawWhiteSpots(program);
    drawImpactSites(program);
    drawFrameTexts(program);
    screen.setGraphicsMode(static_cast<int>(s.backPage), static_cast<int>(s.frontPage));
}

}  // namespace velorin
