/*
 * Turns latitude and longitude difference into pixels on the flattened, south-up disk.
 * projectOnDisk chains the others: latitude gives the row, the row gives the half-width, and the
 * half-width scales the sideways offset.
 */
#include "view/Disk.h"

#include <algorithm>
#include <cmath>

namespace velorin {

double diskRow(double latitude_deg, double degToRad) {
    return kEquatorY_px +
           kEquatorialRadius_px * std::sin(latitude_deg * degToRad) / kVerticalFactor;
}

double diskHalfWidth(double y_px) {
    const double fromEquator_px = (kEquatorY_px - y_px) * kVerticalFactor;
    const double squared =
        kEquatorialRadius_px * kEquatorialRadius_px - fromEquator_px * fromEquator_px;
    return std::sqrt(std::max(0.0, squared));
}

DiskPoint projectOnDisk(double latitude_deg, double deltaLongitude_deg, double degToRad) {
    DiskPoint p;
    p.y = diskRow(latitude_deg, degToRad);
    p.halfWidth = diskHalfWidth(p.y);
    // At latitude -30 and difference 90 the row is 233.3, the half-width 259.8 and x 579.8, on the
    // limb.
    p.x = kDiskCentreX_px + std::sin(deltaLongitude_deg * degToRad) * p.halfWidth;
    return p;
}

bool isOnSouthernHalf(double latitude_deg, double degToRad) {
    return std::sin(latitude_deg * degToRad) <= 0;
}

}  // namespace velorin
