#pragma once
// Feature tracks: reading the tracks file and the longitude a track gives at an instant.

#include <stdexcept>
#include <string>
#include <string_view>

#include "state/FeatureTrack.h"
#include "state/ProgramState.h"

namespace velorin {

class TrackFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tracks of a tracks file's text. A bad row throws TrackFileError whose message names
// `fileLabel`, the line and the item, e.g. `tracks.csv, line 7: longitude_deg "7O" is not a
// number`.
FeatureTracks parseTracks(std::string_view text, const std::string& fileLabel);

// The longitude, degrees in [0, 360), that `track` gives at an instant (POSIX seconds): linear
// between rows the short way round, the first row's value before it, after the last row the
// rate of the track's last 365 days for at most 730 days, then held (details in Tracks.cpp). An
// instant that is NaN gives the last row's value.
double trackLongitude(const FeatureTrack& track, double utcPosixSeconds);

// The track of `feature` (a data file name; blanks around it do not count), or nullptr.
const FeatureTrack* findTrack(const FeatureTracks& tracks, std::string_view feature);

// The month of the track's last row, "MM/YY".
std::string trackUpdatedText(const FeatureTrack& track);

// Feature row `row` (1..featureCount) at an instant: its track's longitude when it has one,
// else the data file's. A row outside 1..20 gives NaN.
double featureLongitudeAt(const ProgramState& state, int row, double utcPosixSeconds);

// The UT instant the view shows, POSIX seconds: the ephemeris fields of `state`.
double instantOnDisplay(const ProgramState& state);

}  // namespace velorin
