#include "time/JupiterTable.h"

#include <erfa.h>
#include <libnova/jupiter.h>

#include <cmath>
#include <numbers>

namespace velorin {

namespace {
constexpr double kJ2000 = 2451545.0;
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
}  // namespace

std::array<double, 3> jupiterVsop87(double tt_d) {
    ln_helio_posn p;
    ln_get_jupiter_helio_coords(kJ2000 + tt_d, &p);
    const double L = p.L / kDegPerRad, B = p.B / kDegPerRad;
    const double x = p.R * std::cos(B) * std::cos(L), y = p.R * std::cos(B) * std::sin(L),
                 z = p.R * std::sin(B);
    const double eps = eraObl06(kJ2000, 0);
    return {x, y * std::cos(eps) - z * std::sin(eps), y * std::sin(eps) + z * std::cos(eps)};
}

std::optional<std::array<double, 3>> jupiterFromTable(double tt_d) {
#ifdef __EMSCRIPTEN__
    // The web page has no single-instant meridians to speed up, and the table would be a quarter
    // of its download: the full theory serves everything there.
    (void)tt_d;
    return std::nullopt;
#else
    const JupiterTableShape& table = kJupiterTable;
    const double offset = (tt_d - table.first_d) / table.segment_d;
    if (!(offset >= 0 && offset < table.segments)) return std::nullopt;
    const int segment = static_cast<int>(offset);
    const double x = 2 * (offset - segment) - 1;  // -1..1 across the segment
    const int n = table.coefficients;
    const double* c = table.data + static_cast<std::ptrdiff_t>(segment) * 3 * n;
    std::array<double, 3> position{};
    for (int k = 0; k < 3; ++k, c += n) {
        // Clenshaw's recurrence for the sum of c[j] T_j(x), with half of c[0].
        double b0 = 0, b1 = 0;
        for (int j = n - 1; j >= 1; --j) {
            const double b2 = b1;
            b1 = b0;
            b0 = 2 * x * b1 - b2 + c[j];
        }
        position[k] = x * b0 - b1 + c[0] / 2;
    }
    return position;
#endif
}

}  // namespace velorin
