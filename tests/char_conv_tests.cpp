// The portable conversions against the standard library's over a few hundred thousand doubles:
// random bit patterns, every power of two with its neighbours, subnormals and halves.

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text/CharConv.h"

namespace velorin {
namespace {

// Copying the bytes keeps the bit pattern exactly, without the undefined behaviour of a pointer
// cast. Some patterns are NaN or infinite, so a caller has to filter or mask its bits.
double fromBits(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The seed is fixed, so each call builds the same list and a reported difference can be
// reproduced.
std::vector<double> sampleValues() {
    std::vector<double> values;
    std::mt19937_64 random(20240716);
    for (int i = 0; i < 150'000; ++i) {
        const double value = fromBits(random());
        if (std::isfinite(value)) values.push_back(value);
    }
    for (int i = 0; i < 20'000; ++i) {
        // The mask keeps the 52 fraction bits and clears sign and exponent, which leaves a
        // non-negative value below DBL_MIN.
        values.push_back(fromBits(random() & ((std::uint64_t{1} << 52) - 1)));  // subnormal
    }
    // Doubles lie half as far apart just below a power of two as above it, so the range that
    // shortest digits may fall in is lopsided there. The ends are 2^-1074, the least positive
    // double, whose lower neighbour is 0, and 2^1023, the greatest finite power.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double power = std::ldexp(1.0, exponent);
        values.insert(values.end(),
                      {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL), -power});
    }
    std::uniform_int_distribution<long long> whole(-(1LL << 52), 1LL << 52);
    std::uniform_int_distribution<int> shift(1, 60);
    for (int i = 0; i < 30'000; ++i) {
        values.push_back(static_cast<double>(whole(random)) + 0.5);
        // Setting the lowest bit makes the integer odd, so dividing by at least 2 always leaves a
        // fraction. Its decimal expansion ends in 5, which gives exact rounding ties: 5 shifted by
        // 1 is 2.5, a tie at precision 0.
        values.push_back(std::ldexp(static_cast<double>(whole(random) | 1), -shift(random)));
    }
    values.insert(values.end(), {0.0, -0.0, DBL_MIN, DBL_MAX, DBL_TRUE_MIN, DBL_EPSILON, 0.1, 0.3,
                                 1e23, 5e-324, 9007199254740993.0, 0.995});
    return values;
}

std::string shortestText(double value, bool portableOne) {
    char buffer[64];
    const std::to_chars_result result =
        portableOne
            ? portable::toCharsScientific(buffer, buffer + sizeof buffer, value)
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    // to_chars writes no terminating NUL, so the text's length comes from `ptr`.
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : "error";
}

std::string precisionText(double value, int precision, bool portableOne) {
    // Must hold the longest request, precision 340: sign, digit, point, 340 digits and a
    // five-character exponent make 348.
    char buffer[400];
    const std::to_chars_result result =
        portableOne ? portable::toCharsScientific(buffer, buffer + sizeof buffer, value, precision)
                    : std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, precision);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : "error";
}

// A reading as text: the error, how many characters were taken and the value, exactly.
std::string readingText(const std::string& text, bool portableOne) {
    // std::from_chars leaves the value alone when it fails, so this start value must still show
    // after a text such as "1e400"; a portable reader that stored something would differ.
    double value = -7.25;
    const std::from_chars_result result =
        portableOne ? portable::fromChars(text.data(), text.data() + text.size(), value)
                    : std::from_chars(text.data(), text.data() + text.size(), value);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%a", value);
    // Printed alike whatever the sign or payload, so two NaNs compare equal here.
    if (std::isnan(value)) std::snprintf(shown, sizeof shown, "nan");
    return "ec " + std::to_string(static_cast<int>(result.ec)) + " taken " +
           std::to_string(result.ptr - text.data()) + " value " + shown;
}

// Collects the first few differences, so that a fault shows a handful of values, not thousands.
class Differences {
public:
    void compare(const std::string& what, const std::string& expected, const std::string& actual) {
        if (expected == actual) return;
        ++count_;
        // Counting goes on past the eighth difference, so the failed check still gives the full
        // number.
        if (count_ <= 8) shown_ += what + ": std " + expected + ", portable " + actual + "\n";
    }
    void expectNone() const { EXPECT_EQ(count_, 0) << shown_; }

private:
    int count_ = 0;
    std::string shown_;
};

std::string hex(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

TEST(PortableCharConv, ShortestDigitsEqualTheStandardOnes) {
    Differences differences;
    for (const double value : sampleValues()) {
        const std::string expected = shortestText(value, false);
        differences.compare(hex(value), expected, shortestText(value, true));
        // Both readers get the standard's digits, so a fault in the portable writer cannot disturb
        // the check of the reader.
        differences.compare("reading " + expected, readingText(expected, false),
                            readingText(expected, true));
    }
    differences.expectNone();
}

TEST(PortableCharConv, FixedPrecisionEqualsTheStandard) {
    Differences differences;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> precision(0, 25);
    const std::vector<double> values = sampleValues();
    for (std::size_t i = 0; i < values.size(); i += 3) {
        // One tested value in a hundred gets 340 digits, far more than the 17 that identify a
        // double, so long exact expansions and their zero padding are compared too.
        const int p = i % 300 == 0 ? 340 : precision(random);
        differences.compare(hex(values[i]) + " precision " + std::to_string(p),
                            precisionText(values[i], p, false), precisionText(values[i], p, true));
    }
    differences.expectNone();
}

TEST(PortableCharConv, ReadingEqualsTheStandard) {
    // Several texts straddle a limit: 2e-324 is less than half the least subnormal and underflows,
    // while 3e-324 rounds up to it; 1.7976931348623158e308 still rounds to DBL_MAX, and the same
    // with a final 9 overflows. Others stop early: "1e+" has no exponent digits, so only the "1"
    // is taken.
    std::vector<std::string> texts = {
        "0",
        "-0",
        "5e-324",
        "2e-324",
        "3e-324",
        "2.4703282292062328e-324",
        "1e-400",
        "1e400",
        "-1e400",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "1e-310",
        "0e999999999999",
        "00.0e-5000",
        "1e",
        "1e+",
        "1e-x",
        ".5",
        "5.",
        "-.5",
        ".",
        "-",
        "+1",
        " 1",
        "",
        "e5",
        "1.5E+3",
        "0x1p3",
        "inf",
        "-Infinity",
        "infx",
        "INFINITY",
        "nan",
        "-nan",
        "nan(abc)",
        "nan(abc",
        "NaN()",
        "1.2.3",
        "12abc",
        "0.995",
        "123456789012345678901234567890",
        "0.000000000000000000000000000000000000000000000000001234e-280",
    };
    std::mt19937_64 random(99);
    std::uniform_int_distribution<int> length(1, 30);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponent(-350, 350);
    for (int i = 0; i < 50'000; ++i) {
        std::string text = i % 2 ? "-" : "";
        const int digits = length(random);
        // Ranges from 0 to `digits`. With three digits, 0 gives ".123", while 3 is never reached
        // by the loop and gives "123" without a point.
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        // Two texts in three get an exponent, whose range passes both ends of what a double can
        // hold.
        if (i % 3) text.append(1, 'e').append(std::to_string(exponent(random)));
        texts.push_back(text);
    }
    Differences differences;
    for (const std::string& text : texts) {
        differences.compare("\"" + text + "\"", readingText(text, false), readingText(text, true));
    }
    differences.expectNone();
}

TEST(PortableCharConv, NonFiniteValuesAndShortBuffers) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double value : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(shortestText(value, true), shortestText(value, false));
        EXPECT_EQ(precisionText(value, 3, true), precisionText(value, 3, false));
    }
    char buffer[4];
    // "1.5e+00" needs seven characters, so four are too few; to_chars then reports the end of the
    // buffer as `ptr`.
    const std::to_chars_result result = portable::toCharsScientific(buffer, buffer + 4, 1.5);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    EXPECT_EQ(result.ptr, buffer + 4);
}

}  // namespace
}  // namespace velorin
