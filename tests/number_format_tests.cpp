/*
 * Checks how numbers become text and how typed text becomes a number. Tables of inputs and
 * expected results are run through formatPlainNumber, formatWithMask and parseNumber, with
 * expectMasks serving the mask tables. The two directions report trouble differently:
 * formatWithMask throws a FatalError, while parseNumber returns an empty optional. The tests share
 * only constants, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "text/FatalError.h"
#include "text/NumberFormat.h"

namespace velorin {
namespace {

struct PlainCase {
    double value;
    const char* expected;
};

// The first position holds a minus or a blank and a blank follows the number; NaN and Inf keep to
// this too. No zero is written before the point, and negative zero loses its sign.
TEST(PlainNumber, ShortestFormWithSignPosition) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Whole numbers stay plain up to 16 digits: 1e15 has 16, while 1e16 has 17 and takes an
    // exponent. DBL_MAX needs 17 digits to round-trip, so its last two, 57, round to 6.
    const PlainCase cases[] = {
        {0, " 0 "},
        {-0.0, " 0 "},
        {-2, "-2 "},
        {5, " 5 "},
        {.5, " .5 "},
        {-0.0001, "-.0001 "},
        {1234.5, " 1234.5 "},
        {1.0 / 3, " .3333333333333333 "},
        {0.1 + 0.2, " .3 "},       // 17 significant digits to round-trip: cut to 16
        {1 + DBL_EPSILON, " 1 "},  // likewise
        {9999999999999998.0, " 9999999999999998 "},
        {1e15, " 1000000000000000 "},
        {1e16, " 1E+16 "},
        {123456789012345678.0, " 1.234567890123457E+17 "},
        {1e100, " 1E+100 "},
        {DBL_MAX, " 1.797693134862316E+308 "},
        {1e-17, " .00000000000000001 "},
        {-1.5e-20, "-1.5E-20 "},
        {std::numeric_limits<double>::denorm_min(), " 5E-324 "},
        {nan, " NaN "},
        {inf, " Inf "},
        {-inf, "-Inf "},
    };
    for (const PlainCase& c : cases) {
        EXPECT_EQ(formatPlainNumber(c.value), c.expected) << "value " << c.value;
    }
}

// Items are doubles or strings and are used up from left to right, one for each field.
struct MaskCase {
    const char* mask;
    std::vector<FieldItem> items;
    const char* expected;
};

// A single byte, not UTF-8. A ! field prints just the first character of its string, so a two-byte
// sign would be cut in half.
const std::string kDegree = "\xF8";

// The item list is built only for the failure message: numbers in plain form, strings in quotes.
void expectMasks(const std::vector<MaskCase>& cases) {
    for (const MaskCase& c : cases) {
        std::string items;
        for (const FieldItem& item : c.items) {
            items += std::holds_alternative<double>(item)
                         ? formatPlainNumber(std::get<double>(item))
                         : "\"" + std::get<std::string>(item) + "\" ";
        }
        EXPECT_EQ(formatWithMask(c.mask, c.items), c.expected)
            << "mask \"" << c.mask << "\" items " << items;
    }
}

TEST(Mask, ProgramExamples) {
    expectMasks({
        {"##/##/####", {7.0, 16.0, 1994.0}, " 7/16/1994"},
        {"##:##:##", {9.0, 5.0, 3.0}, " 9: 5: 3"},
        {"###.##!", {3.14159, kDegree}, "  3.14\xF8"},
        {"\\  \\", {"Q1"}, "Q1  "},
        {"\\  \\", {"ABCDEF"}, "ABCD"},
        {"##", {123.0}, "%123"},
        {"Local Time :  ##:##:##", {23.0, 59.0, 0.0}, "Local Time :  23:59: 0"},
        {"    \\  \\   July ## 1994  ##:## UT      ###.#!      ###.#!      &  ",
         {"A", 16.0, 20.0, 11.0, -43.75, kDegree, 185.0, kDegree, "07/20"},
         "    A      July 16 1994  20:11 UT      -43.8\xF8      185.0\xF8      07/20  "},
    });
}

// Rounding works on the shortest digits that identify the double and happens once.
// 2.4999999999999996 has 17 digits; cutting it to 16 first, as the plain form does, would make it
// 2.5 and then 3 instead of 2. Places beyond the shortest digits are filled with zeros, as for
// 0.1.
TEST(Mask, RoundingIsHalfAwayFromZeroOnTheShortestDecimalForm) {
    expectMasks({
        {"#.##", {0.125}, "0.13"},   // exactly half
        {"#.##", {-0.125}, "-.13"},  // exactly half, negative; no room for the 0
        {"##.##", {-0.125}, "-0.13"},
        {"#.#", {0.25}, "0.3"},
        {"##.#", {-0.25}, "-0.3"},
        {"##", {2.5}, " 3"},
        {"##", {-2.5}, "-3"},
        {"##", {2.4999999999999996}, " 2"},
        {"#.##", {1.005}, "1.01"},  // a tie as typed, though the double is 1.00499999999999989...
        {"#.##", {0.995}, "1.00"},  // likewise: the double is 0.99499999999999999555...
        {"##.##", {-0.995}, "-1.00"},  // the same tie away from zero on the negative side
        {"#.##", {2.675}, "2.68"},
        {"##.#", {44.15}, "44.2"},
        {"###.##", {359.995}, "360.00"},
        {"#.##", {0.9951}, "1.00"},  // the carry reaches the integer part
        {"###.##", {359.999}, "360.00"},
        {"#.##", {3.14159}, "3.14"},
        {"#.##", {0.994999}, "0.99"},
        {"#.####################", {0.1}, "0.10000000000000000000"},
        {"###", {2.5e-7}, "  0"},
        {"#.##", {std::numeric_limits<double>::denorm_min()}, "0.00"},
    });
}

// Width is judged after rounding: 999.5 becomes 1000 and no longer fits ###. The sign uses a
// position, and the zero before the point gives way to it, so -0.5 in #.## is -.50. With no
// position at all, .## overflows for -0.5, but a value that rounds to zero drops its sign instead.
TEST(Mask, WidthSignAndLeadingZero) {
    expectMasks({
        {"###", {999.0}, "999"},  // fits exactly
        {"###", {999.5}, "%1000"},
        {"####", {10000.0}, "%10000"},
        {"##", {-5.0}, "-5"},  // the sign takes a position
        {"##", {-10.0}, "%-10"},
        {"###.##", {-359.999}, "%-360.00"},
        {"##.##", {0.5}, " 0.50"},
        {"#.##", {0.5}, "0.50"},
        {".##", {0.5}, ".50"},  // a field may open at its point
        {"#.##", {-0.5}, "-.50"},
        {".##", {-0.5}, "%-.50"},
        {"##", {0.4}, " 0"},
        {"##.##", {-0.001}, "-0.00"},  // rounds to zero, keeps its sign where it fits
        {"#.##", {-0.001}, "-.00"},
        {".##", {-0.001}, ".00"},
        {"#", {-0.4}, "0"},
        {"##.", {5.0}, " 5."},
        {"##", {1e20}, "%100000000000000000000"},
        {"##", {1e23}, "%100000000000000000000000"},  // the double is 99999999999999991611392
        {"####", {std::numeric_limits<double>::quiet_NaN()}, "%NaN"},
        {"####", {-std::numeric_limits<double>::infinity()}, "%-Inf"},
    });
}

// An empty string still fills a ! field with a blank, while & takes exactly the string's length,
// here nothing.
TEST(Mask, TextFieldsAndLiterals) {
    expectMasks({
        {"!", {"xyz"}, "x"},
        {"[!]", {""}, "[ ]"},
        {"[&]", {""}, "[]"},
        {"<&>", {"whole text"}, "<whole text>"},
        {"\\\\", {"abc"}, "ab"},  // no spaces: two characters
        {"\\ \\|", {"a"}, "a  |"},
        {"\\ x&", {"t"}, "\\ xt"},  // a backslash without its partner is a literal
        {"a. ##", {1.0}, "a.  1"},  // a point before a space is a literal
    });
}

// In the last case "b" starts a second pass through the mask; the comma after it is printed, then
// the output stops at ## because no item is left.
TEST(Mask, ItemsRunningOutAndMaskRestarting) {
    expectMasks({
        {"##/##/####", {7.0}, " 7/"},  // stops at the next field
        {"& deg", {"x"}, "x deg"},     // literals after the last field are printed
        {"abc ## def", {}, "abc "},    // no items: up to the first field
        {"no fields", {}, "no fields"},
        {"## ", {1.0, 2.0, 3.0}, " 1  2  3 "},  // the mask restarts while items remain
        {"(&,##)", {"a", 1.0, "b"}, "(a, 1)(b,"},
    });
}

// A mismatch counts even when earlier fields were filled: in "## !" the first number fits, and the
// second meets a text field.
TEST(Mask, RefusesMismatchedItemsAndFieldlessMasks) {
    const auto messageOf = [](std::string_view mask, const std::vector<FieldItem>& items) {
        try {
            formatWithMask(mask, items);
        } catch (const FatalError& e) {
            return e.message();
        }
        // Returned when nothing was thrown, so a missing refusal shows up as a readable mismatch.
        return std::string("no error");
    };
    EXPECT_EQ(messageOf("##", {"text"}), "Typen unverträglich");
    EXPECT_EQ(messageOf("&", {1.0}), "Typen unverträglich");
    EXPECT_EQ(messageOf("\\ \\", {1.0}), "Typen unverträglich");
    EXPECT_EQ(messageOf("## !", {1.0, 2.0}), "Typen unverträglich");
    // A mask restarts while items remain, and without a field it would never use one up. The same
    // mask with no items is simply printed.
    EXPECT_EQ(messageOf("no fields", {1.0}), fatal::kIllegalFunctionCall);
    EXPECT_EQ(messageOf("", {"x"}), fatal::kIllegalFunctionCall);
}

// D marks an exponent just as E does, in either case. Digits and exponent count together: the last
// case is 1e-45 times 1e300, so 1e255. A value too small for a double becomes zero and is
// accepted.
TEST(ParseNumber, AcceptedSpellings) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"5", 5},
        {" -7 ", -7},
        {"+3", 3},
        {".5", .5},
        {"5.", 5},
        {"-.25", -.25},
        {"007", 7},
        {"0", 0},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"2.5d-1", .25},
        {"1D2", 100},
        {"-4.5E-0", -4.5},
        {"0.1", 0.1},
        {"1e-999", 0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"1e000000000000000000000000002", 100},
        {"0.000000000000000000000000000000000000000000001e300", 1e255},
    };
    for (const auto& c : cases) {
        const std::optional<double> value = parseNumber(c.text);
        ASSERT_TRUE(value.has_value()) << "\"" << c.text << "\"";
        // Exact equality, so the result must be the very double that the literal gives.
        EXPECT_EQ(*value, c.value) << "\"" << c.text << "\"";
    }
    // -0 compares equal to 0, so only the sign bit can show that the minus was kept, here and
    // after an underflow.
    EXPECT_TRUE(std::signbit(*parseNumber("-0")));
    EXPECT_TRUE(std::signbit(*parseNumber("-1e-999")));
}

// A number needs a digit, takes at most one sign directly before it, and uses a point, not a
// comma. Overflow is refused, also when only digits and exponent together cause it, as in 1e21
// times 1e300.
TEST(ParseNumber, RefusedSpellings) {
    // These are string_views so that the last case can keep its zero byte; as a C string it would
    // end after the 5 and be a valid number.
    const std::string_view cases[] = {
        "",
        "   ",
        ".",
        "-",
        "+-5",
        "--5",
        "1.2.3",
        "1e",
        "1e+",
        "e5",
        "1 2",
        "5,",
        "1,5",
        "- 5",
        "5-",
        "0x10",
        "inf",
        "nan",
        "1e5.5",
        "1.5x",
        "1e999",
        "-1e999",
        "1000000000000000000000e300",
        std::string_view("5\0", 2),
    };
    for (const std::string_view text : cases) {
        EXPECT_FALSE(parseNumber(text).has_value()) << "\"" << text << "\"";
    }
}

}  // namespace
}  // namespace velorin
