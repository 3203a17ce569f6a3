#pragma once
// The four Galilean moons of Jupiter: their jovicentric positions by the L1.2 theory (Lainey,
// Duriez & Vienne 2006) in the truncated form of GalileanSeries.inc, and where they and their
// shadows stand against Jupiter as seen from the Earth. Pure functions of the instant.

#include <array>

namespace velorin {

using Vector3 = std::array<double, 3>;

inline constexpr int kMoonCount = 4;  // 0 Io, 1 Europa, 2 Ganymede, 3 Callisto

// "I" to "IV", and the names.
const char* moonNumeral(int moon);
const char* moonName(int moon);

// Mean radius in km.
double moonRadius_km(int moon);

inline constexpr double kJupiterEquatorialRadius_km = 71492;
inline constexpr double kJupiterPolarRadius_km = 66854;

// The mean motion of `moon`, radians a day.
double moonMeanMotion(int moon);

// The position of `moon` relative to Jupiter's centre in km, on the J2000 equator, at TT days
// `tt_d` from J2000.0 (TDB taken as TT).
Vector3 moonJovicentric_km(int moon, double tt_d);

}  // namespace velorin
