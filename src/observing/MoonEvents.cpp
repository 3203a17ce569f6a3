// The search works in TT days from J2000.0. Seen from the Earth (and, for shadows and eclipses,
// from the Sun), each moon crosses the line of sight to Jupiter twice an orbit, in front of the
// planet and behind it; the sky-plane offset across the line of sight and the pole changes sign
// at those conjunctions like the sine of the orbital angle, so samples a sixth of an orbit
// apart bracket every one. A conjunction whose sky-plane distance from the centre is under the
// limb's gives two contacts where that distance, in coordinates stretched along the pole that
// make the spheroid a sphere, is one radius: each found by the secant method from a guess half
// a chord away (regula falsi, the Illinois variant, over the whole bracket where that fails); a
// transit whose contact falls on the dark side of the terminator, or a shadow's on the far
// hemisphere, is then moved to where the centre meets the lit or visible part. About 20
// evaluations of the geometry per conjunction. The mutual events are found in the same way from
// the conjunctions of two moons.

#include "observing/MoonEvents.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <erfa.h>

#include "time/PreciseMeridian.h"

namespace velorin {

namespace {

constexpr double kKmPerAu = 149597870.7;
constexpr double kLightDaysPerKm = 1 / (299792.458 * 86400);
constexpr double kSecondsPerDay = 86400;
constexpr double kJ2000PosixDays = 2451545.0 - 2440587.5;
constexpr double kSunRadius_km = 695700;
constexpr double kStretch = kJupiterEquatorialRadius_km / kJupiterPolarRadius_km;
constexpr double kRadToDeg = 180 / std::numbers::pi;
constexpr double kPeriods_d[kMoonCount] = {1.769, 3.551, 7.155, 16.689};
constexpr double kTolerance_d = 0.005 / kSecondsPerDay;
constexpr double kLongestSpan_d = 36600;
constexpr double kNodeSpacing_d = 16;
constexpr double kEarthNodeSpacing_d = 4;
// The conjunction only splits the two contacts apart and tells the chord.
constexpr double kConjunctionTolerance_d = 60 / kSecondsPerDay;

Vector3 operator+(const Vector3& a, const Vector3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vector3 operator-(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector3 operator*(double s, const Vector3& a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vector3& a) { return std::sqrt(dot(a, a)); }
Vector3 unit(const Vector3& a) { return (1 / norm(a)) * a; }
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Positions at nodes across a span, interpolated between them (cubic Lagrange).
class Track {
public:
    template <class PositionAt>
    Track(double from_tt, double to_tt, double spacing_d, const PositionAt& positionAt)
        : spacing_(spacing_d) {
        first_ = std::floor((from_tt - 1) / spacing_) * spacing_ - spacing_;
        const int count = static_cast<int>(std::ceil((to_tt + 1 - first_) / spacing_)) + 3;
        nodes_.reserve(count);
        for (int i = 0; i < count; ++i) nodes_.push_back(positionAt(first_ + i * spacing_));
    }

    Vector3 at(double tt) const {
        const double offset = (tt - first_) / spacing_;
        const double whole = std::clamp(std::floor(offset), 1.0, double(nodes_.size()) - 3);
        const auto i = static_cast<std::size_t>(whole);
        const double u = offset - whole;
        const double w[4] = {-u * (u - 1) * (u - 2) / 6, (u + 1) * (u - 1) * (u - 2) / 2,
                             -(u + 1) * u * (u - 2) / 2, (u + 1) * u * (u - 1) / 6};
        Vector3 p{0, 0, 0};
        for (int n = 0; n < 4; ++n) p = p + w[n] * nodes_[i - 1 + n];
        return p;
    }

private:
    double first_ = 0, spacing_ = 1;
    std::vector<Vector3> nodes_;
};

// The Earth's heliocentric position in km by ERFA's full model (eraEpv00): the Earth-Moon
// barycentre in its place would turn the line of sight by up to 1.5", and a contact of Callisto
// with it by 1.7 s.
Vector3 earthAt(double tt) {
    double heliocentric[2][3], barycentric[2][3];
    eraEpv00(2451545.0, tt, heliocentric, barycentric);
    return kKmPerAu * Vector3{heliocentric[0][0], heliocentric[0][1], heliocentric[0][2]};
}

// Jupiter's heliocentric position in km from VSOP87 every 8 days (metres off between them), the
// Earth's every other day (kilometres), and Jupiter's pole, which turns by a few thousandths
// of a degree a century and is taken once.
class Ephemeris {
public:
    Ephemeris(double from_tt, double to_tt)
        : jupiter_(from_tt, to_tt, kNodeSpacing_d,
                   [](double t) { return kKmPerAu * jupiterHeliocentric_au(t); }),
          earth_(from_tt, to_tt, kEarthNodeSpacing_d, earthAt),
          pole_(jupiterNorthPole((from_tt + to_tt) / 2)) {}

    Vector3 at(double tt) const { return jupiter_.at(tt); }
    Vector3 earth(double tt) const { return earth_.at(tt); }
    const Vector3& pole() const { return pole_; }

private:
    Track jupiter_, earth_;
    Vector3 pole_;
};

// A moon against Jupiter along a line of sight, from the Earth or from the Sun.
struct Aspect {
    double x = 0;       // sky-plane offset across the line of sight and the pole, equatorial radii
    double rho = 0;     // sky-plane distance from the centre, in radii of the stretched sphere
    double along = 0;   // km beyond Jupiter's centre along the line of sight (behind: positive)
    double margin = 0;  // the other light at the surface point under the moon: positive lit
                        // (seen from the Earth) or visible from the Earth (seen from the Sun)
    Vector3 surface{};  // that point, km from Jupiter's centre (on the limb when rho >= 1)
    Vector3 offset{};   // the moon, km from Jupiter's centre
};

class Scene {
public:
    explicit Scene(const Ephemeris& jupiter) : jupiter_(jupiter) {}

    // What both lines of sight at TT `tt` start from: the Earth, and Jupiter and the moon
    // where Jupiter's light seen then left it.
    struct Start {
        double tt, jupiterTime;
        Vector3 earth, jupiter, jovicentric;
    };
    Start start(int moon, double tt) const {
        Start s;
        s.tt = tt;
        s.earth = jupiter_.earth(tt);
        s.jupiterTime = tt - lightTime(s.earth, tt);
        s.jupiter = jupiter_.at(s.jupiterTime);
        s.jovicentric = moonJovicentric_km(moon, s.jupiterTime);
        return s;
    }

    // Seen from the Earth at TT `tt`: the moon and Jupiter each where its light left it;
    // `margin` tells whether the Sun lights the point of the disk behind the moon.
    Aspect fromEarth(int moon, double tt) const { return fromEarth(moon, start(moon, tt)); }
    Aspect fromEarth(int moon, const Start& s) const {
        // The moon's light time differs from Jupiter's by seconds, over which its distance
        // changes by under 100 km: one step finds it within a millisecond.
        const double moonTime = s.tt - norm(s.jupiter + s.jovicentric - s.earth) * kLightDaysPerKm;
        const Vector3 atMoon =
            jupiter_.at(moonTime) + movedOn(moon, s.jovicentric, moonTime - s.jupiterTime);
        return aspect(atMoon - s.jupiter, unit(atMoon - s.earth), unit(-1 * s.jupiter));
    }

    // Seen from the Sun: for a moon on the Sun's side, where the sunlight that reaches Jupiter
    // as the Earth sees it passed the moon, and whether the Earth sees that point of the disk;
    // for a moon beyond, the moon as the Earth sees it against Jupiter where that sunlight
    // passed the planet.
    Aspect fromSun(int moon, double tt) const { return fromSun(moon, start(moon, tt)); }
    Aspect fromSun(int moon, const Start& s) const {
        const Vector3 toSun = unit(-1 * s.jupiter);
        const Vector3 toEarth = unit(s.earth - s.jupiter);
        // As for the light time, one step finds each delay within a millisecond.
        const Vector3& first = s.jovicentric;
        const double along = -dot(first, toSun);
        if (along <= 0) {
            const double delay = -along * kLightDaysPerKm;
            const Vector3 atMoon =
                jupiter_.at(s.jupiterTime - delay) + movedOn(moon, first, -delay);
            return aspect(atMoon - s.jupiter, unit(atMoon), toEarth);
        }
        const double moonTime = s.tt - norm(s.jupiter + first - s.earth) * kLightDaysPerKm;
        const Vector3 atMoon =
            jupiter_.at(moonTime) + movedOn(moon, first, moonTime - s.jupiterTime);
        const double delay = along * kLightDaysPerKm;
        const Vector3 passed = jupiter_.at(moonTime - delay);
        return aspect(atMoon - passed, unit(atMoon), toEarth);
    }

    Aspect seenFrom(bool sun, int moon, double tt) const {
        return sun ? fromSun(moon, tt) : fromEarth(moon, tt);
    }

    const Vector3& pole() const { return jupiter_.pole(); }

    // The moon where the Earth sees it at TT `tt`, heliocentric km when its light left, and
    // the Earth then.
    struct Seen {
        Vector3 moon, earth;
        double time;  // TT when the light left the moon
    };
    Seen seenFromEarth(int moon, double tt) const {
        const Vector3 earth = jupiter_.earth(tt);
        const double jupiterTime = tt - lightTime(earth, tt);
        const Vector3 jovicentric = moonJovicentric_km(moon, jupiterTime);
        const double moonTime =
            tt - norm(jupiter_.at(jupiterTime) + jovicentric - earth) * kLightDaysPerKm;
        return {jupiter_.at(moonTime) + movedOn(moon, jovicentric, moonTime - jupiterTime), earth,
                moonTime};
    }

    // Moon `other` where it was when the sunlight passed it that reaches `at` (heliocentric km,
    // the target moon's place at TT `tt`); an `other` beyond `at` is taken where it was then.
    Vector3 passedBy(int other, const Vector3& at, double tt) const {
        const Vector3 jovicentric = moonJovicentric_km(other, tt);
        const Vector3 there = jupiter_.at(tt) + jovicentric;
        const double delay = std::max(0.0, (norm(at) - norm(there)) * kLightDaysPerKm);
        return jupiter_.at(tt - delay) + movedOn(other, jovicentric, -delay);
    }

private:
    // The moon `dt_d` on from `jovicentric`, for the seconds of a light time, as if its orbit
    // were a circle on Jupiter's equator: the eccentricities and inclinations of some
    // thousandths leave under a kilometre, 0.05 s of a contact.
    Vector3 movedOn(int moon, const Vector3& jovicentric, double dt_d) const {
        return jovicentric + (moonMeanMotion(moon) * dt_d) * cross(jupiter_.pole(), jovicentric);
    }

    double lightTime(const Vector3& earth, double tt) const {
        double lightTime_d = norm(jupiter_.at(tt) - earth) * kLightDaysPerKm;
        for (int pass = 0; pass < 2; ++pass)
            lightTime_d = norm(jupiter_.at(tt - lightTime_d) - earth) * kLightDaysPerKm;
        return lightTime_d;
    }

    // The moon at `offset` from Jupiter's centre on a line of sight with direction `sight`;
    // `light` is the direction from Jupiter of the other light for the margin.
    Aspect aspect(const Vector3& offset, const Vector3& sight, const Vector3& light) const {
        const Vector3& p = jupiter_.pole();
        const auto stretched = [&p](const Vector3& v, double factor) {
            return v + ((factor - 1) * dot(v, p)) * p;
        };
        const double a = kJupiterEquatorialRadius_km;
        const Vector3 w = unit(stretched(sight, kStretch));
        const Vector3 d = stretched(offset, kStretch);
        Aspect result;
        result.offset = offset;
        result.along = dot(d, w);
        const Vector3 perp = d - result.along * w;
        const double perp2 = dot(perp, perp);
        result.rho = std::sqrt(perp2) / a;
        result.x = dot(perp, unit(cross(p, w))) / a;
        const Vector3 onSphere = perp - std::sqrt(std::max(0.0, a * a - perp2)) * w;
        result.surface = stretched(onSphere, 1 / kStretch);
        result.margin = dot(unit(stretched(result.surface, kStretch * kStretch)), light);
        return result;
    }

    const Ephemeris& jupiter_;
};

// A root of f in [lo, hi], where f changes sign from `flo` to `fhi`, to `tolerance_d`: done
// when the bracket is that narrow or two estimates in a row are that close, which the
// superlinear convergence makes a safe measure.
template <class F>
std::optional<double> rootBetween(const F& f, double lo, double hi, double flo, double fhi,
                                  double tolerance_d = kTolerance_d) {
    if (!(std::isfinite(flo) && std::isfinite(fhi)) || (flo > 0) == (fhi > 0)) return std::nullopt;
    int side = 0;
    double last = std::nan("");
    for (int step = 0; step < 100; ++step) {
        const double t = (lo * fhi - hi * flo) / (fhi - flo);
        const double ft = f(t);
        if (!std::isfinite(ft)) return std::nullopt;
        if ((ft > 0) == (fhi > 0)) {
            hi = t;
            fhi = ft;
            if (side == 1) flo /= 2;
            side = 1;
        } else {
            lo = t;
            flo = ft;
            if (side == -1) fhi /= 2;
            side = -1;
        }
        if (hi - lo < tolerance_d || ft == 0 || std::abs(t - last) < tolerance_d) return t;
        last = t;
    }
    return (lo + hi) / 2;
}

template <class F>
std::optional<double> rootBetween(const F& f, double lo, double hi) {
    return rootBetween(f, lo, hi, f(lo), f(hi));
}

// A root of f near `guess`, where f has about the slope `slope`, by the secant method; nothing
// when it leaves (lo, hi) or does not settle.
template <class F>
std::optional<double> secantRoot(const F& f, double guess, double slope, double lo, double hi) {
    double t0 = guess, f0 = f(t0);
    if (!std::isfinite(f0) || slope == 0) return std::nullopt;
    double t1 = t0 - f0 / slope;
    for (int step = 0; step < 10; ++step) {
        if (!(t1 > lo && t1 < hi)) return std::nullopt;
        if (std::abs(t1 - t0) < kTolerance_d) return t1;
        const double f1 = f(t1);
        if (!std::isfinite(f1) || f1 == f0) return f1 == 0 ? std::optional<double>(t1) : std::nullopt;
        const double t2 = t1 - f1 * (t1 - t0) / (f1 - f0);
        t0 = t1;
        f0 = f1;
        t1 = t2;
    }
    return std::nullopt;
}

double utcOfTt(double tt) {
    const double ttPosix = (tt + kJ2000PosixDays) * kSecondsPerDay;
    double utc = ttPosix - 69.184;
    for (int pass = 0; pass < 3; ++pass) utc = ttPosix - ttMinusUtc_s(utc);
    return utc;
}

struct Found {
    MoonEventKind kind;
    double tt;
    bool seen;
};

// The contacts of one conjunction of `moon` seen from the Earth (`fromSun` false) or the Sun,
// which x brackets between `t0` and `t1`, a step apart.
void conjunctionContacts(const Scene& scene, int moon, bool fromSun, double step, double t0,
                         double t1, const Aspect& a0, const Aspect& a1, std::vector<Found>& found) {
    const auto at = [&](double t) { return scene.seenFrom(fromSun, moon, t); };
    // The root finder's last estimate is the conjunction it returns: kept for the centre.
    Aspect last;
    double lastAt = std::nan("");
    const std::optional<double> conjunction = rootBetween(
        [&](double t) {
            last = at(t);
            lastAt = t;
            return last.x;
        },
        t0, t1, a0.x, a1.x, kConjunctionTolerance_d);
    if (!conjunction) return;
    const Aspect centre = *conjunction == lastAt ? last : at(*conjunction);
    if (!(centre.rho < 1)) return;
    const auto outside = [&](double t) { return at(t).rho - 1; };
    // The contacts lie about half a chord from the conjunction, the moon crossing the sky at
    // the rate of x there: a narrow bracket around each guess, or the whole way to the samples
    // when the guess does not hold.
    const double probe = step / 256;
    const double rate = std::abs(at(*conjunction + probe).x - centre.x) / probe;
    const double halfChord = std::sqrt(1 - centre.rho * centre.rho) / rate;
    // There the distance from the centre grows at the rate times the chord's half, which
    // starts the secant method.
    const double slope = rate * std::sqrt(1 - centre.rho * centre.rho);
    const auto contact = [&](double guess, double growth, double lo, double hi) {
        if (const std::optional<double> near = secantRoot(outside, guess, growth, lo, hi))
            return near;
        return rootBetween(outside, lo, hi);
    };
    const std::optional<double> in =
        contact(*conjunction - halfChord, -slope, *conjunction - step, *conjunction);
    const std::optional<double> out =
        contact(*conjunction + halfChord, slope, *conjunction, *conjunction + step);
    if (!in || !out) return;
    const bool behind = centre.along > 0;
    if (behind) {
        // An eclipse's contacts are hidden while the moon is behind the disk, an
        // occultation's while it is in the shadow.
        const auto hidden = [&](double t) {
            const Aspect other = scene.seenFrom(!fromSun, moon, t);
            return other.along > 0 && other.rho < 1;
        };
        if (fromSun) {
            found.push_back({MoonEventKind::EclipseDisappearance, *in, !hidden(*in)});
            found.push_back({MoonEventKind::EclipseReappearance, *out, !hidden(*out)});
        } else {
            found.push_back({MoonEventKind::OccultationDisappearance, *in, !hidden(*in)});
            found.push_back({MoonEventKind::OccultationReappearance, *out, !hidden(*out)});
        }
    } else if (centre.margin > 0) {
        // The part of the disk that counts is the lit one (a moon) or the one the Earth sees
        // (a shadow): a contact beyond its edge moves to it, the margins at the ends of the
        // bracket known.
        const auto margin = [&](double t) { return at(t).margin; };
        double ingress = *in, egress = *out;
        if (const double m = at(ingress).margin; m <= 0)
            ingress = rootBetween(margin, ingress, *conjunction, m, centre.margin).value_or(ingress);
        if (const double m = at(egress).margin; m <= 0)
            egress = rootBetween(margin, *conjunction, egress, centre.margin, m).value_or(egress);
        found.push_back(
            {fromSun ? MoonEventKind::ShadowIngress : MoonEventKind::TransitIngress, ingress, true});
        found.push_back(
            {fromSun ? MoonEventKind::ShadowEgress : MoonEventKind::TransitEgress, egress, true});
    }
}

// The contacts of one moon: both lines of sight sampled at the same steps, which share the
// light time and the moon's position.
void moonContacts(const Scene& scene, int moon, double from_tt, double to_tt,
                  std::vector<Found>& found) {
    const double step = kPeriods_d[moon] / 6;
    const auto sample = [&](double t) {
        const Scene::Start start = scene.start(moon, t);
        return std::pair<Aspect, Aspect>{scene.fromEarth(moon, start), scene.fromSun(moon, start)};
    };
    double t0 = from_tt - step;
    std::pair<Aspect, Aspect> a0 = sample(t0);
    while (t0 < to_tt + step) {
        const double t1 = t0 + step;
        const std::pair<Aspect, Aspect> a1 = sample(t1);
        if ((a0.first.x > 0) != (a1.first.x > 0))
            conjunctionContacts(scene, moon, false, step, t0, t1, a0.first, a1.first, found);
        if ((a0.second.x > 0) != (a1.second.x > 0))
            conjunctionContacts(scene, moon, true, step, t0, t1, a0.second, a1.second, found);
        t0 = t1;
        a0 = a1;
    }
}

}  // namespace

const char* moonEventCode(MoonEventKind kind) {
    switch (kind) {
        case MoonEventKind::TransitIngress: return "Tr.I";
        case MoonEventKind::TransitEgress: return "Tr.E";
        case MoonEventKind::ShadowIngress: return "Sh.I";
        case MoonEventKind::ShadowEgress: return "Sh.E";
        case MoonEventKind::EclipseDisappearance: return "Ec.D";
        case MoonEventKind::EclipseReappearance: return "Ec.R";
        case MoonEventKind::OccultationDisappearance: return "Oc.D";
        case MoonEventKind::OccultationReappearance: return "Oc.R";
    }
    return "?";
}

namespace {

// A span the searches take: finite, forwards and at most kLongestSpan_d long (TT days).
bool isSearchableSpan(double from_tt, double to_tt) {
    return std::isfinite(from_tt) && std::isfinite(to_tt) && from_tt < to_tt &&
           to_tt - from_tt <= kLongestSpan_d;
}

}  // namespace

std::vector<MoonEvent> moonEvents(double from_s, double to_s, const MoonSelection& moons) {
    std::vector<MoonEvent> events;
    const double from_tt = ttDaysFromJ2000(from_s), to_tt = ttDaysFromJ2000(to_s);
    if (!isSearchableSpan(from_tt, to_tt)) return events;
    const Ephemeris jupiter(from_tt - 20, to_tt + 20);
    const Scene scene(jupiter);
    std::vector<Found> found;
    for (int moon = 0; moon < kMoonCount; ++moon) {
        if (!moons[moon]) continue;
        found.clear();
        moonContacts(scene, moon, from_tt, to_tt, found);
        for (const Found& f : found) {
            const double utc = utcOfTt(f.tt);
            if (utc >= from_s && utc < to_s) events.push_back({moon, f.kind, utc, f.seen});
        }
    }
    std::sort(events.begin(), events.end(), [](const MoonEvent& a, const MoonEvent& b) {
        if (a.utcPosixSeconds != b.utcPosixSeconds) return a.utcPosixSeconds < b.utcPosixSeconds;
        return a.moon != b.moon ? a.moon < b.moon : a.kind < b.kind;
    });
    return events;
}

std::vector<DiskMark> moonDiskMarks(double utcPosixSeconds) {
    std::vector<DiskMark> marks;
    const double tt = ttDaysFromJ2000(utcPosixSeconds);
    if (!std::isfinite(tt)) return marks;
    const Ephemeris jupiter(tt - 1, tt + 1);
    const Scene scene(jupiter);
    const Vector3& p = jupiter.pole();
    const Vector3 toEarth = jupiter.earth(tt) - jupiter.at(tt);
    const Vector3 subEarth = unit(toEarth - dot(toEarth, p) * p);
    const Vector3 ahead = cross(p, subEarth);
    const auto place = [&](int moon, bool shadow, const Aspect& a, double radius) {
        const Vector3& q = a.surface;
        marks.push_back({moon, shadow, std::asin(dot(unit(q), p)) * kRadToDeg,
                         -std::atan2(dot(q, ahead), dot(q, subEarth)) * kRadToDeg, radius});
    };
    for (int moon = 0; moon < kMoonCount; ++moon) {
        const Aspect shadow = scene.fromSun(moon, tt);
        if (shadow.along < 0 && shadow.rho < 1 && shadow.margin > 0) {
            // The umbra narrows by the Sun's angular radius over the way to the surface.
            const double sunAngle = kSunRadius_km / norm(jupiter.at(tt));
            const double umbra =
                moonRadius_km(moon) - norm(shadow.surface - shadow.offset) * sunAngle;
            if (umbra > 0) place(moon, true, shadow, umbra);
        }
        const Aspect seen = scene.fromEarth(moon, tt);
        if (seen.along < 0 && seen.rho < 1) place(moon, false, seen, moonRadius_km(moon));
    }
    return marks;
}

namespace {

// The area common to two discs of radii r1 and r2 whose centres are d apart.
double overlapArea(double r1, double r2, double d) {
    if (d >= r1 + r2) return 0;
    if (d <= std::abs(r1 - r2)) return std::numbers::pi * std::min(r1, r2) * std::min(r1, r2);
    const double a1 = std::acos(std::clamp((d * d + r1 * r1 - r2 * r2) / (2 * d * r1), -1.0, 1.0));
    const double a2 = std::acos(std::clamp((d * d + r2 * r2 - r1 * r1) / (2 * d * r2), -1.0, 1.0));
    const double k = (-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2);
    return r1 * r1 * a1 + r2 * r2 * a2 - 0.5 * std::sqrt(std::max(0.0, k));
}

// Two moons against each other, seen from the Earth (an occultation) or the Sun (an eclipse).
struct PairAspect {
    double x = 0;       // their offset across the line of sight and the pole, km at the back one
    double margin = 0;  // km apart beyond touching (negative: an event is under way)
    int front = 0, back = 0;
    double lightLost = 0;  // of the back moon, when asked for
};

constexpr double kAngleSamples = 20;  // across the eclipsed moon's disk, each way

PairAspect pairAspect(const Scene& scene, int a, int b, bool eclipse, double tt,
                      bool withLight) {
    const Scene::Seen sa = scene.seenFromEarth(a, tt), sb = scene.seenFromEarth(b, tt);
    PairAspect result;
    const Vector3& p = scene.pole();
    if (!eclipse) {
        const Vector3 ua = sa.moon - sa.earth, ub = sb.moon - sb.earth;
        const bool aFront = norm(ua) < norm(ub);
        result.front = aFront ? a : b;
        result.back = aFront ? b : a;
        const Vector3& back = aFront ? ub : ua;
        const Vector3& front = aFront ? ua : ub;
        const double backDistance = norm(back);
        const Vector3 wb = unit(back), wf = unit(front);
        const double angle = 2 * std::asin(std::min(1.0, norm(wb - wf) / 2));
        const double frontRadius = moonRadius_km(result.front) / norm(front);
        const double backRadius = moonRadius_km(result.back) / backDistance;
        result.x = dot(wb - wf, unit(cross(p, wb))) * backDistance;
        result.margin = (angle - frontRadius - backRadius) * backDistance;
        if (withLight) {
            result.lightLost = overlapArea(frontRadius, backRadius, angle) /
                               (std::numbers::pi * backRadius * backRadius);
        }
        return result;
    }
    const bool aFront = norm(sa.moon) < norm(sb.moon);
    result.front = aFront ? a : b;
    result.back = aFront ? b : a;
    const Scene::Seen& target = aFront ? sb : sa;
    const Vector3 caster = scene.passedBy(result.front, target.moon, target.time);
    const double targetDistance = norm(target.moon), casterDistance = norm(caster);
    const Vector3 vt = unit(target.moon), vc = unit(caster);
    const double behind = targetDistance - casterDistance;
    const double sunAngle = kSunRadius_km / casterDistance;
    const double separation = 2 * std::asin(std::min(1.0, norm(vt - vc) / 2)) * targetDistance;
    const double casterRadius = moonRadius_km(result.front), targetRadius = moonRadius_km(result.back);
    result.x = dot(vt - vc, unit(cross(p, vt))) * targetDistance;
    result.margin = separation - (targetRadius + casterRadius + behind * sunAngle);
    if (withLight && result.margin < 0) {
        // The part of the Sun that the caster hides, seen from points across the target's
        // disk, averaged.
        const double sunRadius = kSunRadius_km / targetDistance;
        const double casterAngle = casterRadius / behind;
        double lost = 0;
        int points = 0;
        for (int i = 0; i < kAngleSamples; ++i) {
            for (int j = 0; j < kAngleSamples; ++j) {
                const double u = (2 * (i + 0.5) / kAngleSamples - 1) * targetRadius;
                const double v = (2 * (j + 0.5) / kAngleSamples - 1) * targetRadius;
                if (u * u + v * v > targetRadius * targetRadius) continue;
                const double q = std::hypot(separation + u, v);
                lost += overlapArea(sunRadius, casterAngle, q / behind) /
                        (std::numbers::pi * sunRadius * sunRadius);
                ++points;
            }
        }
        result.lightLost = points > 0 ? lost / points : 0;
    }
    return result;
}

constexpr double kMutualSamplesPerOrbit = 16;
constexpr double kMutualTolerance_d = 1 / kSecondsPerDay;
constexpr int kMostWidenings = 4;

void pairEvents(const Scene& scene, int a, int b, bool eclipse, double from_tt, double to_tt,
                std::vector<MutualEvent>& found) {
    const auto at = [&](double t) { return pairAspect(scene, a, b, eclipse, t, false); };
    const auto margin = [&](double t) { return at(t).margin; };
    const double step = kPeriods_d[a] / kMutualSamplesPerOrbit;
    double t0 = from_tt - step;
    PairAspect a0 = at(t0);
    while (t0 < to_tt + step) {
        const double t1 = t0 + step;
        const PairAspect a1 = at(t1);
        if ((a0.x > 0) != (a1.x > 0) && a0.front == a1.front) {
            const std::optional<double> conjunction = rootBetween(
                [&](double t) { return at(t).x; }, t0, t1, a0.x, a1.x, kConjunctionTolerance_d);
            if (conjunction && at(*conjunction).margin < 0) {
                // The contacts, the bracket widened while the event is still under way there.
                double before = step, after = step;
                for (int i = 0; i < kMostWidenings && margin(*conjunction - before) < 0; ++i) before *= 2;
                for (int i = 0; i < kMostWidenings && margin(*conjunction + after) < 0; ++i) after *= 2;
                const std::optional<double> begin =
                    rootBetween(margin, *conjunction - before, *conjunction);
                const std::optional<double> end =
                    rootBetween(margin, *conjunction, *conjunction + after);
                if (begin && end) {
                    // The maximum, the closest approach, by golden section.
                    double lo = *begin, hi = *end;
                    const double g = (std::sqrt(5.0) - 1) / 2;
                    double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
                    double f1 = margin(m1), f2 = margin(m2);
                    while (hi - lo > kMutualTolerance_d) {
                        if (f1 < f2) {
                            hi = m2; m2 = m1; f2 = f1; m1 = hi - g * (hi - lo); f1 = margin(m1);
                        } else {
                            lo = m1; m1 = m2; f1 = f2; m2 = lo + g * (hi - lo); f2 = margin(m2);
                        }
                    }
                    const double maximum = (lo + hi) / 2;
                    const PairAspect peak = pairAspect(scene, a, b, eclipse, maximum, true);
                    const Aspect fromEarth = scene.fromEarth(peak.back, maximum);
                    const Aspect fromSun = scene.fromSun(peak.back, maximum);
                    const bool hidden = (fromEarth.along > 0 && fromEarth.rho < 1) ||
                                        (fromSun.along > 0 && fromSun.rho < 1);
                    found.push_back({peak.front, peak.back, eclipse, *begin, maximum, *end,
                                     peak.lightLost, !hidden});
                }
            }
        }
        t0 = t1;
        a0 = a1;
    }
}

}  // namespace

std::string mutualEventCode(const MutualEvent& event) {
    return std::to_string(event.active + 1) + (event.eclipse ? "E" : "O") +
           std::to_string(event.passive + 1);
}

std::vector<MutualEvent> mutualEvents(double from_s, double to_s, const MoonSelection& moons) {
    std::vector<MutualEvent> events;
    const double from_tt = ttDaysFromJ2000(from_s), to_tt = ttDaysFromJ2000(to_s);
    if (!isSearchableSpan(from_tt, to_tt)) return events;
    const Ephemeris jupiter(from_tt - 20, to_tt + 20);
    const Scene scene(jupiter);
    std::vector<MutualEvent> found;
    for (int a = 0; a < kMoonCount; ++a) {
        for (int b = a + 1; b < kMoonCount; ++b) {
            if (!moons[a] && !moons[b]) continue;
            pairEvents(scene, a, b, false, from_tt, to_tt, found);
            pairEvents(scene, a, b, true, from_tt, to_tt, found);
        }
    }
    for (MutualEvent& e : found) {
        e.begin_s = utcOfTt(e.begin_s);
        e.maximum_s = utcOfTt(e.maximum_s);
        e.end_s = utcOfTt(e.end_s);
        if (e.maximum_s >= from_s && e.maximum_s < to_s) events.push_back(e);
    }
    std::sort(events.begin(), events.end(), [](const MutualEvent& x, const MutualEvent& y) {
        return x.maximum_s < y.maximum_s;
    });
    return events;
}

}  // namespace velorin
