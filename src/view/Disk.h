#pragma once
// The disk projection of the main view: an orthographic view of Jupiter from its equatorial plane,
// flattened vertically by 1.38 and turned upside down, so south is up, every parallel is a
// horizontal line and the equator is pixel row 342. The full disk would be centred on (320, 342)
// with an equatorial radius of 300 pixels; only its southern half is shown. Every spot of the view
// is placed through these functions.

namespace velorin {

inline constexpr double kDiskCentreX_px = 320;
inline constexpr double kEquatorY_px = 342;
inline constexpr double kEquatorialRadius_px = 300;
// Vertical distances are the horizontal ones divided by this single-precision value.
inline constexpr double kVerticalFactor = double(1.38f);

struct DiskPoint {
    double x = 0;          // pixel column of the spot's centre
    double y = 0;          // pixel row of its latitude
    double halfWidth = 0;  // half the disk's width on that row, pixels
};

// The pixel row of a latitude (degrees, negative south): 342 + 300 sin(latitude) / 1.38.
// `degToRad` is the program's degrees-to-radians factor.
double diskRow(double latitude_deg, double degToRad);

// Half the disk's width on pixel row `y`: sqrt(300^2 - ((342 - y) x 1.38)^2), which is
// 300 cos(latitude) for a row given by diskRow. Rows beyond the pole give 0, not a square root
// of a negative number.
double diskHalfWidth(double y_px);

// Where a point of the given latitude lies whose System II longitude exceeds the central
// meridian's by `deltaLongitude_deg`: positive differences lie right of the centre line, towards
// the following limb.
DiskPoint projectOnDisk(double latitude_deg, double deltaLongitude_deg, double degToRad);

// True for latitudes the half disk shows: on the equator or south of it. A point north of the
// equator would land below the equator line, off the picture of the planet.
bool isOnSouthernHalf(double latitude_deg, double degToRad);

}  // namespace velorin
