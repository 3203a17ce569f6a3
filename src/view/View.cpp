// The main view. Every redraw builds a complete picture on the page that is not on display and
// then shows it, so no half-drawn picture is ever seen: the half disk with its outline and
// equator, filled light grey; the band boundaries, with the belts between some of them filled
// brown; the hatched polar region; the spots; and the frame texts. Nothing is kept between
// calls. Attribute 4 is shown as EGA brown (20) for the whole run from the first redraw on.

#include "view/View.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/Draw.h"
#include "screens/Status.h"
#include "view/Disk.h"
#include "view/FrameTexts.h"
#include "view/Spots.h"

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

}  // namespace

void drawView(Program& program) {
    ProgramState& s = program.state;
    ScreenServices& screen = program.screen;
    std::swap(s.frontPage, s.backPage);
    screen.setGraphicsMode(static_cast<int>(s.frontPage), static_cast<int>(s.backPage));
    screen.clearScreen();
    refreshStatus(program);
    screen.setPalette(kBrown, 20);
    drawLatitudeScale(screen);
    drawDisk(screen, s.pi);
    drawBands(screen, s.degToRad);
    drawPolarHatching(screen);
    drawGreatRedSpot(program);
    drawWhiteSpots(program);
    drawImpactSites(program);
    drawFrameTexts(program);
    screen.setGraphicsMode(static_cast<int>(s.backPage), static_cast<int>(s.frontPage));
}

}  // namespace velorin
