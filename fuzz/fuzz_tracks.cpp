// The tracks file's text on any input: it ends in tracks or one TrackFileError, and the tracks
// it gives are non-empty, in strictly increasing date order, with longitudes in 0..360 that give
// a longitude in [0, 360) at any instant. A row added to a text that parses (as track add adds
// one) leaves a text that parses, with that row among its feature's rows.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "observing/Tracks.h"
#include "time/Instant.h"

using namespace velorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FeatureTracks tracks;
    try {
        tracks = parseTracks({reinterpret_cast<const char*>(data), size}, "tracks.csv");
    } catch (const TrackFileError&) {
        return 0;
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (const FeatureTrack& track : tracks) {
        VELORIN_FUZZ_CHECK(!track.feature.empty() && !track.points.empty());
        for (std::size_t i = 0; i < track.points.size(); ++i) {
            const TrackPoint& p = track.points[i];
            VELORIN_FUZZ_CHECK(p.longitude_deg >= 0 && p.longitude_deg <= 360);
            if (i > 0) VELORIN_FUZZ_CHECK(track.points[i - 1].posixSeconds < p.posixSeconds);
            for (double offset : {-1e7, -1.0, 0.0, 1.0, 4e7, 1e9}) {
                const double longitude = trackLongitude(track, p.posixSeconds + offset);
                VELORIN_FUZZ_CHECK(longitude >= 0 && longitude < 360);
            }
        }
        for (double t : {-inf, inf, std::nan("")}) {
            const double longitude = trackLongitude(track, t);
            VELORIN_FUZZ_CHECK(longitude >= 0 && longitude < 360);
        }
    }

    if (tracks.empty()) return 0;
    // A row of the first feature, a day after its middle row, with a note of the input's bytes.
    const FeatureTrack& first = tracks.front();
    const double instant =
        std::round(first.points[first.points.size() / 2].posixSeconds) + 86400;
    std::string note(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 12));
    if (!isTrackFieldText(note)) note = "observed";
    if (instant >= posixSecondsFromUtc(10000, 1, 1, 0, 0, 0)) return 0;  // a date of 4 digits
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TrackRowAdded added =
        addTrackRow(text, "tracks.csv", {std::string(first.feature), instant, 123.4, note});
    if (added.repeatsLine > 0) return 0;
    const FeatureTracks after = parseTracks(added.text, "tracks.csv");
    const FeatureTrack* grown = findTrack(after, first.feature);
    VELORIN_FUZZ_CHECK(grown && grown->points.size() == first.points.size() + 1);
    VELORIN_FUZZ_CHECK(std::any_of(grown->points.begin(), grown->points.end(),
                                   [&](const TrackPoint& p) {
                                       return p.posixSeconds == instant && p.source == note &&
                                              p.longitude_deg == 123.4;
                                   }));
    return 0;
}
