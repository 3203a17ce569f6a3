#pragma once
// The grid overlay's own projection of the southern hemisphere. A point is given by its angle
// from the north pole and its longitude counted from the left limb, so the grid is the same for
// every date and central meridian. The disk centre is (320, 342) with an equatorial radius of 300
// pixels; the vertical scale 139800 / 640 = 218.4375 is the grid's own and differs from the
// view's, so the grid does not match the feature placement exactly.

#include <cmath>

namespace velorin {

struct GridPoint {
    double x = 0;  // pixels, before the line primitive rounds them
    double y = 0;
};

// `fromNorthPole_rad` is 90 degrees at the equator and 180 at the south pole; `fromLeftLimb_rad`
// is 0 on the left limb, 90 degrees on the central meridian (x = 320) and 180 on the right limb.
inline GridPoint projectGridPoint(double fromNorthPole_rad, double fromLeftLimb_rad) {
    return {320 - 300 * std::sin(fromNorthPole_rad) * std::cos(fromLeftLimb_rad),
            342 + std::cos(fromNorthPole_rad) * 139800 / 640};
}

}  // namespace velorin
