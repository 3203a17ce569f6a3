#include "observing/Site.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <numbers>

#include "time/Instant.h"
#include "time/PreciseMeridian.h"

namespace velorin {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kJ2000 = 2451545.0;
constexpr double kRadPerDeg = std::numbers::pi / 180;
constexpr double kMetresPerAu = 149597870700.0;
constexpr double kLightTimePerAu_d = 499.004783836 / kSecondsPerDay;

// The altitude in degrees of a body at geocentric `toBody` (au, GCRS) seen from the site at
// `observer` (au, GCRS) by an Earth moving at `velocity_c` (units of c) at `sunDistance_au` from
// the Sun; `toTerrestrial` takes the GCRS onto the rotating Earth, where `up` is the site's
// vertical.
double altitudeOf(const double toBody[3], const double observer[3], double velocity_c[3],
                  double sunDistance_au, double toTerrestrial[3][3], const double up[3]) {
    double topocentric[3], direction[3], apparent[3], terrestrial[3];
    for (int k = 0; k < 3; ++k) topocentric[k] = toBody[k] - observer[k];
    double distance = 0;
    eraPn(topocentric, &distance, direction);
    // Annual aberration; the diurnal part is under 0.0001 degree.
    eraAb(direction, velocity_c, sunDistance_au, std::sqrt(1 - eraPdp(velocity_c, velocity_c)),
          apparent);
    eraRxp(toTerrestrial, apparent, terrestrial);
    const double sine = terrestrial[0] * up[0] + terrestrial[1] * up[1] + terrestrial[2] * up[2];
    return std::asin(std::fmax(-1.0, std::fmin(1.0, sine))) / kRadPerDeg;
}

}  // namespace

// Positions from ERFA's planetary theory (eraPlan94: Jupiter within 0.015 degree, the Earth-Moon
// barycentre for the Earth within 0.001), nutation by the 77-term IAU 2000B series, the Earth's
// rotation by GAST with UT1 taken as UTC (under 0.9 s apart while leap seconds are kept), polar
// motion left out (under 0.0001 degree).
SiteAltitudes siteAltitudes(double utcPosixSeconds, const Site& site) {
    const double dt_s = ttMinusUtc_s(utcPosixSeconds);
    if (!withinPreciseSpan(utcPosixSeconds) || !std::isfinite(dt_s) ||
        !std::isfinite(site.latitude_deg) || !std::isfinite(site.longitude_deg) ||
        !std::isfinite(site.height_m)) {
        return {std::nan(""), std::nan("")};
    }
    const JulianDate ut = julianDateOf(utcPosixSeconds);
    const double tt2 = (ut.whole - kJ2000) + ut.fraction + dt_s / kSecondsPerDay;
    const double ut2 = (ut.whole - kJ2000) + ut.fraction;

    double dpsi = 0, deps = 0, epsa = 0;
    double rb[3][3], rp[3][3], rbp[3][3], rn[3][3], rbpn[3][3];
    eraNut00b(kJ2000, tt2, &dpsi, &deps);
    eraPn00(kJ2000, tt2, dpsi, deps, &epsa, rb, rp, rbp, rn, rbpn);
    const double gast =
        eraAnp(eraGmst00(kJ2000, ut2, kJ2000, tt2) + eraEe00(kJ2000, tt2, epsa, dpsi));

    // The site on the Earth (WGS84), then in the GCRS, in au.
    const double phi = site.latitude_deg * kRadPerDeg, lambda = site.longitude_deg * kRadPerDeg;
    double onEarth[3], observer[3];
    if (eraGd2gc(ERFA_WGS84, lambda, phi, site.height_m, onEarth) != 0)
        return {std::nan(""), std::nan("")};
    double toTerrestrial[3][3];  // GCRS to the true equator and equinox, then the Earth's turn
    eraCr(rbpn, toTerrestrial);
    eraRz(gast, toTerrestrial);
    double rotated[3];
    eraTrxp(toTerrestrial, onEarth, rotated);
    for (int k = 0; k < 3; ++k) observer[k] = rotated[k] / kMetresPerAu;
    const double up[3] = {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda),
                          std::sin(phi)};

    double earth[2][3], jupiter[2][3];
    eraPlan94(kJ2000, tt2, 3, earth);
    double velocity_c[3];
    for (int k = 0; k < 3; ++k) velocity_c[k] = earth[1][k] * kLightTimePerAu_d;
    const double sunDistance = eraPm(earth[0]);

    // Jupiter where it was when its light left, the Sun (at the heliocentric origin) likewise.
    double toJupiter[3] = {0, 0, 0}, toSun[3];
    double lightTime_d = 0;
    for (int pass = 0; pass < 3; ++pass) {
        eraPlan94(kJ2000, tt2 - lightTime_d, 5, jupiter);
        for (int k = 0; k < 3; ++k) toJupiter[k] = jupiter[0][k] - earth[0][k];
        lightTime_d = eraPm(toJupiter) * kLightTimePerAu_d;
    }
    for (int k = 0; k < 3; ++k) toSun[k] = -earth[0][k];

    return {altitudeOf(toJupiter, observer, velocity_c, sunDistance, toTerrestrial, up),
            altitudeOf(toSun, observer, velocity_c, sunDistance, toTerrestrial, up)};
}

}  // namespace velorin
