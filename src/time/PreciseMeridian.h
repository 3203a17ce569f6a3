#pragma once
// The central meridian of Jupiter as seen from the Earth, precisely: the sub-Earth longitude in
// Systems I, II and III of the IAU rotation model, at the instant the light left Jupiter. Unlike
// the classic ephemeris of the view, this one takes UTC to TT properly, iterates the light time
// and takes both planets' positions from ERFA. Pure functions of the instant.

namespace velorin {

// Sub-Earth longitudes, degrees in [0, 360).
struct CentralMeridians {
    double systemI_deg = 0;
    double systemII_deg = 0;
    double systemIII_deg = 0;
};

// TT minus UTC in seconds at a UTC instant (POSIX seconds, see time/Instant.h).
double ttMinusUtc_s(double utcPosixSeconds);

CentralMeridians preciseCentralMeridians(double utcPosixSeconds);

}  // namespace velorin
