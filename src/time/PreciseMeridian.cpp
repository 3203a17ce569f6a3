#include "time/PreciseMeridian.h"

#include <erfa.h>

#include <cmath>
#include <numbers>

#include "time/Instant.h"

namespace velorin {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kJ2000 = 2451545.0;
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr double kTtMinusTai_s = 32.184;
constexpr double kLightTimePerAu_s = 499.004783836;  // IAU 2012 au / c
// 1960-01-01 00:00 UTC, where ERFA's table of TAI-UTC begins.
constexpr double kFirstLeapTableInstant = -315619200;

double wrap360(double deg) {
    const double wrapped = std::fmod(deg, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : (wrapped >= 360.0 ? 0.0 : wrapped);
}

// Delta T = TT - UT1 in seconds, by the polynomials of F. Espenak and J. Meeus, "Five Millennium
// Canon of Solar Eclipses: -1999 to +3000" (NASA/TP-2006-214141), section 2.6, for a decimal year.
double espenakMeeusDeltaT_s(double y) {
    if (y < -500) {
        const double u = (y - 1820) / 100;
        return -20 + 32 * u * u;
    }
    if (y < 500) {
        const double u = y / 100;
        return 10583.6 +
               u * (-1014.41 +
                    u * (33.78311 + u * (-5.952053 +
                                         u * (-0.1798452 + u * (0.022174192 + u * 0.0090316521)))));
    }
    if (y < 1600) {
        const double u = (y - 1000) / 100;
        return 1574.2 +
               u * (-556.01 +
                    u * (71.23472 + u * (0.319781 + u * (-0.8503463 +
                                                         u * (-0.005050998 + u * 0.0083572073)))));
    }
    if (y < 1700) {
        const double t = y - 1600;
        return 120 + t * (-0.9808 + t * (-0.01532 + t / 7129));
    }
    if (y < 1800) {
        const double t = y - 1700;
        return 8.83 + t * (0.1603 + t * (-0.0059285 + t * (0.00013336 - t / 1174000)));
    }
    if (y < 1860) {
        const double t = y - 1800;
        return 13.72 +
               t * (-0.332447 +
                    t * (0.0068612 +
                         t * (0.0041116 +
                              t * (-0.00037436 + t * (0.0000121272 +
                                                      t * (-0.0000001699 + t * 0.000000000875))))));
    }
    if (y < 1900) {
        const double t = y - 1860;
        return 7.62 +
               t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174))));
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - t * 0.000197)));
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
    }
    const double t = y - 1950;
    return 29.07 + t * (0.407 + t * (-1.0 / 233 + t / 2547));
}

}  // namespace

// From 1960 on, TAI-UTC from ERFA's table (with the drifting offsets of 1960-1971), held at its
// last value after the table's last leap second: leap seconds are announced only months ahead
// and are to end by 2035, so the offset in force is the best guess for any later UTC. Before
// 1960 UTC did not exist; UT is taken for UT1 and TT-UT1 is Delta T. The two meet at 1960 with a
// step of 0.024 s (33.103 s by the polynomial, 33.128 s by the table), 0.0002 degree of rotation.
double ttMinusUtc_s(double utcPosixSeconds) {
    if (!std::isfinite(utcPosixSeconds)) return std::nan("");
    if (utcPosixSeconds < kFirstLeapTableInstant) {
        // Decimal year as the polynomials take it: Julian years of 365.2425 days from 2000.0.
        const JulianDate jd = julianDateOf(utcPosixSeconds);
        const double year = 2000 + ((jd.whole - kJ2000) + jd.fraction + 0.5) / 365.2425;
        return espenakMeeusDeltaT_s(year);
    }
    const UtcFields f = utcFieldsFromPosixSeconds(utcPosixSeconds);
    const double fractionOfDay = (f.hour * 3600 + f.minute * 60 + f.second) / kSecondsPerDay;
    double taiMinusUtc = 0;
    // Status 1 (a year past the table's horizon) still gives the last offset, as intended.
    if (eraDat(static_cast<int>(f.year), f.month, f.day, fractionOfDay, &taiMinusUtc) < 0)
        return std::nan("");
    return taiMinusUtc + kTtMinusTai_s;
}

CentralMeridians preciseCentralMeridians(double utcPosixSeconds) {
    const JulianDate utc = julianDateOf(utcPosixSeconds);
    // TT as ERFA splits dates; TDB differs from TT by under 2 ms, 0.00002 degree of rotation.
    const double tt2 =
        (utc.whole - kJ2000) + utc.fraction + ttMinusUtc_s(utcPosixSeconds) / kSecondsPerDay;

    // The Earth-Moon barycentre stands for the Earth: they are at most 4,700 km apart, which
    // shifts the sub-Earth point by under 0.0005 degree even at opposition.
    double earth[2][3];
    eraPlan94(kJ2000, tt2, 3, earth);

    // Light time: Jupiter where it was when the light left it, by iteration.
    double jupiter[2][3];
    double toEarth[3] = {0, 0, 0};
    double lightTime_d = 0;
    for (int iteration = 0; iteration < 3; ++iteration) {
        eraPlan94(kJ2000, tt2 - lightTime_d, 5, jupiter);
        for (int k = 0; k < 3; ++k) toEarth[k] = earth[0][k] - jupiter[0][k];
        lightTime_d = eraPm(toEarth) * kLightTimePerAu_s / kSecondsPerDay;
    }

    const double d = tt2 - lightTime_d;
    const double T = d / 36525;
    // The pole of Jupiter, IAU WGCCRE 2015 (Archinal et al. 2018), degrees.
    const double Ja = (99.360714 + 4850.4046 * T) / kDegPerRad;
    const double Jb = (175.895369 + 1191.9605 * T) / kDegPerRad;
    const double Jc = (300.323162 + 262.5475 * T) / kDegPerRad;
    const double Jd = (114.012305 + 6070.2476 * T) / kDegPerRad;
    const double Je = (49.511251 + 64.3000 * T) / kDegPerRad;
    const double alpha0 =
        (268.056595 - 0.006499 * T + 0.000117 * std::sin(Ja) + 0.000938 * std::sin(Jb) +
         0.001432 * std::sin(Jc) + 0.000030 * std::sin(Jd) + 0.002150 * std::sin(Je)) /
        kDegPerRad;
    const double delta0 =
        (64.495303 + 0.002413 * T + 0.000050 * std::cos(Ja) + 0.000404 * std::cos(Jb) +
         0.000617 * std::cos(Jc) - 0.000013 * std::cos(Jd) + 0.000926 * std::cos(Je)) /
        kDegPerRad;

    // The Earth's direction from Jupiter, measured along Jupiter's equator from its ascending
    // node on the ICRS equator (where the prime meridian's angle W starts).
    double node[3] = {-std::sin(alpha0), std::cos(alpha0), 0};
    double pole[3] = {std::cos(delta0) * std::cos(alpha0), std::cos(delta0) * std::sin(alpha0),
                      std::sin(delta0)};
    double ninety[3];
    eraPxp(pole, node, ninety);
    const double phi_deg = std::atan2(eraPdp(toEarth, ninety), eraPdp(toEarth, node)) * kDegPerRad;

    // A west longitude: the prime meridian's angle less the Earth's.
    CentralMeridians result;
    result.systemI_deg = wrap360(67.1 + 877.900 * d - phi_deg);
    result.systemII_deg = wrap360(43.3 + 870.27 * d - phi_deg);
    result.systemIII_deg = wrap360(284.95 + 870.5360000 * d - phi_deg);
    return result;
}

}  // namespace velorin
