#pragma once
// The System II longitude of Jupiter's central meridian as seen from the Earth, by a
// low-precision ephemeris of mean elements changing linearly with time: both planets'
// heliocentric positions from a first-order equation of the centre, Jupiter's geocentric ecliptic
// and equatorial position and distance, the pole direction and System II rotation angle of the
// IAU rotational elements (pole 268.05 - 0.009 T, 64.49 + 0.003 T; W = 43.3 + 870.27 d), and a
// light-time correction proportional to the distance.
//
// Time scale: UT, taken as it stands (no difference to dynamical time), plus a fixed minute.
// Angles in degrees with 57.295780181884766 degrees per radian (the single-precision value of
// 57.29578) except b, which stays in radians; distances in astronomical units; d in days and T
// in Julian centuries from JD 2451545.0. The constants are single-precision values widened to
// double, used exactly so. The published worked example for 16 July 1994 20:00 UT is reproduced
// to every digit it shows.

#include "time/Calendar.h"

namespace velorin {

// Every quantity of one computation, in the order it is worked out.
struct CentralMeridianSteps {
    double dayWithFraction = 0;
    double year = 0, month = 0;  // the date's year and month, January and February as 13 and 14
    double A = 0, B = 0;
    double JD = 0, d = 0, T = 0;
    // Jupiter: inclination, eccentricity, semi-major axis, node, perihelion, mean longitude,
    // mean and true anomaly, heliocentric longitude, radius, latitude (radians), and longitude
    // and radius projected onto the ecliptic.
    double i = 0, e = 0, a = 0, N = 0, P = 0, L = 0;
    double M = 0, v = 0;
    double l = 0, r = 0, b = 0;
    double lPrime = 0, rPrime = 0;
    // The Earth: eccentricity, semi-major axis, perihelion, mean longitude, obliquity, mean and
    // true anomaly, heliocentric longitude and radius.
    double eE = 0, aE = 0, PE = 0, LE = 0, eps = 0;
    double ME = 0, vE = 0;
    double LH = 0, R = 0;
    // Jupiter seen from the Earth: ecliptic longitude and latitude, right ascension,
    // declination, distance.
    double lambda = 0, beta = 0;
    double alpha = 0, delta = 0;
    double Delta = 0;
    // Pole, rotation angle before and after the light-time term, the planetocentric
    // declination of the Earth as sine and cosine, and the central meridian's offset from W.
    double alpha0 = 0, delta0 = 0;
    double W = 0, WPrime = 0;
    double sDE = 0, cDE = 0;
    double p = 0, q = 0, xi = 0;
    double cmLongitude = 0;  // degrees, 0..360 with both ends possible
};

// The whole computation for a UT instant (`hour` and `minute` may hold fractions or lie out of
// range: they enter as fractions of a day). The longitude is in 0..360 for every input: far
// outside the centuries the method is good for it is meaningless, and an instant that is not
// finite, or so far out that the arithmetic overflows, gives 0.
CentralMeridianSteps centralMeridianSteps(UtInstant instant);

// Its result alone.
double centralMeridianLongitude(UtInstant instant);

}  // namespace velorin
