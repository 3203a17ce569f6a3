#pragma once
// The phenomena of the Galilean moons as seen from the Earth: transits of a moon and of its
// shadow across Jupiter's disk, eclipses in Jupiter's shadow and occultations behind the disk.
// Instants are UTC POSIX seconds (time/Instant.h).
//
// A contact is the instant a centre crosses an edge: a moon's centre the edge of the sunlit
// part of the disk as seen from the Earth (Tr.I, Tr.E); the centre of its shadow, where the
// line from the Sun's centre through the moon's meets Jupiter, the limb of the hemisphere the
// Earth sees (Sh.I, Sh.E); the moon's centre the edge of Jupiter's geometric shadow cast by the
// Sun's centre (Ec.D, Ec.R) and the limb seen from the Earth (Oc.D, Oc.R). Jupiter is an oblate
// spheroid, every body stands where it was when the light seen at the instant left it, and a
// shadow where the sunlight that cast it passed the moon.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "observing/GalileanMoons.h"

namespace velorin {

enum class MoonEventKind {
    TransitIngress,
    TransitEgress,
    ShadowIngress,
    ShadowEgress,
    EclipseDisappearance,
    EclipseReappearance,
    OccultationDisappearance,
    OccultationReappearance,
};

// "Tr.I", "Tr.E", "Sh.I", "Sh.E", "Ec.D", "Ec.R", "Oc.D", "Oc.R".
const char* moonEventCode(MoonEventKind kind);

struct MoonEvent {
    int moon = 0;  // 0 Io .. 3 Callisto
    MoonEventKind kind = MoonEventKind::TransitIngress;
    double utcPosixSeconds = 0;
    // False where nothing can be seen: an eclipse's contact while the moon is behind the disk,
    // an occultation's while the moon is eclipsed.
    bool seen = true;
};

using MoonSelection = std::array<bool, kMoonCount>;
inline constexpr MoonSelection kAllMoons = {true, true, true, true};

// The contacts in [from_s, to_s) of the moons selected, in time order, each to about 0.1 s of
// the theory. Spans longer than about a century or ends that are not finite give nothing.
std::vector<MoonEvent> moonEvents(double from_s, double to_s,
                                  const MoonSelection& moons = kAllMoons);

// What stands on the disk seen from the Earth at an instant: the shadow of a moon (its centre
// on the hemisphere the Earth sees) or a moon in transit (its centre in front of the disk). The
// place is the point of the surface under the centre: jovicentric latitude, and its longitude
// less the central meridian's (positive towards the following limb, as System II longitudes
// grow), degrees.
struct DiskMark {
    int moon = 0;
    bool shadow = false;
    double latitude_deg = 0;
    double deltaLongitude_deg = 0;
    double radius_km = 0;  // the umbra's radius on the surface, or the moon's
};

std::vector<DiskMark> moonDiskMarks(double utcPosixSeconds);

// Mutual events: one moon occulting another as seen from the Earth, or eclipsing it (the
// penumbra of its shadow falling on the other). They begin and end when the discs touch (for an
// eclipse, the disc and the penumbra), are at their maximum at the closest approach, and the
// other moon then loses the fraction `lightLost` of its light: the part of its disc covered
// (both taken as uniform discs), or of the sunlight on it, averaged over its disc.
struct MutualEvent {
    int active = 0;   // the moon in front, or casting the shadow
    int passive = 0;  // the moon that loses light
    bool eclipse = false;
    double begin_s = 0, maximum_s = 0, end_s = 0;  // UTC POSIX seconds
    double lightLost = 0;                          // 0..1
    bool seen = true;  // the passive moon neither behind Jupiter nor in its shadow at the maximum
};

// The notation of the published tables: "2O1" Europa occults Io, "2E1" Europa eclipses Io.
std::string mutualEventCode(const MutualEvent& event);

// The mutual events whose maximum lies in [from_s, to_s) and that involve a moon selected, in
// order of their maxima. They happen in the seasons when the Earth or the Sun crosses the
// plane of the moons' orbits, every six years or so.
std::vector<MutualEvent> mutualEvents(double from_s, double to_s,
                                      const MoonSelection& moons = kAllMoons);

}  // namespace velorin
