#pragma once
// The central meridian of Jupiter as seen from the Earth, precisely: the sub-Earth longitude in
// Systems I, II and III of the IAU rotation model, at the instant the light left Jupiter. Unlike
// the classic ephemeris of the view, this one takes UTC to TT properly, iterates the light time
// and takes Jupiter's position from the full VSOP87 theory. Pure functions of the instant.

#include <array>
#include <vector>

namespace velorin {

// The precise computations (these and the site altitudes of observing/Site.h) hold from
// 1000-01-01 00:00 UTC up to 3000-01-01 00:00 UTC, the span over which the planetary theories
// they rest on keep their stated accuracy; outside it they give NaN.
constexpr int kPreciseFirstYear = 1000;
constexpr int kPreciseEndYear = 3000;  // the span ends as this year begins
bool withinPreciseSpan(double utcPosixSeconds);

// Sub-Earth longitudes, degrees in [0, 360); NaN for an instant outside the precise span.
struct CentralMeridians {
    double systemI_deg = 0;
    double systemII_deg = 0;
    double systemIII_deg = 0;
};

// TT minus UTC in seconds at a UTC instant (POSIX seconds, see time/Instant.h); NaN for an
// instant that is not finite.
double ttMinusUtc_s(double utcPosixSeconds);

// From 1800 to 2200 Jupiter comes from a table of the theory (time/JupiterTable.h), which moves
// the longitudes by under 0.000001 degree, and a call costs about a microsecond; elsewhere the
// full theory costs about 40.
CentralMeridians preciseCentralMeridians(double utcPosixSeconds);

// TT days from J2000.0 at a UTC instant, TDB taken as TT (under 2 ms apart).
double ttDaysFromJ2000(double utcPosixSeconds);

// Heliocentric positions on the J2000 equator, au, at TT days from J2000.0: Jupiter by the full
// VSOP87 (about 40 microseconds), the Earth-Moon barycentre for the Earth by ERFA (cheap).
std::array<double, 3> jupiterHeliocentric_au(double tt_d);
std::array<double, 3> earthHeliocentric_au(double tt_d);

// The unit vector of Jupiter's north pole of rotation on the J2000 equator (IAU).
std::array<double, 3> jupiterNorthPole(double tt_d);

// The same longitudes, within 0.000001 degree, for many instants of one span at a small part of
// the cost: Jupiter's position is worked out every 16 days across the span once, and
// interpolated between. Instants outside the span are computed directly. Spans over a century,
// or with ends that are not finite, hold nothing and compute every instant directly; instants
// outside the precise span give NaN.
class PreciseMeridianSpan {
public:
    PreciseMeridianSpan(double fromUtcPosixSeconds, double toUtcPosixSeconds);
    CentralMeridians at(double utcPosixSeconds) const;

private:
    double firstNode_d_ = 0;                    // TT days from J2000.0
    std::vector<std::array<double, 3>> nodes_;  // Jupiter, heliocentric, au
};

}  // namespace velorin
