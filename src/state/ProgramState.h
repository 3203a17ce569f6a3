#pragma once
// Every value of the program in one record that lives for the whole run. Numbers are doubles,
// also where they hold a flag, a page number or a count; texts are strings of CP437 bytes. All
// start at 0 or empty; start-up sets the initial values. Scratch values of a single routine are
// locals of that routine, not members here.

#include <string>

#include "state/BoundedArray.h"
#include "state/FeatureTrack.h"

namespace velorin {

inline constexpr int kTableRows = 20;  // rows 1..20 usable; row 0 exists but is never filled

// Column tables of the observation data file: row 1 is the Great Red Spot, rows 2.. white spots.
struct FeatureTable {
    BoundedArray<std::string, 0, kTableRows> name;
    BoundedArray<double, 0, kTableRows> latitude;   // jovicentric, degrees, negative south
    BoundedArray<double, 0, kTableRows> longitude;  // System II, degrees
    BoundedArray<double, 0, kTableRows> size;       // radius, pixels
    BoundedArray<std::string, 0, kTableRows> updated;
};

// One row per impact site of a comet fragment; row 1 is the first impact. Times are UT in July
// 1994.
struct ImpactTable {
    BoundedArray<std::string, 0, kTableRows> fragment;
    BoundedArray<double, 0, kTableRows> day;
    BoundedArray<double, 0, kTableRows> hour;
    BoundedArray<double, 0, kTableRows> minute;
    BoundedArray<double, 0, kTableRows> latitude;   // jovicentric, degrees
    BoundedArray<double, 0, kTableRows> longitude;  // System II, degrees
    BoundedArray<double, 0, kTableRows> size;       // radius, pixels
    BoundedArray<std::string, 0, kTableRows> updated;
};

struct ProgramState {
    // Constants, set at start-up.
    double pi = 0;        // 3.141593327, the view's and the grid's value of pi
    double degToRad = 0;  // pi / 180

    // Display.
    double frontPage = 0;  // page showing the current picture between redraws
    double backPage = 0;   // the other page
    double labelFlag = 0;  // 1: labels and band names; 0: the impact pointer
    double labelFlagOther = 0;
    double animating = 0;  // 1 exactly while the animation's frame loop runs

    // The current instant: the local fields are the master copy; UT minute and second are the
    // local ones. An offset with a fraction of an hour leaves that fraction in utHour; the status
    // block and the impact test read UT through utClockReading, which moves it into the minutes.
    double localYear = 0, localMonth = 0, localDay = 0;
    double localHour = 0, localMinute = 0, localSecond = 0;
    double utYear = 0, utMonth = 0, utDay = 0, utHour = 0;
    double utOffsetHours = 0;  // hours added to local time to get UT
    double manualTime = 0;     // 0: follow the PC clock; 1: set or stepped by a command
    double lastHour = 0, lastMinute = 0;
    double stepMinutes = 0;
    std::string lastClockText;
    double ephYear = 0, ephMonth = 0, ephDay = 0, ephHour = 0, ephMinute = 0;

    double cmLongitude = 0;  // System II longitude of the central meridian, degrees 0..360

    FeatureTable featureTable;
    ImpactTable impactTable;
    double featureCount = 0;
    double impactCount = 0;
    FeatureTracks featureTracks;  // from the optional tracks file; empty without it

    BoundedArray<double, -1, 1000> longitudeAngleTable;
    BoundedArray<double, -1, 500> latitudeAngleTable;
    BoundedArray2D<double, -1, 1> gridCornerX;
    BoundedArray2D<double, -1, 1> gridCornerY;

    std::string keyText;  // the latest key read; also carries skipped file items at start-up
};

}  // namespace velorin
