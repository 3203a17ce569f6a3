/*
 * Draws the Great Red Spot, the white spots and the impact sites, and prints their labels when
 * labelFlag is 1. Each routine takes a spot's longitude relative to the central meridian, drops
 * what is too far round or north of the equator, projects the rest, then draws an outline, fills
 * it and draws the outline again in its final colour. The first outline must have the colour at
 * which the fill stops, so these three steps cannot change places. Impact sites must also have
 * happened by the displayed UT.
 */
#include "view/Spots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ega/Draw.h"
#include "observing/Tracks.h"
#include "time/Calendar.h"
#include "view/Disk.h"

namespace velorin {
namespace {

constexpr double kGreatRedSpotLimit_deg = 70;
constexpr double kNearSideLimit_deg = 90;
constexpr double kGreatRedSpotHeightRatio = double(0.4f);
constexpr double kWhiteSpotAspect = double(0.55f);
constexpr double kImpactAspect = 0.5;
constexpr int kGreatRedSpotLabelRow = 34;
constexpr int kImpactLabelRow = 23;
constexpr int kLastTextRow = 43;
constexpr int kTextColumns = 80;
// The Great Red Spot is filled from 3 pixels above its centre, so that a band boundary through
// the centre does not stop the fill. An oval too low to hold that seed is filled from its centre
// instead: a seed outside the oval would paint the whole band around it.
constexpr double kGreatRedSpotSeedAbove_px = 3;
constexpr double kLowestOvalForRaisedSeed_px = 6;

double textColumnOf(double x_px) { return x_px * 80 / 640; }

// Prints a spot's label at (row, column), followed by a line break, keeping every character and
// the line break inside the text grid: nothing is printed on a row beyond it, and what would run
// past column 80 of the last row is cut.
void printLabel(ScreenServices& screen, double row, double column, const std::string& text) {
    // The negated test also refuses NaN, which must not reach the casts to int.
    if (!(row >= 1 && row <= kLastTextRow && column >= 1 && column <= kTextColumns)) return;
    const int r = static_cast<int>(row);
    const int c = static_cast<int>(column);
    // Counts the cells from the start position to the end of the grid: row 43, column 75 leaves 6,
    // and row 42 at the same column leaves 86.
    const std::size_t room =
        static_cast<std::size_t>((kLastTextRow - r) * kTextColumns + (kTextColumns - c + 1));
    screen.moveCursor(r, c);
    screen.printText(std::string_view(text).substr(0, room), NewLine::No);
    // The break is left out once the cursor is on the last row, where it would lead out of the
    // grid.
    if (screen.cursorRow() < kLastTextRow) screen.printText("", NewLine::Yes);
}

UtMinute utMinuteOf(const ProgramState& s) {
    const CalendarFields ut = utClockReading(
        {s.localYear, s.localMonth, s.localDay, s.localHour, s.localMinute, s.localSecond},
        {s.utYear, s.utMonth, s.utDay, s.utHour}, s.utOffsetHours);
    return {ut.year, ut.month, ut.day, ut.hour, ut.minute};
}

bool beforeJuly1994(const UtMinute& now) {
    return now.year < 1994 || (now.year == 1994 && now.month < 7);
}

}  // namespace

// One turn is enough only if the inputs are less than 540 degrees apart, as two longitudes in [0,
// 360) are. 350 against 10 gives 340, then -20; 5 against 355 gives -350, then 10.
double longitudeDifference(double longitude_deg, double cmLongitude_deg) {
    double difference = longitude_deg - cmLongitude_deg;
    if (difference < -180) difference += 360;
    if (difference > 180) difference -= 360;
    return difference;
}

// An impact time holds only day, hour and minute within July 1994, so the first two tests settle
// all other months before those are compared. The minute of the impact itself counts as happened.
bool impactHasHappened(const ImpactTime& impact, const UtMinute& now) {
    if (beforeJuly1994(now)) return false;
    if (now.year > 1994 || now.month > 7) return true;
    if (impact.day != now.day) return impact.day < now.day;
    if (impact.hour != now.hour) return impact.hour < now.hour;
    return impact.minute <= now.minute;
}

void drawGreatRedSpot(Program& program) {
    const ProgramState& s = program.state;
    ScreenServices& screen = program.screen;
    const FeatureTable& features = s.featureTable;
    // Features move with time, so the longitude is asked for at the displayed instant. Entry 1 of
    // the table is the Great Red Spot.
    const double deltaLongitude =
        longitudeDifference(featureLongitudeAt(s, 1, instantOnDisplay(s)), s.cmLongitude);
    // This limit also keeps the cosine below at 0.34 or more, so the division for the aspect stays
    // harmless.
    if (std::abs(deltaLongitude) > kGreatRedSpotLimit_deg) return;
    if (!isOnSouthernHalf(features.latitude[1], s.degToRad)) return;
    const DiskPoint spot = projectOnDisk(features.latitude[1], deltaLongitude, s.degToRad);
    const double size = features.size[1];
    const double c = std::cos(deltaLongitude * s.degToRad);
    const double radius = c * size;
    const double aspect = kGreatRedSpotHeightRatio / c;
    // The half-height is radius times aspect, 0.4 of the size, as long as the aspect is at most 1.
    // Past about 66 degrees the cosine falls below 0.4 and the radius itself becomes the height. A
    // size of 20 near the meridian gives 8 and the raised seed; a size of 14 gives 5.6 and the
    // centre.
    const double ovalHeight_px = size * std::min(kGreatRedSpotHeightRatio, c);
    const double seedY =
        ovalHeight_px >= kLowestOvalForRaisedSeed_px ? spot.y - kGreatRedSpotSeedAbove_px : spot.y;
    // Colour 4 serves as both border and filling; the grey outline goes on last, since a fill that
    // stops at 4 would run through it.
    screen.drawCircle(spot.x, spot.y, radius, 4, std::nullopt, aspect);
    screen.floodFill(spot.x, seedY, 4, 4);
    screen.drawCircle(spot.x, spot.y, radius, 7, std::nullopt, aspect);
    if (s.labelFlag == 1) {
        screen.setTextColour(4);
        printLabel(screen, kGreatRedSpotLabelRow, roundHalfEven(textColumnOf(spot.x)),
                   features.name[1]);
        screen.setTextColour(15);
    }
}

void drawWhiteSpots(Program& program) {
    const ProgramState& s = program.state;
    ScreenServices& screen = program.screen;
    const FeatureTable& features = s.featureTable;
    const double count = s.featureCount;
    const double now = instantOnDisplay(s);
    // Starts at 2 because entry 1 has its own routine; a count below 2 draws nothing.
    for (int loopIndex = 2; loopIndex <= count; ++loopIndex) {
        const double deltaLongitude =
            longitudeDifference(featureLongitudeAt(s, loopIndex, now), s.cmLongitude);
        if (std::abs(deltaLongitude) > kNearSideLimit_deg) continue;
        if (!isOnSouthernHalf(features.latitude[loopIndex], s.degToRad)) continue;
        const DiskPoint spot =
            projectOnDisk(features.latitude[loopIndex], deltaLongitude, s.degToRad);
        const double size = features.size[loopIndex];
        // A spot that would cross the limb is left out whole, not clipped. With a half-width of
        // 259.8 and a size of 10, x may reach 569.8.
        const bool insideLimb = spot.x - size >= kDiskCentreX_px - spot.halfWidth &&
                                spot.x + size <= kDiskCentreX_px + spot.halfWidth;
        if (!insideLimb) continue;
        screen.drawCircle(spot.x, spot.y, size, 7, std::nullopt, kWhiteSpotAspect);
        screen.floodFill(spot.x, spot.y, 7, 7);
        screen.drawCircle(spot.x, spot.y, size, 4, std::nullopt, kWhiteSpotAspect);
        if (s.labelFlag == 1) {
            // The label follows the spot's own row: y = 233.3 gives row 31. Close to the equator
            // the result passes the last row, y = 342 giving 45, and printLabel then prints
            // nothing.
            printLabel(screen, roundHalfEven(spot.y * 45 / 350 + 1),
                       roundHalfEven(textColumnOf(spot.x)), features.name[loopIndex]);
        }
    }
}

void drawImpactSites(Program& program) {
    const ProgramState& s = program.state;
    ScreenServices& screen = program.screen;
    const ImpactTable& impacts = s.impactTable;
    const UtMinute now = utMinuteOf(s);
    // Leaves before the loop, as no impact can have happened yet.
    if (beforeJuly1994(now)) return;
    const double count = s.impactCount;
    for (int loopIndex = 1; loopIndex <= count; ++loopIndex) {
        const ImpactTime when{impacts.day[loopIndex], impacts.hour[loopIndex],
                              impacts.minute[loopIndex]};
        if (!impactHasHappened(when, now)) continue;
        // Impact longitudes come straight from the table, without the drift applied to the other
        // features.
        const double deltaLongitude =
            longitudeDifference(impacts.longitude[loopIndex], s.cmLongitude);
        if (std::abs(deltaLongitude) > kNearSideLimit_deg) continue;
        if (!isOnSouthernHalf(impacts.latitude[loopIndex], s.degToRad)) continue;
        const DiskPoint spot =
            projectOnDisk(impacts.latitude[loopIndex], deltaLongitude, s.degToRad);
        const double size = impacts.size[loopIndex];
        // Colour 9 is only a temporary fence for the black fill; the last circle paints it over,
        // leaving the site wholly black.
        screen.drawCircle(spot.x, spot.y, size, 9, std::nullopt, kImpactAspect);
        screen.floodFill(spot.x, spot.y, 0, 9);
        screen.drawCircle(spot.x, spot.y, size, 0, std::nullopt, kImpactAspect);
        if (s.labelFlag == 1) {
            // Site labels share one fixed row, so only the column depends on the position.
            printLabel(screen, kImpactLabelRow, roundHalfEven(textColumnOf(spot.x) + 1),
                       impacts.fragment[loopIndex]);
        }
    }
}

}  // namespace velorin
