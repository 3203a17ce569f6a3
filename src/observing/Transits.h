#pragma once
// Transits across Jupiter's central meridian: the instants at which the System II longitude of
// the central meridian equals a feature's longitude. Instants are UTC POSIX seconds
// (time/Instant.h), longitudes degrees.

#include <functional>
#include <optional>
#include <vector>

#include "observing/Site.h"
#include "state/FeatureTrack.h"
#include "state/ProgramState.h"

namespace velorin {

// A longitude in degrees as a function of the instant.
using LongitudeOfTime = std::function<double(double utcPosixSeconds)>;

// The instants in [from_s, to_s) at which `meridian` equals `feature` modulo 360, in increasing
// order, each to better than 0.01 s. Both functions must be continuous apart from steps of 360,
// and meridian - feature must increase at 430 to 1700 degrees a day: Jupiter's System II
// meridian turns at about 870 a day and a feature drifts by far less. A value that is not finite,
// or a crossing that cannot be found, ends the list there.
std::vector<double> meridianCrossings(const LongitudeOfTime& meridian,
                                      const LongitudeOfTime& feature, double from_s, double to_s);

// When a transit counts as observable at a site.
struct ObservingLimits {
    double minJupiterAltitude_deg = 15;
    double maxSunAltitude_deg = -6;
};

bool isObservable(const SiteAltitudes& altitudes, const ObservingLimits& limits);

struct Transit {
    int row = 0;                             // FeatureTable row of the feature
    double utcPosixSeconds = 0;              // the instant of the transit
    double longitude_deg = 0;                // the System II longitude crossed, [0, 360)
    std::optional<SiteAltitudes> altitudes;  // at the transit, when a site was given
    // For a feature with a track: 0 between its rows, else the days past its last row or before
    // its first, where its longitude is a guess.
    std::optional<double> extrapolatedDays;
};

// The days `utcPosixSeconds` lies past the track's last row or before its first; 0 between.
double daysOutsideTrack(const FeatureTrack& track, double utcPosixSeconds);

// The transits of the feature rows `rows` in [from_s, to_s) at `meridian`, each feature at its
// longitude at the instant (tracked when it has a track): in time order, at one instant in the
// order of `rows`. With a site, each carries the altitudes of Jupiter and the Sun there.
std::vector<Transit> featureTransits(const ProgramState& state, const std::vector<int>& rows,
                                     double from_s, double to_s, const std::optional<Site>& site,
                                     const LongitudeOfTime& meridian);

// The same at the precise System II meridian (time/PreciseMeridian.h).
std::vector<Transit> featureTransits(const ProgramState& state, const std::vector<int>& rows,
                                     double from_s, double to_s, const std::optional<Site>& site);

}  // namespace velorin
