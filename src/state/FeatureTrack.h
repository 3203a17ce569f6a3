#pragma once
// A feature's System II longitude at dated instants, from the optional tracks file.

#include <cstddef>
#include <string>
#include <vector>

namespace velorin {

struct TrackPoint {
    double posixSeconds = 0;   // 0h UT of the row's date
    double longitude_deg = 0;  // System II, 0..360
    std::string source;
};

// The drift after a track's last row, worked out once when the track is read; it holds while
// the track still has `rows` rows, the last at `lastRow_s` (else it is worked out at each use).
struct TrackDrift {
    std::size_t rows = 0;
    double lastRow_s = 0;
    double degPerS = 0;
};

struct FeatureTrack {
    std::string feature;             // as named in the data file
    std::vector<TrackPoint> points;  // in date order, at least one
    TrackDrift drift = {};
};

using FeatureTracks = std::vector<FeatureTrack>;

}  // namespace velorin
