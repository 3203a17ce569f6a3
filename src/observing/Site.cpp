#include "observing/Site.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "observing/NutationSteps.h"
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

namespace {

// What varies slowly with the instant and costs most, at TT `tt2` days from J2000.0.
struct Sky {
    double dpsi = 0, deps = 0;                    // nutation, IAU 2000B
    double earth[3] = {}, earthVelocity[3] = {};  // heliocentric, au and au a day
    double toJupiter[3] = {};                     // Jupiter when its light left, from the Earth
    double eect = 0;                              // the complementary terms of the equinoxes
};

// With `nutation` false, dpsi and deps are left at 0.
Sky skyAt(double tt2, bool nutation = true) {
    Sky sky;
    if (nutation) eraNut00b(kJ2000, tt2, &sky.dpsi, &sky.deps);
    double earth[2][3], jupiter[2][3];
    eraPlan94(kJ2000, tt2, 3, earth);
    double lightTime_d = 0;
    for (int pass = 0; pass < 3; ++pass) {
        eraPlan94(kJ2000, tt2 - lightTime_d, 5, jupiter);
        for (int k = 0; k < 3; ++k) sky.toJupiter[k] = jupiter[0][k] - earth[0][k];
        lightTime_d = eraPm(sky.toJupiter) * kLightTimePerAu_d;
    }
    for (int k = 0; k < 3; ++k) {
        sky.earth[k] = earth[0][k];
        sky.earthVelocity[k] = earth[1][k];
    }
    sky.eect = eraEect00(kJ2000, tt2);
    return sky;
}

bool finiteSite(const Site& site) {
    return std::isfinite(site.latitude_deg) && std::isfinite(site.longitude_deg) &&
           std::isfinite(site.height_m);
}

using Place = SiteAltitudeSpan::Place;

Place placeOf(const Site& site) {
    Place place;
    const double phi = site.latitude_deg * kRadPerDeg, lambda = site.longitude_deg * kRadPerDeg;
    place.valid = eraGd2gc(ERFA_WGS84, lambda, phi, site.height_m, place.onEarth) == 0;
    place.up[0] = std::cos(phi) * std::cos(lambda);
    place.up[1] = std::cos(phi) * std::sin(lambda);
    place.up[2] = std::sin(phi);
    return place;
}

// The altitudes with `rbpn` taking the GCRS to the true equator and equinox of date, the Earth
// turned by `gast`, and the bodies of `sky`.
SiteAltitudes altitudesIn(double rbpn[3][3], double gast, const Sky& sky, const Place& place) {
    if (!place.valid) return {std::nan(""), std::nan("")};
    double toTerrestrial[3][3];  // GCRS to the true equator and equinox, then the Earth's turn
    double onEarth[3] = {place.onEarth[0], place.onEarth[1], place.onEarth[2]};
    eraCr(rbpn, toTerrestrial);
    eraRz(gast, toTerrestrial);
    double rotated[3], observer[3];  // the site in the GCRS, au
    eraTrxp(toTerrestrial, onEarth, rotated);
    for (int k = 0; k < 3; ++k) observer[k] = rotated[k] / kMetresPerAu;

    double velocity_c[3];
    for (int k = 0; k < 3; ++k) velocity_c[k] = sky.earthVelocity[k] * kLightTimePerAu_d;
    double earth[3] = {sky.earth[0], sky.earth[1], sky.earth[2]};
    const double sunDistance = eraPm(earth);
    // Jupiter where it was when its light left, the Sun (at the heliocentric origin) likewise.
    double toSun[3];
    for (int k = 0; k < 3; ++k) toSun[k] = -sky.earth[k];
    return {altitudeOf(sky.toJupiter, observer, velocity_c, sunDistance, toTerrestrial, place.up),
            altitudeOf(toSun, observer, velocity_c, sunDistance, toTerrestrial, place.up)};
}

// GAST with the equation of the equinoxes as eraEe00 has it.
double gastOf(double tt2, double ut2, double dpsi, double epsa, double eect) {
    return eraAnp(eraGmst00(kJ2000, ut2, kJ2000, tt2) + (dpsi * std::cos(epsa) + eect));
}

struct Days {
    double tt2 = 0, ut2 = 0;
};

// TT and UT days from J2000.0, or nothing where the altitudes are NaN.
std::optional<Days> daysOf(double utcPosixSeconds, const Site& site) {
    const double dt_s = ttMinusUtc_s(utcPosixSeconds);
    if (!withinPreciseSpan(utcPosixSeconds) || !std::isfinite(dt_s) || !finiteSite(site))
        return std::nullopt;
    const JulianDate ut = julianDateOf(utcPosixSeconds);
    return Days{(ut.whole - kJ2000) + ut.fraction + dt_s / kSecondsPerDay,
                (ut.whole - kJ2000) + ut.fraction};
}

// Interpolation by the kPoints nodes around: 10 nodes 2 days apart follow nutation's shortest
// terms (a week and more) to some 1e-10 radian, 10 nodes 8 days apart the orbits better still.
constexpr int kPoints = 10;
constexpr double kFastSpacing_d = 1.5;
constexpr double kSlowSpacing_d = 8;
constexpr double kLongestSpan_d = 36525;

// 1 / prod over m != j of (j - m), for the Lagrange weights.
constexpr std::array<double, kPoints> kLagrangeScale = [] {
    std::array<double, kPoints> scale{};
    for (int j = 0; j < kPoints; ++j) {
        double denominator = 1;
        for (int m = 0; m < kPoints; ++m)
            if (m != j) denominator *= j - m;
        scale[j] = 1 / denominator;
    }
    return scale;
}();

// The Lagrange weights of nodes 0..kPoints-1 at `u` (in node spacings from node 0).
std::array<double, kPoints> lagrangeWeights(double u) {
    std::array<double, kPoints + 1> before{}, after{};
    before[0] = 1;
    for (int j = 0; j < kPoints; ++j) before[j + 1] = before[j] * (u - j);
    after[kPoints] = 1;
    for (int j = kPoints - 1; j >= 0; --j) after[j] = after[j + 1] * (u - j);
    std::array<double, kPoints> w{};
    for (int j = 0; j < kPoints; ++j) w[j] = before[j] * after[j + 1] * kLagrangeScale[j];
    return w;
}

// The values at `t` from nodes `spacing` apart from `first`, or nothing where the nodes around
// are missing.
template <class Node>
std::optional<Node> interpolated(const std::vector<Node>& nodes, double first, double spacing,
                                 double t) {
    const double offset = (t - first) / spacing;
    const double lowest = std::floor(offset) - (kPoints / 2 - 1);
    if (!(lowest >= 0 && lowest + kPoints <= static_cast<double>(nodes.size())))
        return std::nullopt;
    const auto from = static_cast<std::size_t>(lowest);
    const std::array<double, kPoints> w = lagrangeWeights(offset - lowest);
    Node result{};
    for (int j = 0; j < kPoints; ++j)
        for (std::size_t k = 0; k < result.values.size(); ++k)
            result.values[k] += w[j] * nodes[from + j].values[k];
    return result;
}

}  // namespace

// Positions from ERFA's planetary theory (eraPlan94: Jupiter within 0.015 degree, the Earth-Moon
// barycentre for the Earth within 0.001), nutation by the 77-term IAU 2000B series, the Earth's
// rotation by GAST with UT1 taken as UTC (under 0.9 s apart while leap seconds are kept), polar
// motion left out (under 0.0001 degree).
SiteAltitudes siteAltitudes(double utcPosixSeconds, const Site& site) {
    const std::optional<Days> days = daysOf(utcPosixSeconds, site);
    if (!days) return {std::nan(""), std::nan("")};
    const Sky sky = skyAt(days->tt2);
    double epsa = 0;
    double rb[3][3], rp[3][3], rbp[3][3], rn[3][3], rbpn[3][3];
    eraPn00(kJ2000, days->tt2, sky.dpsi, sky.deps, &epsa, rb, rp, rbp, rn, rbpn);
    return altitudesIn(rbpn, gastOf(days->tt2, days->ut2, sky.dpsi, epsa, sky.eect), sky,
                       placeOf(site));
}

SiteAltitudeSpan::SiteAltitudeSpan(double fromUtcPosixSeconds, double toUtcPosixSeconds,
                                   const Site& site)
    : site_(site), place_(placeOf(site)) {
    const std::optional<Days> from = daysOf(std::min(fromUtcPosixSeconds, toUtcPosixSeconds), site);
    const std::optional<Days> to = daysOf(std::max(fromUtcPosixSeconds, toUtcPosixSeconds), site);
    if (!from || !to || to->tt2 - from->tt2 > kLongestSpan_d) return;
    const auto nodes = [&](double spacing, double& first) {
        first = (std::floor(from->tt2 / spacing) - kPoints / 2) * spacing;
        return static_cast<std::size_t>(std::ceil((to->tt2 - first) / spacing)) + kPoints / 2 + 1;
    };
    const std::size_t slowCount = nodes(kSlowSpacing_d, slowFirst_d_);
    const std::size_t fastCount = nodes(kFastSpacing_d, fastFirst_d_);
    slow_.reserve(slowCount);
    for (std::size_t i = 0; i < slowCount; ++i) {
        const Sky sky = skyAt(slowFirst_d_ + static_cast<double>(i) * kSlowSpacing_d, false);
        slow_.push_back({{sky.earth[0], sky.earth[1], sky.earth[2], sky.earthVelocity[0],
                          sky.earthVelocity[1], sky.earthVelocity[2], sky.toJupiter[0],
                          sky.toJupiter[1], sky.toJupiter[2], sky.eect}});
    }
    fast_.reserve(fastCount);
    NutationSteps nutation(fastFirst_d_, kFastSpacing_d);
    for (std::size_t i = 0; i < fastCount; ++i) {
        const double tt2 = fastFirst_d_ + static_cast<double>(i) * kFastSpacing_d;
        double dpsi = 0, deps = 0, epsa = 0;
        double rb[3][3], rp[3][3], rbp[3][3], rn[3][3], rbpn[3][3];
        nutation.next(dpsi, deps);
        eraPn00(kJ2000, tt2, dpsi, deps, &epsa, rb, rp, rbp, rn, rbpn);
        Fast node{};
        node.values[0] = dpsi;
        node.values[1] = epsa;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) node.values[2 + 3 * r + c] = rbpn[r][c];
        fast_.push_back(node);
    }
}

SiteAltitudes SiteAltitudeSpan::at(double utcPosixSeconds) const {
    const std::optional<Days> days = daysOf(utcPosixSeconds, site_);
    if (!days) return {std::nan(""), std::nan("")};
    const std::optional<Slow> slow = interpolated(slow_, slowFirst_d_, kSlowSpacing_d, days->tt2);
    const std::optional<Fast> fast = interpolated(fast_, fastFirst_d_, kFastSpacing_d, days->tt2);
    if (!slow || !fast) return siteAltitudes(utcPosixSeconds, site_);
    Sky sky;
    for (int k = 0; k < 3; ++k) {
        sky.earth[k] = slow->values[k];
        sky.earthVelocity[k] = slow->values[3 + k];
        sky.toJupiter[k] = slow->values[6 + k];
    }
    double rbpn[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rbpn[r][c] = fast->values[2 + 3 * r + c];
    const double gast =
        gastOf(days->tt2, days->ut2, fast->values[0], fast->values[1], slow->values[9]);
    return altitudesIn(rbpn, gast, sky, place_);
}

}  // namespace velorin
