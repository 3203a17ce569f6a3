#pragma once
// A night at a site: when the Sun is 6 and 12 degrees below the horizon, when Jupiter rises,
// crosses the meridian and sets, and the spans in which a transit or a moon's event is
// observable (Jupiter high enough, the Sun low enough). Instants are UTC POSIX seconds.

#include <optional>
#include <utility>
#include <vector>

#include "observing/Site.h"
#include "observing/Transits.h"

namespace velorin {

// The altitude of Jupiter's centre at its rising and setting: the refraction at the horizon.
inline constexpr double kRiseAltitude_deg = -0.5667;

struct NightSky {
    double from_s = 0, to_s = 0;  // the night searched, local noon to noon
    std::optional<double> sunDown6_s, sunDown12_s;  // the evening: the Sun passes -6, -12 degrees
    std::optional<double> sunUp12_s, sunUp6_s;      // the morning
    std::optional<double> jupiterRise_s, jupiterMeridian_s, jupiterSet_s;
    // The spans in which Jupiter is at least `limits.minJupiterAltitude_deg` high and the Sun at
    // most `limits.maxSunAltitude_deg`, in time order.
    std::vector<std::pair<double, double>> observable;
};

// Each instant found to about a second, by altitudes sampled every 10 minutes.
NightSky nightSky(const Site& site, double from_s, double to_s, const ObservingLimits& limits);

}  // namespace velorin
