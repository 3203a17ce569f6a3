// The tracks file's text on any input: it ends in tracks or one TrackFileError, and the tracks
// it gives are non-empty, in strictly increasing date order, with longitudes in 0..360 that give
// a longitude in [0, 360) at any instant.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "FuzzSupport.h"
#include "observing/Tracks.h"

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
    return 0;
}
