#pragma once
// An observer's place on the Earth and what stands in its sky.

#include <array>
#include <vector>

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

// The same altitudes, within some 0.00000001 degree, for many instants of one span at a small
// part of the cost: what changes slowly with the instant (the positions of the Earth and of
// Jupiter, nutation, precession) is worked out at nodes across the span once and interpolated
// between; the site and the Earth's rotation are taken exactly at each instant. Instants outside
// the span, and every instant of a span over a century or with ends that are not finite, are
// computed directly.
class SiteAltitudeSpan {
public:
    SiteAltitudeSpan(double fromUtcPosixSeconds, double toUtcPosixSeconds, const Site& site);
    SiteAltitudes at(double utcPosixSeconds) const;

    // Quantities interpolated between the nodes.
    struct Slow {  // the geocentric Earth and Jupiter
        std::array<double, 10> values;
    };
    struct Place {  // the site on the Earth (WGS84, metres) and its vertical
        double onEarth[3] = {};
        double up[3] = {};
        bool valid = false;
    };
    struct Fast {  // nutation, obliquity and the matrix to the true equator, nodes closer
        std::array<double, 11> values;
    };

private:
    Site site_;
    Place place_;
    double slowFirst_d_ = 0, fastFirst_d_ = 0;  // TT days from J2000.0 of the first nodes
    std::vector<Slow> slow_;
    std::vector<Fast> fast_;
};

}  // namespace velorin
