/*
 * Draws the marks that moonDiskMarks gives for the displayed instant. Each mark is dropped if it
 * lies on the far side or the northern half, otherwise projected like a spot and filled as an
 * ellipse of horizontal lines. The lines are clipped to the limb and stop above the equator, so a
 * mark at the edge does not spill off the planet.
 */
#include "view/MoonMarks.h"

#include <algorithm>
#include <cmath>

#include "observing/MoonEvents.h"
#include "observing/Tracks.h"
#include "view/Disk.h"

namespace velorin {

namespace {

constexpr int kShadowColour = 0;
constexpr int kMoonColour = 15;
constexpr double kPixelsPerKm = kEquatorialRadius_px / kJupiterEquatorialRadius_km;

// A filled ellipse, row by row, kept inside the half disk.
void fillEllipse(ScreenServices& screen, double x, double y, double halfWidth, double halfHeight,
                 int colour) {
    const int top = static_cast<int>(std::ceil(y - halfHeight));
    const int bottom = static_cast<int>(std::floor(y + halfHeight));
    for (int row = top; row <= bottom; ++row) {
        if (row >= kEquatorY_px) break;
        // A height of zero would divide by zero; the row is then taken as the middle one.
        const double v = halfHeight > 0 ? (row - y) / halfHeight : 0;
        const double half = halfWidth * std::sqrt(std::max(0.0, 1 - v * v));
        const double limb = diskHalfWidth(row);
        // Clipping can leave the left end beyond the right one; that row is skipped.
        const double left = std::max(std::round(x - half), std::ceil(kDiskCentreX_px - limb));
        const double right = std::min(std::round(x + half), std::floor(kDiskCentreX_px + limb));
        if (left <= right) screen.drawLine(left, row, right, row, colour);
    }
}

}  // namespace

void drawMoonMarks(Program& program) {
    const ProgramState& s = program.state;
    // The partition below is stable, so shadows and moons each keep the order given here.
    std::vector<DiskMark> marks = moonDiskMarks(instantOnDisplay(s));
    // Shadows first, so that a moon in transit stands over a shadow it covers.
    std::stable_partition(marks.begin(), marks.end(), [](const DiskMark& m) { return m.shadow; });
    for (const DiskMark& mark : marks) {
        // At 90 degrees the mark is on the limb with no width left; beyond that it is behind the
        // planet.
        if (std::abs(mark.deltaLongitude_deg) >= 90) continue;
        if (!isOnSouthernHalf(mark.latitude_deg, s.degToRad)) continue;
        const DiskPoint spot = projectOnDisk(mark.latitude_deg, mark.deltaLongitude_deg, s.degToRad);
        const double radius_px = mark.radius_km * kPixelsPerKm;
        // The width shrinks with the cosine: at 60 degrees from the meridian it is half.
        const double halfWidth = radius_px * std::cos(mark.deltaLongitude_deg * s.degToRad);
        const double halfHeight =
            radius_px * std::cos(mark.latitude_deg * s.degToRad) / kVerticalFactor;
        // Half a pixel each way is the least that surely covers one pixel row, so a strongly
        // foreshortened mark stays visible.
        fillEllipse(program.screen, spot.x, spot.y, std::max(halfWidth, 0.5),
                    std::max(halfHeight, 0.5), mark.shadow ? kShadowColour : kMoonColour);
    }
}

}  // namespace velorin
