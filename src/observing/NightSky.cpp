/*
 * Samples the altitudes of the Sun and Jupiter across a span at one site, then refines each change
 * found between neighbouring samples to a fraction of a second. A single pass over the intervals
 * gathers twilight, rising and setting, and the observable spans, and notes the highest later
 * sample of Jupiter. A golden-section search around that sample then gives the meridian instant.
 */
#include "observing/NightSky.h"

#include <cmath>

namespace velorin {

namespace {

// A condition that changes and changes back within one step leaves no trace in the samples.
constexpr double kStep_s = 600;
constexpr double kTolerance_s = 0.5;

// The instant in [lo, hi] at which f crosses zero, by bisection.
template <class F>
double crossing(const F& f, double lo, double hi) {
    // Only the sign of f matters, so a function that jumps between 1 and -1 works too. The ends
    // must differ in sign for the result to mean a crossing. From 600 s, eleven halvings leave
    // about 0.29 s.
    const bool startsAbove = f(lo) > 0;
    while (hi - lo > kTolerance_s) {
        const double mid = (lo + hi) / 2;
        if ((f(mid) > 0) == startsAbove) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) / 2;
}

}  // namespace

NightSky nightSky(const Site& site, double from_s, double to_s, const ObservingLimits& limits) {
    NightSky sky;
    sky.from_s = from_s;
    sky.to_s = to_s;
    // Written as a negated conjunction so that NaN, infinite, empty and reversed spans all return
    // with only the ends set.
    if (!(std::isfinite(from_s) && std::isfinite(to_s) && from_s < to_s)) return sky;
    const auto jupiter = [&](double t) { return siteAltitudes(t, site).jupiter_deg; };
    const auto sun = [&](double t) { return siteAltitudes(t, site).sun_deg; };
    const auto good = [&](double t) {
        return isObservable(siteAltitudes(t, site), limits) ? 1.0 : -1.0;
    };
    std::vector<double> times;
    for (double t = from_s; t < to_s; t += kStep_s) times.push_back(t);
    // Closes the last, possibly shorter, interval: a span of 1500 s is sampled at 0, 600, 1200 and
    // 1500.
    times.push_back(to_s);
    std::vector<SiteAltitudes> at;
    for (const double t : times) at.push_back(siteAltitudes(t, site));

    double highest = -100;
    std::size_t highestAt = 0;
    bool open = at[0].jupiter_deg >= limits.minJupiterAltitude_deg &&
                at[0].sun_deg <= limits.maxSunAltitude_deg;
    double openedAt = from_s;
    for (std::size_t i = 0; i + 1 < times.size(); ++i) {
        const double t0 = times[i], t1 = times[i + 1];
        const SiteAltitudes& a = at[i];
        const SiteAltitudes& b = at[i + 1];
        const auto passes = [](double x, double y, double level) {
            // A sample exactly at the level counts as not above it, as in the sign test of the
            // bisection.
            return (x > level) != (y > level);
        };
        if (passes(a.sun_deg, b.sun_deg, -6)) {
            const double t = crossing([&](double s) { return sun(s) + 6; }, t0, t1);
            (b.sun_deg < a.sun_deg ? sky.sunDown6_s : sky.sunUp6_s) = t;
        }
        if (passes(a.sun_deg, b.sun_deg, -12)) {
            const double t = crossing([&](double s) { return sun(s) + 12; }, t0, t1);
            (b.sun_deg < a.sun_deg ? sky.sunDown12_s : sky.sunUp12_s) = t;
        }
        if (passes(a.jupiter_deg, b.jupiter_deg, kRiseAltitude_deg)) {
            const double t =
                crossing([&](double s) { return jupiter(s) - kRiseAltitude_deg; }, t0, t1);
            (b.jupiter_deg > a.jupiter_deg ? sky.jupiterRise_s : sky.jupiterSet_s) = t;
        }
        if (b.jupiter_deg > highest) {
            highest = b.jupiter_deg;
            highestAt = i + 1;
        }
        const bool nowOpen = b.jupiter_deg >= limits.minJupiterAltitude_deg &&
                             b.sun_deg <= limits.maxSunAltitude_deg;
        if (nowOpen != open) {
            const double t = crossing(good, t0, t1);
            if (nowOpen) {
                openedAt = t;
            } else {
                // A span is stored only when it closes, which keeps the list in time order.
                sky.observable.emplace_back(openedAt, t);
            }
            open = nowOpen;
        }
    }
    // A span still open at the last sample is cut at the end of the search.
    if (open) sky.observable.emplace_back(openedAt, to_s);
    // The upper culmination, when it lies inside the night and Jupiter is up: the highest
    // altitude, by golden section around the highest sample.
    if (highestAt > 0 && highestAt + 1 < times.size() && highest > kRiseAltitude_deg) {
        double lo = times[highestAt - 1], hi = times[highestAt + 1];
        const double g = (std::sqrt(5.0) - 1) / 2;
        while (hi - lo > 2 * kTolerance_s) {
            // Each pass keeps about 0.618 of the bracket, so 1200 s shrinks below 1 s in 15
            // passes.
            const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
            if (jupiter(m1) > jupiter(m2)) {
                hi = m2;
            } else {
                lo = m1;
            }
        }
        sky.jupiterMeridian_s = (lo + hi) / 2;
    }
    return sky;
}

}  // namespace velorin
