#include "time/PreciseMeridian.h"

#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "time/Instant.h"
#include "time/JupiterTable.h"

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

namespace {

using Vector = std::array<double, 3>;

CentralMeridians notANumber() {
    const double nan = std::nan("");
    return {nan, nan, nan};
}

// TT in days from J2000.0 at a UTC instant; TDB differs from TT by under 2 ms, 0.00002 degree of
// rotation, and is taken as TT.
double ttDaysOf(double utcPosixSeconds) {
    const JulianDate utc = julianDateOf(utcPosixSeconds);
    return (utc.whole - kJ2000) + utc.fraction + ttMinusUtc_s(utcPosixSeconds) / kSecondsPerDay;
}

// ERFA's Earth-Moon barycentre stands for the Earth: with the theory's own error it moves the
// Earth's direction from Jupiter by under 0.001 degree, while ERFA's exact Earth (eraEpv00)
// would cost as much again as Jupiter and thirty times a span's whole call.
Vector earthAt(double tt_d) {
    double pv[2][3];
    eraPlan94(kJ2000, tt_d, 3, pv);
    return {pv[0][0], pv[0][1], pv[0][2]};
}

// The pole of Jupiter's rotation, IAU WGCCRE 2015 (Archinal et al. 2018): right ascension and
// declination on the J2000 equator, radians, at TT days `d` from J2000.0.
void poleAngles(double d, double& alpha0, double& delta0) {
    const double T = d / 36525;
    const double Ja = (99.360714 + 4850.4046 * T) / kDegPerRad;
    const double Jb = (175.895369 + 1191.9605 * T) / kDegPerRad;
    const double Jc = (300.323162 + 262.5475 * T) / kDegPerRad;
    const double Jd = (114.012305 + 6070.2476 * T) / kDegPerRad;
    const double Je = (49.511251 + 64.3000 * T) / kDegPerRad;
    alpha0 =
        (268.056595 - 0.006499 * T + 0.000117 * std::sin(Ja) + 0.000938 * std::sin(Jb) +
         0.001432 * std::sin(Jc) + 0.000030 * std::sin(Jd) + 0.002150 * std::sin(Je)) /
        kDegPerRad;
    delta0 =
        (64.495303 + 0.002413 * T + 0.000050 * std::cos(Ja) + 0.000404 * std::cos(Jb) +
         0.000617 * std::cos(Jc) - 0.000013 * std::cos(Jd) + 0.000926 * std::cos(Je)) /
        kDegPerRad;
}

// The sub-Earth longitudes at TT `tt_d`, with `jupiterAt(tt)` giving Jupiter's heliocentric
// position near the instant the light left it.
template <class JupiterAt>
CentralMeridians meridiansAt(double tt_d, const JupiterAt& jupiterAt) {
    if (!std::isfinite(tt_d)) return notANumber();
    const Vector earth = earthAt(tt_d);
    double toEarth[3] = {0, 0, 0};
    double lightTime_d = 0;
    // Each pass moves the light time by Jupiter's radial speed over c times the last step:
    // 0.1 s after the first, nothing measurable after the third.
    for (int pass = 0; pass < 3; ++pass) {
        const Vector jupiter = jupiterAt(tt_d - lightTime_d);
        for (int k = 0; k < 3; ++k) toEarth[k] = earth[k] - jupiter[k];
        lightTime_d = eraPm(toEarth) * kLightTimePerAu_s / kSecondsPerDay;
    }

    const double d = tt_d - lightTime_d;
    double alpha0 = 0, delta0 = 0;
    poleAngles(d, alpha0, delta0);

    // The Earth's direction from Jupiter, measured along Jupiter's equator from its ascending
    // node on the J2000 equator, where the prime meridian's angle W starts.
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

CentralMeridians directMeridians(double tt_d) {
    if (!std::isfinite(tt_d)) return notANumber();
    // The table where it holds every instant the light may have left Jupiter (an hour before).
    if (jupiterFromTable(tt_d - 1) && jupiterFromTable(tt_d)) {
        return meridiansAt(tt_d, [](double t) {
            const std::optional<Vector> position = jupiterFromTable(t);
            return position ? *position : jupiterVsop87(t);
        });
    }
    // ERFA's Jupiter finds the light time within a second; VSOP87's position then, carried by
    // ERFA's velocity over that second (which leaves an error of metres), gives the rest.
    const Vector earth = earthAt(tt_d);
    double pv[2][3];
    double lightTime_d = 0;
    for (int pass = 0; pass < 2; ++pass) {
        eraPlan94(kJ2000, tt_d - lightTime_d, 5, pv);
        double toEarth[3];
        for (int k = 0; k < 3; ++k) toEarth[k] = earth[k] - pv[0][k];
        lightTime_d = eraPm(toEarth) * kLightTimePerAu_s / kSecondsPerDay;
    }
    const double emitted_d = tt_d - lightTime_d;
    eraPlan94(kJ2000, emitted_d, 5, pv);
    const Vector position = jupiterVsop87(emitted_d);
    return meridiansAt(tt_d, [&](double t) {
        const double dt = t - emitted_d;
        return Vector{position[0] + pv[1][0] * dt, position[1] + pv[1][1] * dt,
                      position[2] + pv[1][2] * dt};
    });
}

constexpr double kNodeSpacing_d = 16;
constexpr double kLongestSpan_d = 36525;

}  // namespace

namespace {

const double kPreciseFirst_s =
    static_cast<double>(daysFromCivil(kPreciseFirstYear, 1, 1)) * kSecondsPerDay;
const double kPreciseEnd_s =
    static_cast<double>(daysFromCivil(kPreciseEndYear, 1, 1)) * kSecondsPerDay;

}  // namespace

bool withinPreciseSpan(double utcPosixSeconds) {
    return utcPosixSeconds >= kPreciseFirst_s && utcPosixSeconds < kPreciseEnd_s;
}

double ttDaysFromJ2000(double utcPosixSeconds) { return ttDaysOf(utcPosixSeconds); }

std::array<double, 3> jupiterHeliocentric_au(double tt_d) { return jupiterVsop87(tt_d); }

std::array<double, 3> earthHeliocentric_au(double tt_d) { return earthAt(tt_d); }

std::array<double, 3> jupiterNorthPole(double tt_d) {
    double alpha0 = 0, delta0 = 0;
    poleAngles(tt_d, alpha0, delta0);
    return {std::cos(delta0) * std::cos(alpha0), std::cos(delta0) * std::sin(alpha0),
            std::sin(delta0)};
}

CentralMeridians preciseCentralMeridians(double utcPosixSeconds) {
    if (!withinPreciseSpan(utcPosixSeconds)) return notANumber();
    return directMeridians(ttDaysOf(utcPosixSeconds));
}

PreciseMeridianSpan::PreciseMeridianSpan(double fromUtcPosixSeconds, double toUtcPosixSeconds) {
    // Nodes only within the precise span, where anything is answered.
    const double from_s =
        std::max(std::min(fromUtcPosixSeconds, toUtcPosixSeconds), kPreciseFirst_s);
    const double to_s = std::min(std::max(fromUtcPosixSeconds, toUtcPosixSeconds), kPreciseEnd_s);
    if (!(from_s <= to_s)) return;
    const double from_d = ttDaysOf(from_s);
    const double to_d = ttDaysOf(to_s);
    if (!(std::isfinite(from_d) && std::isfinite(to_d) && to_d - from_d <= kLongestSpan_d)) return;
    // One node before the first instant's light left Jupiter (an hour at most) and two after
    // the last, for the four nodes of each interval's interpolation.
    firstNode_d_ = std::floor((from_d - 1) / kNodeSpacing_d) * kNodeSpacing_d - kNodeSpacing_d;
    const int count = static_cast<int>(std::ceil((to_d - firstNode_d_) / kNodeSpacing_d)) + 3;
    nodes_.reserve(count);
    for (int i = 0; i < count; ++i)
        nodes_.push_back(jupiterVsop87(firstNode_d_ + i * kNodeSpacing_d));
}

CentralMeridians PreciseMeridianSpan::at(double utcPosixSeconds) const {
    if (!withinPreciseSpan(utcPosixSeconds)) return notANumber();
    const double tt_d = ttDaysOf(utcPosixSeconds);
    const double earliest_d = firstNode_d_ + kNodeSpacing_d + 1;
    const double latest_d =
        firstNode_d_ + (static_cast<double>(nodes_.size()) - 2) * kNodeSpacing_d;
    if (nodes_.empty() || !(tt_d >= earliest_d && tt_d < latest_d)) return directMeridians(tt_d);
    // Cubic Lagrange interpolation over the nodes around: the error of Jupiter's position is
    // some metres at 16 days' spacing.
    return meridiansAt(tt_d, [this](double t) {
        const double offset = (t - firstNode_d_) / kNodeSpacing_d;
        // The light time keeps t within the nodes; anything else is computed directly.
        if (!(offset >= 1 && offset < static_cast<double>(nodes_.size()) - 2))
            return jupiterVsop87(t);
        const auto i = static_cast<std::size_t>(std::floor(offset));
        const double u = offset - std::floor(offset);
        const double w[4] = {-u * (u - 1) * (u - 2) / 6, (u + 1) * (u - 1) * (u - 2) / 2,
                             -(u + 1) * u * (u - 2) / 2, (u + 1) * u * (u - 1) / 6};
        Vector p{0, 0, 0};
        for (int n = 0; n < 4; ++n)
            for (int k = 0; k < 3; ++k) p[k] += w[n] * nodes_[i - 1 + n][k];
        return p;
    });
}

}  // namespace velorin
