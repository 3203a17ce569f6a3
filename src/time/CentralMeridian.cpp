// The central-meridian ephemeris step by step (model and units in CentralMeridian.h).

#include "time/CentralMeridian.h"

#include <cmath>

namespace velorin {

namespace {

constexpr double deg = 57.295780181884766;
constexpr double kFixedMinute_days = 0.0006944444612599909;

double reduce(double x) { return x - 360 * std::floor(x / 360); }

// atan(num / den) in radians; a zero denominator gives the limit, +-pi/2 by the numerator's sign
// (0 when both are zero).
double atanOfRatio(double num, double den) {
    if (den != 0) return std::atan(num / den);
    const double halfPi = std::atan(1.0) * 2;
    return num > 0 ? halfPi : num < 0 ? -halfPi : 0;
}

// The arcsine of a sine s as atan(s / sqrt(1 - s s)).
double arcsineOf(double s) { return atanOfRatio(s, std::sqrt(1 - s * s)); }

}  // namespace

CentralMeridianSteps centralMeridianSteps(UtInstant instant) {
    CentralMeridianSteps k;

    // Time argument.
    k.dayWithFraction =
        (instant.hour / 24 + instant.day) + instant.minute / 1440 + kFixedMinute_days;
    k.year = instant.year;
    k.month = instant.month;
    if (k.month < 3) {
        k.year = k.year - 1;
        k.month = k.month + 12;
    }
    k.A = std::floor(k.year / 100);
    k.B = (2 - k.A) + std::floor(k.A / 4);
    k.JD = std::floor(365.25 * k.year) + std::floor((k.month + 1) * 30.600099563598633) +
           k.dayWithFraction + 1720994.5 + k.B;
    k.d = k.JD - 2451545.0;
    k.T = k.d / 36525;

    // Jupiter, heliocentric.
    k.i = 1.305299997329712 - 0.001152777811512351 * k.T;
    k.e = 0.04839266091585159 - 0.00012880000576842576 * k.T;
    k.a = 0.0006073699914850295 * k.T + 5.20336301;
    k.N = 0.338102787733078 * k.T + 100.55615;
    k.P = 0.2333138883113861 * k.T + 14.753849983215332;
    k.L = 0.083086762 * k.d + 34.404380798339844;
    k.M = reduce(k.L - k.P);
    k.v = reduce(114.5915590261571 * k.e * std::sin(k.M / deg) + k.M);
    k.l = k.v + k.P;
    k.r = k.a * (1 - k.e * k.e) / (1 + k.e * std::cos(k.v / deg));
    const double sb = std::sin((k.l - k.N) / deg) * std::sin(k.i / deg);
    k.b = arcsineOf(sb);
    const double y1 = std::sin((k.l - k.N) / deg) * std::cos(k.i / deg);
    const double x1 = std::cos((k.l - k.N) / deg);
    k.lPrime = atanOfRatio(y1, x1) * deg + k.N;
    if (x1 < 0) k.lPrime = k.lPrime + 180;
    k.rPrime = std::cos(k.b) * k.r;

    // The Earth, heliocentric.
    k.eE = 0.016710219904780388 - 3.8040001527406275e-05 * k.T;
    k.aE = 1.00000011 - 5.000000058430487e-08 * k.T;
    k.PE = 0.33285555243492126 * k.T + 102.94719;
    k.LE = 0.9856091141700745 * k.d + 100.46435;
    k.eps = 23.439279556274414;
    k.ME = reduce(k.LE - k.PE);
    k.vE = reduce(114.5915590261571 * k.eE * std::sin(k.ME / deg) + k.ME);
    k.LH = k.vE + k.PE;
    k.R = k.aE * (1 - k.eE * k.eE) / (1 + k.eE * std::cos(k.vE / deg));

    // Jupiter, geocentric. The denominator of lambda stays positive because r' exceeds R.
    const double elongation = (k.lPrime - k.LH) / deg;
    k.lambda =
        atanOfRatio(k.R * std::sin(elongation), k.rPrime - k.R * std::cos(elongation)) * deg +
        k.lPrime;
    const double betaDenominator = k.R * std::sin(elongation);
    if (betaDenominator != 0) {
        k.beta = std::atan(k.rPrime * std::tan(k.b) * std::sin((k.lambda - k.lPrime) / deg) /
                           betaDenominator) *
                 deg;
    } else {
        // Exact opposition or conjunction: the limit of the ratio, height over the projected
        // distance.
        k.beta = atanOfRatio(k.rPrime * std::tan(k.b), k.rPrime - k.R * std::cos(elongation)) * deg;
    }
    const double y2 = std::sin(k.lambda / deg) * std::cos(k.eps / deg) -
                      std::tan(k.beta / deg) * std::sin(k.eps / deg);
    const double x2 = std::cos(k.lambda / deg);
    if (x2 != 0) {
        k.alpha = std::atan(y2 / x2) * deg;
        if (y2 * x2 < 0) k.alpha = k.alpha + 180;
        if (y2 < 0) k.alpha = k.alpha + 180;
    } else {
        k.alpha = y2 > 0 ? 90 : y2 < 0 ? 270 : 0;
    }
    const double sd = std::sin(k.beta / deg) * std::cos(k.eps / deg) +
                      std::cos(k.beta / deg) * std::sin(k.eps / deg) * std::sin(k.lambda / deg);
    k.delta = arcsineOf(sd) * deg;
    k.Delta = std::sqrt(k.R * k.R + (k.r * k.r - 2 * k.R * k.r * std::cos((k.l - k.LH) / deg)));

    // Rotation and central meridian.
    k.alpha0 = 268.04998779296875 - 0.008999998681247234 * k.T;
    k.delta0 = 0.003000000026077032 * k.T + 64.48999786376953;
    k.W = reduce(870.27001953125 * k.d + 43.29999923706055);
    k.WPrime = k.W - 5.026244640350342 * k.Delta;
    k.sDE =
        -std::sin(k.delta0 / deg) * std::sin(k.delta / deg) -
        std::cos(k.delta0 / deg) * std::cos(k.delta / deg) * std::cos((k.alpha0 - k.alpha) / deg);
    k.cDE = std::sqrt(1 - k.sDE * k.sDE);
    k.p =
        std::sin(k.delta0 / deg) * std::cos(k.delta / deg) * std::cos((k.alpha0 - k.alpha) / deg) -
        std::cos(k.delta0 / deg) * std::sin(k.delta / deg);
    k.q = std::cos(k.delta / deg) * std::sin((k.alpha0 - k.alpha) / deg);
    // cDE is 0 only with the Earth over a pole of Jupiter; p and q then keep just their
    // directions, which is all xi needs.
    if (k.cDE != 0) {
        k.p = k.p / k.cDE;
        k.q = k.q / k.cDE;
    }
    k.xi = atanOfRatio(k.p, k.q) * deg;
    double cm = k.WPrime - k.xi;
    if (k.q < 0) cm = cm + 180;
    if (cm > 360) cm = cm - 360;
    if (cm < 0) cm = cm + 360;
    // Far outside the method's centuries the reductions above lose every digit or overflow; the
    // result is meaningless there but stays an angle for the drawing.
    if (!(cm >= 0 && cm <= 360)) {
        cm = std::isfinite(cm) ? std::fmod(cm, 360) : 0;
        if (cm < 0) cm += 360;
    }
    k.cmLongitude = cm;
    return k;
}

double centralMeridianLongitude(UtInstant instant) {
    return centralMeridianSteps(instant).cmLongitude;
}
}  // namespace velorin
