#pragma once
// Jupiter's heliocentric position, au on the J2000 equator, at TT days from J2000.0: from the
// full VSOP87 theory, or from a table of it that costs a small part of the theory's time.

#include <array>
#include <optional>

namespace velorin {

// VSOP87 (libnova: the full series, on the J2000 ecliptic) turned onto the J2000 equator (IAU
// 2006 obliquity; the frames of VSOP87, FK5 and the ICRS agree within 0.1"). About 35
// microseconds a call.
std::array<double, 3> jupiterVsop87(double tt_d);

// The same from Chebyshev series fitted to it over segments of TT 1799 to 2201 (the table and
// the generator's measured bound: time/JupiterTableData.cpp); nothing outside them.
std::optional<std::array<double, 3>> jupiterFromTable(double tt_d);

// What the table holds, for its generator and its test.
struct JupiterTableShape {
    double first_d;    // TT days from J2000.0 where the first segment begins
    double segment_d;  // the length of a segment
    int coefficients;  // per coordinate and segment, degree 0 first
    int segments;
    const double* data;  // segment by segment, x then y then z
};
extern const JupiterTableShape kJupiterTable;

}  // namespace velorin
