// The central-meridian ephemeris against the published worked example (tests/ephemeris_data).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "commands/TimeState.h"
#include "ega/ScreenServices.h"
#include "support/FakeHost.h"
#include "time/CentralMeridian.h"

namespace velorin {
namespace {

// Half a unit of the last digit of a number as printed.
double halfLastDigit(const std::string& printed) {
    const std::size_t point = printed.find('.');
    const int decimals = point == std::string::npos ? 0 : int(printed.size() - point - 1);
    return 0.5 * std::pow(10.0, -decimals);
}

#define EXPECT_ROUNDS_TO(actual, printed)                                                  \
    EXPECT_LE(std::fabs((actual)-std::stod(printed)), halfLastDigit(printed) * (1 + 1e-9)) \
        << #actual << " = " << std::setprecision(12) << (actual) << ", printed " << (printed)

using Member = double CentralMeridianSteps::*;

const std::map<std::string, Member> kQuantities = {
    {"dayWithFraction", &CentralMeridianSteps::dayWithFraction},
    {"A", &CentralMeridianSteps::A},
    {"B", &CentralMeridianSteps::B},
    {"JD", &CentralMeridianSteps::JD},
    {"d", &CentralMeridianSteps::d},
    {"T", &CentralMeridianSteps::T},
    {"i", &CentralMeridianSteps::i},
    {"e", &CentralMeridianSteps::e},
    {"a", &CentralMeridianSteps::a},
    {"N", &CentralMeridianSteps::N},
    {"P", &CentralMeridianSteps::P},
    {"L", &CentralMeridianSteps::L},
    {"M", &CentralMeridianSteps::M},
    {"v", &CentralMeridianSteps::v},
    {"l", &CentralMeridianSteps::l},
    {"r", &CentralMeridianSteps::r},
    {"b", &CentralMeridianSteps::b},
    {"lPrime", &CentralMeridianSteps::lPrime},
    {"rPrime", &CentralMeridianSteps::rPrime},
    {"eE", &CentralMeridianSteps::eE},
    {"aE", &CentralMeridianSteps::aE},
    {"PE", &CentralMeridianSteps::PE},
    {"LE", &CentralMeridianSteps::LE},
    {"ME", &CentralMeridianSteps::ME},
    {"vE", &CentralMeridianSteps::vE},
    {"LH", &CentralMeridianSteps::LH},
    {"R", &CentralMeridianSteps::R},
    {"lambda", &CentralMeridianSteps::lambda},
    {"beta", &CentralMeridianSteps::beta},
    {"alpha", &CentralMeridianSteps::alpha},
    {"delta", &CentralMeridianSteps::delta},
    {"Delta", &CentralMeridianSteps::Delta},
    {"alpha0", &CentralMeridianSteps::alpha0},
    {"delta0", &CentralMeridianSteps::delta0},
    {"W", &CentralMeridianSteps::W},
    {"WPrime", &CentralMeridianSteps::WPrime},
    {"sDE", &CentralMeridianSteps::sDE},
    {"p", &CentralMeridianSteps::p},
    {"q", &CentralMeridianSteps::q},
    {"xi", &CentralMeridianSteps::xi},
    {"cmLongitude", &CentralMeridianSteps::cmLongitude},
};

TEST(Ephemeris, WorkedExampleToEveryDigitShown) {
    std::ifstream in(std::string(VELORIN_SOURCE_DIR) + "/tests/ephemeris_data/worked_example.txt");
    ASSERT_TRUE(in) << "reference file missing";
    const CentralMeridianSteps steps = centralMeridianSteps({1994, 7, 16, 20, 0});
    int checked = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, printed;
        fields >> name >> printed;
        const auto quantity = kQuantities.find(name);
        ASSERT_NE(quantity, kQuantities.end()) << "unknown quantity " << name;
        const double actual = steps.*(quantity->second);
        EXPECT_LE(std::fabs(actual - std::stod(printed)), halfLastDigit(printed) * (1 + 1e-9))
            << name << " = " << std::setprecision(12) << actual << ", printed " << printed;
        ++checked;
    }
    EXPECT_EQ(checked, int(kQuantities.size()));
    EXPECT_EQ(steps.eps, 23.439279556274414);
}

TEST(Ephemeris, FurtherInstants) {
    // January and February count as months 13 and 14 of the year before.
    const CentralMeridianSteps newYear = centralMeridianSteps({1994, 1, 1, 0, 0});
    EXPECT_EQ(newYear.year, 1993);
    EXPECT_EQ(newYear.month, 13);
    EXPECT_ROUNDS_TO(newYear.JD, "2449353.5006944");
    EXPECT_ROUNDS_TO(newYear.cmLongitude, "56.265065");

    const CentralMeridianSteps december = centralMeridianSteps({1992, 12, 16, 0, 0});
    EXPECT_EQ(december.month, 12);
    EXPECT_ROUNDS_TO(december.JD, "2448972.5006944");
    EXPECT_ROUNDS_TO(december.d, "-2572.4993056");
    EXPECT_ROUNDS_TO(december.sDE, "-0.0434097");
    EXPECT_ROUNDS_TO(std::asin(december.sDE) * 57.295780181884766, "-2.4880");
    EXPECT_ROUNDS_TO(december.cmLongitude, "72.168075");
}

// Hour and minute enter as fractions of a day, so out-of-range values give the same instant.
TEST(Ephemeris, HourAndMinuteAreFractionsOfTheDay) {
    const double reference = centralMeridianLongitude({1994, 7, 16, 20, 0});
    EXPECT_NEAR(centralMeridianLongitude({1994, 7, 16, 19, 60}), reference, 1e-6);
    EXPECT_NEAR(centralMeridianLongitude({1994, 7, 15, 44, 0}), reference, 1e-6);
    // System II turns about 870.27 degrees a day, 0.604 a minute.
    const double oneMinuteOn = centralMeridianLongitude({1994, 7, 16, 20, 1});
    EXPECT_NEAR(std::remainder(oneMinuteOn - reference, 360), 0.6044, 0.0005);
}

// The reference instants all have Jupiter's right ascension in one quadrant. Over a whole orbit
// (twelve years, every 10 days) the one-argument arctangents with their quadrant rules must
// agree, modulo 360 degrees, with the two-argument arctangent of the same components. They agree
// to about 2e-6 degrees only: the rules add 180 in degrees, while a half turn in radians times
// the single-precision degree factor is 180.0000015.
TEST(Ephemeris, QuadrantRulesOverAWholeOrbit) {
    const double deg = 57.295780181884766;
    auto sameAngle = [](double a, double b) {
        return std::fabs(std::remainder(a - b, 360)) < 1e-5;
    };
    bool quadrantSeen[4] = {};
    for (double day = 0; day < 12 * 366; day += 10) {
        const CentralMeridianSteps k = centralMeridianSteps({1990, 1, 1 + day, 0, 0});
        const double y1 = std::sin((k.l - k.N) / deg) * std::cos(k.i / deg);
        const double x1 = std::cos((k.l - k.N) / deg);
        EXPECT_TRUE(sameAngle(k.lPrime, std::atan2(y1, x1) * deg + k.N)) << day;

        const double y2 = std::sin(k.lambda / deg) * std::cos(k.eps / deg) -
                          std::tan(k.beta / deg) * std::sin(k.eps / deg);
        const double x2 = std::cos(k.lambda / deg);
        EXPECT_TRUE(k.alpha >= 0 && k.alpha < 360) << day << ": " << k.alpha;
        EXPECT_TRUE(sameAngle(k.alpha, std::atan2(y2, x2) * deg)) << day << ": " << k.alpha;
        quadrantSeen[int(k.alpha / 90) & 3] = true;

        EXPECT_TRUE(sameAngle(k.cmLongitude, k.WPrime - std::atan2(k.p, k.q) * deg)) << day;
        EXPECT_TRUE(k.cmLongitude >= 0 && k.cmLongitude <= 360) << day;
    }
    for (bool seen : quadrantSeen) EXPECT_TRUE(seen);
}

TEST(Ephemeris, AlwaysAnAngle) {
    for (double hour = 0; hour < 24 * 366 * 4; hour += 7.25) {
        const double cm = centralMeridianLongitude({1993, 1, 1, hour, 0});
        ASSERT_TRUE(cm >= 0 && cm <= 360) << hour << " h: " << cm;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const UtInstant& instant : {UtInstant{1e300, 7, 16, 20, 0}, UtInstant{1.7e308, 1, 1, 0, 0},
                                     UtInstant{-1e15, 7, 70, 1e12, -1e9},
                                     UtInstant{nan, 7, 16, 20, 0}, UtInstant{1994, 7, inf, 0, 0}}) {
        const double cm = centralMeridianLongitude(instant);
        EXPECT_TRUE(cm >= 0 && cm <= 360) << instant.year << ": " << cm;
    }
}

// The routine works on the ephemeris copies and leaves the year and month of January and
// February as it changed them; the UT fields stay.
TEST(Ephemeris, RoutineOnTheState) {
    test::FakeHost host;
    ScreenServices screen(host);
    Program program{{}, screen};
    ProgramState& s = program.state;
    s.utYear = 1994;
    s.utMonth = 1;
    s.ephYear = 1994;
    s.ephMonth = 1;
    s.ephDay = 1;
    computeCentralMeridian(program);
    EXPECT_ROUNDS_TO(s.cmLongitude, "56.265065");
    EXPECT_EQ(s.ephYear, 1993);
    EXPECT_EQ(s.ephMonth, 13);
    EXPECT_EQ(s.utYear, 1994);
    EXPECT_EQ(s.utMonth, 1);
}

}  // namespace
}  // namespace velorin
