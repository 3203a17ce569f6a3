#pragma once
// The observed features and the comet impact sites on the disk. Each is an ellipse placed by its
// latitude and by its System II longitude's distance from the central meridian; as the central
// meridian's longitude grows, a spot enters at the following (right-hand) limb and leaves at the
// preceding one. The Great Red Spot is row 1 of the feature table, the white spots rows 2 to
// `featureCount`; impact sites appear from the minute of their impact on. With labels on, every
// spot drawn gets its name; a label is cut where the 43-row text grid ends, so it never scrolls
// the view. Spots north of the equator are not drawn.

#include "program/Program.h"

namespace velorin {

// `longitude_deg` minus `cmLongitude_deg`, brought once into -180..180 (both ends kept): first
// 360 is added below -180, then subtracted above 180. Inputs lie in 0..360.
double longitudeDifference(double longitude_deg, double cmLongitude_deg);

// The time of an impact: UT in July 1994, which the table does not store.
struct ImpactTime {
    double day = 0;
    double hour = 0;
    double minute = 0;
};

// The current universal time to the minute; seconds play no part.
struct UtMinute {
    double year = 0;
    double month = 0;
    double day = 0;
    double hour = 0;
    double minute = 0;
};

// True when the impact is not later than `now`: always after July 1994, never before it, and in
// July 1994 when (day, hour, minute) is at most now's, compared in that order.
bool impactHasHappened(const ImpactTime& impact, const UtMinute& now);

// Draw on the current drawing page and may move the text cursor; they leave the text colour 15.
void drawGreatRedSpot(Program& program);
void drawWhiteSpots(Program& program);
void drawImpactSites(Program& program);

}  // namespace velorin
