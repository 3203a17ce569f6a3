// The theory gives for each moon six elements (a, l, k, h, q, p: semi-major axis, mean
// longitude, and the two pairs of eccentricity and inclination variables) as sums of periodic
// terms in days from 1950-01-01 00:00 TT; the elements become a position on the theory's
// Jupiter equatorial frame through Kepler's equation, and a fixed rotation takes it onto the
// J2000 equator.

#include "observing/GalileanMoons.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace velorin {

namespace {

struct SeriesTerm {
    double amplitude, phase, frequency;
};

struct GalileanSeries {
    double mu;  // au^3 / day^2
    double meanLongitudeAtEpoch, meanLongitudeRate;
    std::vector<SeriesTerm> a, l, z, zeta;
};

#include "observing/GalileanSeries.inc"

constexpr double kKmPerAu = 149597870.7;
constexpr double kDaysFrom1950ToJ2000 = 18262.5;
constexpr double kTwoPi = 2 * std::numbers::pi;

// std::sin and std::cos of one angle (the compiler makes them one call).
void sinCos(double angle, double& sine, double& cosine) {
    sine = std::sin(angle);
    cosine = std::cos(angle);
}

// std::fmod(x, 2 pi), which is exact, without its slow division: x less the right multiple of
// 2 pi is representable, so the fused multiply-add gives it exactly.
double remainderOfTurns(double x) {
    if (!std::isfinite(x)) return std::fmod(x, kTwoPi);
    double turns = std::trunc(x / kTwoPi);
    double r = std::fma(-turns, kTwoPi, x);
    if (x >= 0 ? r < 0 : r > 0) {
        turns -= x >= 0 ? 1 : -1;
        r = std::fma(-turns, kTwoPi, x);
    } else if (std::abs(r) >= kTwoPi) {
        turns += x >= 0 ? 1 : -1;
        r = std::fma(-turns, kTwoPi, x);
    }
    return r == 0 ? std::copysign(0.0, x) : r;
}

}  // namespace

const char* moonNumeral(int moon) {
    static const char* const kNumerals[] = {"I", "II", "III", "IV"};
    return moon >= 0 && moon < kMoonCount ? kNumerals[moon] : "?";
}

const char* moonName(int moon) {
    static const char* const kNames[] = {"Io", "Europa", "Ganymede", "Callisto"};
    return moon >= 0 && moon < kMoonCount ? kNames[moon] : "?";
}

double moonRadius_km(int moon) {
    static const double kRadii[] = {1821.6, 1560.8, 2631.2, 2410.3};
    return moon >= 0 && moon < kMoonCount ? kRadii[moon] : 0;
}

double moonMeanMotion(int moon) {
    return moon >= 0 && moon < kMoonCount ? kGalileanSeries[moon].meanLongitudeRate : 0;
}

Vector3 moonJovicentric_km(int moon, double tt_d) {
    if (moon < 0 || moon >= kMoonCount || !std::isfinite(tt_d)) {
        const double nan = std::nan("");
        return {nan, nan, nan};
    }
    const GalileanSeries& m = kGalileanSeries[moon];
    const double t = tt_d + kDaysFrom1950ToJ2000;
    double a = 0, l = m.meanLongitudeAtEpoch + t * m.meanLongitudeRate, k = 0, h = 0, q = 0, p = 0;
    for (const SeriesTerm& s : m.a) a += s.amplitude * std::cos(s.phase + t * s.frequency);
    for (const SeriesTerm& s : m.l) l += s.amplitude * std::sin(s.phase + t * s.frequency);
    l = remainderOfTurns(l);
    for (const SeriesTerm& s : m.z) {
        const double arg = s.phase + t * s.frequency;
        k += s.amplitude * std::cos(arg);
        h += s.amplitude * std::sin(arg);
    }
    for (const SeriesTerm& s : m.zeta) {
        const double arg = s.phase + t * s.frequency;
        q += s.amplitude * std::cos(arg);
        p += s.amplitude * std::sin(arg);
    }

    // Kepler's equation in the eccentric longitude F: l = F - k sin F + h cos F. The last step
    // seldom moves F at all, and then its sine and cosine are known.
    double F = l + k * std::sin(l) - h * std::cos(l);
    double c = 0, s = 0, at = std::nan("");
    for (int i = 0; i < 20; ++i) {
        sinCos(F, s, c);
        at = F;
        const double step = (l - F + k * s - h * c) / (1 - k * c - h * s);
        F += step;
        if (std::abs(step) < 1e-13) break;
    }
    if (F != at) sinCos(F, s, c);
    const double dle = h * c - k * s;
    const double psi = 1 / (1 + std::sqrt(1 - k * k - h * h));
    const double x1 = a * (c - k - psi * h * dle);
    const double y1 = a * (s - h + psi * k * dle);
    const double f2 = 2 * std::sqrt(1 - q * q - p * p);
    const double p2 = 1 - 2 * p * p, q2 = 1 - 2 * q * q, pq = 2 * p * q;
    const double inFrame[3] = {x1 * p2 + y1 * pq, x1 * pq + y1 * q2, (q * y1 - x1 * p) * f2};

    Vector3 out{};
    for (int axis = 0; axis < 3; ++axis) {
        for (int r = 0; r < 3; ++r)
            out[r] += kKmPerAu * inFrame[axis] * kGalileanFrameToJ2000[axis][r];
    }
    return out;
}

}  // namespace velorin
