#pragma once
// A feature's System II longitude at dated instants, from the optional tracks file.

#include <string>
#include <vector>

namespace velorin {

struct TrackPoint {
    double posixSeconds = 0;   // 0h UT of the row's date
    double longitude_deg = 0;  // System II, 0..360
    std::string source;
};

struct FeatureTrack {
    std::string feature;             // as named in the data file
    std::vector<TrackPoint> points;  // in date order, at least one
};

using FeatureTracks = std::vector<FeatureTrack>;

}  // namespace velorin
