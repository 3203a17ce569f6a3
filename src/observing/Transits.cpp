// The crossings are roots of the difference D(t) = meridian(t) - feature(t) modulo 360, which
// grows nearly uniformly: Jupiter's System II meridian turns at 870.27 degrees a day, and what
// varies (light time, the geometry of Jupiter and the Earth, a feature's drift) changes that rate
// by a fraction of a percent over weeks. The first crossing is placed with the rate measured
// over a few degrees at the start; every later one is predicted by extrapolating the
// last three crossing times (their second difference follows the slow changes), and one Newton
// step on the wrapped difference, with the mean rate of the last period as slope, usually lands
// within 0.01 s; the exact meridian is evaluated about once per transit.

#include "observing/Transits.h"

#include <algorithm>
#include <cmath>

#include "observing/Tracks.h"
#include "time/PreciseMeridian.h"

namespace velorin {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kMeanRate_degPerS = 870.27 / kSecondsPerDay;
constexpr double kSlowestRate_degPerS = 430 / kSecondsPerDay;
constexpr double kFastestRate_degPerS = 1700 / kSecondsPerDay;
constexpr double kShortestPeriod_s = 360 / kFastestRate_degPerS;
constexpr double kTolerance_s = 0.01;
constexpr int kMostNewtonSteps = 40;
constexpr double kProbe_s = 600;

double wrapped360(double degrees) { return degrees - 360 * std::floor(degrees / 360); }

double wrapped180(double degrees) {
    const double w = wrapped360(degrees);
    return w > 180 ? w - 360 : w;
}

// A rate of the difference within the range the search assumes, else the mean rate.
double plausibleRate(double rate_degPerS) {
    return rate_degPerS >= kSlowestRate_degPerS && rate_degPerS <= kFastestRate_degPerS
               ? rate_degPerS
               : kMeanRate_degPerS;
}

struct Root {
    double t = 0;
    double rate_degPerS = 0;  // the slope found on the way, for the next prediction
};

// The root of the wrapped difference nearest `t`, by Newton steps that start with slope
// `rate_degPerS` and go on with the secant of the last two points when it is plausible (a step
// that crosses the wrap gives an implausible one). Nothing when it does not converge.
std::optional<Root> refine(const LongitudeOfTime& difference, double t, double rate_degPerS) {
    double lastT = 0;
    double lastResidual = 0;
    bool haveLast = false;
    for (int step = 0; step < kMostNewtonSteps; ++step) {
        const double residual = wrapped180(difference(t));
        if (!std::isfinite(residual)) return std::nullopt;
        if (haveLast && t != lastT) {
            const double secant = (residual - lastResidual) / (t - lastT);
            if (secant >= kSlowestRate_degPerS && secant <= kFastestRate_degPerS) {
                rate_degPerS = secant;
            }
        }
        const double dt = -residual / rate_degPerS;
        lastT = t;
        lastResidual = residual;
        haveLast = true;
        t += dt;
        if (std::abs(dt) < kTolerance_s) return Root{t, rate_degPerS};
    }
    return std::nullopt;
}

}  // namespace

std::vector<double> meridianCrossings(const LongitudeOfTime& meridian,
                                      const LongitudeOfTime& feature, double from_s, double to_s) {
    std::vector<double> crossings;
    if (!std::isfinite(from_s) || !std::isfinite(to_s) || !(from_s < to_s)) return crossings;
    const LongitudeOfTime difference = [&](double t) { return meridian(t) - feature(t); };

    // The rate at the start, from a probe a few degrees on, places the first guess.
    const double atStart = difference(from_s);
    const double rate =
        plausibleRate(wrapped180(difference(from_s + kProbe_s) - atStart) / kProbe_s);
    if (!std::isfinite(atStart) || !std::isfinite(rate)) return crossings;
    const double ahead_deg = wrapped360(-atStart);
    double guess = from_s + ahead_deg / rate;
    double slope = rate;

    // The last three crossings found, the latest last; the first may lie before from_s.
    double history[3] = {};
    int found = 0;
    const double most = (to_s - from_s) / kShortestPeriod_s + 3;
    for (long long n = 0; n < most; ++n) {
        const std::optional<Root> root = refine(difference, guess, slope);
        if (!root) break;
        const double t = root->t;
        if (found > 0 && t < history[2] + kShortestPeriod_s / 2) break;  // no progress
        if (t >= to_s) break;
        if (t >= from_s) crossings.push_back(t);

        history[0] = history[1];
        history[1] = history[2];
        history[2] = t;
        found = std::min(found + 1, 3);
        if (found == 1) {
            slope = plausibleRate(root->rate_degPerS);
            guess = t + 360 / slope;
        } else {
            const double period = history[2] - history[1];
            slope = 360 / period;
            guess = found == 3 ? 3 * history[2] - 3 * history[1] + history[0] : t + period;
        }
    }
    return crossings;
}

double daysOutsideTrack(const FeatureTrack& track, double utcPosixSeconds) {
    if (track.points.empty()) return 0;
    const double first = track.points.front().posixSeconds;
    const double last = track.points.back().posixSeconds;
    if (utcPosixSeconds > last) return (utcPosixSeconds - last) / kSecondsPerDay;
    if (utcPosixSeconds < first) return (first - utcPosixSeconds) / kSecondsPerDay;
    return 0;
}

bool isObservable(const SiteAltitudes& altitudes, const ObservingLimits& limits) {
    return altitudes.jupiter_deg >= limits.minJupiterAltitude_deg &&
           altitudes.sun_deg <= limits.maxSunAltitude_deg;
}

std::vector<Transit> featureTransits(const ProgramState& state, const std::vector<int>& rows,
                                     double from_s, double to_s, const std::optional<Site>& site,
                                     const LongitudeOfTime& meridian) {
    std::vector<Transit> transits;
    // The altitudes at every transit come from one span; a list of one day barely needs it.
    std::optional<SiteAltitudeSpan> altitudes;
    if (site && to_s - from_s > 2 * kSecondsPerDay) altitudes.emplace(from_s, to_s, *site);
    for (const int row : rows) {
        const LongitudeOfTime feature = [&state, row](double t) {
            return featureLongitudeAt(state, row, t);
        };
        const FeatureTrack* track =
            row >= 1 && row <= kTableRows
                ? findTrack(state.featureTracks, state.featureTable.name[row])
                : nullptr;
        for (const double t : meridianCrossings(meridian, feature, from_s, to_s)) {
            Transit transit{row, t, wrapped360(feature(t)), std::nullopt, std::nullopt};
            if (track) transit.extrapolatedDays = daysOutsideTrack(*track, t);
            if (site) transit.altitudes = altitudes ? altitudes->at(t) : siteAltitudes(t, *site);
            transits.push_back(transit);
        }
    }
    std::stable_sort(transits.begin(), transits.end(), [](const Transit& a, const Transit& b) {
        return a.utcPosixSeconds < b.utcPosixSeconds;
    });
    return transits;
}

std::vector<Transit> featureTransits(const ProgramState& state, const std::vector<int>& rows,
                                     double from_s, double to_s, const std::optional<Site>& site) {
    // The search looks a little beyond the ends of the span.
    const PreciseMeridianSpan meridians(from_s - kSecondsPerDay, to_s + kSecondsPerDay);
    return featureTransits(state, rows, from_s, to_s, site,
                           [&meridians](double t) { return meridians.at(t).systemII_deg; });
}

}  // namespace velorin
