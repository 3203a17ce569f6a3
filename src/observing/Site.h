#pragma once
// An observer's place on the Earth and what stands in its sky.

namespace velorin {

struct Site {
    double latitude_deg = 0;   // geodetic, north positive, -90..90
    double longitude_deg = 0;  // east positive, -180..360
    double height_m = 0;       // above the WGS84 ellipsoid
};

// Altitudes of the centres of Jupiter and the Sun above the site's horizon, topocentric, without
// refraction, degrees; NaN for a site that is not finite or an instant outside the precise span
// (time/PreciseMeridian.h).
struct SiteAltitudes {
    double jupiter_deg = 0;
    double sun_deg = 0;
};

SiteAltitudes siteAltitudes(double utcPosixSeconds, const Site& site);

}  // namespace velorin
