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

// The tracks of a tracks file's text, which they keep. A bad row throws TrackFileError whose message names
// `fileLabel`, the line and the item, e.g. `tracks.csv, line 7: longitude_deg "7O" is not a
// number`.
FeatureTracks parseTracks(std::string text, const std::string& fileLabel);

// A row to add, at an observed instant.
struct NewTrackRow {
    std::string feature;
    double utcPosixSeconds = 0;  // written to the second
    double longitude_deg = 0;    // written to 0.1 degree
    std::string source;
};

// Whether a text can be a field of a row: UTF-8 without control characters (line ends
// included).
bool isTrackFieldText(std::string_view text);

// A field as a row writes it: as it is, or in double quotes (a quote doubled) when it holds a
// comma or a quote, has blanks at an end, starts with '#' or is empty.
std::string trackFieldText(std::string_view text);

// The row as a line of the file, without the line end: its instant as YYYY-MM-DDTHH:MM:SSZ.
// Its fields must pass isTrackFieldText.
std::string trackRowText(const NewTrackRow& row);

struct TrackRowAdded {
    std::string text;     // the whole file with the row
    std::string row;      // the line added
    int line = 0;         // its line number
    int repeatsLine = 0;  // when the feature already has a row at that instant: its line, and
                          // nothing is added
};

// `text`, a tracks file, with `row` added among its feature's rows in date order: before the
// first row of the feature that comes later, else after the last line; the new line ends as
// the first line does. Throws TrackFileError for a text that parseTracks refuses.
TrackRowAdded addTrackRow(std::string_view text, const std::string& fileLabel,
                          const NewTrackRow& row);

// The longitude, degrees in [0, 360), that `track` gives at an instant (POSIX seconds): linear
// between rows the short way round, the first row's value before it, after the last row the
// rate of the track's last 365 days for at most 730 days, then held (details in Tracks.cpp). An
// instant that is NaN gives the last row's value.
double trackLongitude(const FeatureTrack& track, double utcPosixSeconds);

// The track of `feature` (a data file name; blanks around it do not count), or nullptr.
const FeatureTrack* findTrack(const FeatureTracks& tracks, std::string_view feature);

// How far the track's longitude at an instant is a guess, as the screens write it after the
// degrees: "+236d" days past the last row, "-12d" before the first, from 1000 days on in years
// ("+5y"); empty between the rows and within half a day of them.
std::string extrapolationMark(const FeatureTrack& track, double utcPosixSeconds);

// The month of the track's last row, "MM/YY".
std::string trackUpdatedText(const FeatureTrack& track);

// Feature row `row` (1..featureCount) at an instant: its track's longitude when it has one,
// else the data file's. A row outside 1..20 gives NaN.
double featureLongitudeAt(const ProgramState& state, int row, double utcPosixSeconds);

// The UT instant the view shows, POSIX seconds: the ephemeris fields of `state`.
double instantOnDisplay(const ProgramState& state);

}  // namespace velorin
